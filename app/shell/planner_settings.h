#pragma once
// The planner's 39 persisted settings: one table of keys, types and defaults over the standard
// user-defaults store, and the typed reads and writes every reader of them goes through.
//
// The store is an INI file, which keeps every scalar as text. A read therefore coerces the text
// to the setting's type, and a value that does not read as that type (a word under a number key,
// a list under a text key, a number that is not finite) reads as the default. A read never
// writes: the damaged text stays in the store until the setting is written again.
#include <QList>
#include <QString>
#include <QVariant>
#include <array>

#include "catalog/app_theme.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/binding.h"

namespace PlannerSettings {

using platform::DefaultsKey;

// In declared order.
inline const DefaultsKey<QString> savedSchedule{"savedSchedule", QString()};
inline const DefaultsKey<bool> includeWeekendsInFullWeek{"includeWeekendsInFullWeek", true};
inline const DefaultsKey<bool> includeWeekendsInAgenda{"includeWeekendsInAgenda", true};
inline const DefaultsKey<bool> showWeekSummary{"showWeekSummary", true};
inline const DefaultsKey<QString> todoItems{"todoItems", QStringLiteral("[]")};
inline const DefaultsKey<QString> todoTags{"todoTags", QStringLiteral("[]")};
inline const DefaultsKey<QString> cs35Gradebook{"cs35Gradebook", QString()};
inline const DefaultsKey<QString> math27Gradebook{"math27Gradebook", QString()};
inline const DefaultsKey<QString> econ001Gradebook{"econ001Gradebook", QString()};
inline const DefaultsKey<QString> philosophy001TGradebook{"philosophy001TGradebook", QString()};
inline const DefaultsKey<bool> displayCurrentTimeIndicator{"displayCurrentTimeIndicator", true};
inline const DefaultsKey<bool> dimInactiveHalfTermCourses{"dimInactiveHalfTermCourses", true};
inline const DefaultsKey<QString> classTimeExclusions{"classTimeExclusions", QStringLiteral("[]")};
inline const DefaultsKey<bool> displayBlockedTimes{"displayBlockedTimes", true};
inline const DefaultsKey<qint64> timeExclusionDefaultsVersion{"timeExclusionDefaultsVersion", 0};
inline const DefaultsKey<bool> rankScheduleOptions{"rankScheduleOptions", true};
inline const DefaultsKey<double> scheduleDistributionWeight{"scheduleDistributionWeight", 60};
inline const DefaultsKey<double> professorRatingWeight{"professorRatingWeight", 40};
inline const DefaultsKey<QString> preferredClassTime{"preferredClassTime", QStringLiteral("none")};
inline const DefaultsKey<double> timePreferenceWeight{"timePreferenceWeight", 50};
inline const DefaultsKey<qint64> morningStartMinutes{"morningStartMinutes", 480};
inline const DefaultsKey<qint64> morningEndMinutes{"morningEndMinutes", 720};
inline const DefaultsKey<qint64> afternoonStartMinutes{"afternoonStartMinutes", 720};
inline const DefaultsKey<qint64> afternoonEndMinutes{"afternoonEndMinutes", 1020};
inline const DefaultsKey<bool> penalizeLowRatedProfessors{"penalizeLowRatedProfessors", false};
inline const DefaultsKey<bool> highlightLowRatedProfessors{"highlightLowRatedProfessors", false};
inline const DefaultsKey<double> lowProfessorRatingThreshold{"lowProfessorRatingThreshold", 2.5};
inline const DefaultsKey<bool> classRemindersEnabled{"classRemindersEnabled", false};
inline const DefaultsKey<qint64> classReminderLeadMinutes{"classReminderLeadMinutes", 15};
inline const DefaultsKey<bool> classWakeAlarmsEnabled{"classWakeAlarmsEnabled", false};
inline const DefaultsKey<qint64> classWakeAlarmCutoffMinutes{"classWakeAlarmCutoffMinutes", 600};
inline const DefaultsKey<qint64> classWakeAlarmLeadMinutes{"classWakeAlarmLeadMinutes", 15};
inline const DefaultsKey<bool> dailyTodoReminderEnabled{"dailyTodoReminderEnabled", false};
inline const DefaultsKey<qint64> dailyTodoReminderHour{"dailyTodoReminderHour", 9};
inline const DefaultsKey<qint64> dailyTodoReminderMinute{"dailyTodoReminderMinute", 0};
inline const DefaultsKey<bool> celebrateCompletedTodos{"celebrateCompletedTodos", false};
inline const DefaultsKey<bool> trimEmptyCalendarHours{"trimEmptyCalendarHours", true};
inline const DefaultsKey<AppTheme> appTheme{"appTheme", AppTheme::classic};
inline const DefaultsKey<bool> appDarkMode{"appDarkMode", false};

// The blocked-time defaults version that says the sleep periods have been added.
inline constexpr qint64 kCurrentTimeExclusionDefaultsVersion = 1;

// The to-do export card's options that a reset of all settings removes. Its eighth option,
// "todoExportTags", is deliberately not among them: a reset keeps it.
inline constexpr std::array<const char*, 7> kExportKeysRemovedByReset = {
    "todoExportFormat",  "todoExportStatus",       "todoExportSort",          "todoExportCourseDetails",
    "todoExportDueDate", "todoExportScheduledTime", "todoExportCompletionDate"};

enum class SettingType { text, boolean, integer, number, theme };

// One row of the table, for code that walks every setting (reset, tests, settings search).
struct SettingDescriptor {
    const char* member;  // the planner's name for it ("includesWeekends")
    const char* key;     // the store key ("includeWeekendsInFullWeek")
    SettingType type;
    QVariant defaultValue;  // QString, bool, qint64, double; a theme as its raw text
};

// The 39 settings in declared order.
const QList<SettingDescriptor>& all();

// Typed reads with the coercion described above.
QString read(const platform::UserDefaults& store, const DefaultsKey<QString>& key);
bool read(const platform::UserDefaults& store, const DefaultsKey<bool>& key);
qint64 read(const platform::UserDefaults& store, const DefaultsKey<qint64>& key);
double read(const platform::UserDefaults& store, const DefaultsKey<double>& key);
AppTheme read(const platform::UserDefaults& store, const DefaultsKey<AppTheme>& key);
// A descriptor's value read with its type (a theme as its raw text).
QVariant read(const platform::UserDefaults& store, const SettingDescriptor& setting);

void write(platform::UserDefaults& store, const DefaultsKey<QString>& key, const QString& value);
void write(platform::UserDefaults& store, const DefaultsKey<bool>& key, bool value);
void write(platform::UserDefaults& store, const DefaultsKey<qint64>& key, qint64 value);
void write(platform::UserDefaults& store, const DefaultsKey<double>& key, double value);
void write(platform::UserDefaults& store, const DefaultsKey<AppTheme>& key, AppTheme value);

// The plain two-way binding of one setting: reads coerce, writes store at once, and the change
// signal follows every change of the key in the store, whoever made it.
template <typename T>
platform::Binding<T> binding(platform::UserDefaults& store, const DefaultsKey<T>& key)
{
    const DefaultsKey<T> k = key;
    platform::UserDefaults* s = &store;
    return platform::Binding<T>(
        [s, k] { return read(*s, k); }, [s, k](const T& v) { write(*s, k, v); },
        [s, name = k.key()](QObject* context, std::function<void()> onChange) {
            return QObject::connect(s, &platform::UserDefaults::changed, context,
                                    [name, onChange = std::move(onChange)](const QString& changed) {
                                        if (changed == name)
                                            onChange();
                                    });
        });
}

}  // namespace PlannerSettings
