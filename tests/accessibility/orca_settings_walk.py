#!/usr/bin/python3
"""Settings, notices and the week grid heard through Orca (orca_support.py), run by
orca_settings_walks_test.cpp on a stored timetable, three tasks and the default sleep periods.
The planner starts on the Agenda with the keyboard on the sidebar's Agenda item.

  * Entering the week grid names the Week page and reads no run of blocked times; the arrows read
    each blocked time on its own and each class with its day.
  * Ctrl+6 from a course page, Ctrl+2 and Ctrl+3 from Settings and Ctrl+4 from a settings page
    name the new page; opening a settings page says its name and nothing of the page behind it.
  * The ranking weights and the rating threshold say their values in words.
  * The GitHub token typed says none of its characters, nor does BackSpace.
  * A task added while a FIFO stands in the place of the settings file's lock says that the changes
    are not saved.
"""
import os
import re

import atspi_support as at
import orca_support as orca

WEEKDAY = re.compile(r"^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), ")
# A class of the grid as Orca reads it: "Monday, Title, 9:30 AM to 10:20 AM, Room push button."
CLASS = re.compile(r"\d:\d\d [AP]M to \d{1,2}:\d\d [AP]M, .*push button")
SLEEP = re.compile(r"Sleep on \w+day, ")
NOT_SAVED = re.compile(r"aren\u2019t saved")
TOKEN = "ghp7k"


def step(o, key):
    """Types the key; what Orca said of what it did, besides the key's echo."""
    o.keys(key)
    said = o.wait_result()
    orca.log(f"  {key}: {said!r}")
    return said


def names_page(o, key, page, said, where):
    o.check(any(f"{page} page" in u for u in said),
            f"{key} from {where} names the {page} page: {said!r}")


def opens_settings_page(o, row, page):
    """From the settings' list, Return on the row of `page`: says its name, and nothing of the page
    behind the settings."""
    o.tab_until(row)
    said = step(o, "Return")
    o.check(any(f"{page} page" in u for u in said) and not any("page tab" in u for u in said),
            f"opening {page} says its name and no page behind it: {said!r}")


def walk(o):
    # Into the week grid from a control of the To-do page.
    step(o, "ctrl+3")
    o.tab_until("Active")
    said = step(o, "ctrl+2")
    names_page(o, "ctrl+2", "Week", said, "inside a page")
    o.check(not any(len(SLEEP.findall(u)) > 1 for u in said),
            f"entering the week grid reads no run of blocked times: {said!r}")
    # The arrows: each blocked time on its own, each class with its day.
    heard_sleep = next((u for u in said if SLEEP.search(u)), None)
    heard_class = None
    for _ in range(6):
        said = step(o, "Right")
        heard_sleep = heard_sleep or next((u for u in said if SLEEP.search(u)), None)
        heard_class = next((u for u in said if CLASS.search(u)), None)
        if heard_class:
            break
    o.check(heard_sleep and len(SLEEP.findall(heard_sleep)) == 1,
            f"an arrow in the week grid reads a blocked time on its own, with its day: {heard_sleep!r}")
    o.check(heard_class and WEEKDAY.search(heard_class),
            f"an arrow in the week grid reads a class with its day: {heard_class!r}")

    # A course page, opened from the grid; Ctrl+6 from it names the Month page.
    step(o, "Return")
    said = step(o, "ctrl+6")
    names_page(o, "ctrl+6", "Month", said, "a course page")

    # Page keys from Settings, opened from a control of a page.
    step(o, "ctrl+3")
    step(o, "ctrl+comma")
    said = step(o, "ctrl+2")
    names_page(o, "ctrl+2", "Week", said, "Settings")
    step(o, "ctrl+comma")
    said = step(o, "ctrl+3")
    names_page(o, "ctrl+3", "To-do", said, "Settings")

    # A task added while a FIFO stands in the place of the settings file's lock.
    o.tab_until("Add a task")
    lock = os.path.join(o.manifest["home"], "config/TamberPlan/standard.ini.lock")
    os.mkfifo(lock)
    o.set_text("Add a task", "Locked write")
    mark = o.keys("Return")
    # The store tries the write as it sees fit (on a loaded machine, later): the notice is awaited
    # on the bus first, then what Orca said of it.
    app = orca.wait_for(lambda: at.find_app(o.planner.pid), "the planner on the accessibility bus")
    try:
        orca.wait_for(lambda: any(NOT_SAVED.search(e.name) for e in at.showing_elements(app)),
                      "the notice that the changes aren't saved shows", orca.START_SECONDS)
    except orca.Failure as failure:
        o.fail(str(failure))
    o.hears(NOT_SAVED, "a task added with a FIFO in the lock's place says that the changes aren't saved", since=mark)
    os.remove(lock)

    # A settings page says its name as it opens, and nothing of the page behind the settings.
    step(o, "ctrl+comma")
    opens_settings_page(o, "Schedule ranking", "Schedule ranking")

    # The sliders say their values in words.
    o.tab_until("Five-day balance")
    said = step(o, "Right")
    o.check(any(re.search(r"\b\d+ percent emphasis", u) for u in said),
            f"Right on the Five-day balance weight says its value in words: {said!r}")
    o.tab_until("Low professor rating threshold")
    said = step(o, "Right")
    o.check(any(re.search(r"Below \d\.\d out of 5", u) for u in said),
            f"Right on the rating threshold says its value in words: {said!r}")

    # Ctrl+4 from a settings page names the Grades page.
    said = step(o, "ctrl+4")
    names_page(o, "ctrl+4", "Grades", said, "a settings page")

    # The GitHub token says none of its characters.
    step(o, "ctrl+comma")
    opens_settings_page(o, "Sync,", "Sync")
    o.tab_until("Sync service")
    step(o, "Right")
    o.tab_until("Personal access token")
    mark = o.type_text(TOKEN)
    o.keys("BackSpace")
    o.keys("BackSpace")
    said = o.wait_quiet(since=mark)
    told = [u for u in said if u.strip() and (u.strip() in TOKEN or TOKEN[:3] in u)]
    o.check(not told and said, f"the token typed and erased says none of its characters: {said!r}")


if __name__ == "__main__":
    orca.main(walk)
