/*
 * Reads, cleans up, writes and grades the CS35 record. Reading checks the stored members one after
 * another and stops at the first wrong type, then turns a legacy average into a lab and ends with
 * normalize. Writing sorts the states and gives up as a whole if a number or date has no text. The
 * letter comes from the catalog's threshold rows, compared with the counts of qualified standards
 * and the mean of the labs.
 */
#include "grades/model/cs35_gradebook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "catalog/record_json.h"
#include "grades/model/cs35_grading_catalog.h"
#include "grades/model/gradebook_json.h"
#include "platform/foundation/uuid.h"

using namespace gradebookjson;

namespace {

// Member names of the stored text. Reading takes a missing member as empty or default, so renaming
// one would silently lose what stored records hold under it.
const QString kStandardStates = QStringLiteral("standardStates");
const QString kLabScores = QStringLiteral("labScores");
const QString kTargetLetter = QStringLiteral("targetLetter");
const QString kLastUpdated = QStringLiteral("lastUpdated");
const QString kLegacyLabAverage = QStringLiteral("labAndParticipationPercentage");

} // namespace

CS35Gradebook CS35Gradebook::decode(const QString& text)
{
    return decodeStrict(text).value_or(CS35Gradebook {});
}

std::optional<CS35Gradebook> CS35Gradebook::decodeStrict(const QString& text, QString* error)
{
    const auto object = recordjson::parseObject(text);
    if (!object) {
        if (error)
            *error = QStringLiteral("the CS35 gradebook is not a JSON object");
        return std::nullopt;
    }
    return fromJson(*object, error);
}

std::optional<CS35Gradebook> CS35Gradebook::fromJson(const QJsonObject& object, QString* error)
{
    // Gives the nullopt to return, so each check can fail in one statement whether or not the
    // caller asked for the message.
    const auto fail = [&](const QString& message) -> std::optional<CS35Gradebook> {
        if (error)
            *error = QStringLiteral("CS35 gradebook: ") + message;
        return std::nullopt;
    };
    CS35Gradebook book;

    const QJsonValue states = object.value(kStandardStates);
    // A missing member and an explicit null both mean no states; any other non-object fails the
    // read.
    if (!states.isUndefined() && !states.isNull()) {
        if (!states.isObject())
            return fail(QStringLiteral("\"standardStates\" is not an object"));
        const QJsonObject map = states.toObject();
        for (auto it = map.begin(); it != map.end(); ++it) {
            const auto state
                = it.value().isString() ? cs35StandardStateFromRawValue(it.value().toString()) : std::nullopt;
            // QJsonDocument holds only an array or an object, so the message wraps the value in an
            // array and cuts off the brackets: 5 becomes [5], then 5 again.
            if (!state)
                return fail(QStringLiteral("the state %1 of standard \"%2\" is not a known state")
                                .arg(QString::fromUtf8(QJsonDocument(QJsonArray { it.value() })
                                                           .toJson(QJsonDocument::Compact)
                                                           .chopped(1)
                                                           .mid(1)),
                                    it.key()));
            book.standardStates.insert(it.key(), *state);
        }
    }

    QString message;
    bool absent = false;
    // No list is fine when the member is absent; a list that is there but does not read fails the
    // whole record.
    if (auto labs = readEntries(object, kLabScores, &absent, &message))
        book.labScores = std::move(*labs);
    else if (!absent)
        return fail(message);

    const auto target = recordjson::stringField(object, kTargetLetter);
    if (target.typeError)
        return fail(QStringLiteral("\"targetLetter\" is not a text"));
    // Without a stored letter the default "A" stays.
    if (target.value)
        book.targetLetter = *target.value;

    if (!readDate(object, kLastUpdated, &book.lastUpdated, &message))
        return fail(message);

    // Older records kept one lab-and-participation percentage instead of a list of labs. It
    // becomes one lab whose id comes from the stored value, so every read on every device finds
    // the same entry again (to edit it, delete it, or merge it).
    if (book.labScores.isEmpty()) {
        const auto legacy = recordjson::doubleField(object, kLegacyLabAverage);
        if (legacy.typeError)
            return fail(QStringLiteral("\"labAndParticipationPercentage\" is not a number"));
        // A stored 0 adds no lab, so labAverage stays absent instead of becoming 0.
        if (legacy.value && *legacy.value > 0) {
            // The id is derived from this text, so changing the prefix or the number's format
            // would give the same stored average a different id.
            const QString name = QStringLiteral("cs35Gradebook.labAndParticipationPercentage:")
                + recordjson::number(*legacy.value).value_or(QString());
            book.labScores.append(GradeScoreEntry {
                platform::stableUuid(name), QStringLiteral("Previous lab average"), *legacy.value });
        }
    }

    // Runs last so that the migrated lab is cleaned as well. Unknown standard keys are dropped
    // here, whereas an unknown state has already failed the read.
    book.normalize();
    return book;
}

