#!/usr/bin/python3
"""The To-do page, its editor and the export card heard through Orca (orca_support.py), run by
orca_todo_walks_test.cpp on a stored timetable, two tags and 2,000 tasks."""
import re
import time

import orca_support as orca

# A row's button whose Return would act on another task.
ACTION = re.compile(r"(Mark complete|Delete Task \d+) push button")
COURSE = re.compile(r"^[A-Z]{2,5} \d{3}\b")
TIME = re.compile(r"\b\d{1,2}:\d\d ?(AM|PM)\b")


def settle(o, quiet=1.0, most=8.0):
    """What Orca said since the last keys, once it has said nothing new for `quiet` seconds (or
    said nothing at all within `most`: some keys are silent)."""
    since = o._key_mark
    last = [None, time.monotonic()]
    start = time.monotonic()

    def settled():
        now = o.log.speech(since)
        if now != last[0]:
            last[:] = [now, time.monotonic()]
            return False
        waited = time.monotonic() - last[1]
        # Orca echoes the key ("tab ") at once and says what it did after that; what comes
        # before the echo is the end of what the key before did.
        echoes = [i for i, u in enumerate(now) if u.endswith(" ")]
        after = [u for u in now[echoes[0] + 1:] if not u.endswith(" ")] if echoes else now
        return (after and waited > quiet) or time.monotonic() - start > most * orca.WAIT_SCALE
    orca.wait_for(settled, "Orca's speech after the key settled")
    return o.log.speech(since)


def press(o, key):
    mark = o.keys(key)
    o._key_mark = mark
    said = settle(o)
    orca.log(f"  {key}: {said!r}")
    return said


def heard(said, pattern):
    return any((pattern.search(u) if hasattr(pattern, "search") else pattern in u) for u in said)


def tab_until(o, pattern, what, most=40, key="Tab"):
    """Tabs until Orca says something holding `pattern`; raises when it never does."""
    for _ in range(most):
        said = press(o, key)
        if heard(said, pattern):
            return said
    raise orca.Failure(f"{most} presses of {key} never reached {what}")


def focus_speech(said):
    """What Orca said of what the key did: its utterances without the keys' echoes."""
    return [u for u in said if not u.endswith(" ")]


