// The rendered PDF, read back with poppler's tools as a person's PDF reader would.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "builder/views/schedule_pdf_builder.h"
#include "builder/views/schedule_pdf_export.h"
#include "catalog/course_catalog.h"
#include "pdf_fixtures.h"

namespace {

// Blocks until the tool ends, at most 30 seconds, and returns what it printed to standard output
// as UTF-8. Exit code and error output are not looked at: a tool that cannot start gives an empty
// text, which the callers' expectations then meet.
QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdfinfo").isEmpty() && !QStandardPaths::findExecutable("pdftotext").isEmpty();
}

// Boxes are in points with y growing downward, as pdftotext -bbox reports them, so yMin is the top
// edge. Pages count from 1.
struct Word {
    int page = 0;
    QRectF box;
    QString text;
};

// Every word of the document with its box, as poppler finds them.
QList<Word> words(const QString& path)
{
    QList<Word> out;
    int page = 0;
    // Captures 1 to 4 are the corners and 5 the text, which keeps the markup's escapes for
    // characters such as the ampersand. Static, so the pattern is compiled once.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">(.*)</word>"));
    for (const QString& line : run("pdftotext", {"-bbox", path, "-"}).split(u'\n')) {
        // A page's tag comes before its words, so the counter already stands at 1 when the first
        // word is stored.
        if (line.contains(QLatin1String("<page ")))
            ++page;
        const QRegularExpressionMatch m = word.match(line);
        if (m.hasMatch())
            out << Word{page, QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                     QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                        m.captured(5)};
    }
    return out;
}

}  // namespace

TEST(SchedulePdfBuilder, SevenCourseTimetableReadsBack)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/setup installs it)";

    const QByteArray pdf = SchedulePDFBuilder::data(pdffixtures::sevenCourses(), pdffixtures::kGenerated);
    if (qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_DIR"))
        SchedulePDFExport{pdf}.write(qEnvironmentVariable("TAMBER_SCREENSHOT_DIR") + "/schedule.pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.pdf");
    // write() returns a message on failure and no value on success. The rest of the test reads
    // this file, hence ASSERT.
    ASSERT_FALSE(SchedulePDFExport{pdf}.write(path).has_value());

    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << qPrintable(info);

    // Page by page, so each title and footer is checked where it belongs.
    const QString first = run("pdftotext", {"-f", "1", "-l", "1", "-layout", path, "-"});
    // Equal -f and -l limit the extraction to one page; -layout keeps pieces that share a printed
    // line on one text line, which the joined strings below need.
    const QString second = run("pdftotext", {"-f", "2", "-l", "2", "-layout", path, "-"});
    EXPECT_TRUE(first.contains("My TamberPlan Schedule")) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("Fall 2026 \u2022 7 courses \u2022 Generated Aug 24, 2026"))) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("Section 01 \u2022 Ortiz, Ray/Chen, Li")));
    // Text extraction folds runs of blanks; the exact spacing is the page plan's business.
    EXPECT_TRUE(first.simplified().contains(QStringLiteral("Tue \u2022 10:30 AM\u201311:45 AM \u2022 Kirby 204")))
        << qPrintable(first);
    // Only blanks may follow the number up to the line's end, so a first page carrying the last
    // page's longer footer fails here.
    EXPECT_TRUE(first.contains(QRegularExpression("Page 1\\s*\\n"))) << qPrintable(first);
    EXPECT_FALSE(first.contains("Exported from TamberPlan"));
    // Cards in course-code order: ARTH first, ECON last on page 1, MATH moves on.
    EXPECT_LT(first.indexOf("ARTH 002"), first.indexOf("BIOL 110"));
    EXPECT_LT(first.indexOf("CPSC 009"), first.indexOf("CPSC 035"));
    EXPECT_FALSE(first.contains("MATH 027"));

    EXPECT_TRUE(second.contains(QStringLiteral("TamberPlan Schedule \u2014 continued"))) << qPrintable(second);
    EXPECT_TRUE(second.contains("MATH 027"));
    EXPECT_TRUE(second.contains("Meeting time to be announced"));
    EXPECT_TRUE(second.contains(QStringLiteral("Page 2 \u2022 Exported from TamberPlan"))) << qPrintable(second);
}

