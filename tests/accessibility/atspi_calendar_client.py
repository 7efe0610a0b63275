#!/usr/bin/python3
"""A screen reader's walk through TamberPlan's calendars, over the AT-SPI bus.

Run inside a private session bus with DISPLAY set (atspi_calendar_test.cpp does both), with the
manifest that test writes. Starts the planner with the accessibility bridge on, then for each stop
of the manifest does what it says, as assistive technology does:
  "focus":  name, moves the keyboard focus to the element of that name (as assistive technology
            does, through the element's component);
  "keys":   key combinations typed through the accessibility bus's own keyboard ("ctrl+2", "Right");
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
the tree showed instead. Prints one line per stop; exits 0 when every stop held.

It reads as a screen reader does: from inside the accessibility library's main loop, listening to
the events a screen reader listens to. There the library keeps what it read of an element (its
name, role, hint, state) and changes it only when an event says so, so an element that changed
without telling is read as it was.
"""
import json
import os
import signal
import subprocess
import sys
import time
import warnings
from collections import Counter

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Some of the action calls are marked deprecated in favour of newer names this version lacks.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# Long enough for a loaded machine; a stop that holds takes a fraction of a second.
STOP_WAIT_SECONDS = 30
START_WAIT_SECONDS = 60
POLL_SECONDS = 0.1
# What a screen reader listens to; the bridge sends only what somebody listens to.
SCREEN_READER_EVENTS = ("object:children-changed", "object:property-change", "object:state-changed", "focus:",
                        "window:")

CONTROL_MASK = 1 << 2  # X11's ControlMask
KEYSYMS = {"Right": 0xFF53, "Left": 0xFF51, "Down": 0xFF54}


def log(*args):
    print(*args, flush=True)


