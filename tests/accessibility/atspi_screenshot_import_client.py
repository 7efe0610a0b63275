#!/usr/bin/python3
"""A first start's screenshot import with the keyboard alone, while a screen reader listens
(atspi_support.py), run by atspi_screenshot_import_test.cpp with the manifest it writes: the
screenshot's path, the names of the set-up cards to go through, the codes the review must show and
the name of the button that saves it.

On an empty home, only as a keyboard user would: Tab to each card and Space on it ("Add my current
timetable", "Import a screenshot", "Choose a screenshot"); in the file chooser that opens, type the
screenshot's path and press Return. Then the review must show every recognized course, the
planner's window be active again with the focus on the first row to review, and Tab reach the
button that saves (nothing is pressed there).
"""
import atspi_support as at


def card(part):
    """A card whose name is `part`, or begins with it (a card's name goes on with its detail)."""
    return lambda e: e.name == part or e.name.startswith(part + ",")


def check(s):
    m = s.manifest
    # The window comes up with the keyboard.
    s.wait_for(s.window_active, "the planner's window is active")
    for part in m["cards"]:
        s.tab_to(card(part), repr(part))
        s.keys("space")
        at.log(f"ok pressed {part!r}")

    # The file chooser: its name field has the focus; the path typed there, then Return.
    s.wait_for_focus(where=lambda e: e.role == "text")
    s.type_text(m["screenshot"])
    s.keys("Return")
    at.log("ok typed the path and pressed Return")

    def reviewed():
        names = [e.name for e in s.showing()]
        return all(any(code in name for name in names) for code in m["review"])

    s.wait_for(reviewed, "the review shows " + ", ".join(m["review"]))
    at.log("ok the review shows")
    s.wait_for(s.window_active, "the planner's window is active again after the file chooser")
    # On the first row to review, whose name says its course.
    row = s.wait_for_focus(where=lambda e: any(code in e.name for code in m["review"]))
    at.log(f"ok the window is active, the focus on {row!r}")

    s.tab_to(lambda e: e.name == m["save"], repr(m["save"]))
    at.log(f"ok reached {m['save']!r}")


if __name__ == "__main__":
    at.main(check)
