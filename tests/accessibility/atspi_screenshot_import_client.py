#!/usr/bin/python3
"""A first start's screenshot import with the keyboard alone, while a screen reader listens.

Run as atspi_calendar_client.py is (inside a private session bus, DISPLAY set), with the manifest
that atspi_screenshot_import_test.cpp writes: the planner's path, its home, the screenshot's path,
the names of the two set-up cards and the names the review must show. Starts the planner on an
empty home with the accessibility bridge on, and then, listening to what a screen reader listens
to, only as a keyboard user would:
  moves the focus to "Add my current timetable" and presses Space, then the same on "Import a
  screenshot" and "Choose a screenshot"; types the screenshot's path into the file chooser that
  opens, and presses Return;
  waits for the review (each recognized course showing), with the planner's window active again
  and the focus on the first row to review;
  presses Tab until the focus is on "Save recognized timetable" (and presses nothing else).
Prints one line per step; exits 0 when every step held.
"""
import json
import os
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import atspi_calendar_client as walkers  # noqa: E402

STEP_WAIT_SECONDS = 60
TAB_WAIT_SECONDS = 10
MOST_TABS = 80
POLL_SECONDS = 0.1
KEYSYMS = {"space": 0x20, "Return": 0xFF0D, "Tab": 0xFF09}


def log(*args):
    print(*args, flush=True)


def key(name):
    Atspi.generate_keyboard_event(KEYSYMS[name], None, Atspi.KeySynthType.SYM)


def type_text(text):
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)


def focused(app):
    """The showing element that has the focus, or None."""
    return next((e for e in walkers.showing_elements(app) if e.focused), None)


def window_active(app):
    for window in walkers.children(app):
        try:
            if window.get_state_set().contains(Atspi.StateType.ACTIVE):
                return True
        except Exception:
            continue
    return False


def wait_until(condition, seconds):
    """A generator: yields waits until condition() holds (its value) or the time is up (None)."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            return None
        yield POLL_SECONDS


def tab_to(app, matches, what):
    """A generator: presses Tab until the focused element matches; returns it, or None."""
    seen = []
    for _ in range(MOST_TABS):
        now = yield from wait_until(lambda: focused(app), TAB_WAIT_SECONDS)
        if now is not None and matches(now):
            return now
        seen.append(f"{now.role} {now.name!r}" if now else "nothing")
        key("Tab")
        yield from wait_until(lambda: (f := focused(app)) is not None and (now is None or f.acc != now.acc), TAB_WAIT_SECONDS)
    log(f"FAIL {what!r} not reached in {MOST_TABS} Tabs; the stops were:")
    for stop in seen:
        log(f"    {stop}")
    return None


def press_card(app, part):
    """Tabs to the element whose name is `part` (or begins with it) and presses Space on it."""
    found = yield from tab_to(app, lambda e: e.name == part or e.name.startswith(part + ","), part)
    if found is None:
        return False
    key("space")
    log(f"ok pressed {part!r}")
    return True


def walk(planner, manifest, outcome):
    app = yield from wait_until(lambda: walkers.find_app(planner.pid), STEP_WAIT_SECONDS)
    if app is None:
        log("FAIL the planner never showed up on the accessibility bus")
        return
    # The window comes up with the keyboard.
    if not (yield from wait_until(lambda: window_active(app), STEP_WAIT_SECONDS)):
        log("FAIL the planner's window never became active")
        return
    for part in manifest["cards"]:
        if not (yield from press_card(app, part)):
            return

    # The file chooser: its name field has the focus; the path typed there, then Return.
    chooser = yield from wait_until(
        lambda: (f := focused(app)) is not None and f.role == "text" and f, STEP_WAIT_SECONDS)
    if not chooser:
        log("FAIL the file chooser's name field never had the focus")
        return
    type_text(manifest["screenshot"])
    typed = yield from wait_until(lambda: manifest["screenshot"] in (focused(app).acc.get_text(0, -1)
                                                                        if focused(app) else ""), STEP_WAIT_SECONDS)
    if not typed:
        log("FAIL the path never reached the file chooser")
        return
    key("Return")
    log("ok typed the path and pressed Return")

    def reviewed():
        names = [e.name for e in walkers.showing_elements(app)]
        return all(any(expected in name for name in names) for expected in manifest["review"])

    if not (yield from wait_until(reviewed, STEP_WAIT_SECONDS)):
        log("FAIL the review never showed: " + ", ".join(manifest["review"]))
        return
    log("ok the review shows")
    ready = yield from wait_until(lambda: window_active(app) and focused(app), STEP_WAIT_SECONDS)
    if not ready:
        log(f"FAIL after the file chooser: window active {window_active(app)}, focused {focused(app)}")
        return
    # On the first row to review, whose name says its course.
    if not any(code in ready.name for code in manifest["review"]):
        log(f"FAIL after the file chooser the focus is on {ready.role} {ready.name!r}, not on a review row")
        return
    log(f"ok the window is active, the focus on {ready.role} {ready.name!r}")

    save = yield from tab_to(app, lambda e: e.name == manifest["save"], manifest["save"])
    if save is not None:
        log(f"ok reached {manifest['save']!r}")
        outcome["ok"] = True


def main():
    Atspi.set_timeout(15000, 30000)
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    home = manifest["home"]
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
    })
    planner = subprocess.Popen([manifest["app"]], env=env)
    outcome = {"ok": False}
    try:
        walkers.run_in_main_loop(walk(planner, manifest, outcome))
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