def walk(o):
    press(o, "ctrl+3")
    said = tab_until(o, "Active", "the Active segment")
    o.check(heard(said, re.compile(r"Active 2000\b")), f"the Active segment says its count: {said!r}")

    # "+" keeps the focus in the title and says what it added.
    tab_until(o, "Add a task", "the composer's title")
    # Typed over the accessibility bus: letters typed into a field reach Orca only in part.
    o.set_text("Add a task", "Quiz")
    tab_until(o, "Add task", "the Add task button", most=2)
    said = press(o, "Return")
    o.check(heard(said, "Added Quiz"), f"Return on \"+\" says the task was added: {said!r}")
    o.check(heard(said, "Add a task") and not heard(said, "Course"),
            f"Return on \"+\" leaves the focus in the title: {said!r}")

    # The composer's Course menu opens with Space; the tag menu has its name.
    if not heard(focus_speech(said), "Course"):
        said = tab_until(o, "Course", "the composer's Course menu", most=3)
    o.check(heard(said, "Course, General"), f"the composer's Course says its course: {said!r}")
    said = press(o, "space")
    o.check(heard(said, "General checked"), f"Space opens the Course menu on the chosen entry, which it says: {said!r}")
    press(o, "Escape")
    said = tab_until(o, "combo box", "the tag menu", most=4)
    o.check(heard(said, "Add tags"), f"the tag menu is named \"Add tags\": {said!r}")
    said = press(o, "space")
    o.check(heard(focus_speech(said), re.compile(r"^(Lab|Exam)\b")), f"Space opens the tag menu on its first tag, which it says: {said!r}")
    press(o, "Escape")

    # A time field says each step.
    tab_until(o, "Show on calendar", "the Show on calendar switch", most=3)
    press(o, "space")
    tab_until(o, "START", "the START field", most=3)
    # Each step: a field whose value never changes for a screen reader is heard at most once.
    first = press(o, "Up")
    said = press(o, "Up")
    o.check(heard(first, TIME) and heard(said, TIME) and TIME.search(" ".join(said)).group(0) not in " ".join(first),
            f"Up in START, twice, says each new time: {first!r}, then {said!r}")

    # Tab into the list says what it is and how long, and each row's Mark complete its task.
    said = tab_until(o, "Mark complete", "a task's Mark complete", most=12)
    o.check(heard(said, re.compile(r"Tasks, 2,00\d")) and heard(said, "list"),
            f"Tab into the list says it is a list and how many tasks it holds: {said!r}")
    o.check(heard(said, re.compile(r"Mark complete push button.*\bTask \d+")) or heard(said, re.compile(r"^Task \d+")),
            f"a row's Mark complete says its task: {said!r}")

    # The editor's Course says its course.
    said = tab_until(o, "Edit Task", "a task's text", most=2)
    title = re.search(r"Edit (Task \d+)", " ".join(said)).group(1)
    press(o, "Return")
    # Its title, selected as Tab enters it, is read to its last character.
    said = tab_until(o, "Task name", "the editor's title", most=4)
    selected = [u for u in said if u.endswith(" selected.")]
    o.check(selected and all(re.search(rf"\b{title} selected\.$", u) for u in selected),
            f"the editor's title reads its whole text, {title!r}, as selected: {said!r}")
    said = tab_until(o, "Course", "the editor's Course", most=8)
    o.check(heard(said, re.compile(r"Course, ([A-Z]{2,5} \d{3}|General)")), f"the editor's Course says its course: {said!r}")
    press(o, "Escape")

    # Mark complete and Delete say what they did and leave the focus where Return harms nothing.
    tab_until(o, "Mark complete", "the task's Mark complete", most=2, key="shift+Tab")
    # Down in the first column: the next task's Mark complete, with its task.
    said = press(o, "Down")
    o.check(heard(said, "Mark complete") and heard(said, re.compile(r"\bTask \d+\b")),
            f"Down from a Mark complete says the next row's task: {said!r}")
    said = press(o, "Return")
    o.check(heard(said, re.compile(r"Completed Task \d+")), f"Mark complete says what it completed: {said!r}")
    o.check(not heard(focus_speech(said), ACTION), f"after Mark complete the focus is on no Mark complete or Delete: {said!r}")
    tab_until(o, "Delete", "a task's Delete", most=4)
    said = press(o, "Return")
    o.check(heard(said, re.compile(r"Deleted Task \d+")), f"Delete says what it deleted: {said!r}")
    o.check(not heard(focus_speech(said), ACTION), f"after Delete the focus is on no Mark complete or Delete: {said!r}")

    # Page Down moves the focus with the view, to a task further down.
    before = re.findall(r"Task \d+", " ".join(focus_speech(said)))
    said = press(o, "Next")
    rows = re.findall(r"Edit (Task \d+)", " ".join(focus_speech(said)))
    o.check(rows and rows[-1] not in before, f"Page Down moves the focus to a task further down: {said!r}")

    # Restore, from the Completed tasks, says what it did where the focus lands.
    tab_until(o, re.compile(r"^Completed \d+"), "the Completed segment", most=25, key="shift+Tab")
    press(o, "space")
    tab_until(o, "Restore task", "a task's Restore task", most=25)
    said = press(o, "Return")
    o.check(heard(said, re.compile(r"Restored Task \d+")), f"Restore task says what it restored: {said!r}")
    o.check(not heard(focus_speech(said), re.compile(r"(Restore task|Delete Task \d+) push button")),
            f"after Restore task the focus is on no Restore task or Delete: {said!r}")

    # The export card's Course picker says the course just chosen.
    press(o, "ctrl+comma")
    tab_until(o, "To-dos & export", "the settings' To-dos & export", most=20)
    press(o, "Return")
    tab_until(o, re.compile(r"^Course combo box"), "the export card's Course picker", most=12)
    press(o, "space")
    tab_until(o, COURSE, "a course in the export card's Course menu", most=4, key="Down")
    said = press(o, "Return")
    # Its name, then (after a pause, a line of its own) its value.
    o.check(re.search(r"Course combo box\. / [A-Z]{2,5} \d{3}\b", " / ".join(focus_speech(said))),
            f"the export card's Course says the course just chosen: {said!r}")


if __name__ == "__main__":
    orca.main(walk)
