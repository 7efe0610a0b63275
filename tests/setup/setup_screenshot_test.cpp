// Renders the set-up screens to PNG files for a person to look at; runs only when asked to:
// TAMBER_SCREENSHOT_DIR=/tmp/shots tests_setup --gtest_filter='*Screenshots*'
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "catalog/app_theme.h"
#include "catalog/course_catalog.h"
#include "kit/form_controls.h"
#include "platform/defaults/user_defaults.h"
#include "setup/course_detail_view.h"
#include "setup/course_picker_view.h"
#include "setup/import_rows.h"
#include "setup/manual_timetable_entry_view.h"
#include "setup/setup_choice_views.h"

namespace {

// Gives a screen the app's canvas colour behind it and owns it for one picture. The layout makes
// the screen a child of the host, so destroying the host deletes the screen.
class CanvasHost : public QWidget {
public:
    explicit CanvasHost(QWidget* screen)
    {
        auto* layout = new QVBoxLayout(this);
        // Zero margins let the screen fill the host, so the picture's width is the width under
        // test.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(screen);
    }

protected:
    // grab() paints the host first and its children over it, so wherever a screen paints no
    // background of its own the canvas colour shows through.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }
};

// Takes ownership of screen, which must come from new: the host on the stack deletes it on return.
// The folder in path must already exist, since QPixmap::save creates none.
void save(QWidget* screen, QSize size, const QString& path, const std::function<void(QWidget*)>& prepare = {})
{
    CanvasHost host(screen);
    host.resize(size);
    host.show();
    // Runs once the host is shown, so typing and menu choices act on a live widget, and before the
    // events below are handled, so their effects reach the picture.
    if (prepare)
        prepare(screen);
    // Handles the layout and update events still queued; without this the picture could show the
    // state before prepare.
    QApplication::processEvents();
    host.grab().save(path);
}

// The id is the code and the title joined by a bar. It must be in the catalog, because the
// iterator is read without a check for end.
const Course& catalogCourse(const QString& id)
{
    return CourseCatalog::coursesByID().find(id).value();
}

}  // namespace

// Two modes by two widths by six screens make 24 files, named like setup-dark-340.png.
TEST(SetupScreenshots, LightDarkWideNarrow)
{
    const QString folder = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    // Skips before the defaults are touched, so an ordinary run changes no stored setting.
    if (folder.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write screenshots";
    auto& defaults = platform::UserDefaults::standard();
    // Both pickers read and write this one set through their lambdas, in every round, so it must
    // outlive them.
    QSet<QString> selection{"CPSC 035|Data Structures and Algorithms"};
    const Course& cs = catalogCourse("CPSC 035|Data Structures and Algorithms");
    ScheduleEvent event;
    event.course = cs;
    event.option = cs.options[0];
    event.meeting = cs.options[0].meetings[0];
    QList<TodoItem> items;
    QList<TodoTag> tags;

    for (const bool dark : {false, true}) {
        // Set before the round's screens are built, so that building and painting both see the
        // mode.
        defaults.set("appDarkMode", dark);
        const QString mode = dark ? "dark" : "light";
        for (const int width : {760, 340}) {
            const QString suffix = QStringLiteral("%1-%2").arg(mode).arg(width);
            save(new TimetableSetupChoiceView({}, {}), QSize(width, 820), folder + "/setup-" + suffix + ".png");
            save(new CurrentTimetableImportChoiceView({}, {}, {}), QSize(width, 820), folder + "/import-choice-" + suffix + ".png");
            save(new CoursePickerView(CourseCatalog::departments(), "Fall 2026",
                                      {[&] { return selection; }, [&](const QSet<QString>& s) { selection = s; }}, true,
                                      "Back to setup options", {}, {}, {}),
                 QSize(width, 1100), folder + "/picker-" + suffix + ".png", [](QWidget* w) {
                     static_cast<CoursePickerView*>(w)->searchBar()->field()->setText("data");
                 });
            save(new CoursePickerView(CourseCatalog::departments(), "Fall 2026",
                                      {[&] { return selection; }, [&](const QSet<QString>& s) { selection = s; }}, false,
                                      QString(), {}, {}, {}),
                 QSize(width, 1100), folder + "/picker-blank-" + suffix + ".png");
            save(new ManualTimetableEntryView(CourseCatalog::courses(), {}, {}), QSize(width, 1300),
                 folder + "/manual-" + suffix + ".png", [](QWidget* w) {
                     auto* view = static_cast<ManualTimetableEntryView*>(w);
                     view->searchBar()->field()->setText("linear algebra");
                     // Rows are asked for again after each new search text. Only an exact code
                     // triggers its menu's first entry; with no such row nothing is added and the
                     // picture is still saved.
                     for (CourseOptionPickerRow* row : view->resultRows())
                         if (row->course().code == u"MATH 027")
                             row->sectionMenu()->actions().first()->trigger();
                     // American Sign Language I meets when Data Structures does: a conflict to look at.
                     view->searchBar()->field()->setText("aslg 001");
                     for (CourseOptionPickerRow* row : view->resultRows())
                         if (row->course().code == u"ASLG 001")
                             row->sectionMenu()->actions().first()->trigger();
                     view->searchBar()->field()->setText("cpsc 035");
                     for (CourseOptionPickerRow* row : view->resultRows())
                         if (row->course().code == u"CPSC 035")
                             row->sectionMenu()->actions().first()->trigger();
                 });
            save(new CourseDetailView(event, {[&] { return items; }, {}}, {[&] { return tags; }, {}}, {}, {}),
                 QSize(width, 1300), folder + "/detail-" + suffix + ".png");
        }
    }
    // Removes the key instead of storing false, so later readers get their own default.
    defaults.remove("appDarkMode");
}
