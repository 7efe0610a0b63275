#!/usr/bin/python3
"""Page keys and calendar steps heard through Orca (orca_support.py), run by orca_walks_test.cpp
on a stored timetable and three tasks. The planner starts on the Agenda with the keyboard on the
sidebar's Agenda item.

  * From the sidebar, Ctrl+3 and Ctrl+1 say the page they showed (the keyboard moves to its item)
    and nothing of the item left.
  * From the header's "Open settings", Ctrl+3 says To-do.
  * On Week, Ctrl+Right says the new week ("Next week") and its dates.
  * On Month, with the keyboard on a day, Ctrl+Right says the newly selected day of the next month.
  * From inside a page, a page key says the new page's first control and no sidebar item.
  * From the month grid, the week grid and the Agenda's day picker, a page key names the new page
    where the keyboard lands.
  * Choosing another day in the Agenda's day picker keeps the keyboard on it; Tab comes back to it.
"""
import datetime
import re

import atspi_support as at
import orca_support as orca


# A day of the month grid: "Thursday, December 17, 2026".
DAY = re.compile(r"\b\w+day, \w+ \d{1,2}, \d{4}")
# The week's range as the planner titles it: "Dec 21–27", "Dec 28 – Jan 3".
WEEK_RANGE = re.compile(r"[A-Z][a-z]{2} \d{1,2}\s?\u2013")


def walk(o):
    # On a loaded machine the start's word of where the keyboard is can come after the window's;
    # it is waited for, so that it is not taken for what the first key made Orca say.
    o.wait_speech(lambda said: any("Agenda page tab" in u for u in said), "Orca said where the keyboard starts", since=0)
    o.wait_quiet(since=0)
    # From the sidebar.
    for key, old, new in (("ctrl+3", "Agenda", "To-do"), ("ctrl+1", "To-do", "Agenda")):
        o.keys(key)
        o.hears(f"{new} page tab", f"{key.capitalize()} from the sidebar's {old} says {new}")
        said = o.wait_quiet()
        o.check(not any(f"{old} page tab" in u for u in said),
                f"{key.capitalize()} from the sidebar's {old} says nothing of the item it left: {said!r}")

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

    # From a day of the month grid, then from the week grid the keyboard lands on: each page key
    # names the new page, and nothing on the way (the header's button, a sidebar item).
    for key, page, landing in (("ctrl+2", "Week", "Full week timetable"), ("ctrl+6", "Month", None)):
        o.keys(key)
        said = o.wait_result()
        o.check(any(f"{page} page" in u for u in said) and not any("page tab" in u or "Open settings" in u for u in said),
                f"{key} from inside a page names the {page} page where the keyboard lands: {said!r}")
        if landing:
            focus = o.focused()
            o.check(focus and focus.name == landing, f"{key} from the month grid puts the keyboard on {landing!r}: {focus!r}")

    # From inside a page, the keyboard goes to the new page's first control and Orca hears of
    # nothing on the way (no sidebar item passed through as the old page goes).
    for key, page in (("ctrl+3", "To-do"), ("ctrl+1", "Agenda")):
        o.keys(key)
        said = o.wait_result()
        o.check(said and not any("page tab" in u for u in said),
                f"{key} from inside a page says the {page} page's first control, no sidebar item: {said!r}")
        o.check(any(f"{page} page" in u for u in said), f"{key} from inside a page names the {page} page: {said!r}")

    # The Agenda's first control is its chosen day. Another day (the next; the one before from the
    # last), then Space: chosen, with the keyboard still on it.
    focus = o.focused()
    o.check(focus and focus.role == "radio button" and DAY.match(focus.name),
            f"the Agenda's first control is its chosen day: {focus!r}")
    said = []
    for key in ("Right", "Left"):
        o.keys(key)
        try:
            said = o.wait_speech(lambda u: any(DAY.search(x) for x in u), f"{key} says a day", seconds=6)
            break
        except orca.Failure:
            pass
    other = next((m.group(0) for u in said if (m := DAY.search(u))), None)
    o.check(other, f"an arrow in the day picker says the day it reached: {said!r}")
    o.keys("space")
    said = o.wait_result()
    o.check(not any("page tab" in u or "push button" in u for u in said) and any("selected" in u and "not selected" not in u for u in said),
            f"Space on {other} chooses it and keeps the keyboard there: {said!r}")
    focus = o.focused()
    o.check(focus and other and focus.name.startswith(other) and focus.has(at.Atspi.StateType.CHECKED),
            f"the keyboard stays on the chosen day, {other}: {focus!r}")
    o.keys("Tab")
    o.wait_quiet()
    o.keys("shift+Tab")
    said = o.wait_result()
    o.check(other and any(other in u and "not selected" not in u for u in said),
            f"Tab away and back lands on the chosen day, {other}: {said!r}")

    # From the day picker, Ctrl+3 names the To-do page and says nothing of the day left.
    o.keys("ctrl+3")
    said = o.wait_result()
    o.check(any("To-do page" in u for u in said) and not any("radio button" in u and DAY.search(u) for u in said)
            and not any("page tab" in u for u in said),
            f"Ctrl+3 from the Agenda's day picker names the To-do page where the keyboard lands: {said!r}")

if __name__ == "__main__":
    orca.main(walk)
