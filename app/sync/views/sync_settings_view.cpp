/*
 * Builds the sync page as three cards and keeps them in step with the coordinator. A click becomes
 * a call on the coordinator, and its changed signal comes back through onModeChanged() and
 * refresh(), which rewrites the widgets. The picked provider is the page's own state, apart from
 * the coordinator's mode, so a service can be shown while sync is off. Saving and forgetting the
 * token are coroutines that share one flag, so this page does not run both at once.
 */
#include "sync/views/sync_settings_view.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/live_status.h"
#include "kit/option_controls.h"
#include "kit/prominent_button.h"
#include "kit/text_fields.h"
#include "kit/themed_widgets.h"
#include "platform/foundation/formats.h"
#include "platform/ui/colors.h"
#include "platform/ui/link_opener.h"
#include "sync/views/github_sync_setup_guide.h"
#include "sync/views/sync_environment.h"

using platform::FontWeight;

namespace {

QWidget* card(QWidget* parent, const QString& name)
{
    auto* panel = new RoundedPanel(20, &AppPalette::card, parent);
    panel->setObjectName(name);
    // The padding sits on the panel itself. The layout's own margins are zeroed because Qt would
    // add them to these 18 pixels.
    panel->setContentsMargins(18, 18, 18, 18);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    return panel;
}

// Valid only for widgets made by card(): the unchecked cast relies on their layout being a
// QVBoxLayout.
QVBoxLayout* cardColumn(QWidget* card)
{
    return static_cast<QVBoxLayout*>(card->layout());
}

// A label with its symbol before it, the symbol as tall as the text beside it.
QWidget* symbolTitle(const QString& symbol, const QString& text, const QFont& font, ColorFn color,
                     SymbolBadge** badgeOut = nullptr, ThemedLabel** labelOut = nullptr)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const int side = QFontMetrics(font).height();
    // Qt reports a point size of -1 for a font that was sized in pixels, so the pixel size stands
    // in for it.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize();
    auto* badge = new SymbolBadge(symbol, symbolPointsBesideText(points), color, QSize(side, side));
    badge->setFixedSize(side, side);
    auto* label = new ThemedLabel(text, font, color, true);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    layout->addWidget(label, 1);
    // The row owns both widgets. The status header asks for these pointers because refresh() later
    // changes its symbol and title.
    if (badgeOut)
        *badgeOut = badge;
    if (labelOut)
        *labelOut = label;
    return row;
}

ThemedLabel* note(const QString& text, double points, FontWeight weight = FontWeight::Regular)
{
    return new ThemedLabel(text, roundedTextFont(points, weight), &AppPalette::secondaryInk, true);
}

QLineEdit* field(const QString& placeholder, const QString& name)
{
    auto* edit = new SoftLineEdit;
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    // Names and tokens are typed exactly: no completion, no correction.
    edit->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    return edit;
}

TextButton* linkButton(const QString& text, const QString& name, const QUrl& url)
{
    auto* button = new TextButton(text, roundedTextFont(13, FontWeight::Semibold), &AppPalette::accent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The address is captured by value, and with the button as context the connection ends when
    // the button is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button, [url] { platform::openLink(url); });
    return button;
}

}  // namespace

QString lastSyncedText(const QDateTime& at)
{
    // In a Unicode date skeleton the letter j asks for the hour in the locale's preferred 12- or
    // 24-hour cycle, and the order of the letters does not fix the order of the output.
    return platform::skeletonText(at, QStringLiteral("yMMMdjmm"));
}

