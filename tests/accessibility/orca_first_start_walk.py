#!/usr/bin/python3
"""The first start's course picker heard through Orca (orca_support.py), run by
orca_walks_test.cpp with nothing stored.

  * Enter on "Build a timetable", then each of four Tabs says a named control; the fourth, in the
    list of majors, a department or a course, never a nameless "panel".
  * Typing "his" in "Search courses or majors": Orca echoes each letter, says nothing of the list's
    rows while the field keeps the focus, and says how many majors the search found.
"""
import re

import orca_support as orca

DEPARTMENT_OR_COURSE = re.compile(r"\d+ courses?|[A-Z]{3,4} \d{3}")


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

    o.tab_until("Search courses or majors")
    for letter in "his":
        o.keys(letter)
        said = o.wait_quiet()
        o.check(any(u.strip() == letter for u in said), f"typing {letter!r} echoes it: {said!r}")
        o.check(not any("push button" in u or "check box" in u for u in said),
                f"typing {letter!r} reads no row of the list: {said!r}")
    o.check(any(re.search(r"\d+ (major|area)s?", u) for u in o.said(since=0)[-6:]),
            "the search's result count is said")


if __name__ == "__main__":
    orca.main(walk)
