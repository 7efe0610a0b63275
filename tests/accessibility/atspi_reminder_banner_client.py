#!/usr/bin/python3
"""The planner's own reminder banner, as a screen reader meets it (atspi_reminder_banner_test.cpp).

In a session without a notification service the planner shows a reminder as a banner of its own.
A blind student must hear it: the banner reads as an alert named by the reminder's title, and a
notification with its title and body shows as it comes, which a screen reader speaks. From the
keyboard, F6 reaches its "Dismiss" button, and Escape dismisses it and gives the keyboard back.
The reminder here is the settings' class-reminder demonstration; the manifest gives its title and
the start of its body.
"""
import atspi_support as at
from atspi_support import Atspi

at.KEYSYMS.setdefault("F6", 0xFFC3)


class ShowingNotifications:
    """What showed with the notification role, as a screen reader hears of it."""

    def __init__(self):
        self.names = []
        # Kept: the library calls it for as long as it is registered.
        self._listener = Atspi.EventListener.new(self._on_showing)
        self._listener.register("object:state-changed:showing")

    def _on_showing(self, event):
        if not event.detail1 or event.source is None:
            return
        try:
            if event.source.get_role() == Atspi.Role.NOTIFICATION:
                self.names.append(event.source.get_name() or "")
        except Exception:
            pass


def check(s):
    TITLE = s.manifest["title"]
    BODY = s.manifest["body"]
    heard = ShowingNotifications()
    s.wait_for(s.window_active, "the planner's window is active")
    s.keys("ctrl+comma")
    s.tab_to(lambda e: e.name.startswith("Reminders,"), "the row 'Reminders'")
    s.keys("Return")
    s.press("Try class reminder")
    s.press("Allow")

    said = s.wait_for(lambda: next((n for n in heard.names if TITLE in n and BODY in n), None),
                      "a notification with the reminder's title and body showed")
    at.log(f"ok a notification showed, named {said!r}")
    banner = s.wait_for_element(name=TITLE, role="alert")
    description = banner.acc.get_description() or ""
    s.expect(BODY in description, f"the banner's alert is described as {description!r}, not by the reminder's body")
    at.log("ok the banner reads as an alert named by its title and described by its body")

    # Where the keyboard is as the banner comes: the demonstration's message box, over the settings.
    before = s.wait_for_focus_owner(lambda e: e.name != "Dismiss", "the keyboard is in the planner")
    s.keys("F6")
    s.wait_for_focus_owner(lambda e: e.name == "Dismiss" and e.role == "push button", "F6 moved the keyboard to 'Dismiss'")
    s.expect(s.find(TITLE, role="alert") is not None, "the banner went while it had the keyboard")
    at.log(f"ok F6 reaches the banner's Dismiss button (from {before!r})")
    s.keys("Escape")
    s.wait_for_absent(TITLE)
    s.wait_for_focus_owner(lambda e: e.acc == before.acc, f"the keyboard is back on {before!r}")
    at.log(f"ok Escape dismissed it, and the keyboard is back on {before!r}")

if __name__ == "__main__":
    at.main(check)
