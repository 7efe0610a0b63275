#!/usr/bin/python3
"""Results said where the keyboard is, and the grading guide read by keys, heard through Orca
(orca_support.py); run by orca_todo_walks_test.cpp on 2,000 tasks and two tags.

  * In the tag manager, a tag made with Return in its name field is said ("Created tag …") with the
    field, not as a notification that Orca drops in a flood, though the page behind holds 2,000
    tasks; a tag deleted from its row is said where the keyboard lands, the name field (never
    another tag's Delete).
  * In "How grading works", choosing another course reads its guide, and Tab reaches each letter
    with its range ("A, 90% and above").
"""
import re

import orca_support as orca
from orca_todos_walk import focus_speech, heard, press, tab_until


def walk(o):
    # A tag made with 2,000 tasks on the page behind the manager.
    press(o, "ctrl+3")
    tab_until(o, re.compile(r"^Manage push button"), "the tag bar's Manage", most=20)
    # The manager opens with the keyboard in its name field; on a loaded machine Orca says so
    # seconds later.
    typed = o.keys("Return")
    o.wait_speech(lambda u: any("Tag name" in x for x in u), "the tag manager opened on its name field", since=typed)
    o.wait_result(since=typed)
    o.set_text("Tag name", "Reading")
    # Read with the field the keyboard is in, not as a notification apart, which Orca drops while
    # it is busy with the page's changes. A loaded machine takes seconds to show 2,000 tasks
    # under a new tag list: the step's whole bound is waited for.
    typed = o.keys("Return")
    o.hears(re.compile(r"^(?!notification).*Created tag Reading"),
            "Return in the name field says the tag was made, with the field", since=typed)

    # Deleted from its row: said where the keyboard lands, where one more Return deletes nothing.
    tab_until(o, "Delete Reading tag", "the new tag's Delete", most=12)
    typed = o.keys("Return")
    o.hears("Deleted tag Reading", "Delete says the tag was deleted", since=typed)
    said = o.wait_result(since=typed)
    landed = [u for u in focus_speech(said) if "Deleted tag Reading" not in u]
    o.check(heard(landed, "Tag name") and not heard(landed, re.compile(r"Delete \w+ tag push button")),
            f"after Delete the keyboard is in the name field, on no other tag's Delete: {said!r}")
    press(o, "Escape")

    # The grading guide, by keys: another course reads its guide; Tab reaches each letter.
    press(o, "ctrl+4")
    tab_until(o, "How grading works", "the Grades page's guide card", most=20)
    press(o, "Return")
    tab_until(o, re.compile(r"^Math 27\b"), "the guide's Math 27 chip", most=8)
    # The new section is built first: on a loaded machine its summary comes seconds after the
    # chip's "selected".
    typed = o.keys("space")
    o.hears("Math 27 uses weighted categories", "choosing Math 27 reads its guide", since=typed)
    o.wait_result(since=typed)
    said = tab_until(o, re.compile(r"\bA, 90% and above"), "the Math 27 letter A", most=30)
    o.check(heard(said, "A, 90% and above"), f"Tab reaches \"A, 90% and above\": {said!r}")
    said = press(o, "Down")
    o.check(heard(said, re.compile(r"\bB, 80% to below 90%")), f"Down reads the next letter, B: {said!r}")


if __name__ == "__main__":
    orca.main(walk)
