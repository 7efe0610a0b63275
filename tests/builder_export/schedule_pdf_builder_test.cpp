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
#include "pdf_fixtures.h"

namespace {

QString run(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(SchedulePdfBuilder, SevenCourseTimetableReadsBack)
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() || QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils is not installed (scripts/setup installs it)";

    const QByteArray pdf = SchedulePDFBuilder::data(pdffixtures::sevenCourses(), pdffixtures::kGenerated);
    if (qEnvironmentVariableIsSet("TAMBER_SCREENSHOT_DIR"))
        SchedulePDFExport{pdf}.write(qEnvironmentVariable("TAMBER_SCREENSHOT_DIR") + "/schedule.pdf");
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    QTemporaryDir dir;
    const QString path = dir.filePath("schedule.pdf");
    ASSERT_FALSE(SchedulePDFExport{pdf}.write(path).has_value());

    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts"))) << qPrintable(info);

    // Page by page, so each title and footer is checked where it belongs.
    const QString first = run("pdftotext", {"-f", "1", "-l", "1", "-layout", path, "-"});
    const QString second = run("pdftotext", {"-f", "2", "-l", "2", "-layout", path, "-"});
    EXPECT_TRUE(first.contains("My TamberPlan Schedule")) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("Fall 2026 \u2022 7 courses \u2022 Generated Aug 24, 2026"))) << qPrintable(first);
    EXPECT_TRUE(first.contains(QStringLiteral("Section 01 \u2022 Ortiz, Ray/Chen, Li")));
    // Text extraction folds runs of blanks; the exact spacing is the page plan's business.
    EXPECT_TRUE(first.simplified().contains(QStringLiteral("Tue \u2022 10:30 AM\u201311:45 AM \u2022 Kirby 204")))
        << qPrintable(first);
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

    const auto failure = item.write(dir.filePath("missing-folder/TamberPlan-Schedule.pdf"));
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(failure->startsWith("The PDF could not be saved")) << qPrintable(*failure);
}
