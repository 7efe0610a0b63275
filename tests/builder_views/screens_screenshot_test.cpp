// Renders the options screens to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_builder_views --gtest_filter='*Screenshots*'
#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "builder/views/schedule_building_view.h"
#include "builder/views/schedule_option_card_view.h"
#include "builder/views/schedule_options_view.h"
#include "catalog/app_theme.h"
#include "platform/defaults/user_defaults.h"
#include "view_fixtures.h"

using namespace viewfixtures;

namespace {

// The planner home's page background behind a screen.
class CanvasHost : public QWidget {
public:
    // Adding the screen to the layout makes it a child of this host, which from then on owns and
    // deletes it.
    explicit CanvasHost(QWidget* screen)
    {
        auto* layout = new QVBoxLayout(this);
        // Without margins the screen gets exactly the size asked for, so the widths in the file
        // names are true.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }
};

// Takes over the screen, which must be on the heap and without another owner: it is deleted with
// the host when this returns. The image format follows the ending of the path, and the folder must
// already exist, as saving creates none.
void save(QWidget* screen, QSize size, const QString& path)
{
    CanvasHost host(screen);
    host.resize(size);
    host.show();
    // Lets the layout and any queued building of cards run before the picture is taken.
    QApplication::processEvents();
    host.grab().save(path);
}

// A busier option: a low-rated course, a half-term course outside its half-term, a blocked time.
TimetableCandidate busyCandidate()
{
    // Times are minutes after midnight and weekday 2 is Monday, so meeting(2, 635, 690) is Monday
    // 10:35 to 11:30. The evening lab runs from 1140 to 1370, 19:00 to 22:50.
    TimetableCandidate c =
        candidate({course(QStringLiteral("CS 035"), QStringLiteral("Data Structures"), CourseAccent::blue,
                          {meeting(2, 635, 690), meeting(4, 635, 690), meeting(6, 635, 690)}),
                   course(QStringLiteral("MATH 027"), QStringLiteral("Linear Algebra"), CourseAccent::green,
                          {meeting(3, 630, 705), meeting(5, 630, 705)}, QStringLiteral("LEC 02")),
                   course(QStringLiteral("ARTH 002"), QStringLiteral("Art and Its Histories, Fall II"),
                          CourseAccent::coral, {meeting(2, 780, 895), meeting(4, 780, 895)},
                          QStringLiteral("SEM 01 (second half)")),
                   course(QStringLiteral("CHEM 010L"), QStringLiteral("Chemistry Lab"), CourseAccent::plum,
                          {meeting(5, 1140, 1370), meeting(6, 635, 700)})},
                  0.734);
    // Index 1 is MATH 027. This and the lines below replace the fixed ratings and time fit that
    // candidate() filled in.
    c.lowRatedCourseIDs = {c.choices[1].course.id()};
    c.averageProfessorRating = 2.35;
    c.ratedProfessorCount = 3;
    c.timePreferenceScore = 0.62;
    return c;
}

}  // namespace

TEST(ScheduleOptionsScreenshots, LightDarkNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    // An unset and an empty variable count the same. The skip returns before the defaults are
    // touched.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    TimeExclusion lunch;
    lunch.label = QStringLiteral("Lunch");
    lunch.weekdays = {2, 3, 4, 5, 6};
    // 12:00 to 12:30 from Monday to Friday, between the end of MATH 027 at 11:45 and the start of
    // ARTH 002 at 13:00.
    lunch.startMinutes = 720;
    lunch.endMinutes = 750;
    const QList<TimeExclusion> exclusions = TimeExclusion::defaultSleepPeriods() + QList<TimeExclusion>{lunch};
    // The busy option comes first, so it is card 1 and visible without scrolling.
    QList<TimetableCandidate> candidates = {busyCandidate()};
    candidates += manyCandidates(5);

    for (const bool dark : {false, true}) {
        defaults.set("appDarkMode", dark);
        const QString mode = dark ? "dark" : "light";
        // Two modes, three widths and four screens make 24 pictures. The mode is set before each
        // screen is made.
        for (const int width : {760, 360, 320}) {
            const QString suffix = QStringLiteral("%1-%2").arg(mode).arg(width);
            save(new ScheduleOptionsView(candidates, true, exclusions, true, PreferredClassTime::morning, true, true,
                                         true, [] {}, [](const TimetableCandidate&) {}),
                 QSize(width, 1300), folder + "/options-" + suffix + ".png");
            save(new ScheduleOptionsView({}, false, {}, true, PreferredClassTime::none, false, false, false, [] {},
                                         [](const TimetableCandidate&) {}),
                 QSize(width, 700), folder + "/options-empty-" + suffix + ".png");
            // mid(1, 2) leaves out the busy option and takes the first two plain ones.
            save(new ScheduleOptionsView(candidates.mid(1, 2), false, {}, false, PreferredClassTime::none, false, false,
                                         false, [] {}, [](const TimetableCandidate&) {}),
                 QSize(width, 900), folder + "/options-unranked-" + suffix + ".png");
            save(new ScheduleBuildingView(5), QSize(width, 600), folder + "/building-" + suffix + ".png");
        }
    }
    // Removes the key so that tests run later in this process do not start in dark mode.
    defaults.remove("appDarkMode");
}
