// The timetable PDF where the chosen file cannot be written (support/write_conditions.h): the
// export fails with the file and the system's cause, which the alert shows (also when the disk
// fills up part-way through the write); the file there keeps its bytes, no temporary file stays,
// and once the condition is gone the PDF is written.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include "builder/views/schedule_export_view.h"
#include "builder/views/schedule_pdf_builder.h"
#include "pdf_fixtures.h"
#include "support/write_conditions.h"
#include "support/fixtures.h"

using testsupport::WriteCondition;
using testsupport::WriteConditionFolder;

TEST(PdfExportWriteFailures, TheFailureNamesTheCauseAndTheOldFileStays)
{
    const SchedulePDFExport item{SchedulePDFBuilder::data(pdffixtures::sevenCourses())};
    // The PDF is larger than the nearly full disk's room: its write stops part-way.
    ASSERT_GT(item.data.size(), 4 * testsupport::kNearlyFullFreeBytes);
    for (const WriteCondition condition : testsupport::allWriteConditions() + QList{WriteCondition::nearlyFullDisk}) {
        SCOPED_TRACE(testsupport::writeConditionName(condition));
        WriteConditionFolder folder(condition);
        const QString target = folder.filePath(SchedulePDFExport::suggestedFileName());
        {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("%PDF-1.4 last term");
        }
        ScheduleExportView view(item);
        view.setSaveLocationChooser([&](QWidget*, const QString&) { return target; });
        auto* button = view.findChild<QAbstractButton*>("exportPDFButton");
        ASSERT_NE(button, nullptr);

        folder.apply();
        QTest::mouseClick(button, Qt::LeftButton);
        auto* alert = view.findChild<QMessageBox*>("exportFailedAlert");
        ASSERT_NE(alert, nullptr) << "the PDF was reported as written";
        EXPECT_TRUE(alert->text().startsWith(QStringLiteral("The PDF could not be saved to “") + target))
            << qPrintable(alert->text());
        EXPECT_TRUE(alert->text().contains(folder.cause())) << qPrintable(alert->text());
        delete alert;
        EXPECT_EQ(testsupport::fileBytes(target), QByteArray("%PDF-1.4 last term"));
        EXPECT_EQ(folder.entries(), QStringList{SchedulePDFExport::suggestedFileName()});

        folder.clear();
        EXPECT_EQ(item.write(target), std::nullopt);
        EXPECT_EQ(testsupport::fileBytes(target), item.data);
    }
}
