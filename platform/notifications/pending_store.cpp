/*
 * Turns the pending requests and the delivered records into JSON text and back, and puts that text
 * on disk. Saving the store takes two calls, encode for the bytes and write for the file, whereas
 * DeliveredLog::write does both and then reads its own file back. Going the other way, both
 * readers pass the bytes through parseObject and then check the entries one by one, so a bad entry
 * costs itself and not the rest. Key strings are spelled out separately on the writing and the
 * reading side and must stay equal.
 */
#include "platform/notifications/pending_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "platform/foundation/dates.h"
#include "platform/foundation/json_limits.h"
#include "platform/foundation/json_text.h"
#include "platform/notifications/reminder_folder.h"

namespace platform {

namespace {

// The "type" value records which variant alternative was stored, and triggerFromJson chooses by
// it. A third alternative would need a branch in both functions, since the std::get below throws
// for anything but an interval.
QJsonObject triggerJson(const NotificationTrigger& trigger)
{
    if (const auto* cal = std::get_if<CalendarTrigger>(&trigger)) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("calendar")},
                           {QStringLiteral("year"), cal->date.year()},
                           {QStringLiteral("month"), cal->date.month()},
                           {QStringLiteral("day"), cal->date.day()},
                           {QStringLiteral("hour"), cal->hour},
                           {QStringLiteral("minute"), cal->minute},
                           {QStringLiteral("timeZone"), QString::fromUtf8(cal->timeZone.id())}};
    }
    const auto& interval = std::get<TimeIntervalTrigger>(trigger);
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("interval")},
                       {QStringLiteral("seconds"), interval.seconds}};
}

// Gives nullopt for an unknown type or unusable fields, which makes decode drop the whole entry.
std::optional<NotificationTrigger> triggerFromJson(const QJsonObject& o)
{
    const QString type = o.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("calendar")) {
        CalendarTrigger cal;
        cal.date = QDate(o.value(QStringLiteral("year")).toInt(), o.value(QStringLiteral("month")).toInt(),
                         o.value(QStringLiteral("day")).toInt());
        // An absent hour or minute reads as -1, not as 0, which would pass for midnight or the
        // full hour.
        cal.hour = o.value(QStringLiteral("hour")).toInt(-1);
        cal.minute = o.value(QStringLiteral("minute")).toInt(-1);
        cal.timeZone = QTimeZone(o.value(QStringLiteral("timeZone")).toString().toUtf8());
        // Date, clock time and zone are not checked one by one: a combination that yields no valid
        // fire date rejects the trigger.
        if (!cal.fireDate().isValid())
            return std::nullopt;
        return cal;
    }
    if (type == QLatin1String("interval")) {
        const double seconds = o.value(QStringLiteral("seconds")).toDouble(-1);
        // An absent or non-numeric value has become -1 and fails here, as does 0. Written as a
        // negation, the test would refuse NaN too.
        if (!(seconds > 0))
            return std::nullopt;
        return TimeIntervalTrigger{seconds};
    }
    return std::nullopt;
}

// Whole milliseconds: the stored seconds are a double, and two reads of one text must agree.
qint64 msecs(const QDateTime& instant)
{
    return instant.toMSecsSinceEpoch();
}

// The nesting check has to come before fromJson, so that text nested too deeply never reaches the
// parser. Empty bytes, a syntax error and a top-level array all give nullopt.
std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    if (bytes.isEmpty() || !jsonNestingWithin(bytes))
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

FileWrite writeInFolder(const QString& path, const QByteArray& bytes, const FileRules& rules)
{
    // The folder may not exist before the first write, so it is made first, and a failure there is
    // returned as the result of the write.
    if (const FileWrite folder = makeFolders(QFileInfo(path).absolutePath()); !folder.ok())
        return folder;
    return replaceFile(path, bytes, rules);
}

}  // namespace

bool isMissed(const QDateTime& fireAt, const QDateTime& now)
{
    // The limit itself still counts as in time: a request due at 08:00:00.000 is not missed at
    // 08:01:00.000 (60000 ms) but is one millisecond later. A fire time still ahead gives a
    // negative distance and is not missed.
    return fireAt.msecsTo(now) > kLateDeliveryToleranceMs;
}

QString PendingStore::defaultPath()
{
    return ReminderFolder::current().storePath();
}

PendingStore::Contents PendingStore::read(const QString& path)
{
    // Only a plain file of this user's own, as the application writes it; anything else is not
    // the user's store, whoever put it there.
    const FileRead file = readFile(path, fileRules());
    // A missing file keeps the default status, so callers can tell a first run from a damaged
    // store. Every other outcome goes on to decode, which reports empty bytes as damaged.
    if (file.problem == FileProblem::missing)
        return Contents{};
    return decode(file.bytes);
}

