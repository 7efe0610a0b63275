// The one format both programs use: whatever the writer encodes, the reader gets back as it was.
#include <gtest/gtest.h>

#include "platform/widgetkit/class_progress_snapshot.h"

using namespace platform::widgetkit;

TEST(ClassProgressSnapshotFormat, HostileTextAndFarDatesReadBackUnchanged)
{
    ClassProgressMeeting m;
    m.id = QStringLiteral("A|B \"q\"|\\|2|600|675");
    m.courseCode = QStringLiteral("CPSC 035");
    m.courseTitle = QString::fromUtf8("Tabs\tnew\nlines \x01\x1f and \xe2\x80\xa8 \xf0\x9f\x93\x9a");
    m.location = QStringLiteral("</script> & \"Room\" \\ 1");
    m.instructor = QString();
    m.weekday = 9;  // out of range: carried as stored
    m.startMinutes = -5;
    m.endMinutes = 1440;
    m.activeStart = QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    m.activeEnd = QDateTime(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);
    m.accent = QStringLiteral("teal");
    ClassProgressMeeting second = m;
    second.activeStart = QDateTime(QDate(2026, 11, 1), QTime(1, 30, 0, 125), Qt::UTC);  // a fraction of a second
    const ClassProgressSnapshot written{QDateTime(QDate(2026, 12, 14), QTime(15, 30, 12, 7), Qt::UTC), 2, {m, second}};

    const std::optional<QByteArray> bytes = encodeClassProgressSnapshot(written);
    ASSERT_TRUE(bytes);
    const std::optional<ClassProgressSnapshot> read = decodeClassProgressSnapshot(*bytes);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, written);

    // A date without a number is not written at all.
    ClassProgressSnapshot broken = written;
    broken.meetings[1].activeEnd = QDateTime();
    EXPECT_FALSE(encodeClassProgressSnapshot(broken));
}
