/*
 * Drives the sync settings page with simulated clicks and typed text, and checks what it shows and
 * which operations it asks for. FakeSync holds the sync state and logs the operations, while Page
 * puts a real SyncSettingsView into a shown window and offers the fake through that window's
 * environment. Checks run in both directions: a test changes the fake and reads the widgets, or
 * works a widget and reads the fake's log. The view keeps using the fake, so each test creates the
 * FakeSync before the Page, which makes it outlive the Page.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "catalog/app_theme.h"
#include "kit/option_controls.h"
#include "kit/themed_widgets.h"
#include "platform/ui/link_opener.h"
#include "sync/views/github_sync_setup_guide.h"
#include "sync/views/sync_environment.h"
#include "sync/views/sync_settings_view.h"

namespace {

// A coordinator whose state a test sets, and whose operations behave like the real ones in the
// ways the page can see.
class FakeSync final : public PlannerSyncObservable {
public:
    // Operations in the order they were asked for. The state setters below add nothing here, so a
    // test can prepare a state and still expect an empty list.
    QStringList calls;
    // One entry for each enableGitHub call, holding owner, repository and token exactly as
    // received, before trimming.
    QList<QStringList> gitHubArguments;

    void set(PlannerSyncMode m) { setMode(m); }
    void setConfiguration(const QString& owner, const QString& repository) { setGithub({owner, repository}); }
    void setToken(bool saved) { setHasSavedToken(saved); }
    void setSyncingNow(bool syncing) { setSyncing(syncing); }
    // The text and the error flag are two separate changes in the base, so the page may be told of
    // each in turn.
    void setStatus(const QString& text, bool error)
    {
        setStatusMessage(text);
        setHasError(error);
    }
    void setLast(const QDateTime& at) { setLastSync(at); }

    // Only logs the call. A running exchange is simulated separately with setSyncingNow, so a test
    // decides how long it lasts.
    void syncNow() override { calls << QStringLiteral("syncNow"); }
    void disable() override
    {
        calls << QStringLiteral("disable");
        setMode(PlannerSyncMode::disabled);
        setStatus(QStringLiteral("Sync is off. Local data and existing cloud copies are kept."), false);
    }
    // Succeeds every time; a test that needs an iCloud failure sets the error status itself
    // afterwards.
    void enableICloud() override
    {
        calls << QStringLiteral("enableICloud");
        setMode(PlannerSyncMode::iCloud);
    }
    // The body has no co_await, so it runs to its end inside the call and a test can check the
    // outcome right after the click. The arguments are taken by value, as suits a coroutine, whose
    // frame may outlive the caller's strings.
    QCoro::Task<bool> enableGitHub(QString owner, QString repository, QString token) override
    {
        calls << QStringLiteral("enableGitHub");
        gitHubArguments << QStringList{owner, repository, token};
        const GitHubSyncConfiguration configuration{owner.trimmed(), repository.trimmed()};
        // A blank token is accepted only when one is already saved, which lets a user change the
        // repository without typing the token again. With owner " wrenfold", repository "data", an
        // empty token and none saved, the token alone causes the refusal.
        if (!configuration.isValid() || (token.trimmed().isEmpty() && !hasSavedToken())) {
            setStatus(QStringLiteral("Enter a GitHub owner and repository name, then save a personal access token."),
                      true);
            // A refusal changes only the status: the mode, the stored configuration and the
            // saved-token flag stay as they were.
            co_return false;
        }
        // The connection and the token flag are in place before the mode changes, so anything
        // reacting to the new mode already reads the matching values.
        setGithub(configuration);
        setHasSavedToken(true);
        setMode(PlannerSyncMode::github);
        co_return true;
    }
    QCoro::Task<> forgetGitHubToken() override
    {
        calls << QStringLiteral("forget");
        // Turning off goes through disable(), so forgetting while GitHub is on logs "forget" and
        // then "disable". With iCloud running, only the token flag is cleared.
        if (mode() == PlannerSyncMode::github)
            disable();
        setHasSavedToken(false);
        co_return;
    }
};

// A shown window with the page in it, and short ways to reach its widgets by object name. The
// helpers edit, button and text need the name to exist, because their results are used without a
// null check.
struct Page {
    explicit Page(FakeSync& sync)
    {
        root.resize(700, 1400);
        // Placed on the root before the view is built, so the view can find the coordinator
        // however early it looks; it is given none directly.
        setPlannerSyncEnvironment(&root, &sync);
        view = new SyncSettingsView(nullptr, &root);  // finds the coordinator as the router's page does
        view->resize(700, 1400);
        root.show();
        QCoreApplication::processEvents();
    }
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    QLineEdit* edit(const char* name) const { return find<QLineEdit>(name); }
    QAbstractButton* button(const char* name) const { return find<QAbstractButton>(name); }
    QString text(const char* name) const { return find<QLabel>(name)->text(); }
    // Asks whether the widget would be visible if the view were, so the result depends on the
    // page's own hiding and not on the window system. A name that is not found counts as not
    // shown.
    bool shown(const char* name) const { return find(name) && find(name)->isVisibleTo(view); }
    // Needs both halves: the GitHub card is shown and the iCloud card is hidden, so a page showing
    // both cards at once gives false.
    bool gitHubCard() const { return shown("sync.gitHubCard") && !shown("sync.iCloudCard"); }
    // Clicks the middle of one of two equal segments. For a picker 400 wide, index 0 gives 400 * 1
    // / 4 = 100 and index 1 gives 400 * 3 / 4 = 300. A third segment would need another formula.
    void pick(int index) const
    {
        auto* picker = find<SegmentedPicker>("sync.service");
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() * (2 * index + 1) / 4, picker->height() / 2));
    }
    // Runs waiting events after the click, so that whatever the page posted for later has happened
    // before the caller checks.
    void click(const char* name) const
    {
        button(name)->click();
        QCoreApplication::processEvents();
    }

    QWidget root;
    SyncSettingsView* view = nullptr;
};

}  // namespace

TEST(SyncSettingsView, FirstUseShowsICloudWithSyncOff)
{
    FakeSync sync;
    Page page(sync);
    EXPECT_EQ(page.view->provider(), PlannerSyncMode::iCloud);
    EXPECT_FALSE(page.gitHubCard());
    EXPECT_FALSE(page.button("sync.enabled")->isChecked());
    EXPECT_EQ(page.text("sync.statusTitle"), QStringLiteral("Sync disabled"));
    EXPECT_FALSE(page.shown("sync.lastSynced"));
    EXPECT_FALSE(page.shown("sync.syncNow"));
    // Opening the page must only read the state and never start an operation by itself.
    EXPECT_TRUE(sync.calls.isEmpty());
}

TEST(SyncSettingsView, OpenedWithGitHubOnShowsTheStoredConnection)
{
    // The whole state is set before the page exists, so this covers what the page reads on
    // opening, not its reaction to changes.
    FakeSync sync;
    sync.setConfiguration(QStringLiteral("wrenfold"), QStringLiteral("tamberplan-data"));
    sync.setToken(true);
    sync.set(PlannerSyncMode::github);
    sync.setLast(QDateTime(QDate(2026, 9, 14), QTime(9, 5)));
    Page page(sync);
    EXPECT_EQ(page.view->provider(), PlannerSyncMode::github);
    EXPECT_TRUE(page.gitHubCard());
    EXPECT_EQ(page.edit("sync.github.owner")->text(), QStringLiteral("wrenfold"));
    EXPECT_EQ(page.edit("sync.github.repository")->text(), QStringLiteral("tamberplan-data"));
    // The saved token is not put into the field; only the placeholder hints that one exists and
    // may be replaced.
    EXPECT_EQ(page.edit("sync.github.token")->text(), QString());
    EXPECT_EQ(page.edit("sync.github.token")->placeholderText(), QStringLiteral("New token (optional)"));
    EXPECT_EQ(page.edit("sync.github.token")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page.button("sync.github.save")->text(), QStringLiteral("Save connection & sync"));
    EXPECT_TRUE(page.shown("sync.github.forget"));
    EXPECT_EQ(page.text("sync.statusTitle"), QStringLiteral("GitHub sync"));
    // The character before AM is U+202F, a narrow no-break space; an ordinary space would not
    // match.
    EXPECT_EQ(page.text("sync.lastSynced"), QStringLiteral("Last synced Sep 14, 2026, 9:05\u202fAM"));
    EXPECT_TRUE(sync.calls.isEmpty());

    // Turning sync off hides the last sync and "Sync now", though the time is kept.
    page.click("sync.enabled");
    EXPECT_EQ(sync.calls, QStringList{QStringLiteral("disable")});
    EXPECT_FALSE(page.shown("sync.lastSynced"));
    EXPECT_FALSE(page.shown("sync.syncNow"));
    EXPECT_EQ(page.view->provider(), PlannerSyncMode::github);  // off keeps the service shown
}

TEST(SyncSettingsView, ChoosingTheOtherServiceTurnsARunningOneOffAndEmptiesTheToken)
{
    FakeSync sync;
    sync.setConfiguration(QStringLiteral("wrenfold"), QStringLiteral("data"));
    sync.set(PlannerSyncMode::iCloud);
    Page page(sync);
    EXPECT_EQ(page.view->provider(), PlannerSyncMode::iCloud);
    EXPECT_TRUE(page.button("sync.enabled")->isChecked());
    // Index 1 is GitHub. iCloud is running, so this choice has to stop it, and GitHub must not
    // start until the user asks for it.
    page.pick(1);
    EXPECT_EQ(sync.calls, QStringList{QStringLiteral("disable")});
    EXPECT_TRUE(page.gitHubCard());
    EXPECT_FALSE(page.button("sync.enabled")->isChecked());
    // This sentence is set by FakeSync::disable, so seeing it here shows that the page follows a
    // status change made while it is open.
    EXPECT_EQ(page.text("sync.status"), QStringLiteral("Sync is off. Local data and existing cloud copies are kept."));
    EXPECT_EQ(page.edit("sync.github.owner")->text(), QStringLiteral("wrenfold"));  // filled on appearance

    // While off, choosing only switches the card and empties a typed token.
    page.edit("sync.github.token")->setText(QStringLiteral("typed"));
    page.pick(0);
    EXPECT_FALSE(page.gitHubCard());
    EXPECT_EQ(page.edit("sync.github.token")->text(), QString());
    // Still the single entry from the first choice: switching services while sync is off asks for
    // nothing.
    EXPECT_EQ(sync.calls, QStringList{QStringLiteral("disable")});
}

TEST(SyncSettingsView, GitHubSaveFlow)
{
    FakeSync sync;
    Page page(sync);
    // Sync is off here, so choosing GitHub logs nothing and the calls that follow come from the
    // switch and the buttons.
    page.pick(1);
    page.edit("sync.github.owner")->setText(QStringLiteral(" wrenfold"));
    page.edit("sync.github.repository")->setText(QStringLiteral("data"));
    // Typed with a space, the save button stays disabled; the switch hands the text over as typed.
    EXPECT_FALSE(page.button("sync.github.save")->isEnabled());
    page.click("sync.enabled");
    // An ASSERT, because the next line reads the first entry and would go out of range if the
    // switch had not called enableGitHub.
    ASSERT_EQ(sync.gitHubArguments.size(), 1);
    EXPECT_EQ(sync.gitHubArguments[0], (QStringList{QStringLiteral(" wrenfold"), QStringLiteral("data"), QString()}));
    // Refused (no token anywhere): off, and every field keeps its text.
    EXPECT_FALSE(page.button("sync.enabled")->isChecked());
    EXPECT_EQ(page.edit("sync.github.owner")->text(), QStringLiteral(" wrenfold"));
    // The accent colour marks an error, so this shows that the refusal reached the label as an
    // error and not just as text.
    EXPECT_EQ(page.find<QLabel>("sync.status")->palette().color(QPalette::WindowText), AppPalette::accent());

    page.edit("sync.github.owner")->setText(QStringLiteral("wrenfold"));
    page.edit("sync.github.token")->setText(QStringLiteral("github_pat_x"));
    ASSERT_TRUE(page.button("sync.github.save")->isEnabled());
    EXPECT_EQ(page.button("sync.github.save")->text(), QStringLiteral("Save & enable GitHub sync"));
    // The owner now has no space and a token is typed, so enableGitHub gets past its check and
    // sets configuration, token flag and mode.
    page.click("sync.github.save");
    // A successful save empties the token field, unlike the refusal above, which left the fields
    // as typed.
    EXPECT_EQ(page.edit("sync.github.token")->text(), QString());
    EXPECT_EQ(page.edit("sync.github.token")->placeholderText(), QStringLiteral("New token (optional)"));
    EXPECT_TRUE(page.shown("sync.github.forget"));
    EXPECT_EQ(page.button("sync.github.save")->text(), QStringLiteral("Save connection & sync"));
    EXPECT_TRUE(page.button("sync.enabled")->isChecked());
    EXPECT_EQ(page.text("sync.statusTitle"), QStringLiteral("GitHub sync"));

    // Forgetting the token turns GitHub sync off and leaves the picker on GitHub.
    page.edit("sync.github.token")->setText(QStringLiteral("half typed"));
    // The half-typed text must go too, although it was never saved.
    page.click("sync.github.forget");
    EXPECT_FALSE(page.button("sync.enabled")->isChecked());
    EXPECT_EQ(page.text("sync.statusTitle"), QStringLiteral("Sync disabled"));
    EXPECT_EQ(page.view->provider(), PlannerSyncMode::github);
    EXPECT_EQ(page.edit("sync.github.token")->text(), QString());
    EXPECT_FALSE(page.shown("sync.github.forget"));
}

TEST(SyncSettingsView, ARunningExchangeAndErrorsShowInTheStatusCard)
{
    FakeSync sync;
    sync.setConfiguration(QStringLiteral("wrenfold"), QStringLiteral("data"));
    sync.set(PlannerSyncMode::github);
    Page page(sync);
    sync.setSyncingNow(true);
    EXPECT_TRUE(page.shown("sync.spinner"));
    // While an exchange runs, the two buttons that would start another are locked, but the switch
    // and the service picker stay usable so that the user can still turn sync off.
    EXPECT_FALSE(page.button("sync.syncNow")->isEnabled());
    EXPECT_FALSE(page.button("sync.github.save")->isEnabled());
    EXPECT_TRUE(page.button("sync.enabled")->isEnabled());
    EXPECT_TRUE(page.find("sync.service")->isEnabled());
    sync.setSyncingNow(false);
    EXPECT_FALSE(page.shown("sync.spinner"));
    page.click("sync.syncNow");
    EXPECT_EQ(sync.calls.last(), QStringLiteral("syncNow"));

    auto* status = page.find<QLabel>("sync.status");
    sync.setStatus(QStringLiteral("Another device is updating the sync file."), true);
    EXPECT_EQ(status->text(), QStringLiteral("Another device is updating the sync file."));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), AppPalette::accent());
    // The same text again with only the error flag changed: the colour must follow the flag even
    // when the message does not change.
    sync.setStatus(QStringLiteral("Another device is updating the sync file."), false);
    EXPECT_EQ(status->palette().color(QPalette::WindowText), AppPalette::secondaryInk());
}

TEST(SyncSettingsView, ICloudIsOfferedAndItsCapabilityFailureShows)
{
    FakeSync sync;
    Page page(sync);
    page.click("sync.enabled");
    EXPECT_EQ(sync.calls, QStringList{QStringLiteral("enableICloud")});
    sync.setStatus(QStringLiteral("iCloud sync is not available in this build."), true);
    // The error does not alter the mode, which enableICloud already set, so the switch stays on
    // and the title names iCloud while the status shows the failure.
    EXPECT_TRUE(page.button("sync.enabled")->isChecked());
    EXPECT_EQ(page.text("sync.statusTitle"), QStringLiteral("iCloud sync"));
    EXPECT_EQ(page.find<QLabel>("sync.status")->palette().color(QPalette::WindowText), AppPalette::accent());
}

TEST(SyncSettingsView, LinksOpenGitHubAndTheGuideOpensCollapsedAndCloses)
{
    FakeSync sync;
    Page page(sync);
    page.pick(1);
    QList<QUrl> opened;
    // Catches the links in a list instead of opening a browser. Returning true reports each one as
    // opened.
    const auto previous = platform::setLinkOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    page.click("sync.github.createRepository");
    page.click("sync.github.createToken");
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("https://github.com/new")),
                                   QUrl(QStringLiteral("https://github.com/settings/personal-access-tokens/new"))}));

    // Opened twice to cover both ways of closing, the Done button and then Escape. The second
    // round also shows that the guide starts collapsed again after the section was expanded in the
    // first.
    for (int opening = 0; opening < 2; ++opening) {
        page.click("sync.github.setupGuide");
        GitHubSyncSetupGuide* guide = page.view->guide();
        ASSERT_NE(guide, nullptr);
        EXPECT_TRUE(guide->isVisible());
        EXPECT_EQ(guide->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(guide->isTroubleshootingExpanded());
        EXPECT_FALSE(guide->findChild<QWidget*>(QStringLiteral("sync.github.guide.help"))->isVisibleTo(guide));
        guide->findChild<QAbstractButton*>(QStringLiteral("sync.github.guide.havingTrouble"))->click();
        EXPECT_TRUE(guide->findChild<QWidget*>(QStringLiteral("sync.github.guide.help"))->isVisibleTo(guide));
        // Wider than the content may become, so the width check below meets the limit itself and
        // not merely the size of the window.
        guide->resize(1000, 700);
        QCoreApplication::processEvents();
        EXPECT_EQ(guide->content()->width(), GitHubSyncSetupGuide::kMaximumContentWidth);
        guide->findChild<QAbstractButton*>(QStringLiteral("sync.github.guide.docs"));
        guide->findChild<QAbstractButton*>(QStringLiteral("sync.github.guide.repositoryHelp"))->click();
        if (opening == 0)
            guide->findChild<QAbstractButton*>(QStringLiteral("sync.github.guide.done"))->click();
        else
            QTest::keyClick(guide, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // The page must let go of the guide once it closes; otherwise the second round could get
        // the old, expanded one.
        EXPECT_EQ(page.view->guide(), nullptr);
    }
    EXPECT_EQ(opened.last().host(), QStringLiteral("docs.github.com"));
    // The opener refers to the local list, so the previous one has to be back before this test
    // returns.
    platform::setLinkOpener(previous);
    EXPECT_EQ(sync.calls, QStringList{});  // reading the guide changes nothing
}
