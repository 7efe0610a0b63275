#!/usr/bin/python3
"""Page keys and calendar steps heard through Orca (orca_support.py), run by orca_walks_test.cpp
on a stored timetable and three tasks. The planner starts on the Agenda with the keyboard on the
sidebar's Agenda item.

  * From the sidebar, Ctrl+3 and Ctrl+1 say the page they showed (the keyboard moves to its item).
  * From the header's "Open settings", Ctrl+3 says To-do.
  * On Week, Ctrl+Right says the new week ("Next week") and its dates.
  * On Month, with the keyboard on a day, Ctrl+Right says the newly selected day of the next month.
"""
import datetime
import re

import orca_support as orca


# A day of the month grid: "Thursday, December 17, 2026".
DAY = re.compile(r"\b\w+day, \w+ \d{1,2}, \d{4}")
# The week's range as the planner titles it: "Dec 21–27", "Dec 28 – Jan 3".
WEEK_RANGE = re.compile(r"[A-Z][a-z]{2} \d{1,2}\s?\u2013")


def walk(o):
    # From the sidebar.
    o.keys("ctrl+3")
    o.hears("To-do page tab", "Ctrl+3 from the sidebar's Agenda says To-do")
    o.keys("ctrl+1")
    o.hears("Agenda page tab", "Ctrl+1 from the sidebar's To-do says Agenda")

    # From the header's settings button.
    o.tab_until("Open settings")
    o.keys("ctrl+3")
    o.hears("To-do", "Ctrl+3 from the header's \"Open settings\" says To-do")

    # A week step.
    o.keys("ctrl+2")
    o.wait_quiet()
    o.keys("ctrl+Right")
    o.check_wait(lambda said: any("Next week" in u and WEEK_RANGE.search(u) for u in said),
                 "Ctrl+Right on Week says the new week (its dates and \"Next week\")")

    # A month step, from a day of the grid.
    o.keys("ctrl+6")
    o.wait_quiet()
    said = o.tab_until(DAY)
    day = next(datetime.datetime.strptime(m.group(0), "%A, %B %d, %Y").date() for u in said if (m := DAY.search(u)))
    following = (day.replace(day=1) + datetime.timedelta(days=32)).replace(day=1)
    last = ((following + datetime.timedelta(days=32)).replace(day=1) - datetime.timedelta(days=1)).day
    selected = following.replace(day=min(day.day, last))
    o.keys("ctrl+Right")
    o.hears(f"{selected:%A}, {selected:%B} {selected.day}, {selected.year}",
            f"Ctrl+Right on {day} in Month says the newly selected day, {selected}")

if __name__ == "__main__":
    orca.main(walk)