// All widgets are built before the first refresh(), which uses them without null checks. A widget
// added to refresh() must therefore be created above that call.
SyncSettingsView::SyncSettingsView(PlannerSyncObservable* sync, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("syncSettingsView"));
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(16);

    // Card 1: the service.
    QWidget* service = card(this, QStringLiteral("sync.serviceCard"));
    cardColumn(service)->addWidget(symbolTitle(QStringLiteral("arrow.triangle.2.circlepath"), tr("SYNC"),
                                           roundedTextFont(12, FontWeight::Bold), &AppPalette::secondaryInk));
    m_switch = new SwitchRow(tr("Sync between devices"));
    m_switch->setObjectName(QStringLiteral("sync.enabled"));
    m_switch->setCheckable(true);
    // Unlike toggled, clicked is not emitted by setChecked(), so refresh() can correct the switch
    // without starting or stopping sync.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { onSwitch(on); });
    cardColumn(service)->addWidget(m_switch);
    cardColumn(service)->addWidget(
        note(tr("Disabled by default. Turning sync on merges your timetable, tasks, tags, grades, and blocked times "
                "with the chosen account. Enable the same service on each device."),
             13));
    m_picker = new SegmentedPicker({tr("iCloud"), tr("GitHub")});
    m_picker->setObjectName(QStringLiteral("sync.service"));
    m_picker->setAccessibleName(tr("Sync service"));
    m_picker->setCurrentIndex(0);
    // Index 0 is iCloud and 1 is GitHub, here and again in refresh(). Moving or adding a segment
    // means changing both places.
    connect(m_picker, &SegmentedPicker::picked, this,
            [this](int index) { changeProvider(index == 1 ? PlannerSyncMode::github : PlannerSyncMode::iCloud); });
    cardColumn(service)->addWidget(m_picker);
    cardColumn(service)->addWidget(note(tr("Appearance and reminder permissions stay specific to each device."), 12));
    page->addWidget(service);

    // Card 2: the chosen service.
    m_serviceCards = new QWidget;
    auto* cards = new QVBoxLayout(m_serviceCards);
    cards->setContentsMargins(0, 0, 0, 0);
    QWidget* iCloud = card(m_serviceCards, QStringLiteral("sync.iCloudCard"));
    cardColumn(iCloud)->addWidget(symbolTitle(QStringLiteral("icloud"), tr("Your private iCloud account"),
                                          roundedTextFont(17, FontWeight::Bold), &AppPalette::ink));
    cardColumn(iCloud)->addWidget(
        note(tr("Use the same Apple Account on your iPhone, iPad, and Mac. No repository or token is needed. Sync "
                "uses your iCloud storage; if it is full, changes stay on this device until space is available."),
             14));

    QWidget* github = card(m_serviceCards, QStringLiteral("sync.gitHubCard"));
    QVBoxLayout* g = cardColumn(github);
    g->addWidget(symbolTitle(QStringLiteral("externaldrive.badge.icloud"), tr("Your private GitHub repository"),
                             roundedTextFont(17, FontWeight::Bold), &AppPalette::ink));
    g->addWidget(note(tr("Create a dedicated private repository with a README, then create a fine-grained personal "
                         "access token for that repository with Contents: Read and write. Use the same repository on "
                         "all devices."),
                      14));
    auto* guide = new FilledButton(
        QStringLiteral("questionmark.circle"), tr("Step-by-step setup guide"),
        roundedTextFont(14, FontWeight::Semibold), &AppPalette::accent,
        [] { return platform::withOpacity(AppPalette::accent(), 0.15); }, 9, QMargins(12, 7, 12, 7));
    guide->setObjectName(QStringLiteral("sync.github.setupGuide"));
    guide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(guide, &QAbstractButton::clicked, this, [this] { openGuide(); });
    g->addWidget(guide, 0, Qt::AlignLeft);
    m_owner = field(tr("Repository owner"), QStringLiteral("sync.github.owner"));
    m_repository = field(tr("Repository name"), QStringLiteral("sync.github.repository"));
    m_token = field(tr("Personal access token"), QStringLiteral("sync.github.token"));
    makeSecretField(m_token);
    // Whether the save button is enabled depends on the typed owner and repository, so each edit
    // runs refresh().
    for (QLineEdit* edit : {m_owner, m_repository, m_token}) {
        g->addWidget(edit);
        connect(edit, &QLineEdit::textChanged, this, [this] { refresh(); });
    }
    auto* links = new QHBoxLayout;
    links->setContentsMargins(0, 0, 0, 0);
    links->addWidget(linkButton(tr("Create repository"), QStringLiteral("sync.github.createRepository"),
                          QUrl(QStringLiteral("https://github.com/new"))));
    links->addStretch();
    links->addWidget(linkButton(tr("Create token"), QStringLiteral("sync.github.createToken"),
                          QUrl(QStringLiteral("https://github.com/settings/personal-access-tokens/new"))));
    g->addLayout(links);
    m_save = new ProminentTextButton(tr("Save & enable GitHub sync"), roundedTextFont(15, FontWeight::Semibold),
                                     &AppPalette::accent);
    m_save->setObjectName(QStringLiteral("sync.github.save"));
    // The returned task is dropped on purpose: a QCoro task starts running at once and carries on
    // without anyone holding it.
    connect(m_save, &QAbstractButton::clicked, this, [this] { saveGitHub(); });
    g->addWidget(m_save, 0, Qt::AlignLeft);
    m_forget = new TextButton(tr("Forget saved token"), roundedTextFont(13, FontWeight::Semibold),
                              &AppPalette::warning);
    m_forget->setObjectName(QStringLiteral("sync.github.forget"));
    m_forget->setCursor(Qt::PointingHandCursor);
    connect(m_forget, &QAbstractButton::clicked, this, [this] { forgetToken(); });
    g->addWidget(m_forget, 0, Qt::AlignLeft);
    g->addWidget(note(tr("The token stays in this device’s Keychain; enter a token on each device. Planner data is "
                         "stored in tamberplan-sync.json and in the repository’s commit history. Keep the repository "
                         "private; deletions in the app do not erase old commits."),
                      12));
    cards->addWidget(iCloud);
    cards->addWidget(github);
    m_iCloudCard = iCloud;
    m_gitHubCard = github;
    page->addWidget(m_serviceCards);

    // Card 3: the status.
    QWidget* status = card(this, QStringLiteral("sync.statusCard"));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->addWidget(symbolTitle(QStringLiteral("iphone"), tr("Sync disabled"), roundedTextFont(16, FontWeight::Bold),
                                  &AppPalette::ink, &m_headerSymbol, &m_headerTitle),
                      1);
    m_headerTitle->setObjectName(QStringLiteral("sync.statusTitle"));
    m_spinner = new ActivitySpinner(&AppPalette::secondaryInk);
    m_spinner->setObjectName(QStringLiteral("sync.spinner"));
    m_spinner->setFixedSize(22, 22);
    header->addWidget(m_spinner);
    cardColumn(status)->addLayout(header);
    m_status = note(QString(), 14);
    m_status->setObjectName(QStringLiteral("sync.status"));
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cardColumn(status)->addWidget(m_status);
    m_lastSynced = note(QString(), 12);
    m_lastSynced->setObjectName(QStringLiteral("sync.lastSynced"));
    cardColumn(status)->addWidget(m_lastSynced);
    m_syncNow = new ProminentTextButton(tr("Sync now"), roundedTextFont(15, FontWeight::Semibold), &AppPalette::accent);
    m_syncNow->setObjectName(QStringLiteral("sync.syncNow"));
    // m_sync is a QPointer and turns null if the coordinator is destroyed, hence the check at the
    // time of the click.
    connect(m_syncNow, &QAbstractButton::clicked, this, [this] {
        if (m_sync)
            m_sync->syncNow();
    });
    cardColumn(status)->addWidget(m_syncNow, 0, Qt::AlignLeft);
    cardColumn(status)->addWidget(
        note(tr("Sync runs after edits, when you open the app, and about once a minute while it is active. Open "
                "TamberPlan on another device to receive changes. Turning sync off keeps local data and existing "
                "cloud copies."),
             12));
    page->addWidget(status);
    page->addStretch();

    // Without a coordinator here, showEvent() looks one up later. refresh() is needed either way,
    // since until now both service cards and the spinner are in their construction state.
    if (sync)
        attach(sync);
    refresh();
}

