#!/usr/bin/python3
"""The settings with the keyboard alone, as a screen reader follows the focus (atspi_support.py),
run by atspi_screens_test.cpp on a stored timetable and three tasks.

Over To-do and over Grades, the settings key and sixty Tabs; then, reached with Tab and Return,
the "To-dos & export" page and sixty Tabs there. At every stop the element the focus events name
must have a name, be showing and lie in the settings' top layer (what holds their back button and
title) or the sidebar: never on the page or the settings list beneath. Then "File format" must read
as its two choices, JSON and CSV, with one checked, and Right on it must check the other.
"""
import atspi_support as at
from atspi_support import Atspi

TABS = 60
SHOWING = Atspi.StateType.SHOWING
CHECKED = Atspi.StateType.CHECKED


def top_layer(s, back, title):
    """The settings' top layer as the tree holds it: the innermost element that holds both the
    back button named `back` and a title label named `title` (the list beneath, and its rows,
    hold labels of the same names further out)."""
    button = s.wait_for_element(name=back, role="push button")
    around = [button.acc] + s.ancestors(button)
    best = None
    for label in [e for e in s.showing() if e.name == title and e.role == "label"]:
        common = next((acc for acc in [label.acc] + s.ancestors(label) if acc in around), None)
        if common is not None and (best is None or around.index(common) < around.index(best)):
            best = common
    s.expect(best is not None, f"no label {title!r} beside {back!r}")
    return at.Element(best)


def stop_problems(s, e, regions):
    problems = []
    if not e.name:
        problems.append("has no name")
    if not e.has(SHOWING):
        problems.append("is not showing")
    if not any(s.inside(e, r) for r in regions):
        problems.append("is outside the settings' top layer and the sidebar")
    return problems


def focus_in(s, label, regions):
    """Waits for the focus to be on a named, showing element of the regions; returns it."""
    return s.wait_for_focus_owner(lambda e: not stop_problems(s, e, regions),
                                  f"{label}: the focus on a named, showing control of the settings")


def tab_through(s, label, regions):
    before = focus_in(s, label, regions)
    for i in range(1, TABS + 1):
        now = s.focus_after("Tab", before, f"{label}, Tab {i}: the focus moved on from {before!r}")
        problems = stop_problems(s, now, regions)
        s.expect(not problems, f"{label}, Tab {i}: {now!r} " + ", ".join(problems))
        before = now
    at.log(f"ok {label}: {TABS} Tabs, each on a named, showing control of the settings or the sidebar")


def settings_over(s, page_key, mark):
    s.keys(page_key)
    s.wait_for_element(name=mark)
    s.keys("ctrl+comma")
    sidebar = s.wait_for_element(name="Planner navigation")
    tab_through(s, f"the settings over {mark!r}", [top_layer(s, "Close settings", "Settings"), sidebar])
    s.keys("Escape")
    s.wait_for_absent("Close settings")


def check(s):
    s.wait_for(s.window_active, "the planner's window is active")
    settings_over(s, "ctrl+3", "Add a task")
    settings_over(s, "ctrl+4", "How grading works")

    # A page of the settings, opened from its row with the keyboard, over Grades.
    s.keys("ctrl+comma")
    page = "To-dos & export"
    s.tab_to(lambda e: e.name.startswith(page + ","), f"the row {page!r}")
    s.keys("Return")
    sidebar = s.wait_for_element(name="Planner navigation")
    tab_through(s, f"the settings page {page!r}", [top_layer(s, "Back to settings", page), sidebar])

    # "File format": its two choices, one checked; Right checks the other, and the screen follows.
    picker = s.tab_to(lambda e: e.name == "File format", "'File format'")

    def choices():
        found = [at.Element(acc) for acc in at.children(picker.acc)]
        return {e.name: e.has(CHECKED) for e in found if e.role == "radio button"}
    s.expect(set(choices()) == {"JSON", "CSV"} and sum(choices().values()) == 1,
             f"'File format' reads as {choices()}, not JSON and CSV as radio buttons with one checked")
    first = next(name for name, checked in choices().items() if checked)
    other = "CSV" if first == "JSON" else "JSON"
    s.keys("Right" if other == "CSV" else "Left")
    s.wait_for(lambda: choices() == {first: False, other: True}, f"'File format' reads {other} checked alone")
    s.wait_for_element(name=f"Export {other}", role="push button")
    at.log(f"ok 'File format' reads JSON and CSV, {first} checked; the arrow key checks {other}")


if __name__ == "__main__":
    at.main(check)
