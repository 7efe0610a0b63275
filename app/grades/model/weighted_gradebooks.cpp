/*
 * Turns the stored text of three course gradebooks into records and back, and works out weighted
 * grade estimates from them. The strict path goes from text to JSON object to fromJson and reports
 * the first field it refuses; the tolerant path runs the strict one, then normalize, or falls back
 * to a default record. Estimates pair two sums, points earned and weight covered, taken over the
 * same list of parts, so components without a score count in neither. The file-local helpers hold
 * what the courses share, and each gradebook supplies its own keys and weights.
 */
#include "grades/model/weighted_gradebooks.h"

#include "catalog/record_json.h"
#include "grades/model/gradebook_json.h"
#include "grades/model/percentage_grade_scale.h"

using namespace gradebookjson;

namespace {

const QString kAssessmentScores = QStringLiteral("assessmentScores");
const QString kLastUpdatedKey = QStringLiteral("lastUpdated");

template <typename E, std::size_t N> QStringList rawValues(const std::array<E, N>& all)
{
    QStringList values;
    for (E value : all)
        values.append(rawValue(value));
    return values;
}

// Built on the first call and shared after that. encode and normalize both use this list, so they
// agree on which keys belong to the course.
const QStringList& math27Keys()
{
    static const QStringList keys = rawValues(kAllMath27Assessments);
    return keys;
}

const QStringList& econ001Keys()
{
    static const QStringList keys = rawValues(kAllEcon001Assessments);
    return keys;
}

const QStringList& phil001tKeys()
{
    static const QStringList keys = rawValues(kAllPhilosophy001TAssessments);
    return keys;
}

// Reading errors carry the record's name, so sync can say which text it refused.
class Reading {
public:
    Reading(const QString& record, QString* error)
        : m_record(record)
        , m_error(error)
    {
    }

    // Returns false whether or not there is an error pointer, so a caller can report and refuse in
    // one expression.
    bool fail(const QString& message)
    {
        if (m_error)
            *m_error = m_record + QStringLiteral(": ") + message;
        return false;
    }

    // Leaves the output untouched unless the whole list reads. A missing key and a malformed list
    // both fail, but only the absent case gets its text here; the other keeps the reader's own
    // message.
    bool requiredEntries(const QJsonObject& object, const QString& key, QList<GradeScoreEntry>* out)
    {
        QString message;
        bool absent = false;
        auto entries = readEntries(object, key, &absent, &message);
        if (!entries)
            return fail(absent ? QStringLiteral("\"%1\" is missing").arg(key) : message);
        *out = std::move(*entries);
        return true;
    }

    bool requiredScores(const QJsonObject& object, QHash<QString, double>* out)
    {
        QString message;
        bool absent = false;
        auto scores = readScoreMap(object, kAssessmentScores, &absent, &message);
        if (!scores)
            return fail(absent ? QStringLiteral("\"assessmentScores\" is missing") : message);
        *out = std::move(*scores);
        return true;
    }

