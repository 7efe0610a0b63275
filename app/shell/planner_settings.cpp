/*
 * Holds the table of persisted settings and the typed reads and writes over the user-defaults
 * store. The type of the key picks the overload, so a setting read and written through the same
 * key keeps one form. Reads replace a non-finite number or an unknown theme by the key's fallback;
 * writes hand the value to the store unchecked, a theme as its raw text. The read by descriptor
 * applies the same coercion to a table row, so code that walks the table sees what a typed reader
 * sees.
 */
#include "shell/planner_settings.h"

#include <cmath>

namespace PlannerSettings {

namespace {
// Takes the store key and the default from the typed key, so neither is spelled a second time.
// `type` is passed by hand and the compiler does not check it against T: the two must match, since
// the read by descriptor picks its conversion from `type` alone.
template <typename T>
SettingDescriptor row(const char* member, const DefaultsKey<T>& key, SettingType type)
{
    return {member, key.name, type, QVariant::fromValue(key.fallback)};
}
}  // namespace

const QList<SettingDescriptor>& all()
{
    // Built on the first call and shared afterwards, so the returned reference stays good while
    // the program runs. A setting without a row is invisible to code that walks the table. The
    // theme's row is written out because row() would store the enum itself as the default, not its
    // raw text.
    static const QList<SettingDescriptor> table = {
        row("savedScheduleJSON", savedSchedule, SettingType::text),
        row("includesWeekends", includeWeekendsInFullWeek, SettingType::boolean),
        row("includesWeekendsInAgenda", includeWeekendsInAgenda, SettingType::boolean),
        row("showsWeekSummary", showWeekSummary, SettingType::boolean),
        row("todoItemsJSON", todoItems, SettingType::text),
        row("todoTagsJSON", todoTags, SettingType::text),
        row("cs35GradebookJSON", cs35Gradebook, SettingType::text),
        row("math27GradebookJSON", math27Gradebook, SettingType::text),
        row("econ001GradebookJSON", econ001Gradebook, SettingType::text),
        row("philosophy001TGradebookJSON", philosophy001TGradebook, SettingType::text),
        row("displaysCurrentTimeIndicator", displayCurrentTimeIndicator, SettingType::boolean),
        row("dimsInactiveHalfTermCourses", dimInactiveHalfTermCourses, SettingType::boolean),
        row("timeExclusionsJSON", classTimeExclusions, SettingType::text),
        row("displaysBlockedTimes", displayBlockedTimes, SettingType::boolean),
        row("timeExclusionDefaultsVersion", timeExclusionDefaultsVersion, SettingType::integer),
        row("ranksScheduleOptions", rankScheduleOptions, SettingType::boolean),
        row("scheduleDistributionWeight", scheduleDistributionWeight, SettingType::number),
        row("professorRatingWeight", professorRatingWeight, SettingType::number),
        row("preferredClassTimeRaw", preferredClassTime, SettingType::text),
        row("timePreferenceWeight", timePreferenceWeight, SettingType::number),
        row("morningStartMinutes", morningStartMinutes, SettingType::integer),
        row("morningEndMinutes", morningEndMinutes, SettingType::integer),
        row("afternoonStartMinutes", afternoonStartMinutes, SettingType::integer),
        row("afternoonEndMinutes", afternoonEndMinutes, SettingType::integer),
        row("penalizesLowRatedProfessors", penalizeLowRatedProfessors, SettingType::boolean),
        row("highlightsLowRatedProfessors", highlightLowRatedProfessors, SettingType::boolean),
        row("lowProfessorRatingThreshold", lowProfessorRatingThreshold, SettingType::number),
        row("classRemindersEnabled", classRemindersEnabled, SettingType::boolean),
        row("classReminderLeadMinutes", classReminderLeadMinutes, SettingType::integer),
        row("classWakeAlarmsEnabled", classWakeAlarmsEnabled, SettingType::boolean),
        row("classWakeAlarmCutoffMinutes", classWakeAlarmCutoffMinutes, SettingType::integer),
        row("classWakeAlarmLeadMinutes", classWakeAlarmLeadMinutes, SettingType::integer),
        row("dailyTodoReminderEnabled", dailyTodoReminderEnabled, SettingType::boolean),
        row("dailyTodoReminderHour", dailyTodoReminderHour, SettingType::integer),
        row("dailyTodoReminderMinute", dailyTodoReminderMinute, SettingType::integer),
        row("celebratesCompletedTodos", celebrateCompletedTodos, SettingType::boolean),
        row("trimsEmptyCalendarHours", trimEmptyCalendarHours, SettingType::boolean),
        SettingDescriptor{"appTheme", appTheme.name, SettingType::theme, rawValue(appTheme.fallback)},
        row("appDarkMode", appDarkMode, SettingType::boolean),
    };
    return table;
}

QString read(const platform::UserDefaults& store, const DefaultsKey<QString>& key)
{
    return store.string(key.key(), key.fallback);
}

bool read(const platform::UserDefaults& store, const DefaultsKey<bool>& key)
{
    return store.boolean(key.key(), key.fallback);
}

// No range check is added: whatever integer the store returns, such as an hour of 30, is passed
// on.
qint64 read(const platform::UserDefaults& store, const DefaultsKey<qint64>& key)
{
    return store.integer(key.key(), key.fallback);
}

// With "inf" stored, lowProfessorRatingThreshold reads as 2.5; a finite value such as -5 passes
// unchanged.
double read(const platform::UserDefaults& store, const DefaultsKey<double>& key)
{
    // "nan" and "inf" parse as numbers, but no weight or threshold can be one.
    const double value = store.number(key.key(), key.fallback);
    return std::isfinite(value) ? value : key.fallback;
}

AppTheme read(const platform::UserDefaults& store, const DefaultsKey<AppTheme>& key)
{
    // Text that names no theme gives an empty optional, and the key's fallback takes over.
    return appThemeFromRawValue(store.string(key.key())).value_or(key.fallback);
}

QVariant read(const platform::UserDefaults& store, const SettingDescriptor& setting)
{
    const QString key = QString::fromLatin1(setting.key);
    // Each case but the theme's rebuilds a typed key from the row: for afternoonEndMinutes, a
    // qint64 key with the default 1020.
    switch (setting.type) {
    case SettingType::text: return read(store, DefaultsKey<QString>{setting.key, setting.defaultValue.toString()});
    case SettingType::boolean: return read(store, DefaultsKey<bool>{setting.key, setting.defaultValue.toBool()});
    case SettingType::integer:
        return read(store, DefaultsKey<qint64>{setting.key, setting.defaultValue.toLongLong()});
    case SettingType::number: return read(store, DefaultsKey<double>{setting.key, setting.defaultValue.toDouble()});
    case SettingType::theme: {
        // The typed theme read would return the enum, but a descriptor's value must be text, so
        // the text is checked here and turned back into its raw form.
        const auto theme = appThemeFromRawValue(store.string(key));
        return theme ? rawValue(*theme) : setting.defaultValue.toString();
    }
    }
    // Reached only when `type` holds none of the enumerators; the result is an invalid QVariant.
    return {};
}

void write(platform::UserDefaults& store, const DefaultsKey<QString>& key, const QString& value)
{
    store.set(key.key(), value);
}

void write(platform::UserDefaults& store, const DefaultsKey<bool>& key, bool value)
{
    store.set(key.key(), value);
}

void write(platform::UserDefaults& store, const DefaultsKey<qint64>& key, qint64 value)
{
    store.set(key.key(), value);
}

// A value that is not finite is not refused here; the matching read answers with the fallback
// instead.
void write(platform::UserDefaults& store, const DefaultsKey<double>& key, double value)
{
    store.set(key.key(), value);
}

void write(platform::UserDefaults& store, const DefaultsKey<AppTheme>& key, AppTheme value)
{
    store.set(key.key(), rawValue(value));
}

}  // namespace PlannerSettings