// Starts following a coordinator; null and the one already followed are ignored. It does not
// disconnect a former one, so both callers use it only while m_sync is null.
void SyncSettingsView::attach(PlannerSyncObservable* sync)
{
    if (m_sync == sync || !sync)
        return;
    m_sync = sync;
    // Starting from the current mode keeps the first changed signal from being taken for a change
    // of mode.
    m_seenMode = sync->mode();
    // onModeChanged() goes first because it may move m_provider, which refresh() then draws.
    connect(sync, &PlannerSyncObservable::changed, this, [this] {
        onModeChanged();
        refresh();
    });
}

void SyncSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running appear() for them would overwrite an owner or repository the user is still
    // typing.
    if (event->spontaneous())
        return;
    // By the time the page is shown it sits in its window, so the walk up the parents can reach
    // the root. In the constructor the parent chain may still be incomplete.
    if (!m_sync)
        attach(plannerSyncEnvironment(this));
    appear();
}

// Brings the page in line with the coordinator whenever it comes on screen. Unsaved owner and
// repository texts give way to the stored ones.
void SyncSettingsView::appear()
{
    if (!m_sync)
        return;
    m_seenMode = m_sync->mode();
    // Disabled counts as iCloud here. With sync off and GitHub picked earlier, showing the page
    // again moves the picker back to iCloud. With sync on, the result equals the mode, so the
    // changeProvider() call below does not turn sync off.
    const PlannerSyncMode shown =
        m_sync->mode() == PlannerSyncMode::github ? PlannerSyncMode::github : PlannerSyncMode::iCloud;
    if (shown != m_provider)
        changeProvider(shown);
    m_owner->setText(m_sync->github().owner);
    m_repository->setText(m_sync->github().repository);
    // setText() emits textChanged, and so refreshes, only when the text differs. This call covers
    // the case where neither field changed.
    refresh();
}

