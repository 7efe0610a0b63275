/*
 * Stores a timetable as pairs of course key and section id, and turns such pairs back into full
 * courses and sections by looking them up in a hash of courses. Writing runs from the chosen
 * sections through `encode` and `encoded` to JSON text; reading runs through `decode` and then
 * `resolvedChoices`. Both reading steps give a whole result or none. `store` joins the two
 * directions: it writes the new text and supplies a test, built on `isUnreadable`, for the text
 * already stored.
 */
#include "catalog/saved_schedule.h"

#include "catalog/course_catalog.h"
#include "catalog/record_json.h"
#include "platform/defaults/user_defaults.h"

using namespace recordjson;

QString ScheduledCourseChoice::id() const
{
    return course.code + u'|' + course.title + u'|' + option.id;
}

std::optional<SavedSchedule> SavedSchedule::decode(const QString& text)
{
    const auto root = parseObject(text);
    if (!root)
        return std::nullopt;
    const QJsonValue choicesValue = root->value(QStringLiteral("choices"));
    if (!choicesValue.isArray())
        return std::nullopt;
    SavedSchedule schedule;
    for (const QJsonValue& element : choicesValue.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        // A missing member reads as undefined, which is not a string, so the one test below covers
        // missing, null and mistyped alike. An empty string passes here and is left for the lookup
        // to judge.
        const QJsonValue courseID = object.value(QStringLiteral("courseID"));
        const QJsonValue optionID = object.value(QStringLiteral("optionID"));
        if (!courseID.isString() || !optionID.isString())
            return std::nullopt;
        schedule.choices.append({courseID.toString(), optionID.toString()});
    }
    return schedule;
}

QString SavedSchedule::encoded() const
{
    QStringList written;
    written.reserve(choices.size());
    for (const ChoiceReference& reference : choices) {
        written.append(ObjectWriter()
                           .member(QStringLiteral("courseID"), quoted(reference.courseID))
                           .member(QStringLiteral("optionID"), quoted(reference.optionID))
                           .text());
    }
    return ObjectWriter().member(QStringLiteral("choices"), array(written)).text();
}

QString SavedSchedule::encode(const QList<ScheduledCourseChoice>& choices)
{
    SavedSchedule schedule;
    schedule.choices.reserve(choices.size());
    // The key built here must equal the key of the hash given to `resolvedChoices`: code "CS 101"
    // with title "Logic" gives "CS 101|Logic".
    for (const ScheduledCourseChoice& choice : choices)
        schedule.choices.append({choice.course.code + u'|' + choice.course.title, choice.option.id});
    return schedule.encoded();
}

std::optional<QList<ScheduledCourseChoice>> SavedSchedule::resolvedChoices(
    const QHash<QString, Course>& coursesByID) const
{
    if (choices.isEmpty())
        return std::nullopt;
    QList<ScheduledCourseChoice> resolved;
    resolved.reserve(choices.size());
    for (const ChoiceReference& reference : choices) {
        const auto course = coursesByID.constFind(reference.courseID);
        if (course == coursesByID.constEnd())
            return std::nullopt;
        // Section ids are searched only within the course just found, so two courses may use the
        // same id.
        const auto option = std::find_if(course->options.cbegin(), course->options.cend(),
                                         [&](const CourseOption& o) { return o.id == reference.optionID; });
        if (option == course->options.cend())
            return std::nullopt;
        resolved.append({*course, *option});
    }
    return resolved;
}

bool SavedSchedule::isUnreadable(const QString& storedText, const QHash<QString, Course>& coursesByID)
{
    // Empty text holds nothing to lose. Without this test `decode` would fail on it and it would
    // count as unreadable.
    if (storedText.isEmpty())
        return false;
    const auto schedule = decode(storedText);
    if (!schedule)
        return true;
    // An emptied timetable, {"choices":[]}, is readable, yet `resolvedChoices` gives nullopt for
    // it, so emptiness is tested first.
    return !schedule->choices.isEmpty() && !schedule->resolvedChoices(coursesByID);
}

void SavedSchedule::store(platform::UserDefaults& defaults, const QString& key,
                          const QList<ScheduledCourseChoice>& choices,
                          const QHash<QString, Course>& coursesByID)
{
    defaults.storeRecordText(key, encode(choices),
                             [&](const QString& stored) { return !isUnreadable(stored, coursesByID); });
}

std::optional<QList<ScheduledCourseChoice>> SavedSchedule::resolvedChoices() const
{
    return resolvedChoices(CourseCatalog::coursesByID());
}

void SavedSchedule::store(platform::UserDefaults& defaults, const QString& key,
                          const QList<ScheduledCourseChoice>& choices)
{
    store(defaults, key, choices, CourseCatalog::coursesByID());
}
