#pragma once
// The names by which the application and the reminder agent find each other on the session bus.
// Each settings folder has a pair of its own (see ReminderFolder): these are the default folder's,
// and another folder's end in ".f" and its key.
namespace platform::notifier {

// Held by the one agent of the settings folder.
inline constexpr const char* kAgentService = "org.tamberplan.Notifier";

// Held by the running application: the agent hands it each request that comes due while it runs,
// so the application presents it the way it presents everything in front.
inline constexpr const char* kApplicationService = "org.tamberplan.TamberPlan";
inline constexpr const char* kApplicationPath = "/org/tamberplan/Reminders";
inline constexpr const char* kApplicationInterface = "org.tamberplan.Reminders";
// Present(identifier: s, fireAt: d seconds since 2001-01-01 UTC) -> b: true when the request was
// pending in the application and has been presented (as its delegate chose).
inline constexpr const char* kPresentMethod = "Present";

}  // namespace platform::notifier
