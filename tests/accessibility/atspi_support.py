"""What every client that drives TamberPlan over the AT-SPI bus shares, as a screen reader does.

A new check takes two files:

  * a client, tests/accessibility/atspi_<what>_client.py, run by the system's Python:

        import atspi_support as at

        def check(s):                        # s: an at.Session on the running planner
            s.keys("ctrl+3")                 # typed, and waited for until the planner took them
            s.wait_for_focus("Add a task")   # every wait polls until it holds or its time runs out
            s.set_text("Add a task", "Read the notes")
            s.press("Add task")              # the element's own accessibility action
            s.wait_for_element(name="Edit Read the notes", role="push button")
            s.expect(s.focused() is not None, "something has the focus")

        if __name__ == "__main__":
            at.main(check)

    main() reads the manifest the test wrote (its path is the first argument: s.manifest holds it),
    starts the planner with the accessibility bridge on and the test's folders, finds it on the
    bus and calls check(s). A wait that runs out, or an expect() that does not hold, raises
    at.Failure: the client then prints what failed and the showing part of the tree, and exits 1.
    check() returning is a pass (exit 0). Print what a failure's report should show with at.log().

  * a test in tests/accessibility/ that prepares the planner's settings and runs the client
    (atspi_harness.h: a TEST_F of the AtSpiTest fixture, which starts the virtual display, the
    private session bus with the accessibility bus, and the client). tests/CMakeLists.txt gives
    every AtSpiTest test a ctest entry of its own, accessibility_atspi_<TestName>.

Nothing here sleeps for a fixed time to let the planner catch up: every step waits for what it
needs (the element, the state, the focus, the planner's taking of a key) and fails only when that
has not come within a deadline long enough for a loaded machine (TAMBER_ATSPI_WAIT_SCALE
multiplies the deadlines). A step that holds goes on at once.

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
import traceback
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# Some of the action calls are marked deprecated in favour of newer names this version lacks.
warnings.filterwarnings("ignore", category=DeprecationWarning)

# Long enough for a loaded machine (two cores, busy with other suites); a step that holds takes a
# fraction of a second.
WAIT_SCALE = max(1.0, float(os.environ.get("TAMBER_ATSPI_WAIT_SCALE", "1") or 1))
STEP_WAIT_SECONDS = 60 * WAIT_SCALE
START_WAIT_SECONDS = 120 * WAIT_SCALE
POLL_SECONDS = 0.1
# What a screen reader listens to; the bridge sends only what somebody listens to.
SCREEN_READER_EVENTS = ("object:children-changed", "object:property-change", "object:state-changed", "focus:",
                        "window:")

MODIFIERS = {"ctrl": 1 << 2, "shift": 1 << 0, "alt": 1 << 3}  # X11's ControlMask, ShiftMask, Mod1Mask
KEYSYMS = {
    "Right": 0xFF53, "Left": 0xFF51, "Up": 0xFF52, "Down": 0xFF54, "Home": 0xFF50, "End": 0xFF57,
    "Page_Up": 0xFF55, "Page_Down": 0xFF56, "Tab": 0xFF09, "Return": 0xFF0D, "Escape": 0xFF1B,
    "BackSpace": 0xFF08, "Delete": 0xFFFF, "space": 0x20, "comma": 0x2C, "plus": 0x2B,
}


class Failure(Exception):
    """A check that did not hold; its text is the report's first line."""


def log(*args):
    print(*args, flush=True)


def children(acc):
    """The element's children as the bus has them now; none for an element gone meanwhile."""
    try:
        count = acc.get_child_count()
    except Exception:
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
    """What was read of one element: its role, name and states, and for a push button its
    description and actions (each read is a call over the bus). `acc` is the library's object."""

    def __init__(self, acc):
        self.acc = acc
        self.role = acc.get_role_name()
        self.name = acc.get_name() or ""
        self.states = acc.get_state_set()
        self.focused = self.states.contains(Atspi.StateType.FOCUSED)
        self.focusable = self.states.contains(Atspi.StateType.FOCUSABLE)
        self.description = ""
        self.actions = []
        if self.role == "push button":
            self.description = acc.get_description() or ""
            self.actions = self.action_names()

    def has(self, state):
        """Whether it has the state (an Atspi.StateType)."""
        return self.states.contains(state)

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
            return action_name in names and bool(self.acc.do_action(names.index(action_name)))
        except Exception:
            return False

    def __repr__(self):
        return f"{self.role} {self.name!r}" + (" (focused)" if self.focused else "")