PendingStore::Contents PendingStore::decode(const QByteArray& bytes)
{
    Contents out;
    const std::optional<QJsonObject> root = parseObject(bytes);
    if (!root) {
        out.status = Status::damaged;
        return out;
    }
    out.status = Status::ok;
    out.authorization = root->value(QStringLiteral("authorization")).toString();
    // An absent "requests", or one that is not an array, reads as an empty list and the status
    // stays ok.
    for (const QJsonValue& v : root->value(QStringLiteral("requests")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("identifier")).toString();
        const auto trigger = triggerFromJson(o.value(QStringLiteral("trigger")).toObject());
        // NaN stands for an absent time because 0 would be a real instant, the reference date
        // itself.
        const QDateTime fireAt = dateFromReferenceSeconds(o.value(QStringLiteral("fireAt")).toDouble(qQNaN()));
        const QJsonValue title = o.value(QStringLiteral("title"));
        const QJsonValue body = o.value(QStringLiteral("body"));
        // A missing title or body rejects the entry, though an empty string is accepted. "sound"
        // is not checked and reads as false when absent.
        if (id.isEmpty() || !trigger || !fireAt.isValid() || !title.isString() || !body.isString()) {
            out.droppedInvalid = true;
            continue;
        }
        NotificationRequest request{id, {title.toString(), body.toString(), o.value(QStringLiteral("sound")).toBool()},
                                    *trigger};
        // The later duplicate also takes the later position: A, B, A2 with A and A2 sharing an
        // identifier leaves B, A2. An invalid duplicate was skipped above, so it does not displace
        // the earlier valid one.
        out.entries.removeIf([&](const PendingEntry& e) { return e.request.identifier == id; });
        out.entries.append(PendingEntry{std::move(request), fireAt});
    }
    return out;
}

QByteArray PendingStore::encode(const QString& authorization, const QList<PendingEntry>& entries)
{
    QJsonArray requests;
    for (const PendingEntry& e : entries) {
        requests.append(QJsonObject{{QStringLiteral("identifier"), e.request.identifier},
                                    {QStringLiteral("title"), e.request.content.title},
                                    {QStringLiteral("body"), e.request.content.body},
                                    {QStringLiteral("sound"), e.request.content.defaultSound},
                                    {QStringLiteral("trigger"), triggerJson(e.request.trigger)},
                                    {QStringLiteral("fireAt"), referenceSeconds(e.fireAt)}});
    }
    const QJsonObject root{{QStringLiteral("authorization"), authorization}, {QStringLiteral("requests"), requests}};
    return escapeLeadingByteOrderMarks(QJsonDocument(root).toJson(QJsonDocument::Indented));
}

FileWrite PendingStore::write(const QString& path, const QByteArray& bytes)
{
    return writeInFolder(path, bytes, fileRules());
}

QString DeliveredLog::defaultPath()
{
    return ReminderFolder::current().deliveredLogPath();
}

QList<DeliveredLog::Record> DeliveredLog::read(const QString& path)
{
    QList<Record> out;
    const FileRead file = readFile(path, fileRules());
    // Unlike the store, the log makes no difference between missing and unreadable: both give an
    // empty list, without a status.
    if (!file.ok())
        return out;
    const std::optional<QJsonObject> root = parseObject(file.bytes);
    if (!root)
        return out;
    for (const QJsonValue& v : root->value(QStringLiteral("delivered")).toArray()) {
        const QJsonObject o = v.toObject();
        const QString id = o.value(QStringLiteral("identifier")).toString();
        const QDateTime fireAt = dateFromReferenceSeconds(o.value(QStringLiteral("fireAt")).toDouble(qQNaN()));
        if (!id.isEmpty() && fireAt.isValid())
            out.append(Record{id, fireAt});
    }
    return out;
}

bool DeliveredLog::write(const QString& path, const QList<Record>& records, QString* failure)
{
    QJsonArray list;
    for (const Record& r : records)
        list.append(QJsonObject{{QStringLiteral("identifier"), r.identifier},
                                {QStringLiteral("fireAt"), referenceSeconds(r.fireAt)}});
    const QJsonObject root{{QStringLiteral("delivered"), list}};
    if (const FileWrite written = writeInFolder(path, escapeLeadingByteOrderMarks(QJsonDocument(root).toJson()),
                                                fileRules());
        !written.ok()) {
        if (failure)
            *failure = fileProblemText(path, written.problem, written.systemText);
        return false;
    }
    const QList<Record> back = read(path);
    // Equal size plus each record found again; order is not compared. A record with an empty
    // identifier, for instance, is left out by read, so three records come back as two and the
    // write reports false, although the file has been replaced.
    const bool readBack = back.size() == records.size()
                          && std::all_of(records.cbegin(), records.cend(),
                                         [&](const Record& r) { return contains(back, r.identifier, r.fireAt); });
    if (!readBack && failure)
        *failure = QCoreApplication::translate("DeliveredLog", "“%1” did not read back as it was written.")
                       .arg(QDir::toNativeSeparators(path));
    return readBack;
}

bool DeliveredLog::contains(const QList<Record>& records, const QString& identifier, const QDateTime& fireAt)
{
    return std::any_of(records.cbegin(), records.cend(), [&](const Record& r) {
        // Comparing milliseconds, not the QDateTime values, keeps a time that went through the
        // stored double equal to the one it came from.
        return r.identifier == identifier && msecs(r.fireAt) == msecs(fireAt);
    });
}

}  // namespace platform
