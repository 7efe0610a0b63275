#!/usr/bin/python3
"""Manual entry's search while a screen reader listens (atspi_support.py), run by
atspi_manual_entry_test.cpp on a first start.

With the keyboard alone: Tab and Space on "Add my current timetable", then on "Enter it manually",
Tab into the search and type "A", then "SLG 001", a key at a time. The rows a key changes are few
events for a screen reader, however many rows change (before the fix, hundreds a key); and since
the library keeps what it read of an element until an event says otherwise, the rows must still
read as what they show: after "ASLG 001" one section button, "Section for ASLG 001, Choose", and no
row of the forty "A" showed.
"""
import re

from gi.repository import Atspi

import atspi_support as at

SEARCH = "Code, subject, topic, or professor"
# The events a screen reader works through for rows shown, hidden or renamed.
ROW_EVENTS = ("object:state-changed:showing", "object:property-change:accessible-name")
MOST_EVENTS = 20
COURSE_CODE = re.compile(r"[A-Z]{2,5} \d{3}[A-Z]?")


def card(part):
    return lambda e: e.name == part or e.name.startswith(part + ",")


def section_buttons(s):
    return [e.name for e in s.showing() if e.role == "push button" and e.name.startswith("Section for ")]


def check(s):
    s.wait_for(s.window_active, "the planner's window is active")
    for part in ("Add my current timetable", "Enter it manually"):
        s.tab_to(card(part), repr(part))
        s.keys("space")
    s.tab_to(lambda e: e.role == "text" and e.name == SEARCH, repr(SEARCH))

    s.type_text("A")
    s.wait_for(lambda: len(section_buttons(s)) == 40, "forty results for 'A'")
    at.log("ok forty results for 'A', each read")

    told = []

    def heard(event):
        # Of a result row: its section button or its course's code (the page around the list, or
        # the screen that slid away before, may tell of themselves meanwhile).
        try:
            name = event.source.get_name() or ""
        except Exception:  # gone meanwhile
            return
        if name.startswith("Section for ") or COURSE_CODE.fullmatch(name):
            told.append(f"{event.type} {event.detail1} {name!r}")
    listener = Atspi.EventListener.new(heard)
    for kind in ROW_EVENTS:
        listener.register(kind)
    try:
        s.type_text("SLG 001")
        s.wait_for(lambda: section_buttons(s) == ["Section for ASLG 001, Choose"],
                   "the one result of 'ASLG 001' reads as its course, and no earlier result shows")
    finally:
        for kind in ROW_EVENTS:
            listener.deregister(kind)
    at.log(f"ok 'SLG 001' typed with {len(told)} row events")
    s.expect(len(told) <= MOST_EVENTS,
             f"typing 'SLG 001' over forty results tells at most {MOST_EVENTS} row events, not {len(told)}: "
             + "; ".join(told[:12]))


if __name__ == "__main__":
    at.main(check)