void SyncSettingsView::onModeChanged()
{
    const PlannerSyncMode mode = m_sync->mode();
    // The changed signal does not say what changed. Without this check, a signal that arrives
    // while the old mode still stands would pull a newly picked provider back.
    if (mode == m_seenMode)
        return;
    m_seenMode = mode;
    // Off keeps the picker on the service last used or chosen.
    if (mode != PlannerSyncMode::disabled && mode != m_provider)
        changeProvider(mode);
}

void SyncSettingsView::changeProvider(PlannerSyncMode provider)
{
    // Picking the current service again leaves sync running and keeps a typed token.
    if (provider == m_provider)
        return;
    // Set before disable(), so that a changed signal sent from inside that call already finds the
    // new choice.
    m_provider = provider;
    // Choosing the other service turns the running one off; a typed token never follows along.
    if (m_sync && m_sync->mode() != PlannerSyncMode::disabled && m_sync->mode() != provider)
        m_sync->disable();
    m_token->clear();
    refresh();
}

// iCloud can be enabled directly, but GitHub needs its connection, so switching it on takes the
// same path as the save button and uses the typed fields.
void SyncSettingsView::onSwitch(bool on)
{
    if (!m_sync)
        return;
    if (!on)
        m_sync->disable();
    else if (m_provider == PlannerSyncMode::iCloud)
        m_sync->enableICloud();
    else
        saveGitHub();
    // The click has already flipped the switch; refresh() sets it back to what the coordinator's
    // mode says. If enabling GitHub is still pending and the mode is still disabled, the switch
    // shows off until a later change.
    refresh();
}

// Hands the typed connection to the coordinator and waits for its answer. A second call, or one
// made while forgetToken() is waiting, returns without doing anything.
QCoro::Task<> SyncSettingsView::saveGitHub()
{
    if (!m_sync || m_credentialCallRunning)
        co_return;
    // The page may be destroyed while the coroutine is suspended. After the co_await no member may
    // be touched until this pointer has been checked.
    QPointer<SyncSettingsView> self(this);
    // Set before the call and followed by refresh(), which disables the switch and both credential
    // buttons while it runs.
    m_credentialCallRunning = true;
    refresh();
    // text() returns copies, so typing during the wait does not alter what was submitted.
    const bool saved = co_await m_sync->enableGitHub(m_owner->text(), m_repository->text(), m_token->text());
    if (!self)
        co_return;
    m_credentialCallRunning = false;
    // A refused save keeps every typed text, the token included, to be corrected.
    if (saved)
        m_token->clear();
    refresh();
}

