#!/usr/bin/python3
"""The listening screen reader of bench_heavy_planner_bench's page switches: a client of the
accessibility bus that listens for the children-changed and state-changed events a screen reader
listens to, and counts them by kind.

Run on the bus of the planner being measured (the bench starts it). Prints "ready" once it
listens; for each line "mark" on its standard input it prints one line of JSON, {"events": {kind:
count}, "cpu_ms": ms}: the events taken since the previous mark (or since it began) and its own CPU
time meanwhile. Ends when its input ends.
"""
import json
import sys
import time
from collections import Counter

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

counts = Counter()
since = [time.process_time()]


def on_event(event):
    # "object:state-changed:showing", "object:children-changed:add", ...
    counts[event.type] += 1


def on_input(*_):
    line = sys.stdin.readline()
    if not line:
        Atspi.event_quit()
        return False
    if line.strip() == "mark":
        now = time.process_time()
        print(json.dumps({"events": dict(counts), "cpu_ms": (now - since[0]) * 1000}), flush=True)
        counts.clear()
        since[0] = now
    return True


def main():
    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:children-changed", "object:state-changed"):
        listener.register(kind)
    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, on_input)
    print("ready", flush=True)
    Atspi.event_main()
    del listener


if __name__ == "__main__":
    main()