TEST(SchedulePdfExport, WritesBytesUnchangedOrSaysWhy)
{
    QTemporaryDir dir;
    const SchedulePDFExport item{SchedulePDFBuilder::data({}, pdffixtures::kGenerated)};
    const QString path = dir.filePath(SchedulePDFExport::suggestedFileName());
    ASSERT_FALSE(item.write(path).has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), item.data);

    // Nothing creates missing-folder, so the file cannot be opened and write() has to return its
    // message.
    const auto failure = item.write(dir.filePath("missing-folder/TamberPlan-Schedule.pdf"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith("The PDF could not be saved")) << qPrintable(*failure);
}

// The catalog's widest codes, longest titles and the words that fonts like to join into ligatures,
// printed: no two words of a page print over each other, and the text reads in plain letters.
TEST(SchedulePdfBuilder, WidestCodesAndLongestTitlesPrintWithoutOverprint)
{
    if (!havePoppler())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/setup installs it)";
    const QStringList codes{"DANC 051AP", "DANC 051BP", "DANC 051CP", "DANC 051DP", "CHEM 044", "ARTH 001",
                            "POLS 105J", "PEAC 015", "PEAC 033"};
    QList<ScheduledCourseChoice> choices;
    QList<ScheduledCourseChoice> offCampus, moncrieff;
    // Takes every section of the listed codes, but only the first off-campus and the first
    // Moncrieff section: the isEmpty() guards close once one is found.
    for (const Course& course : CourseCatalog::courses()) {
        for (const CourseOption& option : course.options) {
            const ScheduledCourseChoice choice{course, option};
            if (codes.contains(course.code))
                choices << choice;
            if (offCampus.isEmpty() && std::any_of(option.meetings.cbegin(), option.meetings.cend(), [](const CourseMeeting& m) {
                    return m.location == QLatin1String("Off Campus");
                }))
                offCampus << choice;
            if (moncrieff.isEmpty() && option.instructor.contains(QLatin1String("Moncrieff")))
                moncrieff << choice;
        }
    }
    choices << offCampus << moncrieff;
    // Nine codes with at least one section each, plus one off-campus and one Moncrieff section,
    // make 11.
    ASSERT_GE(choices.size(), 11);

    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.pdf");
    ASSERT_FALSE(SchedulePDFExport{SchedulePDFBuilder::data(choices, pdffixtures::kGenerated)}.write(path).has_value());
    if (qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_DIR"))
        QFile::copy(path, qEnvironmentVariable("TAMBER_SCREENSHOT_DIR") + "/schedule-widest.pdf");

    const QList<Word> all = words(path);
    // Without this, a failed extraction would leave the pair loop nothing to compare and it would
    // pass.
    ASSERT_GT(all.size(), 100);
    for (qsizetype i = 0; i < all.size(); ++i) {
        for (qsizetype j = i + 1; j < all.size(); ++j) {
            if (all[i].page != all[j].page)
                continue;
            // Boxes of neighbouring lines may touch; rounding is not overprint.
            const QRectF common = all[i].box.intersected(all[j].box);
            // Both sides must exceed half a point: a shared strip 40 wide and 0.3 high passes, one
            // 3 wide and 2 high fails. Disjoint boxes intersect in an empty rectangle and pass.
            EXPECT_FALSE(common.width() > 0.5 && common.height() > 0.5)
                << qPrintable(all[i].text) << " and " << qPrintable(all[j].text) << " on page " << all[i].page;
        }
    }

    const QString text = run("pdftotext", {path, "-"});
    for (char16_t ligature = 0xFB00; ligature <= 0xFB06; ++ligature)
        EXPECT_FALSE(text.contains(QChar(ligature))) << "ligature U+" << std::hex << int(ligature);
    // A ligature could also be lost in extraction and slip past the loop above, so words with ff
    // and fl have to be found spelled out.
    for (const char* plain : {"Off Campus", "Moncrieff", "Conflict", "Physical Chemistry"})
        EXPECT_TRUE(text.contains(QLatin1String(plain))) << plain;
}
