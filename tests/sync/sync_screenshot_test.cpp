// Renders the sync page and the GitHub guide to PNG files for a person to look at; runs only
// when asked to: TAMBER_SCREENSHOT_DIR=/tmp/shots tests_sync --gtest_filter='*Screenshots*'
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "coordinator_fixtures.h"
#include "kit/form_controls.h"
#include "sync/views/github_sync_setup_guide.h"
#include "sync/views/sync_settings_view.h"

namespace {

// The settings screen's page area: the canvas behind a scrolling column.
class Canvas : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppPalette::canvas()); }
};

// Handles waiting events first, so that layout and painting caused by the last change are done
// before the grab. A failed write is reported with its path, and the run goes on to the next
// picture.
void save(QWidget& widget, const QString& path)
{
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(path)) << qPrintable(path);
}

}  // namespace

TEST(SyncScreenshots, PageAndGuideLightDarkWideNarrow)
{
    const QString dir = qEnvironmentVariable("TAMBER_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set TAMBER_SCREENSHOT_DIR to write the screenshots";
    // Saving a picture does not create missing folders, so the whole path is made here.
    QDir().mkpath(dir);
    auto& standard = platform::UserDefaults::standard();
    for (const bool dark : {false, true}) {
        // Set before any widget of this pass is built, so the page and the guide both start in the
        // chosen appearance.
        standard.set(QStringLiteral("appDarkMode"), dark);
        for (const int width : {1180, 700}) {
            // For the dark, narrow pass the first file is sync-dark-700-1-first-use.png. Two
            // appearances, two widths and five steps give 20 pictures.
            const QString prefix = dir + QStringLiteral("/sync-%1-%2-").arg(dark ? "dark" : "light").arg(width);
            synctest::SyncDevice device;
            // GitHub refuses the token, as it does for an expired one.
            device.configure = [](synctest::MemoryBackend& b) {
                b.duringFetch = nullptr;
                b.saveFailure = SyncFailure::credentials();
            };
            device.cloud->revision = 0;
            auto& coordinator = device.start();

            // Declared after the device and so destroyed before it, because the page inside keeps
            // a pointer to the coordinator that the device started.
            Canvas window;
            window.resize(width, 1500);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(24, 24, 24, 24);
            auto* page = new SyncSettingsView(&coordinator);
            layout->addWidget(makePageScrollArea(page));
            window.show();
            save(window, prefix + QStringLiteral("1-first-use.png"));

            page->findChild<QWidget*>(QStringLiteral("sync.service"))->setFocus();
            // The picker starts on iCloud, so one step to the right selects GitHub, whose fields
            // are filled in next.
            QTest::keyClick(page->findChild<QWidget*>(QStringLiteral("sync.service")), Qt::Key_Right);
            page->findChild<QLineEdit*>(QStringLiteral("sync.github.owner"))->setText(QStringLiteral("wrenfold"));
            page->findChild<QLineEdit*>(QStringLiteral("sync.github.repository"))
                ->setText(QStringLiteral("tamberplan-data"));
            page->findChild<QLineEdit*>(QStringLiteral("sync.github.token"))->setText(QStringLiteral("github_pat_x"));
            save(window, prefix + QStringLiteral("2-github-typed.png"));
            page->findChild<QAbstractButton*>(QStringLiteral("sync.github.save"))->click();
            // The click only starts the save; the device has to settle before the refusal can be
            // in the picture.
            device.settle();
            save(window, prefix + QStringLiteral("3-github-refused.png"));

            page->findChild<QAbstractButton*>(QStringLiteral("sync.github.setupGuide"))->click();
            GitHubSyncSetupGuide* guide = page->guide();
            ASSERT_NE(guide, nullptr);
            // The guide is at most 760 wide: the 1180 pass uses 760 and the 700 pass keeps 700.
            guide->resize(std::min(width, 760), 1500);
            save(*guide, prefix + QStringLiteral("4-guide.png"));
            guide->findChild<QAbstractButton*>(QStringLiteral("sync.github.guide.havingTrouble"))->click();
            // The opened section makes the guide longer, so the window grows from 1500 to 2300 to
            // fit more of it into one picture.
            guide->resize(std::min(width, 760), 2300);
            save(*guide, prefix + QStringLiteral("5-guide-trouble.png"));
            // Closes the guide before the page and its window go away at the end of this pass.
            guide->accept();
        }
    }
    // The last pass ran dark, and these defaults outlive the test, so light is put back for
    // whatever runs next.
    standard.set(QStringLiteral("appDarkMode"), false);
}