    bool optionalDate(const QJsonObject& object, std::optional<QDateTime>* out)
    {
        QString message;
        return readDate(object, kLastUpdatedKey, out, &message) || fail(message);
    }

private:
    QString m_record;
    QString* m_error;
};

// Text that is no JSON object is refused here, before any field is looked at. After that fromJson
// writes the error with its own copy of the record name, so the two names have to be kept alike.
template <typename Book>
std::optional<Book> decodeStrictText(const QString& text, const QString& record, QString* error)
{
    const auto object = recordjson::parseObject(text);
    if (!object) {
        if (error)
            *error = record + QStringLiteral(": the text is not a JSON object");
        return std::nullopt;
    }
    return Book::fromJson(*object, error);
}

// Calls the strict decoder without an error pointer, so the reason for a refusal is lost and the
// caller gets a default record. Only a record that read in full is normalized.
template <typename Book> Book decodeText(const QString& text)
{
    auto book = Book::decodeStrict(text);
    if (!book)
        return Book {};
    book->normalize();
    return *book;
}

// Keeps a missing score apart from a score of 0: the first leaves the part out of the estimate,
// the second counts as zero points at full weight.
std::optional<double> scoreUnder(const QHash<QString, double>& scores, const QString& key)
{
    const auto it = scores.constFind(key);
    if (it == scores.constEnd())
        return std::nullopt;
    return it.value();
}

// An absent date is a success that writes no member. False means a date was there but could not be
// written, and encode then gives up the whole record.
bool appendDate(recordjson::ObjectWriter& writer, const std::optional<QDateTime>& date)
{
    if (!date)
        return true;
    const auto seconds = writeDate(*date);
    if (!seconds)
        return false;
    writer.member(kLastUpdatedKey, *seconds);
    return true;
}

struct WeightedPart {
    QString key;
    double weight;
};

// Adds to `points`, in the parts' order, the score of each part that has one, multiplying
// before dividing: the same operations in the same order give the same bits on every device.
double pointsOf(const QHash<QString, double>& scores, const QList<WeightedPart>& parts, double points = 0)
{
    for (const WeightedPart& part : parts) {
        // A score of 80 on a part of weight 15 adds 80 * 15 / 100 = 12 points. The starting value
        // carries the homework or problem set points, which have no key in the map.
        if (const auto score = scoreUnder(scores, part.key))
            points += *score * part.weight / 100;
    }
    return points;
}

// Must walk the same parts and skip the same ones as pointsOf, since the estimate sets one sum
// against the other. With only a 15 and a 20 part scored and a start of 20, the result is 55.
double weightOf(const QHash<QString, double>& scores, const QList<WeightedPart>& parts, double weight = 0)
{
    for (const WeightedPart& part : parts) {
        if (scores.contains(part.key))
            weight += part.weight;
    }
    return weight;
}

const QList<WeightedPart>& math27Parts()
{
    // These keys must equal the enum's raw values, because score and the clean-up use those; a
    // part whose key differs would be passed over silently. The weights add up to 80, and homework
    // brings the remaining 20.
    static const QList<WeightedPart> parts
        = { { QStringLiteral("checkInQuiz"), 5 }, { QStringLiteral("firstMidterm"), 15 },
              { QStringLiteral("secondMidterm"), 20 }, { QStringLiteral("finalExam"), 40 } };
    return parts;
}

const QList<WeightedPart>& econ001Parts()
{
    static const QList<WeightedPart> parts
        = { { QStringLiteral("participation"), 10 }, { QStringLiteral("podcast"), 20 },
              { QStringLiteral("midterm"), 20 }, { QStringLiteral("finalExam"), 30 } };
    return parts;
}

const QList<WeightedPart>& phil001tParts()
{
    // Built from the enum array and weight(), so the weights live in one table. They add up to 100
    // because this course has no repeated work.
    static const QList<WeightedPart> parts = [] {
        QList<WeightedPart> list;
        for (Philosophy001TAssessment a : kAllPhilosophy001TAssessments)
            list.append({ rawValue(a), Philosophy001TGradebook::weight(a) });
        return list;
    }();
    return parts;
}

// Weight of the homework or problem set average. The points side uses the factor 0.2 for the same
// share, so the two must change together: an average of 90 gives 18 points out of 20.
constexpr double kRepeatedWorkWeight = 20;

} // namespace

// Math 27 ------------------------------------------------------------------------------------

Math27Gradebook Math27Gradebook::decode(const QString& text)
{
    return decodeText<Math27Gradebook>(text);
}

std::optional<Math27Gradebook> Math27Gradebook::decodeStrict(const QString& text, QString* error)
{
    return decodeStrictText<Math27Gradebook>(text, QStringLiteral("Math 27 gradebook"), error);
}

std::optional<Math27Gradebook> Math27Gradebook::fromJson(const QJsonObject& object, QString* error)
{
    Reading reading(QStringLiteral("Math 27 gradebook"), error);
    Math27Gradebook book;
    // The checks run left to right and stop at the first failure, so the error names the first bad
    // field. The half-filled book is local and is thrown away.
    if (!reading.requiredEntries(object, QStringLiteral("homeworkScores"), &book.homeworkScores)
        || !reading.requiredScores(object, &book.assessmentScores))
        return std::nullopt;
    const auto participation = recordjson::doubleField(object, QStringLiteral("participationPercentage"));
    if (participation.typeError) {
        reading.fail(QStringLiteral("\"participationPercentage\" is not a number"));
        return std::nullopt;
    }
    book.participationPercentage = participation.value;
    if (!reading.optionalDate(object, &book.lastUpdated))
        return std::nullopt;
    return book;
}

// One part that cannot be written makes the whole result nullopt, so a caller gets no partial
// record. The members go out in a fixed order, and absent optional values are left out.
std::optional<QString> Math27Gradebook::encode() const
{
    const auto homework = writeEntries(homeworkScores);
    const auto scores = writeScoreMap(assessmentScores, math27Keys());
    if (!homework || !scores)
        return std::nullopt;
    recordjson::ObjectWriter writer;
    writer.member(QStringLiteral("homeworkScores"), *homework).member(kAssessmentScores, *scores);
    if (participationPercentage) {
        const auto number = recordjson::number(*participationPercentage);
        if (!number)
            return std::nullopt;
        writer.member(QStringLiteral("participationPercentage"), *number);
    }
    if (!appendDate(writer, lastUpdated))
        return std::nullopt;
    return writer.text();
}

