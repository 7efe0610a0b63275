#!/usr/bin/python3
"""The planner's pages with the keyboard and with assistive technology's actions, as a screen
reader follows them (atspi_support.py), run by atspi_screens_test.cpp on a stored timetable and
three tasks, with the manifest's "settings" (the settings file's path).

  * After each page key (Ctrl+2, 4, 5, 6, 1, 3) the focus events must name, from a control of the
    page left, a control of the new page that has a name and shows; from outside the page (the
    sidebar, the header's settings button), the new page's sidebar item; after Ctrl+, one
    of the settings (pressed over To-do from the sidebar, and from the page); after a day's sheet in Month is closed, the day that opened it; after a task
    is completed with Space, a named control of the list that shows.
  * The first action of an element (what a screen reader, a switch or voice control runs) must do
    what a click does: on the sidebar's "Map" the Map shows and only Map reads checked; on the
    page picker's "Week" the week shows and only Week reads checked, in the picker and the
    sidebar; on "Completed" the completed tasks show; on a grade chip its tracker shows and only
    it reads checked; on Settings > Appearance > "Dark mode" the switch reads checked and the
    settings file holds it.
"""
import configparser
import datetime

import atspi_support as at
from atspi_support import Atspi

SHOWING = Atspi.StateType.SHOWING
CHECKED = Atspi.StateType.CHECKED
SIDEBAR = "Planner navigation"


def named_focus(s, what, where=lambda e: True):
    """Waits until the focus events name an element that has a name, shows, and for which
    where() holds; returns it."""
    return s.wait_for_focus_owner(lambda e: e.name and e.has(SHOWING) and where(e),
                                  f"{what}: the focus on a named control that shows")


def in_sidebar(s, e):
    return any(acc.get_name() == SIDEBAR for acc in s.ancestors(e))


def checked_tabs(s, in_the_sidebar):
    return sorted(e.name for e in s.showing()
                  if e.role == "page tab" and e.has(CHECKED) and in_sidebar(s, e) == in_the_sidebar)


def stored(s, key):
    """The value stored under `key` in the settings file now, or None."""
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    try:
        parser.read(s.manifest["settings"], encoding="utf-8")
    except configparser.Error:  # being written
        return None
    for section in parser.sections():
        if key in parser[section]:
            return parser[section][key]
    return None


def settings_layer(s):
    """What holds the settings' controls: the parent of their close button."""
    return at.Element(s.wait_for_element(name="Close settings", role="push button").acc.get_parent())


def page_keys(s):
    today_year = str(datetime.date.today().year)
    pages = [
        ("ctrl+2", "the week", "Week", lambda: s.find(name="Full week timetable")),
        ("ctrl+4", "Grades", "Grades", lambda: s.find(name="How grading works")),
        ("ctrl+5", "the map", "Map", lambda: s.find(name="Map in development")),
        ("ctrl+6", "the month", "Month", lambda: s.find(name="Monthly calendar")),
        ("ctrl+1", "the agenda", "Agenda", lambda: s.find(role="radio button", contains=today_year)),
        ("ctrl+3", "To-do", "To-do", lambda: s.find(name="Add a task")),
    ]
    # A control of the page to go back into after a key that left the focus outside the page.
    inside = {"ctrl+2": "Full week timetable", "ctrl+6": "Monthly calendar"}
    outside = True  # the start: the sidebar's Agenda
    for key, page, item, shown in pages:
        s.keys(key)
        s.wait_for(shown, f"{key}: {page} shows")
        # From outside the page (the sidebar, the header's settings button, where the map, which
        # has no control, leaves the focus) the focus goes to the new page's sidebar item, which
        # names it; from a page's control to the new page's.
        if outside:
            where = lambda e: in_sidebar(s, e) and e.name == item  # noqa: E731
        else:
            where = lambda e: not in_sidebar(s, e)  # noqa: E731
        focus = named_focus(s, f"{key}, {page}" + (" from outside the page" if outside else ""), where)
        outside = in_sidebar(s, focus) or focus.name == "Open settings"
        if in_sidebar(s, focus) and key in inside:
            s.grab_focus(inside[key])
            s.wait_for_focus(inside[key])
            outside = False
        at.log(f"ok {key}: {page}, the focus on {focus!r}")