// Follows the pattern of saveGitHub(), including the shared flag and the check after the wait. It
// looks at no result, so a typed token is cleared as soon as the call has returned.
QCoro::Task<> SyncSettingsView::forgetToken()
{
    if (!m_sync || m_credentialCallRunning)
        co_return;
    QPointer<SyncSettingsView> self(this);
    m_credentialCallRunning = true;
    refresh();
    co_await m_sync->forgetGitHubToken();
    if (!self)
        co_return;
    m_credentialCallRunning = false;
    m_token->clear();
    refresh();
}

void SyncSettingsView::openGuide()
{
    // Non-null while a guide is open, so a second click does not stack another dialog.
    if (m_guide)
        return;
    // A new guide at each opening, so its troubleshooting starts collapsed every time.
    m_guide = new GitHubSyncSetupGuide(this);
    // The dialog is still emitting its own signal here, so it is deleted later, from the event
    // loop. The pointer is cleared at once, which lets guide() report null and a new guide be
    // opened before that deletion happens.
    connect(m_guide, &QDialog::finished, this, [this] {
        if (m_guide)
            m_guide->deleteLater();
        m_guide = nullptr;
    });
    // open() returns immediately, so the clean-up has to hang on the finished signal rather than
    // follow this call.
    m_guide->open();
}

// Redraws everything from the coordinator, the picked provider, the typed fields and the
// running-call flag, so it may be called at any time after construction. It must not set the text
// of the three fields: their textChanged signal leads back here.
void SyncSettingsView::refresh()
{
    m_picker->setCurrentIndex(m_provider == PlannerSyncMode::github ? 1 : 0);
    const int card = m_provider == PlannerSyncMode::github ? 1 : 0;
    m_iCloudCard->setVisible(card == 0);
    m_gitHubCard->setVisible(card == 1);
    // Without a coordinator the page reads as disabled, with no sync running and no saved token.
    const PlannerSyncMode mode = m_sync ? m_sync->mode() : PlannerSyncMode::disabled;
    const bool on = mode != PlannerSyncMode::disabled;
    const bool syncing = m_sync && m_sync->isSyncing();
    const bool savedToken = m_sync && m_sync->hasSavedToken();

    {
        // Keeps this programmatic change from being announced as a toggle.
        const QSignalBlocker block(m_switch);
        m_switch->setChecked(on);
    }
    m_switch->setEnabled(!m_credentialCallRunning);
    m_token->setPlaceholderText(savedToken ? tr("New token (optional)") : tr("Personal access token"));
    m_token->setAccessibleName(m_token->placeholderText());
    m_save->setText(mode == PlannerSyncMode::github ? tr("Save connection & sync") : tr("Save & enable GitHub sync"));
    m_save->setAccessibleName(m_save->text());
    // The two captions differ in length, so the layout is told to ask for the button's size again.
    m_save->updateGeometry();
    // The token is not part of this condition. With one already saved the field may stay empty, as
    // its placeholder says.
    m_save->setEnabled(!syncing && !m_credentialCallRunning
                       && GitHubSyncConfiguration{m_owner->text(), m_repository->text()}.isValid());
    m_forget->setVisible(savedToken);
    m_forget->setEnabled(!m_credentialCallRunning);

    m_headerSymbol->setSymbol(on ? QStringLiteral("arrow.triangle.2.circlepath") : QStringLiteral("iphone"));
    m_headerTitle->setText(on ? title(mode) + QStringLiteral(" sync") : tr("Sync disabled"));
    m_spinner->setVisible(syncing);
    setLiveStatusText(m_status, m_sync ? m_sync->statusMessage() : QString());
    m_status->setColorFn(m_sync && m_sync->hasError() ? ColorFn(&AppPalette::accent) : ColorFn(&AppPalette::secondaryInk));
    // If on is true there is a coordinator, because mode falls back to disabled without one;
    // m_sync can therefore be dereferenced. With sync off the line is hidden even if a last time
    // is known.
    const bool showsLast = on && m_sync->lastSync().has_value();
    m_lastSynced->setVisible(showsLast);
    if (showsLast)
        m_lastSynced->setText(tr("Last synced %1").arg(lastSyncedText(*m_sync->lastSync())));
    m_syncNow->setVisible(on);
    m_syncNow->setEnabled(!syncing);
}