def showing_elements(root):
    """Every showing element under root, windows and sheets included, in the tree's order (each
    element before its children, siblings in their order)."""
    found = []
    stack = list(reversed(children(root)))
    while stack:
        acc = stack.pop()
        try:
            if not acc.get_state_set().contains(Atspi.StateType.SHOWING):
                continue
            element = Element(acc)
        except Exception:  # gone meanwhile: the next read sees the tree as it is then
            continue
        found.append(element)
        stack.extend(reversed(children(acc)))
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


def pause(seconds):
    """Runs the library's main loop for that long, so that its events are taken meanwhile. Only
    the waits below use it, between two looks at the planner."""
    loop = GLib.MainLoop()
    GLib.timeout_add(max(1, int(seconds * 1000)), lambda: loop.quit() or False)
    loop.run()


def wait_for(condition, what, seconds=None):
    """Polls condition() until it returns something true and returns that; raises Failure naming
    `what` when it has not within the time (STEP_WAIT_SECONDS, or `seconds` scaled as they are). A
    condition that raises (an element gone meanwhile) counts as not holding yet."""
    deadline = time.monotonic() + (STEP_WAIT_SECONDS if seconds is None else seconds * WAIT_SCALE)
    while True:
        try:
            value = condition()
        except Failure:
            raise
        except Exception:
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"never held: {what}")
        pause(POLL_SECONDS)


class Keyboard:
    """Types key combinations on the display's keyboard through the accessibility bus, and tells
    when the planner has taken them: the planner's bridge hands every key it receives to the
    accessibility registry, which passes it on to listeners such as this one."""

    def __init__(self):
        self.released = []  # the symbols of the keys released since the last combination began
        self.pressed = []  # and of those pressed
        # Kept: the library calls it for as long as it is registered.
        self._listener = Atspi.DeviceListener.new(self._on_key)
        kinds = (1 << int(Atspi.EventType.KEY_PRESSED_EVENT)) | (1 << int(Atspi.EventType.KEY_RELEASED_EVENT))
        # Listeners are registered for one set of modifiers each: all of them (locks included).
        for mask in range(256):
            Atspi.register_keystroke_listener(self._listener, None, mask, kinds, Atspi.KeyListenerSyncType.NOSYNC)

    def _on_key(self, event, *_):
        if event.type == Atspi.EventType.KEY_RELEASED_EVENT:
            self.released.append(event.id)
        else:
            self.pressed.append(event.id)
        return False  # never keeps a key from the planner

    def type(self, combo):
        """Types one combination ("ctrl+2", "ctrl+Right", "Tab", "shift+Tab", "a") and waits until
        the planner has taken it: it is handled before anything read afterwards is answered. (A
        key's release reaches the planner after its press, and the registry answers the planner for
        the press before it tells listeners of the release.)"""
        *mods, key = combo.split("+") if len(combo) > 1 else [combo]
        unknown = [m for m in mods if m not in MODIFIERS]
        if unknown:
            raise Failure(f"unknown modifier in {combo!r}")
        mask = 0
        for m in mods:
            mask |= MODIFIERS[m]
        keysym = KEYSYMS.get(key, ord(key) if len(key) == 1 else None)
        if keysym is None:
            raise Failure(f"unknown key in {combo!r} (add it to KEYSYMS)")
        self.released.clear()
        self.pressed.clear()
        if mask:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
        try:
            Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
        finally:
            if mask:
                Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)
        # Only this client types on the display, so the release that follows is this key's (its
        # symbol may differ: shift+Tab is released as ISO_Left_Tab).
        wait_for(lambda: self.released or self.pressed, f"the planner took the key {combo!r}")
        # A key that closes a sheet (Escape) may be released while no window of the planner has
        # the keyboard: its release never reaches the planner. Its press did, and what the key
        # does is waited for by the step that follows.
        try:
            wait_for(lambda: self.released, f"the planner took the release of {combo!r}", seconds=5)
        except Failure:
            pass


class FocusTracker:
    """Follows the keyboard focus as a screen reader does: from the events that tell an element
    took it."""

    def __init__(self):
        self.latest = None
        # Kept: the library calls it for as long as it is registered.
        self._listener = Atspi.EventListener.new(self._on_focus)
        self._listener.register("object:state-changed:focused")

    def _on_focus(self, event):
        if event.detail1 and event.source is not None:
            self.latest = event.source


