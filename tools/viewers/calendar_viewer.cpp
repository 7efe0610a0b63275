// Shows the calendars with a busy sample term: the week grid, the month page, the agenda of one
// day and a day details sheet, in light or dark mode, at any window size.
//
//   viewer_calendar_viewer [week|month|agenda|day] [--dark] [--theme NAME] [--size WxH] [--out FILE.png]
//
// Without --out the screen opens in a window; with it, one frame is rendered to the PNG.
// Settings go to a temporary folder, never to the developer's own.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "calendar/model/agenda_calendar_entry.h"
#include "calendar/views/event_row.h"
#include "calendar/views/month_day_details_sheet.h"
#include "calendar/views/monthly_schedule_view.h"
#include "calendar/views/todo_calendar_event_row.h"
#include "calendar/views/week_grid.h"
#include "catalog/app_theme.h"
#include "platform/defaults/user_defaults.h"
#include "platform/foundation/command_line.h"
#include "shell/app_style.h"

namespace {

// Builds one catalog course with exactly one option, whose id is the code plus "-01" (for "CPSC
// 035", "CPSC 035-01"). sampleChoices relies on that option when it takes options.first(), which
// must not be called on an empty list.
Course course(const QString& code, const QString& title, CourseAccent accent, const QString& icon,
              QList<CourseMeeting> meetings)
{
    Course c;
    c.code = code;
    c.title = title;
    c.accent = accent;
    c.icon = icon;
    CourseOption option;
    option.id = code + QStringLiteral("-01");
    option.instructor = QStringLiteral("Sample Instructor");
    option.meetings = std::move(meetings);
    c.options = {option};
    return c;
}

// Start and end are minutes after midnight, so 540 and 615 mean 9:00 to 10:15. Room comes before
// section here because section has the default; the braces below swap them back into the field
// order of CourseMeeting.
CourseMeeting at(int weekday, int start, int end, const QString& room, const QString& section = QStringLiteral("Lec"))
{
    return CourseMeeting{weekday, start, end, section, room};
}

// Seven courses: one of the second half-term, one with a low-rated instructor.
QList<ScheduledCourseChoice> sampleChoices()
{
    // course() sets no half-term field, so "(Fall II)" in the PHIL 012 title is the only mark of
    // the half-term here. Codes and titles are also repeated elsewhere as "code|title" IDs, in
    // sampleTasks and in the low-rated set in main, and must be changed together with them.
    const QList<Course> courses = {
        course("CPSC 035", "Data Structures and Algorithms", CourseAccent::blue, "desktopcomputer",
               {at(2, 540, 615, "Science Center 105"), at(4, 540, 615, "Science Center 105"), at(6, 780, 890, "Sci 240", "Lab")}),
        course("MATH 027", "Linear Algebra", CourseAccent::green, "function",
               {at(2, 630, 680, "Trotter 201"), at(4, 630, 680, "Trotter 201"), at(6, 630, 680, "Trotter 201")}),
        course("ECON 001", "Introduction to Economics", CourseAccent::gold, "chart.bar.fill",
               {at(3, 570, 645, "Kohlberg 116"), at(5, 570, 645, "Kohlberg 116")}),
        course("CHEM 010", "General Chemistry", CourseAccent::plum, "flask.fill",
               {at(3, 780, 855, "Science Center 199"), at(5, 780, 960, "Chem Lab", "Lab")}),
        course("PHIL 012", "Ethics in the Modern World (Fall II)", CourseAccent::teal, "brain.head.profile",
               {at(2, 840, 955, "Pearson 104"), at(4, 840, 955, "Pearson 104")}),
        course("ENGL 009", "Writing Seminar", CourseAccent::rose, "text.alignleft", {at(6, 900, 1015, "Kohlberg 228")}),
        course("MUSI 001", "Music Theory I", CourseAccent::indigo, "music.note",
               {at(3, 1140, 1230, "Lang Music 101"), at(7, 600, 720, "Lang Music 101")}),
    };
    QList<ScheduledCourseChoice> out;
    for (const Course& c : courses)
        out.append({c, c.options.first()});
    return out;
}

// Day offsets count from the given Monday. With 14 September, offsets 0 to 6 stay in the week
// shown, while 9 and 16 land on 23 and 30 September, so those two tasks lie outside it but still
// within the month.
QList<TodoItem> sampleTasks(const QDate& monday)
{
    const auto item = [&](const char* title, int day, std::optional<int> start, std::optional<int> end,
                          std::optional<QString> courseID) {
        TodoItem t;
        t.title = QString::fromUtf8(title);
        // The due date carries the day, at noon; the hours of a timed task are held apart in
        // startMinutes and endMinutes, which stay empty for an untimed one such as "Pay rent".
        t.dueDate = QDateTime(monday.addDays(day), QTime(12, 0));
        t.startMinutes = start;
        t.endMinutes = end;
        t.courseID = courseID;
        return t;
    };
    return {
        item("Problem set 3", 0, 1080, 1170, QStringLiteral("CPSC 035|Data Structures and Algorithms")),
        item("Read chapter 4", 1, 720, 780, QStringLiteral("ECON 001|Introduction to Economics")),
        item("Lab report draft", 2, 1200, 1290, QStringLiteral("CHEM 010|General Chemistry")),
        item("Call home", 3, 1110, 1140, std::nullopt),
        item("Essay outline", 4, 660, 750, QStringLiteral("ENGL 009|Writing Seminar")),
        item("Study group", 5, 840, 960, std::nullopt),
        item("Pay rent", 6, std::nullopt, std::nullopt, std::nullopt),
        item("Quiz review", 9, 600, 660, QStringLiteral("MATH 027|Linear Algebra")),
        item("Midterm project", 16, std::nullopt, std::nullopt, QStringLiteral("CPSC 035|Data Structures and Algorithms")),
    };
}

QList<Course> coursesOf(const QList<ScheduledCourseChoice>& choices)
{
    QList<Course> out;
    for (const ScheduledCourseChoice& c : choices)
        out.append(c.course);
    return out;
}

// Top-level window that paints the app's canvas colour itself, which shows in the 20-pixel margins
// around the scroll area. The colour is fetched at each paint, so nothing is cached here.
class Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), AppPalette::canvas());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows a calendar screen with sample data, or renders it to a PNG."));
    parser.addPositionalArgument(QStringLiteral("view"), QStringLiteral("week, month, agenda or day"));
    parser.addOption({QStringLiteral("dark"), QStringLiteral("Dark mode")});
    parser.addOption({QStringLiteral("theme"), QStringLiteral("Theme name"), QStringLiteral("name"), QStringLiteral("classic")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size"), QStringLiteral("WxH"), QStringLiteral("1000x820")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Render to this PNG"), QStringLiteral("file")});
    // The arguments are settled before QApplication exists, so a mistyped view is refused without
    // needing a display.
    platform::processCommandLine(argc, argv, parser, 1);
    const QString view = parser.positionalArguments().value(0, QStringLiteral("week"));
    if (!QStringList{QStringLiteral("week"), QStringLiteral("month"), QStringLiteral("agenda"), QStringLiteral("day")}
             .contains(view))
        platform::refuseCommandLine(QStringLiteral("not a view: '%1' (week, month, agenda or day)").arg(view));
    QApplication app(argc, argv);
    // Affects QLocale objects default-constructed from here on, so it comes before the widgets are
    // built. Date and number text that follows the default locale then doesn't vary with the
    // machine.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Settings of its own, never the user's; made once the arguments are accepted, since a refusal
    // leaves at once.
    QTemporaryDir settings;
    // Must stay ahead of the first use of UserDefaults below, or the settings path could be worked
    // out from the real environment. The folder is deleted when main returns, so it lasts as long
    // as the window.
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());

    auto& defaults = platform::UserDefaults::standard();
    // Mode and theme are stored before applyAppStyle runs, so that the style can pick them up.
    defaults.set(QStringLiteral("appDarkMode"), parser.isSet(QStringLiteral("dark")));
    defaults.set(QStringLiteral("appTheme"), parser.value(QStringLiteral("theme")));
    applyAppStyle(app);

    // Each half falls back on its own, since toInt gives 0 for bad text and value() gives an empty
    // string for a missing part. "800" becomes 800 by 820, and "1200X900" with a capital X isn't
    // split at all, so it gives 1000 by 820.
    const QStringList size = parser.value(QStringLiteral("size")).split(u'x');
    const int width = size.value(0).toInt() > 0 ? size.value(0).toInt() : 1000;
    const int height = size.value(1).toInt() > 0 ? size.value(1).toInt() : 820;

    // "Now" is Wednesday 16 September 2026, 10:40, in the first half-term.
    static platform::FixedClock clock(QDateTime(QDate(2026, 9, 16), QTime(10, 40)));
    // The sample dates are also written out below, in the agenda filters, the month view and the
    // tapped day. Moving the sample week means changing those and the clock as well.
    const QDate monday(2026, 9, 14);
    const QList<ScheduledCourseChoice> choices = sampleChoices();
    const QList<TodoItem> tasks = sampleTasks(monday);
    const QSet<QString> lowRated = {QStringLiteral("ECON 001|Introduction to Economics")};

    // Declared after the QApplication so that it is destroyed first, as Qt requires of widgets.
    // The layouts and views below are freed through their parents.
    Page page;
    page.resize(width, height);
    auto* layout = new QVBoxLayout(&page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* scroll = new QScrollArea(&page);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // The layout has to be on the content widget before setWidget is called, or the content would
    // not show. Rows can still be added to it later because the scroll area resizes its widget.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll);

    QWidget* dialogOwner = nullptr;
    if (view == QLatin1StringView("week")) {
        WeekGridInputs in;
        for (int i = 0; i < 7; ++i)
            in.days.append(monday.addDays(i));
        in.events = makeScheduleEvents(choices, QDateTime(monday, QTime(0, 0)));
        for (const TodoItem& t : tasks)
            if (t.startMinutes && t.dueDate && in.days.contains(t.dueDate->date()))
                in.todoItems.append(t);
        in.courses = coursesOf(choices);
        in.timeExclusions = TimeExclusion::defaultSleepPeriods();
        in.showsCurrentTimeIndicator = true;
        in.dimsInactiveHalfTermCourses = true;
        in.highlightedLowRatedCourseIDs = lowRated;
        auto* grid = new WeekGrid(in, [](const ScheduleEvent& e) { std::printf("class %s\n", qPrintable(e.course.code)); },
                                  [](const TodoItem& t) { std::printf("task %s\n", qPrintable(t.title)); }, clock);
        grid->setPlannerWidth(width);
        column->addWidget(grid);
    } else if (view == QLatin1StringView("agenda")) {
        QList<AgendaCalendarEntry> entries;
        for (const ScheduleEvent& e : makeScheduleEvents(choices, QDateTime(monday, QTime(0, 0))))
            if (e.start.date() == QDate(2026, 9, 14))
                entries.append(AgendaCalendarEntry::classMeeting(e));
        // Of the sample tasks only "Problem set 3" is due on this day, from 18:00 to 19:30 (1080
        // to 1170).
        for (const TodoItem& t : tasks)
            if (t.dueDate && t.dueDate->date() == QDate(2026, 9, 14) && t.timeRangeText())
                entries.append(AgendaCalendarEntry::task(t));
        // Classes were appended before tasks, and the stable sort keeps that order when two
        // entries start at the same minute.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.startMinutes() < b.startMinutes(); });
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const bool last = i == entries.size() - 1;
            if (const ScheduleEvent* e = entries[i].event()) {
                // A course without a half-term is never inactive, and the test on the left keeps
                // the empty value from being dereferenced.
                const bool inactive = e->course.fallHalfTerm() && !fallHalfTermContains(*e->course.fallHalfTerm(), e->start, QTimeZone::systemTimeZone());
                column->addWidget(new EventRow(*e, last, inactive, e->course.code == QLatin1StringView("CPSC 035"), {}));
            } else {
                column->addWidget(new TodoCalendarEventRow(*entries[i].todo(), std::nullopt, last, {}));
            }
        }
        // Takes up the spare height, so a few rows stay at the top instead of spreading out.
        column->addStretch(1);
    } else {
        // Month and day share this branch: the day sheet is opened from the month view, so that
        // view is built for both.
        MonthScheduleData data{choices, tasks, coursesOf(choices), true};
        auto* month = new MonthlyScheduleView(data, lowRated, QDateTime(QDate(2026, 9, 1), QTime(0, 0)),
                                              QDateTime(QDate(2026, 9, 16), QTime(0, 0)), {}, clock);
        month->setPlannerHeight(height);
        column->addWidget(month);
        if (view == QLatin1StringView("day")) {
            // The page is shown first, then the day is tapped, and only then is the sheet asked
            // for, since the tap is what opens it.
            page.show();
            month->tapDay(QDateTime(QDate(2026, 9, 14), QTime(0, 0)));
            dialogOwner = month->sheet();
        }
    }

    if (parser.isSet(QStringLiteral("out"))) {
        page.show();
        // Lets the show and its pending layout work finish before anything is resized or captured.
        QApplication::processEvents();
        // For "day" the sheet alone is captured, without the month page behind it. If there is no
        // sheet, the page is captured instead.
        QWidget* target = dialogOwner ? dialogOwner : static_cast<QWidget*>(&page);
        // The sheet is at most 700 wide but takes the full height: the default 1000 by 820 gives
        // 700 by 820. The events are processed again afterwards so the new size is laid out before
        // the grab.
        if (dialogOwner)
            dialogOwner->resize(std::min(width, 700), height);
        QApplication::processEvents();
        // The exit code is 1 when the picture can't be written, so a script can tell.
        return target->grab().save(parser.value(QStringLiteral("out"))) ? 0 : 1;
    }
    page.show();
    return app.exec();
}
