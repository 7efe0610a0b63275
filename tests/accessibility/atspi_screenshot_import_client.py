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
  and an element of it focused;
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


def press_card(app, part):
    """Focuses the showing element whose name starts with `part` and presses Space on it."""
    def grabbed():
        found = [e for e in walkers.showing_elements(app) if e.name.startswith(part) and e.focusable]
        # The element of exactly that name before one that only begins with it.
        element = next((e for e in found if e.name == part), found[0] if found else None)
        try:
            return element is not None and element.acc.grab_focus() and element
        except Exception:
            return False

    element = yield from wait_until(grabbed, STEP_WAIT_SECONDS)
    if not element:
        log(f"FAIL could not focus {part!r}")
        return False
    has_focus = yield from wait_until(lambda: (f := focused(app)) is not None and f.name.startswith(part), STEP_WAIT_SECONDS)
    if not has_focus:
        log(f"FAIL {part!r} never had the focus")
        return False
    key("space")
    log(f"ok pressed {part!r}")
    return True


def walk(planner, manifest, outcome):
    app = yield from wait_until(lambda: walkers.find_app(planner.pid), STEP_WAIT_SECONDS)
    if app is None:
        log("FAIL the planner never showed up on the accessibility bus")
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
    log(f"ok the window is active, the focus on {ready.role} {ready.name!r}")

    seen = []
    for _ in range(MOST_TABS):
        before = focused(app)
        if before is not None and before.name == manifest["save"]:
            log(f"ok reached {manifest['save']!r} after {len(seen)} Tabs")
            outcome["ok"] = True
            return
        key("Tab")
        after = yield from wait_until(
            lambda: (f := focused(app)) is not None and (before is None or f.acc != before.acc) and f, TAB_WAIT_SECONDS)
        if not after:
            log(f"FAIL Tab left the focus on {before.name if before else None!r}")
            return
        seen.append(f"{after.role} {after.name!r}")
    log(f"FAIL {manifest['save']!r} not reached in {MOST_TABS} Tabs; the stops were:")
    for stop in seen:
        log(f"    {stop}")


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