def check(s):
    s.wait_for(s.window_active, "the planner's window is active")
    named_focus(s, "the start")
    # To-do on its first visit and the settings over it, with the keyboard in the sidebar: the
    # focus goes to the settings, never to the page beneath, which shows while they slide in.
    s.keys("ctrl+3")
    s.wait_for_element(name="Add a task")
    focus = s.focus_after("Tab", named_focus(s, "ctrl+3 from the sidebar"))
    s.expect(in_sidebar(s, focus), f"Tab from the sidebar's first item left it, for {focus!r}")
    s.keys("ctrl+comma")
    focus = named_focus(s, "ctrl+, from the sidebar", lambda e: s.inside(e, settings_layer(s)))
    at.log(f"ok ctrl+, from the sidebar over To-do: the focus on {focus!r}")
    s.keys("Escape")
    s.wait_for_absent("Close settings")
    page_keys(s)

    # The settings again, from a control of To-do.
    s.keys("ctrl+comma")
    focus = named_focus(s, "ctrl+, from the page", lambda e: s.inside(e, settings_layer(s)))
    at.log(f"ok ctrl+, from To-do's page: the focus on {focus!r}")

    # Settings > Appearance > Dark mode, by the switch's action: read checked, and stored.
    s.tab_to(lambda e: e.name.startswith("Appearance,"), "the row 'Appearance'")
    s.keys("Return")
    s.wait_for_element(name="Back to settings")
    s.expect(stored(s, "appDarkMode") in (None, "false"), f"dark mode stored before: {stored(s, 'appDarkMode')}")
    action = s.activate("Dark mode", where=lambda e: e.role in ("check box", "toggle button"))
    s.wait_for_state("Dark mode", CHECKED)
    s.wait_for(lambda: stored(s, "appDarkMode") == "true", "the settings file holds dark mode")
    at.log(f"ok 'Dark mode' by {action}: checked and stored")
    # Back on the list (once its slide ends, the focus on the row left), then back to the page.
    s.keys("Escape")
    s.wait_for_absent("Back to settings")
    named_focus(s, "back on the settings' list", lambda e: e.name.startswith("Appearance,"))
    s.keys("Escape")
    s.wait_for_absent("Close settings")

    # The sidebar's Map, by its action: the map shows and only Map is checked.
    action = s.activate("Map", where=lambda e: in_sidebar(s, e))
    s.wait_for_element(name="Map in development")
    s.wait_for(lambda: checked_tabs(s, True) == ["Map"], "only 'Map' checked in the sidebar")
    s.expect(s.find(name="Add a task") is None, "the to-do list still shows beside the map")
    at.log(f"ok the sidebar's 'Map' by {action}: the map shows, only Map checked")

    # The page picker's Week, by its action.
    s.keys("ctrl+1")
    s.wait_for(lambda: checked_tabs(s, False) == ["Agenda"], "the agenda's picker shows Agenda checked")
    action = s.activate("Week", where=lambda e: e.role == "page tab" and not in_sidebar(s, e))
    s.wait_for_element(name="Full week timetable")
    s.wait_for(lambda: checked_tabs(s, False) == ["Week"] and checked_tabs(s, True) == ["Week"],
               "only 'Week' checked in the page picker and the sidebar")
    at.log(f"ok the page picker's 'Week' by {action}: the week shows, only Week checked")

    # To-do's Completed, by its action: the completed tasks (none) show instead of the open ones.
    s.keys("ctrl+3")
    s.wait_for_element(name="Edit Task 1")
    # The segments say their counts: three open tasks, none completed.
    action = s.activate("Completed 0", where=lambda e: e.role == "radio button")
    s.wait_for_state("Completed 0", CHECKED)
    s.wait_for_state("Active 3", CHECKED, present=False)
    s.wait_for_absent("Edit Task 1")
    s.activate("Active 3", where=lambda e: e.role == "radio button")
    s.wait_for_element(name="Edit Task 1")
    at.log(f"ok To-do's 'Completed' by {action}: the open tasks leave, only Completed checked")

    # A grade chip not chosen, by its action: its tracker shows and only it is checked.
    s.keys("ctrl+4")
    s.wait_for_element(name="How grading works")

    def chips():
        group = s.wait_for_element(role="radio button", where=lambda e: not in_sidebar(s, e)).acc.get_parent()
        return [at.Element(acc) for acc in at.children(group)]

    def heading():
        e = s.find(role="label", contains="FALL")
        return e.name if e else None
    before = s.wait_for(heading, "a tracker's heading shows")
    chip = next(e for e in chips() if not e.has(CHECKED)).name
    action = s.activate(chip, where=lambda e: e.role == "radio button")
    s.wait_for(lambda: [e.name for e in chips() if e.has(CHECKED)] == [chip], f"only the chip {chip!r} checked")
    s.wait_for(lambda: heading() not in (None, before), f"the tracker of {chip!r} shows instead of {before!r}")
    at.log(f"ok the grade chip {chip!r} by {action}: {heading()!r} shows, only it checked")

    # A day's sheet in Month, opened and closed with the keyboard: the focus back on the day.
    s.keys("ctrl+6")
    s.grab_focus("Monthly calendar")
    day = named_focus(s, "the month's grid", lambda e: e.role == "push button" and "event" in e.name)
    s.keys("space")
    s.wait_for_element(name="Done", role="push button")
    s.keys("Escape")
    s.wait_for_absent("Done")
    back = named_focus(s, f"the sheet of {day.name!r} closed", lambda e: e.name == day.name)
    at.log(f"ok the sheet of {day.name!r} closed: the focus back on {back!r}")

    # A task completed with Space: the focus stays in the list, on a named control that shows.
    s.keys("ctrl+3")
    s.wait_for_element(name="3 left")
    done = s.tab_to(lambda e: e.name == "Mark complete", "'Mark complete'")
    s.keys("space")
    s.wait_for_element(name="2 left")
    focus = named_focus(s, "a task completed", lambda e: e.acc != done.acc and not in_sidebar(s, e))
    at.log(f"ok a task completed: the focus on {focus!r}")


if __name__ == "__main__":
    at.main(check)
