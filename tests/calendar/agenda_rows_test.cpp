// The agenda's rows: texts by kind, the warning line, the connector of the last row, colours
// and taps.
#include <QAccessible>
#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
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

TEST(AgendaRows, TapKeyboardAndAssistiveTechnologySelectOnce)
{
    int taps = 0;
    EventRow row(algorithms(), false, false, false, [&] { ++taps; });
    row.resize(400, row.heightForWidth(400));
    row.show();
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(10, row.height() - 2));  // empty space counts
    EXPECT_EQ(taps, 1);
    QTest::keyClick(&row, Qt::Key_Space);
    EXPECT_EQ(taps, 2);

    // A button to assistive technology, with the row's name and hint, pressed as a tap. The press
    // is answered first and done in the next turn, as a button's is.
    int taskTaps = 0;
    const TodoCalendarEventRow task(calfixtures::task(QStringLiteral("Essay"), nyTime(2026, 9, 14), 570, 600),
                                    std::nullopt, true, [&] { ++taskTaps; });
    for (const AgendaTimelineRow* r : std::initializer_list<const AgendaTimelineRow*>{&row, &task}) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(const_cast<AgendaTimelineRow*>(r));
        ASSERT_TRUE(element);
        EXPECT_EQ(element->role(), QAccessible::Button);
        EXPECT_EQ(element->text(QAccessible::Name), r->accessibleName());
        EXPECT_EQ(element->text(QAccessible::Description), r->accessibleDescription());
        ASSERT_TRUE(element->actionInterface());
        EXPECT_EQ(element->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());
        element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    EXPECT_EQ(taps + taskTaps, 2);
    QApplication::processEvents();
    EXPECT_EQ(taps, 3);
    EXPECT_EQ(taskTaps, 1);

    // Painting with dimming and the warning does not disturb anything.
    EventRow dimmed(algorithms(), true, true, true, {});
    dimmed.resize(400, dimmed.heightForWidth(400));
    EXPECT_FALSE(dimmed.grab().isNull());
}

namespace {

// A row whose content a test can swap, as a change of language or clock format does to a real row.
class SwappableRow : public AgendaTimelineRow {
public:
    explicit SwappableRow(AgendaRowContent content) : AgendaTimelineRow({}, nullptr), m_content(std::move(content)) {}
    AgendaRowContent content() const override { return m_content; }
    void setContent(AgendaRowContent content) { m_content = std::move(content); }

protected:
    QColor rowAccent() const override { return Qt::red; }

private:
    AgendaRowContent m_content;
};

AgendaRowContent withTitle(const QString& title)
{
    const TodoItem item = task(title, nyTime(2026, 9, 14), 570, 600);
    return TodoCalendarEventRow(item, std::nullopt, false, {}).content();
}

int freshHeight(const AgendaRowContent& content, int width)
{
    return int(std::ceil(agendaRowLayout(content, width).height));
}

}  // namespace

// A row keeps the layouts it was asked for; every answer must equal a fresh layout, whatever the
// order of the widths, past the number kept, and after the content changes under it.
TEST(AgendaRows, KeptLayoutsEqualFreshOnes)
{
    testsupport::clearStandardDefaults();
    const QList<AgendaRowContent> contents{
        withTitle(QStringLiteral("Essay")),
        withTitle(QStringLiteral("read set draft r\u00e9sum\u00e9 draft draft lab \u00dcbung \u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac chapter")),
        withTitle(QStringLiteral("\u65e5\u672c\u8a9e\u306e\u5bbf\u984c \u7b2c\u4e09\u7ae0\u3092\u8aad\u3080\u65e5\u672c\u8a9e\u306e\u5bbf\u984c")),
        EventRow(algorithms(QStringLiteral("Kessler Hall 306, the long wing past the library")), false, false, true, {})
            .content(),
    };
    const QList<int> widths{360, 220, 618, 360, 150, 1400, 90, 220, 618, 1400, 618};
    for (const AgendaRowContent& content : contents) {
        SwappableRow row(content);
        for (const int width : widths)
            EXPECT_EQ(row.heightForWidth(width), freshHeight(content, width))
                << width << " " << content.lines[0].text.toStdString();
        EXPECT_EQ(row.sizeHint().height(), freshHeight(content, 360));
        // The minimum claims no more height than the row has at its widest: more would hold a list
        // of rows taller than its rows.
        EXPECT_LE(row.minimumSizeHint().height(), freshHeight(content, 1400));
        row.resize(618, 200);
        EXPECT_EQ(row.rowLayout().lines, agendaRowLayout(content, 618).lines);
    }

    // A content that wraps to more lines replaces the kept layouts of the one before.
    SwappableRow row(contents[0]);
    for (const int width : widths)
        row.heightForWidth(width);
    for (const AgendaRowContent& content : contents) {
        row.setContent(content);
        for (const int width : widths)
            EXPECT_EQ(row.heightForWidth(width), freshHeight(content, width)) << width;
    }
    EXPECT_NE(freshHeight(contents[0], 618), freshHeight(contents[1], 618));  // the swap is seen
}

namespace {

// Translates the warning of a low-rated class, as an installed language would.
class WarningTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        return QLatin1String(sourceText) == QLatin1String("LOW PROFESSOR RATING") ? QStringLiteral("NIEDRIG BEWERTET")
                                                                                  : QString();
    }
};

}  // namespace

// A row keeps the content it made; a change of locale or language makes it again, so that its
// texts, its height and its pixels are those of a row made afresh under the new ones.
TEST(AgendaRows, KeptContentFollowsLocaleAndLanguage)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const ScheduleEvent lesson = algorithms(QStringLiteral("Kessler Hall 306"));
    const TodoItem item = task(QStringLiteral("Lab report"), nyTime(2026, 9, 14), 570, 600);
    EventRow row(lesson, false, false, true, {});
    TodoCalendarEventRow taskRow(item, std::nullopt, false, {});
    const auto settle = [](AgendaTimelineRow& r) {
        r.resize(300, r.heightForWidth(300));
        return r.grab().toImage();
    };
    const QImage american = settle(row);
    settle(taskRow);
    EXPECT_EQ(row.content().startTime, QStringLiteral("9:30 AM"));

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(row.content().startTime, QStringLiteral("09:30"));
    EventRow german(lesson, false, false, true, {});
    EXPECT_EQ(row.heightForWidth(300), german.heightForWidth(300));
    const QImage germanImage = settle(german);
    EXPECT_EQ(settle(row), germanImage);
    EXPECT_NE(germanImage, american);  // the times are drawn differently

    // Shown, as in a window: a language installed reaches the widgets of the shown windows.
    row.show();
    taskRow.show();
    WarningTranslator translator;
    QCoreApplication::installTranslator(&translator);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(row.content().lines.constLast().text, QStringLiteral("NIEDRIG BEWERTET"));
    EXPECT_EQ(row.content(), EventRow(lesson, false, false, true, {}).content());
    EXPECT_EQ(taskRow.content(), TodoCalendarEventRow(item, std::nullopt, false, {}).content());
    QCoreApplication::removeTranslator(&translator);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(row.content().lines.constLast().text, QStringLiteral("LOW PROFESSOR RATING"));
    QLocale::setDefault(saved);
}
