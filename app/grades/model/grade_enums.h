/*
 * Gives each enum the same four companions: a constexpr array of its cases, a rawValue overload, a
 * reverse lookup and a qHash overload. The array is what the reverse lookup searches, and the
 * rawValue switch supplies the text, so a new enumerator has to be added to the enum, its array
 * and its switch together. The hash needs no change, as it works on the numeric value.
 */
#pragma once
// The fixed vocabularies of the grade trackers: the tracked courses, the states of a CS35
// standard and the assessment keys of the three weighted courses. Every raw value equals its
// case name; the stored gradebooks and sync speak these texts.
#include <QString>
#include <array>
#include <optional>

// The numeric values follow the declaration order and feed qHash alone here; the texts come from
// rawValue, so renumbering does not alter them.
enum class SupportedGradeCourse { cs35, math27, econ001, phil001t };
enum class CS35StandardState { notStarted, working, qualified };
enum class Math27Assessment { checkInQuiz, firstMidterm, secondMidterm, finalExam };
enum class Econ001Assessment { participation, podcast, midterm, finalExam };
enum class Philosophy001TAssessment { firstExam, secondExam, thirdExam, attendance, participation };

// The order matters: initialGradeCourse() walks this array and takes the first course the schedule
// holds. The size is written by hand here and below. Too small a number fails to compile, but too
// large a one compiles and fills the spare places with value 0, which here would be a second cs35.
inline constexpr std::array<SupportedGradeCourse, 4> kAllGradeCourses = { SupportedGradeCourse::cs35,
    SupportedGradeCourse::math27, SupportedGradeCourse::econ001, SupportedGradeCourse::phil001t };
inline constexpr std::array<CS35StandardState, 3> kAllCS35StandardStates
    = { CS35StandardState::notStarted, CS35StandardState::working, CS35StandardState::qualified };
inline constexpr std::array<Math27Assessment, 4> kAllMath27Assessments = { Math27Assessment::checkInQuiz,
    Math27Assessment::firstMidterm, Math27Assessment::secondMidterm, Math27Assessment::finalExam };
inline constexpr std::array<Econ001Assessment, 4> kAllEcon001Assessments = { Econ001Assessment::participation,
    Econ001Assessment::podcast, Econ001Assessment::midterm, Econ001Assessment::finalExam };
inline constexpr std::array<Philosophy001TAssessment, 5> kAllPhilosophy001TAssessments
    = { Philosophy001TAssessment::firstExam, Philosophy001TAssessment::secondExam,
          Philosophy001TAssessment::thirdExam, Philosophy001TAssessment::attendance,
          Philosophy001TAssessment::participation };

QString rawValue(SupportedGradeCourse course);
QString rawValue(CS35StandardState state);
QString rawValue(Math27Assessment assessment);
QString rawValue(Econ001Assessment assessment);
QString rawValue(Philosophy001TAssessment assessment);

// Exact, case-sensitive matches of a raw value; no trimming.
std::optional<SupportedGradeCourse> supportedGradeCourseFromRawValue(const QString& raw);
std::optional<CS35StandardState> cs35StandardStateFromRawValue(const QString& raw);
std::optional<Math27Assessment> math27AssessmentFromRawValue(const QString& raw);
std::optional<Econ001Assessment> econ001AssessmentFromRawValue(const QString& raw);
std::optional<Philosophy001TAssessment> philosophy001TAssessmentFromRawValue(const QString& raw);

// Lets the enum serve as a QHash or QSet key. For a given seed, XOR keeps different enumerators
// apart: with seed 5, cs35 (0) gives 5 and math27 (1) gives 4.
inline size_t qHash(SupportedGradeCourse v, size_t seed = 0)
{
    return size_t(v) ^ seed;
}
inline size_t qHash(CS35StandardState v, size_t seed = 0)
{
    return size_t(v) ^ seed;
}
inline size_t qHash(Math27Assessment v, size_t seed = 0)
{
    return size_t(v) ^ seed;
}
inline size_t qHash(Econ001Assessment v, size_t seed = 0)
{
    return size_t(v) ^ seed;
}
inline size_t qHash(Philosophy001TAssessment v, size_t seed = 0)
{
    return size_t(v) ^ seed;
}
