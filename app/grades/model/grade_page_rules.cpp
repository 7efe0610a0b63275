/*
 * Holds stateless lookups and arithmetic for the grade pages. Course codes become flags through
 * fromCourseCodes(), and initialGradeCourse() reads those flags back through holds() to choose a
 * course. On the CS35 side, the target letter selects a threshold row, and cs35Shortfall()
 * subtracts the gradebook's counts and lab average from it.
 */
#include "grades/model/grade_page_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

QString gradeCourseShortName(SupportedGradeCourse course)
{
    switch (course) {
    case SupportedGradeCourse::cs35:
        return QStringLiteral("CS35");
    case SupportedGradeCourse::math27:
        return QStringLiteral("Math 27");
    case SupportedGradeCourse::econ001:
        return QStringLiteral("Econ 1");
    case SupportedGradeCourse::phil001t:
        return QStringLiteral("Phil 1T");
    }
    return {};
}

QString gradeCourseSymbolName(SupportedGradeCourse course)
{
    switch (course) {
    case SupportedGradeCourse::cs35:
        return QStringLiteral("desktopcomputer");
    case SupportedGradeCourse::math27:
        return QStringLiteral("x.squareroot");
    case SupportedGradeCourse::econ001:
        return QStringLiteral("chart.line.uptrend.xyaxis");
    case SupportedGradeCourse::phil001t:
        return QStringLiteral("brain.head.profile");
    }
    return {};
}

QString gradeCourseCode(SupportedGradeCourse course)
{
    switch (course) {
    case SupportedGradeCourse::cs35:
        return QStringLiteral("CPSC 035");
    case SupportedGradeCourse::math27:
        return QStringLiteral("MATH 027");
    case SupportedGradeCourse::econ001:
        return QStringLiteral("ECON 001");
    case SupportedGradeCourse::phil001t:
        return QStringLiteral("PHIL 001T");
    }
    return {};
}

bool GradeCourseFlags::holds(SupportedGradeCourse course) const
{
    switch (course) {
    case SupportedGradeCourse::cs35:
        return hasCS35InSchedule;
    case SupportedGradeCourse::math27:
        return hasMath27InSchedule;
    case SupportedGradeCourse::econ001:
        return hasEcon001InSchedule;
    case SupportedGradeCourse::phil001t:
        return hasPhilosophy001TInSchedule;
    }
    return false;
}

GradeCourseFlags GradeCourseFlags::fromCourseCodes(const QStringList& codes)
{
    GradeCourseFlags flags;
    // Uses the same text that gradeCourseCode() returns, so "CPSC 35" without the zero leaves the
    // flag false. Codes of other courses are ignored.
    flags.hasCS35InSchedule = codes.contains(gradeCourseCode(SupportedGradeCourse::cs35));
    flags.hasMath27InSchedule = codes.contains(gradeCourseCode(SupportedGradeCourse::math27));
    flags.hasEcon001InSchedule = codes.contains(gradeCourseCode(SupportedGradeCourse::econ001));
    flags.hasPhilosophy001TInSchedule = codes.contains(gradeCourseCode(SupportedGradeCourse::phil001t));
    return flags;
}

SupportedGradeCourse initialGradeCourse(const GradeCourseFlags& flags)
{
    for (SupportedGradeCourse course : kAllGradeCourses) {
        if (flags.holds(course))
            return course;
    }
    return SupportedGradeCourse::cs35;
}

CS35GradeThreshold cs35TargetRow(const CS35Gradebook& book)
{
    for (const CS35GradeThreshold& row : CS35GradingCatalog::thresholds()) {
        if (row.letter == book.targetLetter)
            return row;
    }
    // Reached when the target letter matches no row. The numbers repeat the table's "A" row and
    // must be changed along with it.
    return CS35GradeThreshold { QStringLiteral("A"), 21, 9, 90 };
}

CS35Shortfall cs35Shortfall(const CS35Gradebook& book)
{
    const CS35GradeThreshold row = cs35TargetRow(book);
    CS35Shortfall shortfall;
    // A surplus counts as zero and cannot make up for a lack elsewhere. With target "B" (18, 7,
    // 80), a record of 15 qualified, 8 STAR and a lab average of 76.5 lacks 3, 0 and 3.5.
    shortfall.qq = std::max(0, row.totalQQ - book.qualifiedCount());
    shortfall.star = std::max(0, row.totalSTAR - book.qualifiedStarCount());
    // With no lab average yet, 0 stands in, so the row's whole lab percentage is lacking.
    const double lab = row.labAndParticipation - book.labAverage().value_or(0);
    shortfall.lab = std::isnan(lab) ? 0 : std::max(0.0, lab);
    return shortfall;
}

double targetProgressFraction(double value, double target)
{
    // The divisor is at least 1, so a target of 0 cannot divide by zero. A value of 18 against 21
    // fills about 0.857 of the bar.
    const double fraction = value / std::max(target, 1.0);
    // Written as a negation so that NaN gives an empty bar too; a plain "fraction <= 0" would let
    // it through.
    if (!(fraction > 0))
        return 0;
    return std::min(fraction, 1.0);
}
