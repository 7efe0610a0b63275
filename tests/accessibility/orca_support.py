"""A screen reader itself listening to TamberPlan: what every Orca walk shares.

A walk is a Python file, tests/accessibility/orca_<what>_walk.py, run by orca_walks_test.cpp (an
OrcaTest there, which seeds the planner's settings and runs the walk on a virtual display of its
own and a private session bus with the desktop's accessibility bus, as the AT-SPI clients run):

    import orca_support as orca

    def walk(o):                               # o: an orca.Walk, Orca and the planner running
        o.keys("ctrl+3")                       # typed with xdotool once Orca fell quiet, and seen by Orca
        o.hears("To-do page tab", "Ctrl+3 says To-do")  # a check: Orca says it after that key
        o.tab_until("Open settings")           # Tab until Orca says it
        said = o.wait_quiet()                  # what the last keys made Orca say, once it stopped
        o.check("panel" not in said, "...")    # a check on something already waited for

    if __name__ == "__main__":
        orca.main(walk)

main() starts a window manager (openbox), speech-dispatcher with its dummy output module, and
Orca (Debian's `orca`) with a home of its own and its debug log on, then the planner with the
folders of the manifest, and calls walk(o). Walks run side by side: each has its own display,
buses, speech server and home, and its Orca is shown only the Orcas of its own process session
(Orca refuses to start beside any other Orca of the same user). A developer's own Orca takes the
lock at LOCK_PATH whole (`flock /tmp/tamberplan-orca.lock orca`); walks share it, so neither
starts while the other runs. What Orca said is read from its debug log's "SPEECH OUTPUT" lines.

Checks go on after one fails, so that a walk reports every check that does not hold with one
start of Orca; the walk fails when any did. Nothing sleeps for a fixed time: each wait polls for
what it needs (Orca's speech, the window, the key taken) within a bound long enough for a loaded
machine (TAMBER_ATSPI_WAIT_SCALE multiplies it). A key Orca saw nothing of while it had nothing
else to do is typed again (see KEY_SECONDS); the wait for a developer's Orca to give the lock
back ends after LOCK_SECONDS with a report that says so. TAMBER_ORCA_KEEP=<folder> keeps Orca's logs there.
"""
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

import atspi_support as at

LOCK_PATH = "/tmp/tamberplan-orca.lock"
WAIT_SCALE = at.WAIT_SCALE
STEP_SECONDS = 40 * WAIT_SCALE
START_SECONDS = 180 * WAIT_SCALE
# The harness ends a client after 15 minutes (kClientMs in atspi_harness.cpp), lock wait included,
# and a walk with Orca's start takes up to about 5 minutes on two loaded cores: the wait for
# a developer's Orca ends well before that limit, with a report that says it was the lock it waited for.
LOCK_SECONDS = 5 * 60
# How often a wait for the lock says it is still waiting.
LOCK_REPORT_SECONDS = 60
POLL_SECONDS = 0.1

# The text, then the voice Orca chose (" voice=…" and its settings in braces), which does not count.
SPEECH = re.compile(r"SPEECH OUTPUT: '(.*)'( voice=\S+)?\s*(\{.*)?$")
# Orca notes each key it was handed by the accessibility registry once it has dealt with it.
KEY_RELEASE_DONE = "^^^^^ PROCESS ATSPI_KEY_RELEASED_EVENT"
KEY_PRESS_DONE = "^^^^^ PROCESS ATSPI_KEY_PRESSED_EVENT"
KEY_NAME = re.compile(r": '(.*)' \(\d+\)")
# A key Orca has seen nothing of after this long, while Orca has had nothing else to deal with for
# ORCA_IDLE_SECONDS, never reached the planner (the display lost it, or it came while no window of
# the planner had the keyboard): it is typed again, at most KEY_TRIES times in all. While Orca is
# still busy with what came before, the key may yet come, and is waited for up to STEP_SECONDS.
KEY_SECONDS = 20
ORCA_IDLE_SECONDS = 3
KEY_TRIES = 3
# How long a key Orca saw pressed is given for its release to reach Orca too.
RELEASE_SECONDS = 5

