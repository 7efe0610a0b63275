#!/usr/bin/python3
"""A screen reader's walk through TamberPlan's calendars, over the AT-SPI bus (atspi_support.py).

Run by atspi_calendar_test.cpp, with the manifest that test writes. For each stop of the manifest
it does what the stop says, as assistive technology does:
  "focus":  name, moves the keyboard focus to the element of that name;
  "keys":   key combinations typed on the display's keyboard ("ctrl+2", "Right"), each taken by
            the planner before anything else is read;
  "type":   {"field": name, "text": text} sets the text of the editable field of that name;
  "toggle": name, "press": name: runs the toggle or press action of the element of that name;
and then reads the tree until the stop holds:
  "marks":  names of elements that must be showing (the day, week or month on screen: a stop is
            never judged by the page before it); a list of names stands for any one of them;
  "absent": names that must no longer show (a closed sheet);
  "expect": buttons that must be showing, each as often as listed: role "push button", the name
            ("name", or a part of it, "contains"), the description (the hint) and a press action;
  "focused": the name of the element that must have the keyboard focus.
A stop that does not hold within the wait fails, and the report names what was missing and what
the tree showed instead. Prints one line per stop.
"""
import time
from collections import Counter

import atspi_support as at


def matches(expected, element):
    if expected["description"] != element.description:
        return False
    if "name" in expected:
        return expected["name"] == element.name
    return expected["contains"] in element.name


def problems(stop, elements):
    """What the tree lacks for the stop, as lines of the report; empty when it holds."""
    out = []
    names = {e.name for e in elements}
    for mark in stop.get("marks", []):
        if not any(name in names for name in (mark if isinstance(mark, list) else [mark])):
            out.append(f"no {mark!r} showing")
    out += [f"{name!r} still showing" for name in stop.get("absent", []) if name in names]
    if "focused" in stop and not any(e.focused and e.name == stop["focused"] for e in elements):
        out.append(f"{stop['focused']!r} does not have the focus")
    buttons = [e for e in elements if e.is_button()]
    used = Counter()
    for expected in stop.get("expect", []):
        # Each listed button takes a button of its own: a class that meets twice is there twice.
        candidates = [i for i, b in enumerate(buttons) if matches(expected, b) and used[i] == 0]
        if candidates:
            used[candidates[0]] += 1
        else:
            text = expected.get("name", expected.get("contains"))
            out.append(f"missing button {text!r} with the hint {expected['description']!r}")
    return out


def do_stop(s, stop):
    began = time.monotonic()
    if "focus" in stop:
        s.grab_focus(stop["focus"])
    s.keys(*stop.get("keys", []))
    if "type" in stop:
        s.set_text(stop["type"]["field"], stop["type"]["text"])
    if "toggle" in stop:
        s.toggle(stop["toggle"])
    if "press" in stop:
        s.press(stop["press"])
    lacking = []

    def holds():
        lacking[:] = problems(stop, s.showing())
        return not lacking

    try:
        s.wait_for(holds, "the stop's marks, buttons and focus")
    except at.Failure:
        raise at.Failure("\n  ".join([stop["label"] + ":"] + lacking)) from None
    at.log(f"ok {stop['label']}: {len(stop.get('expect', []))} buttons ({time.monotonic() - began:.2f} s)")


def walk(s):
    for stop in s.manifest["stops"]:
        try:
            do_stop(s, stop)
        except at.Failure as failure:
            if str(failure).startswith(stop["label"]):
                raise
            raise at.Failure(f"{stop['label']}: {failure}") from None


if __name__ == "__main__":
    at.main(walk)