std::optional<QString> CS35Gradebook::encode() const
{
    QStringList keys = standardStates.keys();
    // Catalog ids in numeric order first, anything else after them, so one record always
    // writes one text.
    std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        // The two groups are separated before anything is compared within them, which keeps the
        // order consistent for std::sort. Ids compare as numbers, so "2" comes before "10", which
        // text order would reverse.
        const bool aStandard = CS35GradingCatalog::isStandardKey(a);
        const bool bStandard = CS35GradingCatalog::isStandardKey(b);
        if (aStandard != bStandard)
            return aStandard;
        if (aStandard)
            return a.toInt() < b.toInt();
        return a < b;
    });
    recordjson::ObjectWriter states;
    for (const QString& key : keys)
        states.member(key, recordjson::quoted(rawValue(standardStates.value(key))));

    const auto labs = writeEntries(labScores);
    if (!labs)
        return std::nullopt;
    recordjson::ObjectWriter writer;
    // The legacy member is not written, so once a migrated record is saved, deleting its lab does
    // not bring the old average back.
    writer.member(kStandardStates, states.text())
        .member(kLabScores, *labs)
        .member(kTargetLetter, recordjson::quoted(targetLetter));
    if (lastUpdated) {
        const auto seconds = writeDate(*lastUpdated);
        if (!seconds)
            return std::nullopt;
        writer.member(kLastUpdated, *seconds);
    }
    return writer.text();
}

void CS35Gradebook::normalize()
{
    cleanEntries(labScores);
    for (auto it = standardStates.begin(); it != standardStates.end();) {
        // erase returns the next position, so the iterator is advanced only when the key is kept.
        if (CS35GradingCatalog::isStandardKey(it.key()))
            ++it;
        else
            it = standardStates.erase(it);
    }
    if (!CS35GradingCatalog::isThresholdLetter(targetLetter))
        targetLetter = QStringLiteral("A");
}

void CS35Gradebook::setState(CS35StandardState state, int standardID, const QDateTime& now)
{
    const QString key = QString::number(standardID);
    // A missing key already reads as not started, so resetting a standard leaves the same map as
    // never touching it.
    if (state == CS35StandardState::notStarted)
        standardStates.remove(key);
    else
        standardStates.insert(key, state);
    lastUpdated = now;
}

CS35StandardState CS35Gradebook::state(int standardID) const
{
    return standardStates.value(QString::number(standardID), CS35StandardState::notStarted);
}

std::optional<double> CS35Gradebook::labAverage() const
{
    // Keeps the division away from zero and lets currentLetter tell "no labs" from an average of
    // 0.
    if (labScores.isEmpty())
        return std::nullopt;
    double sum = 0;
    for (const GradeScoreEntry& lab : labScores)
        sum += lab.percentage;
    return sum / double(labScores.size());
}

int CS35Gradebook::qualifiedCount() const
{
    int count = 0;
    // Walks the catalog rather than the map, so a key the catalog does not list cannot count, even
    // before normalize has run.
    for (const CS35StandardDefinition& s : CS35GradingCatalog::standards())
        count += state(s.id) == CS35StandardState::qualified ? 1 : 0;
    return count;
}

int CS35Gradebook::qualifiedStarCount() const
{
    int count = 0;
    // && binds tighter than ?:, so the 1 needs both the star and the qualified state.
    for (const CS35StandardDefinition& s : CS35GradingCatalog::standards())
        count += s.isStar && state(s.id) == CS35StandardState::qualified ? 1 : 0;
    return count;
}

QString CS35Gradebook::currentLetter() const
{
    const int qq = qualifiedCount();
    const int star = qualifiedStarCount();
    const auto labs = labAverage();
    // The first row that passes all three tests wins, so the result depends on the catalog's row
    // order: an easier row placed earlier would hide a stricter one.
    for (const CS35GradeThreshold& row : CS35GradingCatalog::thresholds()) {
        // The limit is inclusive: an average of 90 passes a row asking for 90. With no labs, only
        // a row asking for 0 or less passes, however many standards are qualified.
        const bool labPasses = labs ? row.labAndParticipation <= *labs : row.labAndParticipation <= 0;
        if (qq >= row.totalQQ && star >= row.totalSTAR && labPasses)
            return row.letter;
    }
    return QStringLiteral("NC");
}
