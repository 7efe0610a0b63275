// The agenda's rows: texts by kind, the warning line, the connector of the last row, colours
// and taps.
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include "calendar/views/event_row.h"
#include "calendar/views/todo_calendar_event_row.h"
#include "calendar_fixtures.h"
#include "catalog/app_theme.h"

using namespace calfixtures;

namespace {

ScheduleEvent algorithms(const QString& location = QStringLiteral("Sci 101"))
{
    Course c = course(QStringLiteral("CPSC 035"), QStringLiteral("Algorithms"), CourseAccent::plum,
                      {meeting(2, 570, 620, location, QStringLiteral("lab b"))});
    return event(c, nyTime(2026, 9, 14, 9, 30), 50);
}

QStringList texts(const AgendaRowContent& c)
{
    QStringList out{c.startTime, c.endTime};
    for (const AgendaTextLine& line : c.lines)
        out << (line.symbol.isEmpty() ? QString() : line.symbol + u' ') + line.text;
    return out;
}

}  // namespace

TEST(AgendaRows, ClassRowTextsAndWarning)
{
    const EventRow plain(algorithms(), false, false, false, {});
    EXPECT_EQ(texts(plain.content()),
              (QStringList{QStringLiteral("9:30 AM"), QStringLiteral("10:20 AM"), QStringLiteral("Algorithms"),
                           QStringLiteral("mappin.and.ellipse Sci 101"), QStringLiteral("CPSC 035  \u2022  LAB B")}));
    EXPECT_FALSE(plain.content().outlined);
    EXPECT_EQ(plain.accessibleDescription(), QStringLiteral("Opens course details"));

    const EventRow flagged(algorithms(QString()), false, true, true, {});
    const QStringList t = texts(flagged.content());
    ASSERT_EQ(t.size(), 6);
    EXPECT_EQ(t[3], QStringLiteral("mappin.and.ellipse "));  // the pin stays without a location
    EXPECT_EQ(t[5], QStringLiteral("exclamationmark.triangle.fill LOW PROFESSOR RATING"));
    EXPECT_TRUE(flagged.content().outlined);
    EXPECT_EQ(flagged.accessibleDescription(),
              QStringLiteral("This half-term class is inactive on the selected date. Opens course details."));
}

TEST(AgendaRows, TaskRowTextsAndAccent)
{
    testsupport::clearStandardDefaults();
    const TodoItem essay = task(QStringLiteral("Essay"), nyTime(2026, 9, 14), 570, 600);
    const TodoCalendarEventRow general(essay, std::nullopt, true, {});
    EXPECT_EQ(texts(general.content()), (QStringList{QStringLiteral("9:30 AM"), QStringLiteral("10 AM"), QStringLiteral("Essay"),
                                                     QStringLiteral("General  \u2022  TASK")}));
    EXPECT_EQ(general.accessibleDescription(), QStringLiteral("Opens task editor"));
    EXPECT_EQ(general.accessibleName(), QStringLiteral("9:30 AM, 10 AM, Essay, General  \u2022  TASK"));

    const Course coral = course(QStringLiteral("ENGL 010"), QStringLiteral("Writing"), CourseAccent::coral);
    const TodoCalendarEventRow late(task(QStringLiteral("Night"), nyTime(2026, 9, 14), 1380, 1440), coral, false, {});
    EXPECT_EQ(late.content().endTime, QStringLiteral("midnight"));
    EXPECT_EQ(late.content().lines[1].text, QStringLiteral("ENGL 010  \u2022  TASK"));
    EXPECT_EQ(late.content().icon, QStringLiteral("checklist"));
}

TEST(AgendaRows, LastRowHasNoConnectorNorGap)
{
    const AgendaRowLayout middle = EventRow(algorithms(), false, false, false, {}).content().lines.isEmpty()
                                       ? AgendaRowLayout{}
                                       : agendaRowLayout(EventRow(algorithms(), false, false, false, {}).content(), 400);
    const AgendaRowLayout last = agendaRowLayout(EventRow(algorithms(), true, false, false, {}).content(), 400);
    EXPECT_TRUE(last.connector.isEmpty());
    EXPECT_DOUBLE_EQ(last.height, last.card.height());
    EXPECT_DOUBLE_EQ(middle.height, middle.card.height() + 12);
    EXPECT_DOUBLE_EQ(middle.connector.top(), middle.dot.bottom());
    EXPECT_DOUBLE_EQ(middle.connector.bottom(), middle.height);
    EXPECT_DOUBLE_EQ(middle.card.left(), 58 + 14 + 11 + 14);

    // A long title stops after two lines; the low-rating line adds height.
    AgendaRowContent longTitle = EventRow(algorithms(), true, false, false, {}).content();
    longTitle.lines[0].text = QString(400, u'W').replace(QRegularExpression(QStringLiteral("(W{9})")), QStringLiteral("\\1 "));
    const AgendaRowLayout capped = agendaRowLayout(longTitle, 400);
    const double twoLines = capped.lines[0].height();
    longTitle.lines[0].maxLines = 0;
    EXPECT_GT(agendaRowLayout(longTitle, 400).lines[0].height(), twoLines);
    EXPECT_GT(agendaRowLayout(EventRow(algorithms(), true, false, true, {}).content(), 400).height, last.height);
}

TEST(AgendaRows, TapAndKeyboardSelectOnce)
{
    int taps = 0;
    EventRow row(algorithms(), false, false, false, [&] { ++taps; });
    row.resize(400, row.heightForWidth(400));
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(10, row.height() - 2));  // empty space counts
    EXPECT_EQ(taps, 1);
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_EQ(taps, 2);

    // Painting with dimming and the warning does not disturb anything.
    EventRow dimmed(algorithms(), true, true, true, {});
    dimmed.resize(400, dimmed.heightForWidth(400));
    EXPECT_FALSE(dimmed.grab().isNull());
}