class Session:
    """The running planner as a client sees it. Every method that waits raises Failure when what
    it waits for does not come."""

    def __init__(self, manifest, planner, app, keyboard, focus):
        self.manifest = manifest
        self.planner = planner
        self.app = app
        self.keyboard = keyboard
        self.focus = focus

    # Reading

    def showing(self):
        """The showing elements of the planner, in the tree's order."""
        return showing_elements(self.app)

    def find(self, name=None, role=None, contains=None, where=None):
        """The first showing element with that name (or a name holding `contains`), role and for
        which where(element) holds; None when there is none now."""
        for e in self.showing():
            if name is not None and e.name != name:
                continue
            if contains is not None and contains not in e.name:
                continue
            if role is not None and e.role != role:
                continue
            if where is not None and not where(e):
                continue
            return e
        return None

    def focused(self):
        """The showing element that has the keyboard focus, or None."""
        return next((e for e in self.showing() if e.focused), None)

    def focus_owner(self):
        """The element the last focus event named, while it keeps the focus (shown or not: what
        takes the focus is what a screen reader speaks); None when the focus went to nothing."""
        acc = self.focus.latest
        try:
            return Element(acc) if acc is not None and acc.get_state_set().contains(Atspi.StateType.FOCUSED) else None
        except Exception:  # gone meanwhile
            return None

    def ancestors(self, element):
        """The element's ancestors, its parent first, up to the planner's application."""
        out = []
        acc = element.acc if isinstance(element, Element) else element
        while True:
            try:
                acc = acc.get_parent()
            except Exception:
                break
            if acc is None or acc == self.app:
                break
            out.append(acc)
        return out

    def inside(self, element, region):
        """Whether the element is `region` (an Element) or lies within it."""
        return element.acc == region.acc or region.acc in self.ancestors(element)

    # Waiting

    def wait_for(self, condition, what, seconds=None):
        return wait_for(condition, what, seconds)

    def wait_for_element(self, name=None, role=None, contains=None, where=None, seconds=None):
        what = ", ".join(f"{k} {v!r}" for k, v in (("name", name), ("role", role), ("containing", contains)) if v)
        return wait_for(lambda: self.find(name, role, contains, where), f"a showing element, {what or 'any'}", seconds)

    def wait_for_absent(self, name, seconds=None):
        wait_for(lambda: self.find(name) is None, f"{name!r} no longer showing", seconds)

    def wait_for_focus(self, name=None, where=None, seconds=None):
        """Waits until the focused element has that name (any name when None) and where() holds
        for it; returns it."""
        def check():
            e = self.focused()
            return e if e is not None and (name is None or e.name == name) and (where is None or where(e)) else None
        return wait_for(check, f"{name!r} has the focus" if name is not None else "something has the focus", seconds)

    def wait_for_focus_owner(self, holds, what):
        """Waits until the element the focus events name is one for which holds(element) is true;
        returns it. The failure says where the focus is instead."""
        seen = []

        def check():
            e = self.focus_owner()
            seen[:] = [e]
            return e if e is not None and holds(e) else None
        try:
            return wait_for(check, what)
        except Failure as failure:
            if seen and seen[0] is not None:
                where_now = f"{seen[0]!r}" + (" (showing)" if seen[0].has(Atspi.StateType.SHOWING) else " (not showing)")
            else:
                last = self.focus.latest
                where_now = "nothing" if last is None else f"nothing: the last focus event named {Element(last)!r}, which has lost it"
            raise Failure(f"{failure}; it is on {where_now}") from None

    def wait_for_state(self, name, state, present=True, seconds=None):
        """Waits until the showing element of that name has (or, present=False, lacks) the state
        (an Atspi.StateType); returns it."""
        return wait_for(lambda: self.find(name, where=lambda e: e.has(state) == present),
                        f"{name!r} {'has' if present else 'lacks'} {state.value_nick}", seconds)

    # Doing

    def keys(self, *combos):
        """Types each combination in turn, each taken by the planner before the next."""
        for combo in combos:
            self.keyboard.type(combo)

    def type_text(self, text, seconds=None):
        """Types the text into the focused field, a key a character, each taken before the next;
        waits until the field holds it."""
        for character in text:
            self.keyboard.type(character)

        def holds():
            e = self.focused()
            return e is not None and text in (e.acc.get_text(0, -1) or "")
        wait_for(holds, f"the focused field holds {text!r}", seconds)

    def tab_to(self, matches, what, most=80):
        """Presses Tab until the focused element is one for which matches(element) holds, at most
        `most` times, each Tab taken and its focus come before the next; returns the element. The
        failure lists the stops passed."""
        passed = []
        for _ in range(most + 1):
            now = self.wait_for_focus()
            if matches(now):
                return now
            passed.append(repr(now))
            if len(passed) > most:
                break
            self.keys("Tab")
            wait_for(lambda: (e := self.focused()) is not None and e.acc != now.acc, f"the focus left {now!r}")
        raise Failure(f"{what} not reached in {most} Tabs; the stops were:\n    " + "\n    ".join(passed))

    def focus_after(self, combo, before, what=None):
        """Types the combination and waits for the focus to move from `before` (an Element, or None)
        to an element; returns it."""
        self.keys(combo)

        def moved():
            now = self.focus_owner()
            return now if now is not None and (before is None or now.acc != before.acc) else None
        return wait_for(moved, what or f"the focus moved on {combo!r} from {before!r}")

    def window_active(self):
        """Whether a window of the planner is the desktop's active one."""
        for window in children(self.app):
            try:
                if window.get_state_set().contains(Atspi.StateType.ACTIVE):
                    return True
            except Exception:
                continue
        return False

    def act(self, name, action, seconds=None):
        """Runs the named accessibility action ("Press", "Toggle", "SetFocus") of the showing
        element of that name. An element found may go before it is used (its page rebuilt): then it
        is found again."""
        wait_for(lambda: (e := self.find(name)) is not None and e.run(action), f"{action} {name!r}", seconds)

    def activate(self, name, where=None, seconds=None):
        """Runs the first action of the showing element of that name for which where() holds:
        what a screen reader, a switch or voice control does to activate it. Returns the name of
        the action run."""
        ran = []

        def run():
            e = self.find(name, where=where)
            actions = e.action_names() if e is not None else []
            if actions and e.run(actions[0]):
                ran.append(actions[0])
                return True
            return False
        wait_for(run, f"the first action of {name!r}", seconds)
        return ran[0]

    def press(self, name, seconds=None):
        self.act(name, "Press", seconds)

    def toggle(self, name, seconds=None):
        self.act(name, "Toggle", seconds)

    def set_text(self, name, text, seconds=None):
        """Sets the text of the editable field of that name."""
        wait_for(lambda: (e := self.find(name)) is not None and e.acc.set_text_contents(text),
                 f"the text of {name!r} set", seconds)

    def grab_focus(self, name, seconds=None):
        """Moves the keyboard focus to the focusable element of that name, as assistive technology
        does (through the element's component)."""
        wait_for(lambda: (e := self.find(name, where=lambda e: e.focusable)) is not None and e.acc.grab_focus(),
                 f"the focus moved to {name!r}", seconds)

    def expect(self, condition, what):
        """A check that must hold now (for what has already been waited for)."""
        if not condition:
            raise Failure(what)


