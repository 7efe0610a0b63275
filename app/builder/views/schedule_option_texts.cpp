/*
 * Chooses the wording for the schedule options screens from counts, flags and ranking values. The
 * functions keep no state, so the same arguments give the same text as long as the locale and
 * translations stay the same. Heading, title and description each test the count and the limit for
 * themselves, and a caller must pass all of them the same values for the texts to agree. The chips
 * and the spoken description work from the same ranking facts and share the rating format, so the
 * card shows and speaks matching figures.
 */
#include "builder/views/schedule_option_texts.h"

#include <QCoreApplication>
#include <QLocale>

#include "platform/foundation/formats.h"

QString scheduleOptionsHeading(qsizetype count, bool limited, bool showsRanking)
{
    // An empty complete search and an unranked complete one share a heading; the title tells them
    // apart. With 12 unranked options it reads "12 schedules work", with none "No schedules work".
    if (count == 0)
        return limited ? QStringLiteral("SEARCH LIMIT REACHED") : QStringLiteral("NO CLASHES OR BLOCKED TIMES");
    if (limited)
        return showsRanking ? QStringLiteral("TOP MATCHES FOUND") : QStringLiteral("OPTIONS FOUND");
    return showsRanking ? QStringLiteral("RANKED BEST MATCHES") : QStringLiteral("NO CLASHES OR BLOCKED TIMES");
}

QString scheduleOptionsTitle(qsizetype count, bool limited)
{
    // The noun stays plural for every count, one included.
    const QString n = QLocale().toString(qlonglong(count));
    // Zero is handled first, so a limited search without results never reads "Showing 0
    // schedules". The number carries the locale's digit grouping, for example "1,200" in US
    // English.
    if (count == 0)
        return limited ? QStringLiteral("Try fewer courses") : QStringLiteral("No schedules work");
    if (limited)
        return QStringLiteral("Showing ") + n + QStringLiteral(" schedules");
    return n + QStringLiteral(" schedules work");
}

QString scheduleOptionsDescription(qsizetype count, bool limited, bool showsRanking)
{
    // The limit is tested before the count here, because a limited search that found nothing must
    // not claim that every combination conflicts. Ranking changes the text only for a complete
    // search with results.
    if (limited) {
        if (count == 0)
            return QStringLiteral("This course mix created too many combinations to finish safely. Remove a course and try again.");
        return QStringLiteral("This course mix created many combinations, so TamberPlan kept the strongest options found while "
                              "limiting the search to keep your device responsive.");
    }
    if (count == 0)
        return QStringLiteral("Every available section combination has a class conflict or overlaps a blocked time.");
    return showsRanking ? QStringLiteral("Options are ordered using your schedule-ranking preferences.")
                        : QStringLiteral("Choose a combination to open it in your week-at-a-glance calendar.");
}

QString scheduleOptionsEmptyHint(bool limited)
{
    // These are free functions without a tr() of their own, so the translation context is named
    // explicitly. Changing a context or a source text detaches it from its existing translations.
    return limited ? QCoreApplication::translate("ScheduleOptionsView",
                                                 "Remove one course to reduce the number of combinations, then try again.")
                   : QCoreApplication::translate("ScheduleOptionsView",
                                                 "Remove one course or return to the picker and choose an alternative.");
}

QString scheduleBuildingMessage(int courseCount)
{
    // No singular form: one course reads "across 1 courses" as well.
    return QCoreApplication::translate("ScheduleBuildingView",
                                       "Checking section combinations across %1 courses for time conflicts.")
        .arg(QLocale().toString(courseCount));
}

QString scheduleOptionTitle(int number)
{
    // A plain %1 inserts the number without locale grouping, unlike the counts in the title.
    return QCoreApplication::translate("ScheduleOptionCardView", "OPTION %1").arg(number);
}

QString wholePercentText(double fraction)
{
    return platform::percentText(fraction, 0);
}

QString ratingText(double rating)
{
    // One digit is kept even for whole ratings, and the rest is rounded: 4 gives "4.0" and 3.97
    // does too. The decimal separator follows the locale.
    return QLocale().toString(rating, 'f', 1);
}

QList<RankingChipContent> rankingChips(const OptionRankingFacts& f, PreferredClassTime preferred,
                                       bool penalizesLowRatedProfessors)
{
    // The result has two to four chips. Balance and instructors are present in every case, the
    // latter with a replacement text when there is no rating, while time fit and penalty depend on
    // the arguments. A morning preference without the penalty gives three.
    QList<RankingChipContent> chips;
    chips.append({QStringLiteral("chart.bar.fill"), QStringLiteral("Balance ") + wholePercentText(f.distributionScore)});
    // The missing average decides, not a count of zero; the check also has to come before the
    // value is read from the optional.
    if (f.averageProfessorRating)
        chips.append({QStringLiteral("star.fill"), QString::number(f.ratedProfessorCount) + QStringLiteral(" rated \u2022 ") +
                                                       ratingText(*f.averageProfessorRating)});
    else
        chips.append({QStringLiteral("star.fill"), QStringLiteral("Professors unrated")});
    // Any preference other than morning or afternoon adds no chip, since there is no time fit to
    // report.
    if (preferred == PreferredClassTime::morning)
        chips.append({QStringLiteral("sunrise.fill"), QStringLiteral("Morning ") + wholePercentText(f.timePreferenceScore)});
    else if (preferred == PreferredClassTime::afternoon)
        chips.append({QStringLiteral("sun.max.fill"), QStringLiteral("Afternoon ") + wholePercentText(f.timePreferenceScore)});
    // Both conditions are needed: the penalty must be switched on and this option must contain a
    // low-rated course. The percentage is fixed text, not computed from the facts.
    if (penalizesLowRatedProfessors && f.hasLowRatedCourses)
        chips.append({QStringLiteral("arrow.down.right.circle.fill"), QStringLiteral("75% low-rating penalty")});
    return chips;
}

QString scheduleOptionAccessibilityText(int number, const QString& summary, bool showsRanking,
                                        const OptionRankingFacts& f, PreferredClassTime preferred)
{
    const QString n = QString::number(number);
    // Without ranking the description ends after the summary, and the facts are not read at all.
    if (!showsRanking)
        return QStringLiteral("Schedule option ") + n + QStringLiteral(", ") + summary;
    // The locale's default percent format (ICU's percent style shows no fraction digits).
    QString text = QStringLiteral("Ranked schedule option ") + n + QStringLiteral(", ") + platform::percentText(f.rankingScore) +
                   QStringLiteral(", ") + summary + QStringLiteral(", ");
    // One of these two clauses follows in every case, which is why the text so far can end with a
    // comma. Option 1 at 80% without ratings reads "Ranked schedule option 1, 80%, ", the summary,
    // then ", no matched professor ratings".
    if (f.averageProfessorRating)
        text += QStringLiteral("average professor rating ") + ratingText(*f.averageProfessorRating) +
                QStringLiteral(" out of 5 across ") + QString::number(f.ratedProfessorCount) +
                QStringLiteral(" matched instructors");
    else
        text += QStringLiteral("no matched professor ratings");
    // The time fit comes last and brings its own leading comma, so leaving it out leaves no stray
    // punctuation.
    if (preferred == PreferredClassTime::morning)
        text += QStringLiteral(", morning fit ") + platform::percentText(f.timePreferenceScore);
    else if (preferred == PreferredClassTime::afternoon)
        text += QStringLiteral(", afternoon fit ") + platform::percentText(f.timePreferenceScore);
    return text;
}
