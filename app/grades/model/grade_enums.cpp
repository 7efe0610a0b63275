/*
 * Maps each enumerator to its stored text and back. The rawValue overloads hold the texts, one
 * switch per enum; the reverse functions hand a kAll array and a rawValue call to caseWithText, so
 * no text is written down twice. A renamed text thus changes reading and writing together, and
 * data stored under the old text no longer matches.
 */
#include "grades/model/grade_enums.h"

#include "catalog/raw_value.h"

QString rawValue(SupportedGradeCourse course)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // enumerator that has no text here. The other overloads follow the same pattern.
    switch (course) {
    case SupportedGradeCourse::cs35:
        return QStringLiteral("cs35");
    case SupportedGradeCourse::math27:
        return QStringLiteral("math27");
    case SupportedGradeCourse::econ001:
        return QStringLiteral("econ001");
    case SupportedGradeCourse::phil001t:
        return QStringLiteral("phil001t");
    }
    // Reached just for a value outside the enumerators, such as one made by a cast; the result is
    // then a null QString.
    return {};
}

QString rawValue(CS35StandardState state)
{
    switch (state) {
    case CS35StandardState::notStarted:
        return QStringLiteral("notStarted");
    case CS35StandardState::working:
        return QStringLiteral("working");
    case CS35StandardState::qualified:
        return QStringLiteral("qualified");
    }
    return {};
}

QString rawValue(Math27Assessment assessment)
{
    switch (assessment) {
    case Math27Assessment::checkInQuiz:
        return QStringLiteral("checkInQuiz");
    case Math27Assessment::firstMidterm:
        return QStringLiteral("firstMidterm");
    case Math27Assessment::secondMidterm:
        return QStringLiteral("secondMidterm");
    case Math27Assessment::finalExam:
        return QStringLiteral("finalExam");
    }
    return {};
}

// "finalExam" is also a Math27Assessment text and "participation" also a Philosophy001TAssessment
// one, so a text names an assessment only together with its course.
QString rawValue(Econ001Assessment assessment)
{
    switch (assessment) {
    case Econ001Assessment::participation:
        return QStringLiteral("participation");
    case Econ001Assessment::podcast:
        return QStringLiteral("podcast");
    case Econ001Assessment::midterm:
        return QStringLiteral("midterm");
    case Econ001Assessment::finalExam:
        return QStringLiteral("finalExam");
    }
    return {};
}

QString rawValue(Philosophy001TAssessment assessment)
{
    switch (assessment) {
    case Philosophy001TAssessment::firstExam:
        return QStringLiteral("firstExam");
    case Philosophy001TAssessment::secondExam:
        return QStringLiteral("secondExam");
    case Philosophy001TAssessment::thirdExam:
        return QStringLiteral("thirdExam");
    case Philosophy001TAssessment::attendance:
        return QStringLiteral("attendance");
    case Philosophy001TAssessment::participation:
        return QStringLiteral("participation");
    }
    return {};
}

std::optional<SupportedGradeCourse> supportedGradeCourseFromRawValue(const QString& raw)
{
    // The lambda picks the overload: rawValue alone names five functions, and a template parameter
    // cannot be deduced from such a set. The search sees just the cases in the array, so an
    // enumerator left out of kAllGradeCourses could be written but not read back.
    return caseWithText(kAllGradeCourses, raw, [](SupportedGradeCourse v) { return rawValue(v); });
}

std::optional<CS35StandardState> cs35StandardStateFromRawValue(const QString& raw)
{
    return caseWithText(kAllCS35StandardStates, raw, [](CS35StandardState v) { return rawValue(v); });
}

std::optional<Math27Assessment> math27AssessmentFromRawValue(const QString& raw)
{
    return caseWithText(kAllMath27Assessments, raw, [](Math27Assessment v) { return rawValue(v); });
}

std::optional<Econ001Assessment> econ001AssessmentFromRawValue(const QString& raw)
{
    return caseWithText(kAllEcon001Assessments, raw, [](Econ001Assessment v) { return rawValue(v); });
}

std::optional<Philosophy001TAssessment> philosophy001TAssessmentFromRawValue(const QString& raw)
{
    return caseWithText(
        kAllPhilosophy001TAssessments, raw, [](Philosophy001TAssessment v) { return rawValue(v); });
}