def start_planner(manifest, arguments=(), environment=None):
    """The planner of the manifest ("app"), with the accessibility bridge on, on the display of
    DISPLAY, with the folders of the manifest's "home" (config, data, cache, runtime)."""
    home = manifest["home"]
    env = dict(os.environ)
    env.update({
        "QT_QPA_PLATFORM": "xcb",
        # A file chooser opens there: nothing of the developer's own is read.
        "HOME": home,
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
    })
    env.update(environment or {})
    return subprocess.Popen([manifest["app"], *arguments], env=env)


def stop_process(process, seconds=30):
    """Ends a process with SIGTERM, and kills it if it is still there after `seconds`."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(seconds)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def stop_planner(planner):
    stop_process(planner)


def report_tree(session):
    log("  the planner's showing elements (unnamed ones only when focused):")
    try:
        for e in session.showing():
            if not e.name and not e.focused:
                continue
            extra = f" hint {e.description!r} actions {e.actions}" if e.role == "push button" else ""
            log(f"    {e!r}{extra}")
    except Exception as error:  # the planner gone
        log(f"    (could not be read: {error})")


def main(check, arguments=(), environment=None):
    """Runs check(session) against a planner started for the manifest of argv[1] and exits with its
    outcome (see the top of this file)."""
    # The library gives up on a call after less than a second and reads the element as empty; a
    # planner busy on a loaded machine may answer later than that.
    Atspi.set_timeout(15000, 30000)
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    outcome = {"ok": False}

    def run():
        listener = Atspi.EventListener.new(lambda event: None)
        for event in SCREEN_READER_EVENTS:
            listener.register(event)
        keyboard = Keyboard()
        focus = FocusTracker()
        planner = start_planner(manifest, arguments, environment)
        session = None
        try:
            def appeared():
                if planner.poll() is not None:
                    raise Failure(f"the planner ended ({planner.returncode}) before it showed up on the accessibility bus")
                return find_app(planner.pid)

            app = wait_for(appeared, "the planner showed up on the accessibility bus", START_WAIT_SECONDS)
            session = Session(manifest, planner, app, keyboard, focus)
            started = time.monotonic()
            check(session)
            log(f"the check took {time.monotonic() - started:.1f} s")
            outcome["ok"] = True
        except Failure as failure:
            log(f"FAIL {failure}")
            if session is not None:
                report_tree(session)
        except Exception:
            traceback.print_exc()
        finally:
            stop_planner(planner)
            del listener
            Atspi.event_quit()
        return False

    GLib.idle_add(run)
    Atspi.event_main()
    sys.exit(0 if outcome["ok"] else 1)