def children(acc):
    try:
        count = acc.get_child_count()
    except Exception:  # gone meanwhile
        return []
    out = []
    for i in range(count):
        try:
            child = acc.get_child_at_index(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


class Element:
    """What the walk read of one showing element: its role and name, and for a push button its
    description and actions (each read is a call over the bus)."""

    def __init__(self, acc):
        self.acc = acc
        self.role = acc.get_role_name()
        self.name = acc.get_name() or ""
        states = acc.get_state_set()
        self.focused = states.contains(Atspi.StateType.FOCUSED)
        self.focusable = states.contains(Atspi.StateType.FOCUSABLE)
        self.description = ""
        self.actions = []
        if self.role == "push button":
            self.description = acc.get_description() or ""
            self.actions = self.action_names()

    def action_names(self):
        try:
            return [self.acc.get_action_name(i) for i in range(self.acc.get_n_actions())]
        except Exception:  # no actions
            return []

    def is_button(self):
        return self.role == "push button" and "Press" in self.actions

    def run(self, action_name):
        """Runs the named action; False when the element has none of that name or went meanwhile."""
        try:
            names = self.action_names()
            return action_name in names and self.acc.do_action(names.index(action_name))
        except Exception:
            return False


def showing_elements(app):
    """Every showing element of the application, windows and sheets included."""
    found = []
    stack = [app]
    while stack:
        for child in children(stack.pop()):
            try:
                if not child.get_state_set().contains(Atspi.StateType.SHOWING):
                    continue
                found.append(Element(child))
            except Exception:  # gone meanwhile: the next read sees the tree as it is then
                continue
            stack.append(child)
    return found


def find_app(pid):
    desktop = Atspi.get_desktop(0)
    # The desktop's list of applications as it is now, not as it was first read: the planner may
    # have come after.
    desktop.clear_cache()
    for app in children(desktop):
        try:
            if app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def press_keys(combo):
    """Types one key combination ("ctrl+2", "ctrl+Right") on the display's keyboard."""
    *mods, key = combo.split("+")
    mask = CONTROL_MASK if "ctrl" in mods else 0
    keysym = KEYSYMS.get(key, ord(key) if len(key) == 1 else None)
    if mask:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
    if mask:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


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


def do_stop(app, stop):
    """A generator: yields the seconds to wait before it goes on; returns whether the stop held."""
    began = time.monotonic()
    deadline = began + STOP_WAIT_SECONDS
    if "focus" in stop:
        while True:
            element = next((e for e in showing_elements(app) if e.name == stop["focus"] and e.focusable), None)
            try:
                if element is not None and element.acc.grab_focus():
                    break
            except Exception:
                pass
            if time.monotonic() > deadline:
                log(f"FAIL {stop['label']}: could not focus {stop['focus']!r}")
                return False
            yield POLL_SECONDS
    for combo in stop.get("keys", []):
        press_keys(combo)
    for kind in ("type", "toggle", "press"):
        if kind not in stop:
            continue
        target = stop[kind]["field"] if kind == "type" else stop[kind]
        while True:
            # An element found may go before it is used (its page rebuilt): then it is found again.
            element = next((e for e in showing_elements(app) if e.name == target), None)
            done = False
            if element is not None:
                if kind == "type":
                    try:
                        done = element.acc.set_text_contents(stop[kind]["text"])
                    except Exception:
                        done = False
                else:
                    done = element.run("Toggle" if kind == "toggle" else "Press")
            if done:
                break
            if time.monotonic() > deadline:
                log(f"FAIL {stop['label']}: could not {kind} {target!r}")
                return False
            yield POLL_SECONDS
    while True:
        elements = showing_elements(app)
        lacking = problems(stop, elements)
        if not lacking:
            log(f"ok {stop['label']}: {len(stop.get('expect', []))} buttons ({time.monotonic() - began:.2f} s)")
            return True
        if time.monotonic() > deadline:
            log(f"FAIL {stop['label']}:")
            for line in lacking:
                log(f"  {line}")
            log("  the tree's showing buttons:")
            for e in elements:
                if e.role == "push button" or e.focused:
                    log(f"    {e.role} {e.name!r} hint {e.description!r} actions {e.actions}"
                        f"{' (focused)' if e.focused else ''}")
            return False
        yield POLL_SECONDS


def walk(planner, manifest, outcome):
    """A generator, as do_stop(): finds the planner on the bus, then goes through the stops."""
    deadline = time.monotonic() + START_WAIT_SECONDS
    app = find_app(planner.pid)
    while app is None:
        if time.monotonic() > deadline:
            log("FAIL the planner never showed up on the accessibility bus")
            return
        yield POLL_SECONDS
        app = find_app(planner.pid)
    started = time.monotonic()
    for stop in manifest["stops"]:
        # A stop that failed leaves the planner elsewhere than the next one expects.
        if not (yield from do_stop(app, stop)):
            return
    log(f"walk took {time.monotonic() - started:.1f} s")
    outcome["ok"] = True


def run_in_main_loop(steps):
    """Runs the generator from the library's main loop, each step after the wait it asks for."""
    def step():
        try:
            GLib.timeout_add(int(next(steps) * 1000), step)
        except StopIteration:
            Atspi.event_quit()
        except Exception:  # a failure of the walk itself ends it
            import traceback
            traceback.print_exc()
            Atspi.event_quit()
        return False

    listener = Atspi.EventListener.new(lambda event: None)
    for event in SCREEN_READER_EVENTS:
        listener.register(event)
    GLib.idle_add(step)
    Atspi.event_main()


def main():
    # The library gives up on a call after less than a second and reads the element as empty; a
    # planner busy on a loaded machine may answer later than that.
    Atspi.set_timeout(15000, 30000)
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    home = manifest["home"]
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
    })
    planner = subprocess.Popen([manifest["app"]], env=env)
    outcome = {"ok": False}
    try:
        run_in_main_loop(walk(planner, manifest, outcome))
    finally:
        planner.send_signal(signal.SIGTERM)
        try:
            planner.wait(10)
        except subprocess.TimeoutExpired:
            planner.kill()
            planner.wait()
    return 0 if outcome["ok"] else 1


if __name__ == "__main__":
    sys.exit(main())