void Math27Gradebook::normalize()
{
    cleanEntries(homeworkScores);
    cleanScoreMap(assessmentScores, math27Keys());
    if (participationPercentage)
        participationPercentage = clampPercentage(*participationPercentage);
}

std::optional<double> Math27Gradebook::score(Math27Assessment assessment) const
{
    return scoreUnder(assessmentScores, rawValue(assessment));
}

QSet<QUuid> Math27Gradebook::droppedHomeworkIDs() const
{
    // Two scores or fewer drop nothing, because taking away two would leave no average. With
    // three, one remains; with five, three do.
    if (homeworkScores.size() < 3)
        return {};
    return lowestEntryIDs(homeworkScores, 2);
}

std::optional<double> Math27Gradebook::homeworkAverage() const
{
    return averageWithout(homeworkScores, droppedHomeworkIDs());
}

double Math27Gradebook::includedBaseWeight() const
{
    // Tests whether an average exists, not its value: an average of 0 still brings in the weight
    // of 20, while a missing one brings in none.
    return weightOf(assessmentScores, math27Parts(), homeworkAverage() ? kRepeatedWorkWeight : 0);
}

double Math27Gradebook::weightedBasePoints() const
{
    return pointsOf(assessmentScores, math27Parts(), homeworkAverage().value_or(0) * 0.2);
}

std::optional<double> Math27Gradebook::estimatedPercentage() const
{
    // The same sums as includedBaseWeight and weightedBasePoints, with the drops sorted once.
    const auto average = homeworkAverage();
    // Homework at 90 and a final exam at 80, with nothing else, give 90 * 0.2 + 80 * 40 / 100 = 50
    // points over a weight of 20 + 40 = 60.
    auto estimate = weightedEstimate(pointsOf(assessmentScores, math27Parts(), average.value_or(0) * 0.2),
        weightOf(assessmentScores, math27Parts(), average ? kRepeatedWorkWeight : 0));
    // Participation is added after the weighting, so it lifts an existing estimate but cannot
    // create one. At 100 it adds 3 points.
    if (estimate && participationPercentage)
        *estimate += 0.03 * *participationPercentage;
    return estimate;
}

QString Math27Gradebook::estimatedLetterBand() const
{
    const auto v = estimatedPercentage();
    if (!v)
        return gradeDash();
    // The tests run from the highest bound down and compare the unrounded value, so 89.99 is a B.
    // Extra credit is already in it: 88 with full participation becomes 91, an A.
    if (*v >= 90)
        return QStringLiteral("A");
    if (*v >= 80)
        return QStringLiteral("B");
    if (*v >= 70)
        return QStringLiteral("C");
    if (*v >= 60)
        return QStringLiteral("D");
    return QStringLiteral("F");
}

// Econ 1 -------------------------------------------------------------------------------------

Econ001Gradebook Econ001Gradebook::decode(const QString& text)
{
    return decodeText<Econ001Gradebook>(text);
}

std::optional<Econ001Gradebook> Econ001Gradebook::decodeStrict(const QString& text, QString* error)
{
    return decodeStrictText<Econ001Gradebook>(text, QStringLiteral("Econ 1 gradebook"), error);
}

std::optional<Econ001Gradebook> Econ001Gradebook::fromJson(const QJsonObject& object, QString* error)
{
    Reading reading(QStringLiteral("Econ 1 gradebook"), error);
    Econ001Gradebook book;
    if (!reading.requiredEntries(object, QStringLiteral("problemSetScores"), &book.problemSetScores)
        || !reading.requiredScores(object, &book.assessmentScores)
        || !reading.optionalDate(object, &book.lastUpdated))
        return std::nullopt;
    return book;
}

std::optional<QString> Econ001Gradebook::encode() const
{
    const auto sets = writeEntries(problemSetScores);
    const auto scores = writeScoreMap(assessmentScores, econ001Keys());
    if (!sets || !scores)
        return std::nullopt;
    recordjson::ObjectWriter writer;
    writer.member(QStringLiteral("problemSetScores"), *sets).member(kAssessmentScores, *scores);
    if (!appendDate(writer, lastUpdated))
        return std::nullopt;
    return writer.text();
}

void Econ001Gradebook::normalize()
{
    cleanEntries(problemSetScores);
    cleanScoreMap(assessmentScores, econ001Keys());
}

std::optional<double> Econ001Gradebook::score(Econ001Assessment assessment) const
{
    return scoreUnder(assessmentScores, rawValue(assessment));
}

