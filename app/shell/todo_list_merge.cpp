/*
 * Combines two edited copies of a task list with the copy both came from, taking and giving JSON
 * text. Each text is first split into entries that pair a parsed value, used for comparing, with a
 * view of the original characters, used for writing. The merge then walks ours to settle which
 * tasks stay and in which version, walks theirs to place the tasks added there, and joins the
 * chosen views into a new array. The views point into the caller's strings, which must therefore
 * outlive the entries.
 */
#include "shell/todo_list_merge.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

#include "platform/foundation/json_limits.h"

namespace todolistmerge {

namespace {

// One task of a stored list: what it is known by, its value, and its text in the list.
struct Entry {
    QString key;
    QJsonValue value;
    QStringView text;
};

// Where each element of a JSON array text (already known to parse) stands in it.
QList<QStringView> elementTexts(QStringView text)
{
    // A comma splits elements only at depth 0 and outside strings: [ {"a":[1,2]} , 5 ] gives
    // {"a":[1,2]} and 5, without the spaces around them.
    QList<QStringView> out;
    qsizetype i = text.indexOf(u'[');
    if (i < 0)
        return out;
    ++i;
    int depth = 0;
    bool inString = false;
    qsizetype begin = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
            continue;
        }
        if (c.isSpace())
            continue;
        if (begin < 0 && c != u']')
            begin = i;
        if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || (c == u']' && depth > 0)) {
            --depth;
        } else if (depth == 0 && (c == u',' || c == u']')) {
            if (begin >= 0 && begin < i) {
                qsizetype end = i;
                while (end > begin && text[end - 1].isSpace())
                    --end;
                out.append(text.sliced(begin, end - begin));
            }
            begin = -1;
            if (c == u']')
                break;
        }
    }
    return out;
}

std::optional<QList<Entry>> entriesOf(const QString& text)
{
    // Blank text is a readable, empty list and not a failure: a blank theirs means that every task
    // was deleted there.
    if (text.trimmed().isEmpty())
        return QList<Entry>();
    const QByteArray utf8 = text.toUtf8();
    if (!platform::jsonNestingWithin(utf8))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    const QList<QStringView> texts = elementTexts(text);
    // The texts are matched to the parsed values by position, so a differing count makes the whole
    // list unreadable.
    if (texts.size() != array.size())
        return std::nullopt;
    QList<Entry> entries;
    entries.reserve(array.size());
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        // An element that is no object gives an empty object here and so falls through to the
        // content key. Ids match whatever their case.
        const QJsonValue id = value.toObject().value(QStringLiteral("id"));
        QString key = id.isString() && !id.toString().isEmpty()
                          ? QStringLiteral("id:") + id.toString().toUpper()
                          : QStringLiteral("content:") + QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
        // Repeated keys get a number to stay apart: three tasks with the id "a" become id:A,
        // id:A#1 and id:A#2.
        if (const int before = seen[key]++; before > 0)
            key += u'#' + QString::number(before);
        entries.append({std::move(key), value, texts[i]});
    }
    return entries;
}

QHash<QString, qsizetype> indexOf(const QList<Entry>& entries)
{
    QHash<QString, qsizetype> index;
    index.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(entries[i].key, i);
    return index;
}

}  // namespace

QString merge(const QString& base, const QString& ours, const QString& theirs)
{
    const std::optional<QList<Entry>> o = entriesOf(ours);
    const std::optional<QList<Entry>> t = o ? entriesOf(theirs) : std::nullopt;
    if (!o || !t)
        return ours;
    // With an empty base every task of ours counts as changed and every task found only in theirs
    // as added, so nothing is dropped.
    const QList<Entry> b = entriesOf(base).value_or(QList<Entry>());
    const QHash<QString, qsizetype> inBase = indexOf(b);
    const QHash<QString, qsizetype> inTheirs = indexOf(*t);
    const QHash<QString, qsizetype> inOurs = indexOf(*o);
    // Parsed values are compared, not texts, so a task that was merely spaced differently is
    // unchanged.
    const auto changedFromBase = [&](const Entry& e) {
        const auto at = inBase.constFind(e.key);
        return at == inBase.cend() || b[*at].value != e.value;
    };

    // Ours' tasks that stay, in ours' order, each with the version it keeps.
    QList<QStringView> kept;
    QList<QString> keptKeys;
    for (const Entry& e : *o) {
        const bool changedHere = changedFromBase(e);
        if (const auto there = inTheirs.constFind(e.key); there != inTheirs.cend()) {
            kept.append(changedHere ? e.text : (*t)[*there].text);
        } else if (changedHere) {
            kept.append(e.text);  // added here, or changed here and deleted outside
        } else {
            continue;  // deleted outside, unchanged here
        }
        keptKeys.append(e.key);
    }

    // Tasks added outside, each after the kept task it follows in theirs.
    const QString atEnd;
    // Added tasks are grouped by the key they follow. Real keys start with "id:" or "content:", so
    // the empty key is free to mean the end.
    QHash<QString, QList<QStringView>> addedAfter;
    QString anchor = atEnd;
    for (const Entry& e : *t) {
        // A task in both lists was kept above, so each anchor is found again in keptKeys. With A
        // as base, A, B as ours and X, A, Y as theirs, the result is A, Y, B, X.
        if (inOurs.contains(e.key)) {
            anchor = e.key;
        } else if (!inBase.contains(e.key)) {
            addedAfter[anchor].append(e.text);
        }
        // (else deleted here: this planner's deletion stands)
    }

    QString out;
    out.reserve(ours.size() + theirs.size() / 8 + 2);
    out += u'[';
    bool first = true;
    const auto put = [&](QStringView text) {
        if (!first)
            out += u',';
        first = false;
        out += text;
    };
    for (qsizetype i = 0; i < kept.size(); ++i) {
        put(kept[i]);
        for (QStringView added : addedAfter.value(keptKeys[i]))
            put(added);
    }
    for (QStringView added : addedAfter.value(atEnd))
        put(added);
    out += u']';
    return out;
}

}  // namespace todolistmerge
