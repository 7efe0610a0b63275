#pragma once
// The names by which the application and the reminder agent find each other on the session bus.
// Each settings folder has a pair of its own (see ReminderFolder): these are the default folder's,
// and another folder's end in ".f" and its key.
namespace platform::notifier {

// Held by the one agent of the settings folder.
inline constexpr const char* kAgentService = "org.tamberplan.Notifier";

// Held by the running application: the agent asks it for each request that comes due while it
// runs, and the application decides whether and how it is shown.
inline constexpr const char* kApplicationService = "org.tamberplan.TamberPlan";
inline constexpr const char* kApplicationPath = "/org/tamberplan/Reminders";
inline constexpr const char* kApplicationInterface = "org.tamberplan.Reminders";
// Present(identifier: s, fireAt: d seconds since 2001-01-01 UTC) -> b: true when the request was
// pending in the application and has been presented (as its delegate chose).
inline constexpr const char* kPresentMethod = "Present";
// Release(identifier: s, fireAt: d) -> i: the request leaves the application's pending list and
// the agent shows it, so that a click on it still opens the planner after the application has
// closed (a notification service may tell of a click only to the program that showed it).
// -1 when the request is not pending there (nothing is shown), else the bits below: what the
// application's delegate chose for it.
inline constexpr const char* kReleaseMethod = "Release";
inline constexpr int kReleaseShow = 1;
inline constexpr int kReleaseSound = 2;

}  // namespace platform::notifier
