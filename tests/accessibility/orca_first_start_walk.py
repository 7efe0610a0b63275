#!/usr/bin/python3
"""The first start heard through Orca (orca_support.py), run by orca_walks_test.cpp with nothing
stored: the course picker, a build, manual entry and a grade, in one start of Orca.

  * Enter on "Build a timetable", then each of four Tabs says a named control; the fourth, in the
    list of majors, a department or a course, never a nameless "panel".
  * Typing "his" in "Search courses or majors": Orca echoes each letter, says nothing of the list's
    rows while the field keeps the focus, and says how many majors the search found. The clear
    button says its name, and pressing it says that the search was cleared.
  * Tab into the empty search field is said every time.
  * "history" typed at typing speed: the time from the last key until Orca says the count is
    logged (the figure of the search's speed with a screen reader listening).
  * A course chosen and built: the result ("… schedules work") is said as the options show.
  * Manual entry: Tab into its empty search is said; CPSC 035 "01 · Lab A" then ASLG 001 "01" says
    the conflict with the course it joins; after removing a row and searching "CPSC 031", the
    result comes before "Save my timetable" in the Tab order.
  * Grades (Ctrl+4), Econ 1, Add, 85, Save: Tab into the sheet's percentage is said; the estimate
    and the letter are said, with the focus on the score just saved.
"""
import re
import subprocess
import time

import orca_support as orca

DEPARTMENT_OR_COURSE = re.compile(r"\d+ courses?|[A-Z]{3,4} \d{3}")
AREAS = re.compile(r"\b\d+ areas?\b")
PICKER_SEARCH = "Search courses or majors"
MANUAL_SEARCH = "Code, subject, topic, or professor"


def said_where(o, key, quiet=0.8):
    """Presses `key` and returns what Orca said of where the focus went, once it said something
    besides the key's echo and then nothing new for `quiet` seconds (empty when it said nothing
    of it)."""
    o.keys(key)
    return o.wait_result(quiet=quiet, seconds=8)


def shift_tab_until(o, text, most=30):
    """Shift+Tab until Orca says something holding `text`."""
    for _ in range(most):
        if any(text in u for u in said_where(o, "shift+Tab")):
            return
    raise orca.Failure(f"{text!r} not reached in {most} Shift+Tabs")


def tab_into_field_is_said(o, field, times=3):
    """From the control before `field` (empty), Tab into it is said each time; returns whether it
    was the last time, the focus in the field."""
    held = False
    for i in range(times):
        said_where(o, "shift+Tab")
        said = said_where(o, "Tab")
        held = o.check(any(field in u for u in said),
                       f"Tab into the empty {field!r} is said ({i + 1} of {times}): {said!r}")
    if not held:
        shift_tab_until(o, field)
    return held


def type_fast(o, text, done):
    """Types `text` at 150 ms a key, as a student types, and logs how long after the last key Orca
    said something matching `done` (the figure of typing speed with a screen reader listening)."""
    o.wait_quiet(seconds=1.0)
    mark = o.log.mark()
    subprocess.run(["xdotool", "type", "--delay", "150", text], check=True)
    typed_at = time.monotonic()
    o._key_mark = mark
    held = o.hears(done, f"Orca speaks after {text!r} typed at typing speed", seconds=60)
    if held:
        orca.log(f"figure: Orca spoke {o.log.spoke_at - typed_at:.1f} s after the last key of {text!r}")
    o.wait_quiet()
    return held


def choose_section(o, course, section):
    """Opens the section menu of `course`'s result row and chooses the item starting `section`."""
    o.tab_until(f"Section for {course}")
    o.keys("space")
    for _ in range(12):
        said = said_where(o, "Down")
        if any(u.startswith(section) for u in said):
            break
    else:
        raise orca.Failure(f"no menu item {section!r} for {course}")
    return o.keys("Return")


def search(o, field, text):
    """Puts `text` in the search field `field` (reached by Shift+Tab), replacing what it held."""
    shift_tab_until(o, field)
    o.keys("ctrl+a")
    o.keys("BackSpace")
    type_fast(o, text, text[-1])