# Loaded by Orca at its start from its preferences folder: its debug log is written a line at a
# time (it buffers it otherwise, and a step would wait for a key Orca dealt with long before).
ORCA_CUSTOMIZATIONS = """\
from orca import debug
if debug.debugFile is not None:
    debug.debugFile.reconfigure(line_buffering=True)
"""
# Speech that comes later than this after the last is taken as the next step's.
QUIET_SECONDS = 1.0

SPEECHD_CONF = """\
# Speech goes nowhere: the walk reads what Orca sends from Orca's log.
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
"""


class Failure(Exception):
    """A wait that did not hold; its text is the report's line."""


_STARTED = time.monotonic()


def log(*args):
    """A line of the walk's report, with the seconds since the walk's start: where a slow walk
    spends its time."""
    print(f"[{time.monotonic() - _STARTED:6.1f}]", *args, flush=True)


def wait_for(condition, what, seconds=None):
    deadline = time.monotonic() + (STEP_SECONDS if seconds is None else seconds * WAIT_SCALE)
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"never held: {what}")
        time.sleep(POLL_SECONDS)


class OrcaLog:
    """Orca's debug log, read as it grows: its speech and the keys it saw, in order."""

    def __init__(self, path):
        self.path = path
        self._offset = 0
        self._partial = ""
        # ("speech", text), ("key", line): a key's release Orca dealt with, or ("press", line): a
        # key's press
        self.entries = []
        self.spoke_at = time.monotonic()  # when speech was last seen
        self.grew_at = time.monotonic()  # when Orca last wrote anything

    def read(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                f.seek(self._offset)
                chunk = f.read()
                self._offset = f.tell()
        except FileNotFoundError:
            return
        if chunk:
            self.grew_at = time.monotonic()
        text = self._partial + chunk
        lines = text.split("\n")
        self._partial = lines.pop()
        for line in lines:
            m = SPEECH.search(line)
            if m:
                self.entries.append(("speech", m.group(1)))
                self.spoke_at = time.monotonic()
            elif line.startswith(KEY_RELEASE_DONE):
                self.entries.append(("key", line.strip()))
            elif line.startswith(KEY_PRESS_DONE):
                self.entries.append(("press", line.strip()))

    def quiet_for(self, seconds):
        """Whether Orca has said nothing new for that long."""
        self.read()
        return time.monotonic() - self.spoke_at > seconds

    def mark(self):
        self.read()
        return len(self.entries)

    def speech(self, since=0):
        self.read()
        return [text for kind, text in self.entries[since:] if kind == "speech"]

    def idle_for(self, seconds):
        """Whether Orca has written nothing for that long: it has dealt with all it was handed."""
        self.read()
        return time.monotonic() - self.grew_at > seconds

    def keys_seen(self, since, late=()):
        """How many key presses and releases Orca has dealt with since the mark, leaving out the
        releases of `late` (the names of keys whose release had not come when the walk went on)."""
        self.read()
        late = list(late)
        pressed = released = 0
        for kind, line in self.entries[since:]:
            if kind == "press":
                pressed += 1
            elif kind == "key":
                name = KEY_NAME.search(line)
                if name and name.group(1) in late:
                    late.remove(name.group(1))
                else:
                    released += 1
        return pressed, released

    def key_names(self, kind, since):
        """The names of the keys of that kind ("press" or "key") since the mark."""
        self.read()
        return [m.group(1) for k, line in self.entries[since:] if k == kind and (m := KEY_NAME.search(line))]


class Walk:
    """Orca and the planner running; what a walk types and what it hears."""

    def __init__(self, manifest, orca_log, planner, window):
        self.manifest = manifest
        self.log = orca_log
        self.planner = planner
        self.window = window
        self.failures = []
        self._key_mark = 0
        # Keys whose release had not reached Orca when the walk went on: one that comes later is
        # not taken for the next key's.
        self._late_releases = []

    # Typing

    def keys(self, *combos):
        """Types each combination with xdotool (xdotool's names: "ctrl+3", "Tab", "shift+Tab",
        "Return", "Right"), each seen by Orca before the next is typed. Returns the log's mark from
        before the first, from which what the keys made Orca say is read."""
        first = None
        for combo in combos:
            # What Orca says about the step before is not taken for this key's.
            wait_for(lambda: self.log.quiet_for(QUIET_SECONDS), "Orca fell quiet")
            mark = self.log.mark()
            if first is None:
                first = mark
            self._type(combo, mark)
        self._key_mark = first
        return first

    def _type(self, combo, mark):
        """Types one combination and waits until Orca has seen it: typed again when Orca saw
        nothing of it for KEY_SECONDS and is idle, a Failure when it never saw it."""
        # The planner hands every key it takes to the registry, which hands it to Orca: once Orca
        # has dealt with the release of each key of the combination, the planner has taken the
        # combination too.
        keys = len(combo.split("+"))
        for attempt in range(1, KEY_TRIES + 1):
            subprocess.run(["xdotool", "key", "--clearmodifiers", combo], check=True)
            typed = time.monotonic()

            def seen_or_lost():
                if max(self.log.keys_seen(mark, self._late_releases)) >= keys:
                    return "seen"
                lost = time.monotonic() - typed > KEY_SECONDS * WAIT_SCALE and self.log.idle_for(ORCA_IDLE_SECONDS)
                return "lost" if lost else None
            try:
                if wait_for(seen_or_lost, f"Orca saw the key {combo!r}") == "seen":
                    break
            except Failure:
                pressed, released = self.log.keys_seen(mark, self._late_releases)
                raise Failure(f"Orca saw {pressed} press(es) and {released} release(s) of the {keys} key(s) of "
                              f"{combo!r} in {STEP_SECONDS:.0f} s, busy with other events all that time") from None
            pressed, released = self.log.keys_seen(mark, self._late_releases)
            waited = f"{time.monotonic() - typed:.0f} s"
            if pressed or released:
                # Part of it reached the planner: typing it again could act twice.
                raise Failure(f"Orca saw {pressed} press(es) and {released} release(s) of the {keys} key(s) of "
                              f"{combo!r} in {waited}, and then nothing more")
            if attempt == KEY_TRIES:
                raise Failure(f"Orca never saw the key {combo!r}: typed {KEY_TRIES} times, and neither its press "
                              f"nor its release reached Orca, which had nothing else to deal with")
            log(f"note: Orca saw nothing of the key {combo!r} in {waited}, and had nothing else to deal with; "
                f"typed it again")
        # A key that closes a menu or a sheet (Escape) may be released while no window of the
        # planner has the keyboard: that release never reaches the planner, nor Orca. Its press
        # did, and the step that follows waits for what the key did.
        try:
            wait_for(lambda: self.log.keys_seen(mark, self._late_releases)[1] >= keys,
                     f"Orca saw the release of {combo!r}", RELEASE_SECONDS)
            self._late_releases = []
        except Failure:
            log(f"note: Orca saw the key {combo!r} pressed but not released")
            released = self.log.key_names("key", mark)
            self._late_releases = [n for n in self.log.key_names("press", mark) if n not in released]

    def type_text(self, text):
        """Types the text a key a character."""
        mark = None
        for character in text:
            m = self.keys(character if character.isalnum() else {" ": "space"}.get(character, character))
            mark = m if mark is None else mark
        self._key_mark = mark
        return mark

    def tab_until(self, text, most=30):
        """Presses Tab until Orca says something holding `text` (a string or a compiled pattern),
        at most `most` times; raises Failure listing what each Tab made it say."""
        heard = []
        for _ in range(most):
            self.keys("Tab")
            # The Tab's echo comes first; what it reached follows (a Tab stop Orca says nothing of
            # is passed once the bound runs out).
            try:
                said = self.wait_speech(lambda u: any(x.strip() != "tab" for x in u), "Orca said where Tab went",
                                        seconds=10)
            except Failure:
                said = self.said()
            heard.append(" / ".join(said))
            if any((text.search(u) if hasattr(text, "search") else text in u) for u in said):
                return said
        raise Failure(f"{text!r} not reached in {most} Tabs; Orca said:\n    " + "\n    ".join(heard))

    def set_text(self, name, text):
        """Sets the text of the editable field named `name` over the accessibility bus: letters
        typed into a field reach Orca only in part."""
        app = wait_for(lambda: at.find_app(self.planner.pid), "the planner on the accessibility bus")

        def done():
            for e in at.showing_elements(app):
                if e.name == name and e.role in ("text", "entry"):
                    return e.acc.set_text_contents(text)
            return False
        wait_for(done, f"the text of {name!r} set")

    # Looking

    def focused(self):
        """The planner's showing element that has the keyboard focus (an atspi_support.Element),
        or None."""
        app = at.find_app(self.planner.pid)
        return next((e for e in at.showing_elements(app) if e.focused), None) if app else None

    # Hearing

    def said(self, since=None):
        """What Orca said since the mark (the last keys typed when None)."""
        return self.log.speech(self._key_mark if since is None else since)

    def wait_speech(self, holds, what, since=None, seconds=None):
        """Waits until holds(utterances said since the mark) is true; returns the utterances.
        Raises Failure with what was said."""
        since = self._key_mark if since is None else since
        try:
            wait_for(lambda: holds(self.log.speech(since)), what, seconds)
        except Failure as failure:
            raise Failure(f"{failure}; Orca said {self.log.speech(since)!r}") from None
        return self.log.speech(since)

    def wait_quiet(self, since=None, seconds=2.5):
        """Waits until Orca said something since the mark and then nothing new for a moment;
        returns what it said (empty when it said nothing within the step's bound)."""
        since = self._key_mark if since is None else since
        last = [None, time.monotonic()]

        def settled():
            now = self.log.speech(since)
            if now != last[0]:
                last[:] = [now, time.monotonic()]
                return False
            return bool(now) and time.monotonic() - last[1] > seconds
        try:
            wait_for(settled, "Orca's speech after the key settled")
        except Failure:
            pass
        return self.log.speech(since)

    def wait_result(self, since=None, quiet=2.5, seconds=None):
        """What the last keys made Orca say of what they did, without their echoes ("tab ",
        "left control "), once it said something besides them and then nothing new for `quiet`
        seconds; empty when it said nothing besides them within `seconds` (the step's bound when
        None). On a loaded machine the echo can come seconds before what the key did."""
        since = self._key_mark if since is None else since
        last = [None, time.monotonic()]

        def settled():
            now = [u for u in self.log.speech(since) if not u.endswith(" ")]
            if now != last[0]:
                last[:] = [now, time.monotonic()]
                return False
            return bool(now) and time.monotonic() - last[1] > quiet
        try:
            wait_for(settled, "Orca said what the keys did", seconds)
        except Failure:
            pass
        return [u for u in self.log.speech(since) if not u.endswith(" ")]

    def hears(self, text, what=None, since=None, seconds=None):
        """A check: Orca says something holding `text` (a string, or a compiled pattern) after the
        mark. Recorded when it does not hold; returns whether it held."""
        def holds(utterances):
            return any((text.search(u) if hasattr(text, "search") else text in u) for u in utterances)
        return self.check_wait(holds, what or f"Orca says {text!r}", since, seconds)

    def check_wait(self, holds, what, since=None, seconds=None):
        try:
            self.wait_speech(holds, what, since, seconds)
            log(f"ok   {what}: {self.said(since)!r}")
            return True
        except Failure as failure:
            self.fail(f"{what}: {failure}")
            return False

    def check(self, condition, what):
        if condition:
            log(f"ok   {what}")
        else:
            self.fail(what)
        return bool(condition)

    def fail(self, what):
        log(f"FAIL {what}")
        self.failures.append(what)


def _spawn(args, env, log_path, own_session=False):
    out = open(log_path, "wb")
    return subprocess.Popen(args, env=env, stdout=out, stderr=subprocess.STDOUT, start_new_session=own_session)


def _planner_window(pid):
    """The planner's visible top-level window's id, or None yet."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                           capture_output=True, text=True)
    ids = found.stdout.split()
    return ids[-1] if ids else None


def _lock_holder():
    """The processes holding the lock whole, as /proc/locks names them, with their command lines."""
    try:
        inode = os.stat(LOCK_PATH).st_ino
        with open("/proc/locks", encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError:
        return "a process this walk cannot name"
    holders = []
    for line in lines:
        fields = line.split()
        # "1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"
        if len(fields) >= 6 and fields[1] == "FLOCK" and fields[3] == "WRITE" and \
                fields[5].rsplit(":", 1)[-1] == str(inode):
            try:
                with open(f"/proc/{fields[4]}/cmdline", "rb") as c:
                    command = c.read().replace(b"\0", b" ").decode(errors="replace").strip()
            except OSError:
                command = ""
            holders.append(f"process {fields[4]} ({command or 'ended'})")
    return ", ".join(holders) or "a process this walk cannot name"


def _take_lock():
    """Takes the walks' share of the lock that keeps a developer's Orca and the walks apart, waiting
    at most LOCK_SECONDS for a developer's Orca to end; says so and exits 1 when it did not.
    Returns the open lock file."""
    lock = open(LOCK_PATH, "a+", encoding="utf-8")
    asked = time.monotonic()
    reported = asked
    try:
        fcntl.flock(lock, fcntl.LOCK_SH | fcntl.LOCK_NB)
        return lock
    except BlockingIOError:
        log(f"waiting for the Orca lock {LOCK_PATH}, held whole by an Orca that is no walk: {_lock_holder()}")
    while True:
        time.sleep(0.5)
        try:
            fcntl.flock(lock, fcntl.LOCK_SH | fcntl.LOCK_NB)
            break
        except BlockingIOError:
            now = time.monotonic()
            if now - asked > LOCK_SECONDS:
                log(f"FAIL waited {now - asked:.0f} s for the Orca lock {LOCK_PATH}, which an Orca that is no "
                    f"walk held all that time: {_lock_holder()}. This walk did not start; run it again once "
                    f"that Orca has ended.")
                sys.exit(1)
            if now - reported >= LOCK_REPORT_SECONDS:
                reported = now
                log(f"still waiting for the Orca lock after {now - asked:.0f} s, held by {_lock_holder()}")
    log(f"took the Orca lock after {time.monotonic() - asked:.1f} s")
    return lock


def _give_lock_back(lock):
    fcntl.flock(lock, fcntl.LOCK_UN)
    lock.close()


def _own_session_pgrep(folder):
    """A `pgrep` in `folder` that sees only its caller's process session. Orca asks pgrep for
    other Orcas of the user and refuses to start beside one; a walk's Orca, started in a session
    of its own, then minds only itself, not the walk beside it on another display."""
    real = shutil.which("pgrep")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, "pgrep")
    with open(path, "w", encoding="utf-8") as f:
        f.write(f"#!/bin/sh\nexec {real} --session 0 \"$@\"\n")
    os.chmod(path, 0o755)


def main(walk, arguments=(), environment=None):
    """Runs walk(o) with Orca and a planner started for the manifest of argv[1]; exits 0 when
    every check held."""
    with open(sys.argv[1], encoding="utf-8") as f:
        manifest = json.load(f)
    for tool in ("orca", "speech-dispatcher", "openbox", "xdotool", "pgrep"):
        if shutil.which(tool) is None:
            log(f"FAIL {tool} is missing (scripts/setup installs it)")
            sys.exit(1)

    home = manifest["home"]
    orca_home = os.path.join(home, "orca")
    for folder in ("config/speech-dispatcher", "data/orca", "cache", "runtime"):
        os.makedirs(os.path.join(orca_home, folder), exist_ok=True)
    os.chmod(os.path.join(orca_home, "runtime"), 0o700)
    with open(os.path.join(orca_home, "config/speech-dispatcher/speechd.conf"), "w", encoding="utf-8") as f:
        f.write(SPEECHD_CONF)
    with open(os.path.join(orca_home, "data/orca/orca-customizations.py"), "w", encoding="utf-8") as f:
        f.write(ORCA_CUSTOMIZATIONS)
    env = dict(os.environ)
    env.update({
        "HOME": orca_home,
        "XDG_CONFIG_HOME": os.path.join(orca_home, "config"),
        "XDG_DATA_HOME": os.path.join(orca_home, "data"),
        "XDG_CACHE_HOME": os.path.join(orca_home, "cache"),
        "XDG_RUNTIME_DIR": os.path.join(orca_home, "runtime"),
        "GSETTINGS_BACKEND": "memory",
        "NO_AT_BRIDGE": "1",  # Orca's own GTK windows stay off the bus it reads
        # The tests pin the planner's locale, which Qt carries itself; speech-dispatcher ends at
        # its start on a locale the system has not generated.
        "LC_ALL": "C.UTF-8",
        "LANG": "C.UTF-8",
    })
    debug_path = os.path.join(orca_home, "orca-debug.out")
    wm = speechd = orca = planner = None
    failures = []

    lock = _take_lock()
    try:
        ready = os.path.join(orca_home, "wm-ready")
        wm = _spawn(["openbox", "--sm-disable", "--startup", f"touch {ready}"], env,
                    os.path.join(orca_home, "openbox.out"))
        wait_for(lambda: os.path.exists(ready), "openbox started", START_SECONDS)

        socket = os.path.join(orca_home, "runtime/speech-dispatcher/speechd.sock")
        speechd = _spawn(["speech-dispatcher", "--run-single", "--timeout", "0",
                          "--communication-method", "unix_socket", "--socket-path", socket], env,
                         os.path.join(orca_home, "speechd.out"))
        wait_for(lambda: os.path.exists(socket) or speechd.poll() is not None, "speech-dispatcher started",
                 START_SECONDS)
        if speechd.poll() is not None:
            raise Failure("speech-dispatcher ended at its start")
        env["SPEECHD_ADDRESS"] = f"unix_socket:{socket}"

        # Never --replace: that ends every other Orca of the user, a developer's too.
        own_bin = os.path.join(orca_home, "bin")
        _own_session_pgrep(own_bin)
        orca_env = dict(env, PATH=own_bin + os.pathsep + env.get("PATH", os.defpath))
        orca = _spawn(["orca", "--debug-file", debug_path], orca_env, os.path.join(orca_home, "orca.out"),
                      own_session=True)
        orca_log = OrcaLog(debug_path)
        # Orca announces itself once it listens.
        wait_for(lambda: orca.poll() is not None or any("Screen reader on" in u for u in orca_log.speech()),
                 "Orca said it is on", START_SECONDS)
        if orca.poll() is not None:
            raise Failure(f"Orca ended at its start ({orca.returncode})")

        start_mark = orca_log.mark()
        planner = at.start_planner(manifest, arguments, environment)
        window = wait_for(lambda: planner.poll() is None and _planner_window(planner.pid) or (
            planner.poll() is not None and "ended"), "the planner's window shows", START_SECONDS)
        if window == "ended":
            raise Failure(f"the planner ended ({planner.returncode}) before it showed")
        subprocess.run(["xdotool", "windowactivate", "--sync", window], check=False)
        o = Walk(manifest, orca_log, planner, window)
        # Orca reads the window once it is active: from then on it follows the planner's focus.
        o.wait_speech(lambda u: bool(u), "Orca read the planner's window", since=start_mark, seconds=START_SECONDS)
        o.wait_quiet(since=start_mark)
        started = time.monotonic()
        walk(o)
        log(f"the walk took {time.monotonic() - started:.1f} s")
        failures = o.failures
    except Failure as failure:
        failures.append(str(failure))
        log(f"FAIL {failure}")
    except Exception:
        traceback.print_exc()
        failures.append("the walk raised")
    finally:
        if planner is not None:
            at.stop_planner(planner)
        for process in (orca, speechd, wm):
            at.stop_process(process, 20)
        _give_lock_back(lock)
    keep = os.environ.get("TAMBER_ORCA_KEEP")
    if keep:
        # Orca's whole log, for a developer reading what it did.
        os.makedirs(keep, exist_ok=True)
        for name in ("orca-debug.out", "orca.out", "speechd.out", "openbox.out"):
            if os.path.exists(os.path.join(orca_home, name)):
                shutil.copy(os.path.join(orca_home, name), keep)
    if failures:
        log(f"{len(failures)} check(s) failed:")
        for f in failures:
            log(f"  {f}")
        for name in ("orca.out", "speechd.out"):
            path = os.path.join(orca_home, name)
            if os.path.exists(path) and os.path.getsize(path):
                with open(path, encoding="utf-8", errors="replace") as f:
                    log(f"--- {name} (last lines)\n" + "".join(f.readlines()[-20:]))
    sys.exit(1 if failures else 0)