QSet<QUuid> Econ001Gradebook::droppedProblemSetIDs() const
{
    // A single problem set is kept, since dropping it would leave nothing to average; from two on,
    // one goes.
    if (problemSetScores.size() < 2)
        return {};
    return lowestEntryIDs(problemSetScores, 1);
}

std::optional<double> Econ001Gradebook::problemSetAverage() const
{
    return averageWithout(problemSetScores, droppedProblemSetIDs());
}

double Econ001Gradebook::includedWeight() const
{
    return weightOf(assessmentScores, econ001Parts(), problemSetAverage() ? kRepeatedWorkWeight : 0);
}

double Econ001Gradebook::weightedPoints() const
{
    return pointsOf(assessmentScores, econ001Parts(), problemSetAverage().value_or(0) * 0.2);
}

std::optional<double> Econ001Gradebook::estimatedPercentage() const
{
    // Both sums need the average, one for its points and one for whether it exists. An average of
    // 85 and a midterm of 70 give 17 + 14 = 31 points over a weight of 40.
    const auto average = problemSetAverage();
    return weightedEstimate(pointsOf(assessmentScores, econ001Parts(), average.value_or(0) * 0.2),
        weightOf(assessmentScores, econ001Parts(), average ? kRepeatedWorkWeight : 0));
}

QString Econ001Gradebook::letter() const
{
    return PercentageGradeScale::letter(estimatedPercentage(), PercentageGradeScale::econ001());
}

// Phil 1T ------------------------------------------------------------------------------------

double Philosophy001TGradebook::weight(Philosophy001TAssessment assessment)
{
    // Indexed by the enum's integer value, so the numbers must stay in case order and each new
    // case needs an entry here.
    static constexpr double weights[] = { 20, 25, 30, 10, 15 };
    return weights[int(assessment)];
}

Philosophy001TGradebook Philosophy001TGradebook::decode(const QString& text)
{
    return decodeText<Philosophy001TGradebook>(text);
}

std::optional<Philosophy001TGradebook> Philosophy001TGradebook::decodeStrict(
    const QString& text, QString* error)
{
    return decodeStrictText<Philosophy001TGradebook>(text, QStringLiteral("Phil 1T gradebook"), error);
}

std::optional<Philosophy001TGradebook> Philosophy001TGradebook::fromJson(
    const QJsonObject& object, QString* error)
{
    Reading reading(QStringLiteral("Phil 1T gradebook"), error);
    Philosophy001TGradebook book;
    if (!reading.requiredScores(object, &book.assessmentScores)
        || !reading.optionalDate(object, &book.lastUpdated))
        return std::nullopt;
    return book;
}

std::optional<QString> Philosophy001TGradebook::encode() const
{
    const auto scores = writeScoreMap(assessmentScores, phil001tKeys());
    if (!scores)
        return std::nullopt;
    recordjson::ObjectWriter writer;
    writer.member(kAssessmentScores, *scores);
    if (!appendDate(writer, lastUpdated))
        return std::nullopt;
    return writer.text();
}

void Philosophy001TGradebook::normalize()
{
    cleanScoreMap(assessmentScores, phil001tKeys());
}

void Philosophy001TGradebook::setScore(
    std::optional<double> score, Philosophy001TAssessment assessment, const QDateTime& now)
{
    // An absent score removes the key instead of storing 0, so the component leaves the estimate.
    // The timestamp is set on both paths, even when the score is the same as before.
    if (score)
        assessmentScores.insert(rawValue(assessment), clampPercentage(*score));
    else
        assessmentScores.remove(rawValue(assessment));
    lastUpdated = now;
}

std::optional<double> Philosophy001TGradebook::score(Philosophy001TAssessment assessment) const
{
    return scoreUnder(assessmentScores, rawValue(assessment));
}

int Philosophy001TGradebook::completedComponentCount() const
{
    // Walks the known components rather than taking the map's size, so a foreign key in a strictly
    // decoded record is not counted.
    int count = 0;
    for (Philosophy001TAssessment a : kAllPhilosophy001TAssessments)
        count += assessmentScores.contains(rawValue(a)) ? 1 : 0;
    return count;
}

double Philosophy001TGradebook::includedWeight() const
{
    return weightOf(assessmentScores, phil001tParts());
}

double Philosophy001TGradebook::weightedPoints() const
{
    return pointsOf(assessmentScores, phil001tParts());
}

std::optional<double> Philosophy001TGradebook::estimatedPercentage() const
{
    // With no drops to sort out, the two public sums serve directly.
    return weightedEstimate(weightedPoints(), includedWeight());
}

QString Philosophy001TGradebook::letter() const
{
    return PercentageGradeScale::letter(estimatedPercentage(), PercentageGradeScale::phil001t());
}