def walk(o):
    o.hears("Build a timetable", "the first start says its first choice", since=0)
    o.keys("Return")
    o.wait_quiet()
    said = []
    for _ in range(4):
        o.keys("Tab")
        said = o.wait_quiet()
        o.check(said and "panel" not in said[-1].split(", ")[0] and not said[-1].startswith("panel"),
                f"a Tab in the course picker names what it reached: {said!r}")
    o.check(any(DEPARTMENT_OR_COURSE.search(u) for u in said),
            f"the fourth Tab says a department or a course: {said!r}")

    o.tab_until(PICKER_SEARCH)
    typed = None
    for letter in "his":
        typed = o.keys(letter)
        said = o.wait_quiet()
        o.check(any(u.strip() == letter for u in said), f"typing {letter!r} echoes it: {said!r}")
        o.check(not any("push button" in u or "check box" in u for u in said),
                f"typing {letter!r} reads no row of the list: {said!r}")
    o.hears(AREAS, "the search's result count is said", since=typed)

    # The clear button.
    o.keys("Tab")
    o.hears("Clear search", "Tab after a search reaches the clear button by its name", seconds=10)
    o.keys("space")
    o.hears(re.compile("Search cleared"), "pressing the clear button says the search was cleared", seconds=10)

    tab_into_field_is_said(o, PICKER_SEARCH)

    # A search typed at typing speed, Orca listening: how long until it says what was found.
    o.keys("ctrl+a")
    o.keys("BackSpace")
    type_fast(o, "history", AREAS)

    # A course of the list chosen, and the timetable built.
    o.tab_until(DEPARTMENT_OR_COURSE)
    for _ in range(6):
        o.keys("Down")
        said = o.wait_quiet(seconds=1.0)
        if any("check box" in u for u in said):
            break
    o.keys("space")
    o.wait_quiet()
    o.tab_until("Build my timetable")
    o.keys("Return")
    o.hears(re.compile(r"\d+ schedules work|No schedules work"), "the build's result is said", seconds=60)
    o.wait_quiet()

    # Back to the set-up choices, and into manual entry.
    o.keys("Return")  # "Back to course picker", where the options screen opens
    o.wait_quiet()
    shift_tab_until(o, "Back to setup options")
    o.keys("Return")
    o.wait_quiet()
    o.tab_until("Add my current timetable")
    o.keys("Return")
    o.wait_quiet()
    o.tab_until("Enter it manually")
    o.keys("Return")
    o.wait_quiet()

    o.tab_until(MANUAL_SEARCH)
    tab_into_field_is_said(o, MANUAL_SEARCH)

    type_fast(o, "CPSC 035", "5")
    choose_section(o, "CPSC 035", "01 · Lab A")
    o.wait_quiet()
    search(o, MANUAL_SEARCH, "ASLG 001")
    choose_section(o, "ASLG 001", "01")
    o.hears(re.compile(r"[Cc]onflict.*CPSC 035"), "choosing a clashing section says the conflict and its course",
            seconds=15)
    o.wait_quiet()

    # Tab order after rows came and went: the new results come before the save.
    o.tab_until("Remove ASLG 001")
    o.keys("Return")
    o.wait_quiet()
    search(o, MANUAL_SEARCH, "CPSC 031")
    heard = []
    for _ in range(12):
        said = said_where(o, "Tab")
        heard.append(" / ".join(said))
        if any("Save my timetable" in u for u in said):
            break
    o.check(any("CPSC 031" in h for h in heard) and "Save my timetable" in heard[-1],
            f"after a new search its result comes before \"Save my timetable\" in the Tab order: {heard!r}")
    if not heard or "Save my timetable" not in heard[-1]:
        o.tab_until("Save my timetable")
    # The saved timetable opens the planner's pages: on a loaded machine Orca may be too busy with
    # them to take this key's release from the planner in time, so it is not waited for; what the
    # pages say is.
    o.wait_quiet(seconds=1.0)
    o._key_mark = o.log.mark()
    subprocess.run(["xdotool", "key", "--clearmodifiers", "Return"], check=True)
    o.wait_quiet()

    # A grade saved: its estimate and letter, with the focus on the score.
    o.keys("ctrl+4")
    o.wait_quiet()
    o.tab_until("Econ 1")
    o.keys("Return")
    o.wait_quiet()
    o.tab_until(re.compile(r"^Add\b(?! score)"))
    o.keys("Return")
    o.wait_quiet()
    # The sheet opens on the proposed name; the next Tab enters its empty percentage.
    said = said_where(o, "Tab")
    o.check(any("Percentage" in u for u in said), f"Tab into the sheet's empty \"Percentage\" is said: {said!r}")
    o.type_text("85")
    o.keys("Return")
    said = o.wait_quiet(seconds=2.0)
    o.check(any(re.search(r"Problem set 1, 85%", u) for u in said),
            f"after Save the focus is on the score just saved: {said!r}")
    o.check(any(re.search(r"Estimate 85%, [A-F]", u) for u in said),
            f"after Save the estimate and the letter are said: {said!r}")


if __name__ == "__main__":
    orca.main(walk)
