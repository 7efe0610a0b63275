/*
 * Builds a dialog that explains GitHub sync setup as a scrolling column of cards under a fixed
 * title bar. The constructor makes the whole page once: small helpers return labels, rows, cards
 * and links without a parent, and the layouts they are added to give them one. After that the one
 * state that changes is the checked flag of the troubleshooting button, which shows or hides the
 * help below it. The guide reads and changes no sync settings; its links go out through
 * platform::openLink. The dialog paints the canvas itself, so the scroll area above it must stay
 * transparent.
 */
#include "sync/views/github_sync_setup_guide.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/accent_dot.h"
#include "kit/kit_button.h"
#include "kit/text_fields.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "platform/ui/link_opener.h"

using platform::FontWeight;

namespace {

// The palette entry is passed as a function and not as a colour read now, which leaves the lookup
// to the label.
ThemedLabel* explanation(const QString& text)
{
    auto* label = new ThemedLabel(text, roundedTextFont(14, FontWeight::Regular), &AppPalette::secondaryInk, true);
    // This replaces QLabel's default flags: the text can be selected and copied with the mouse,
    // and the label stays out of the Tab order.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A 5-point accent dot level with the first line, then the text.
QWidget* instruction(const QString& text)
{
    // The row has no parent yet. It gets one when the caller adds it to a card's layout, and the
    // card then deletes it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* dot = new AccentDot(5, &AppPalette::accent);
    auto* dotBox = new QVBoxLayout;
    // The dot is 5 high, so a top margin of 7 puts its centre at 9.5, about the middle of the
    // first 14-point line. The stretch under it keeps it there when the text runs over several
    // lines.
    dotBox->setContentsMargins(0, 7, 0, 0);
    dotBox->addWidget(dot);
    dotBox->addStretch();
    layout->addLayout(dotBox);
    // The stretch factor gives the text all the width that the dot leaves.
    layout->addWidget(explanation(text), 1, Qt::AlignTop);
    return row;
}

// The base of all the sections on a card. The name becomes the object name by which the card can
// be found.
RoundedPanel* card(const QString& name)
{
    auto* panel = new RoundedPanel(18, &AppPalette::card);
    panel->setObjectName(name);
    // The inset belongs to the panel. A layout works inside its widget's contents margins, so its
    // own margins are cleared below; otherwise the style's default would be added to the 18.
    panel->setContentsMargins(18, 18, 18, 18);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return panel;
}

// Only for panels from card() or step(), which install a QVBoxLayout. The cast does not check, so
// a widget with another kind of layout must not be passed.
QVBoxLayout* column(QWidget* card)
{
    return static_cast<QVBoxLayout*>(card->layout());
}

// A step card: the number in an accent circle, the title level with it, then the content.
RoundedPanel* step(int number, const QString& title, const QString& name)
{
    // The header goes in first, so whatever the caller adds through column() lands below it.
    RoundedPanel* panel = card(name);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    auto* badge = new NumberBadge(number);
    badge->setFixedSize(28, 28);
    // Aligned to the top, the badge stays beside the first line if the title needs more than one.
    header->addWidget(badge, 0, Qt::AlignTop);
    auto* heading = new ThemedLabel(title, roundedTextFont(17, FontWeight::Bold), &AppPalette::ink, true);
    heading->setContentsMargins(0, 3, 0, 0);
    header->addWidget(heading, 1);
    column(panel)->addLayout(header);
    return panel;
}

TextButton* link(const QString& text, const QString& name, const QUrl& url)
{
    auto* button = new TextButton(text, roundedTextFont(14, FontWeight::Regular), &AppPalette::accent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    // The lambda keeps its own copy of the address, because the parameter is gone by the time of a
    // click. With the button as context, the connection ends when the button is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button, [url] { platform::openLink(url); });
    return button;
}

// One line of the sample form: the stretch between the two labels pushes the field's name to the
// left edge and its value to the right.
QWidget* exampleField(const QString& label, const QString& value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* name = new ThemedLabel(label, roundedTextFont(12, FontWeight::Semibold), &AppPalette::ink);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The system's fixed font comes with a size of its own; 12 brings it in line with the name
    // beside it.
    mono.setPointSizeF(12);
    auto* shown = new ThemedLabel(value, mono, &AppPalette::ink);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(name);
    layout->addStretch();
    layout->addWidget(shown);
    return row;
}

QWidget* help(const QString& title, const QString& detail)
{
    auto* item = new QWidget;
    auto* layout = new QVBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    // The gap of 5 is smaller than the 14 between help items, so an answer reads as part of its
    // own question.
    layout->setSpacing(5);
    layout->addWidget(new ThemedLabel(title, roundedTextFont(14, FontWeight::Semibold), &AppPalette::ink, true));
    layout->addWidget(explanation(detail));
    return item;
}

// The disclosure row of "Having trouble?": its title and a chevron that turns when expanded.
class DisclosureButton : public KitButton {
public:
    explicit DisclosureButton(const QString& text)
    {
        setText(text);
        // The checked state is the expanded state. A click or the space key flips it and emits
        // toggled, which the guide connects to the help block.
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
        // paintEvent() reads the palette at each paint, so a theme change needs nothing more than
        // a repaint.
        repaintOnThemeChange(this);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // The width adds 40 to the text: 28 that paintEvent() keeps free for the chevron and 12 to
        // spare. The height has a floor of 28: a font 18 high gives 26 and is raised to 28, while
        // one 24 high gives 32.
        return {fm.horizontalAdvance(text()) + 40, std::max(fm.height() + 8, 28)};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The button is drawn entirely here, without the base class, so each visible state needs
        // its own drawing below.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font());
        p.setPen(AppPalette::ink());
        // The text stops 28 before the right edge and the chevron's box starts 22 before it. In a
        // button 200 wide, the text ends at 172 and the chevron takes 178 to 196.
        p.drawText(rect().adjusted(0, 0, -28, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
        paintSymbol(p, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                    QRectF(width() - 22, 0, 18, height()), 13, AppPalette::accent());
        // Without this ring a keyboard user could not see that the button has the focus.
        if (hasFocus()) {
            p.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5));
            // A brush left over from earlier drawing would fill the ring and cover the text.
            p.setBrush(Qt::NoBrush);
            // The inset of 1 leaves room for the outer half of the pen, 0.75, which the widget's
            // edge would otherwise clip.
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
        }
    }
};

}  // namespace

GitHubSyncSetupGuide::GitHubSyncSetupGuide(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("githubSyncSetupGuide"));
    setWindowTitle(tr("GitHub sync setup"));
    // Blocks the window it was opened from while the application's unrelated windows stay usable.
    setWindowModality(Qt::WindowModal);
    // A width of 720 less the margins of 20 on both sides gives the column its full 680, before
    // any scroll bar takes its share.
    resize(720, 760);
    repaintOnThemeChange(this);

    auto* outer = new QVBoxLayout(this);
    // No margins here, so the scroll area reaches the window's edges; the bar and the page bring
    // their own.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The bar: the title small and centred, "Done" as the confirming action.
    auto* bar = new QWidget;
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 10, 20, 6);
    auto* barTitle = new ThemedLabel(tr("GitHub sync setup"), roundedTextFont(15, FontWeight::Semibold), &AppPalette::ink);
    auto* done = new TextButton(tr("Done"), roundedTextFont(15, FontWeight::Semibold), &AppPalette::accent);
    done->setObjectName(QStringLiteral("sync.github.guide.done"));
    done->setCursor(Qt::PointingHandCursor);
    // The dialog takes no input, so accepting it just closes it.
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    // An empty widget as wide as the button balances the bar, so the equal stretches centre the
    // title on the window. With a button 40 wide and no counterpart, the title would sit about 20
    // too far left.
    auto* balance = new QWidget;
    balance->setFixedWidth(done->sizeHint().width());
    barLayout->addWidget(balance);
    barLayout->addStretch();
    barLayout->addWidget(barTitle);
    barLayout->addStretch();
    barLayout->addWidget(done);
    outer->addWidget(bar);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("sync.github.guide.content"));
    m_content->setMaximumWidth(kMaximumContentWidth);
    // The sections appear in the order in which they are added here.
    auto* sections = new QVBoxLayout(m_content);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(16);

    // Introduction, not on a card.
    auto* intro = new QVBoxLayout;
    intro->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->setSpacing(6);
    const QFont headingFont = roundedTextFont(19, FontWeight::Bold);
    // The symbol gets a square as high as one line of the heading, so the two line up whatever the
    // font's real height is.
    const int side = QFontMetrics(headingFont).height();
    heading->addWidget(new SymbolBadge(QStringLiteral("arrow.triangle.2.circlepath"), symbolPointsBesideText(19),
                                       &AppPalette::ink, QSize(side, side)));
    heading->addWidget(new ThemedLabel(tr("Set up once, connect every device"), headingFont, &AppPalette::ink, true), 1);
    intro->addLayout(heading);
    intro->addWidget(explanation(tr("You’ll need a GitHub account and a private repository to hold your planner. A "
                                    "repository is a folder stored on GitHub. No Git commands or extra software are "
                                    "needed.")));
    intro->addWidget(explanation(tr("Your sync setting stays as it is while you read. When you’re ready, select Done "
                                    "to return to the connection fields.")));
    sections->addLayout(intro);

    RoundedPanel* repository = step(1, tr("Create a private repository"), QStringLiteral("sync.github.guide.repository"));
    column(repository)->addWidget(explanation(tr("Open GitHub using the button below and sign in, or create an account "
                                                 "first.")));
    // QT_TR_NOOP marks the literals for the translation tools and leaves them untranslated;
    // tr(text) looks them up in the loop. Passing tr() a variable alone would hide the strings
    // from those tools.
    for (const char* text : {QT_TR_NOOP("Choose your account as Owner and name the repository tamberplan-data, or "
                                        "another name you’ll recognize."),
                             QT_TR_NOOP("Choose Private and turn on Add a README file so the repository starts with a "
                                        "default branch."),
                             QT_TR_NOOP("Select Create repository. Keep this repository dedicated to your planner "
                                        "data.")})
        column(repository)->addWidget(instruction(tr(text)));
    // Left alignment keeps the link at its own width. Without it the button could stretch across
    // the card and react to clicks far from its text.
    column(repository)->addWidget(link(tr("Open GitHub’s new repository page"),
                                       QStringLiteral("sync.github.guide.newRepository"),
                                       QUrl(QStringLiteral("https://github.com/new"))),
                                  0, Qt::AlignLeft);
    sections->addWidget(repository);

    // The order of the steps matters: this token is limited to the repository made in step 1, and
    // step 3 asks for the repository's owner and name as well as the token.
    RoundedPanel* token = step(2, tr("Create an access token"), QStringLiteral("sync.github.guide.token"));
    column(token)->addWidget(explanation(tr("The token lets TamberPlan read and update your repository. Use the button "
                                            "below, or find Settings → Developer settings → Personal access tokens → "
                                            "Fine-grained tokens on GitHub.")));
    for (const char* text :
         {QT_TR_NOOP("Choose Generate new token. Give it a name, such as TamberPlan iPhone, and select an expiration "
                     "date."),
          QT_TR_NOOP("Set Resource owner to the account that owns your repository."),
          QT_TR_NOOP("Under Repository access, choose Only select repositories and select your planner repository."),
          QT_TR_NOOP("Under Permissions, add the repository Contents permission and set it to Read and write."),
          QT_TR_NOOP("Select Generate token and copy the result before leaving the page. You’ll paste it into "
                     "TamberPlan next.")})
        column(token)->addWidget(instruction(tr(text)));
    column(token)->addWidget(link(tr("Open fine-grained token setup"), QStringLiteral("sync.github.guide.newToken"),
                                  QUrl(QStringLiteral("https://github.com/settings/personal-access-tokens/new"))),
                             0, Qt::AlignLeft);
    sections->addWidget(token);

    RoundedPanel* connection = step(3, tr("Connect TamberPlan"), QStringLiteral("sync.github.guide.connection"));
    column(connection)->addWidget(explanation(tr("Select Done to return to Settings → Sync → GitHub. Fill in the three "
                                                 "connection fields.")));
    // The sentence is joined from three pieces so that the host name stays out of translation. A
    // translation of the first piece must keep its final space, and one of the last must keep the
    // leading slash.
    column(connection)->addWidget(explanation(tr("For a repository at ") + QStringLiteral("github.com")
                                              + tr("/wrenfold/tamberplan-data, enter:")));
    // A panel in the canvas colour, set into the card, marks these rows as a sample and not as
    // fields to fill in here.
    auto* examples = new RoundedPanel(12, &AppPalette::canvas);
    examples->setObjectName(QStringLiteral("sync.github.guide.examples"));
    examples->setContentsMargins(12, 12, 12, 12);
    auto* exampleRows = new QVBoxLayout(examples);
    exampleRows->setContentsMargins(0, 0, 0, 0);
    exampleRows->setSpacing(10);
    // The owner and repository name repeat those in the sentence above, so change them together.
    // They are left untranslated as literal values, while the token row shows an instruction and
    // goes through tr().
    exampleRows->addWidget(exampleField(tr("Repository owner"), QStringLiteral("wrenfold")));
    exampleRows->addWidget(exampleField(tr("Repository name"), QStringLiteral("tamberplan-data")));
    exampleRows->addWidget(exampleField(tr("Personal access token"), tr("Paste your token")));
    column(connection)->addWidget(examples);
    column(connection)->addWidget(explanation(tr("Use your actual owner and repository name, without the full URL. The "
                                                 "token field takes the token you just generated, rather than your "
                                                 "GitHub password.")));
    // The button and status texts are quoted as plain words. Nothing ties them to the screens they
    // describe, so a new label there needs the same change here.
    column(connection)->addWidget(instruction(tr("Choose Save & enable GitHub sync. Wait for Up to date with GitHub in "
                                                 "the status card.")));
    column(connection)->addWidget(explanation(tr("TamberPlan creates tamberplan-sync.json automatically after its first "
                                                 "upload. There’s no need to create or edit that file yourself.")));
    sections->addWidget(connection);

    RoundedPanel* devices = step(4, tr("Connect your other devices"), QStringLiteral("sync.github.guide.devices"));
    // These steps take the same list form as above, so a new one needs its own QT_TR_NOOP to be
    // translated.
    for (const char* text :
         {QT_TR_NOOP("On each iPhone, iPad, or Mac, open Settings → Sync → GitHub and enter the same repository owner "
                     "and name."),
          QT_TR_NOOP("Enter an access token on each device. You can create a separate token for each device with the "
                     "same repository access and Contents permission."),
          QT_TR_NOOP("Choose Save & enable GitHub sync on each device. Existing planner data is merged.")})
        column(devices)->addWidget(instruction(tr(text)));
    column(devices)->addWidget(explanation(tr("To check the connection, add a task on one device, then open TamberPlan "
                                              "on another and choose Sync now. The task should appear there. Automatic "
                                              "sync runs while the app is active.")));
    sections->addWidget(devices);

    // A plain card without a number, because this is not a step to follow in turn.
    RoundedPanel* trouble = card(QStringLiteral("sync.github.guide.troubleshooting"));
    m_disclosure = new DisclosureButton(tr("Having trouble?"));
    m_disclosure->setObjectName(QStringLiteral("sync.github.guide.havingTrouble"));
    // The button's sizeHint() and paintEvent() both ask for the current font, so setting it after
    // construction is enough.
    m_disclosure->setFont(roundedTextFont(15, FontWeight::Semibold));
    column(trouble)->addWidget(m_disclosure);
    m_help = new QWidget;
    m_help->setObjectName(QStringLiteral("sync.github.guide.help"));
    auto* helpItems = new QVBoxLayout(m_help);
    // The top margin of 12 adds to the card's spacing of 12, for 24 under the button. While the
    // block is hidden the layout skips it along with its spacing, so the closed card has no gap at
    // the bottom.
    helpItems->setContentsMargins(0, 12, 0, 0);
    helpItems->setSpacing(14);
    helpItems->addWidget(help(tr("Access denied or repository not found"),
                              tr("Check the owner and name, token expiration, selected repository, and Contents: Read "
                                 "and write permission. If an organization owns the repository, its administrator may "
                                 "need to approve the token.")));
    helpItems->addWidget(help(tr("Lost or expired token"),
                              tr("Generate a replacement with the same repository access and permission. Paste it into "
                                 "the token field and choose Save connection & sync. Repeat on devices using the old "
                                 "token.")));
    helpItems->addWidget(help(tr("Changes aren’t appearing"),
                              tr("Use the same repository and GitHub service on both devices. Open both apps and choose "
                                 "Sync now. Check the status card for connection errors or a request to retry later.")));
    helpItems->addWidget(help(tr("Public repository rejected"),
                              tr("Create a private repository for your planner, or change its visibility to Private in "
                                 "GitHub’s repository settings, then try again.")));
    // toggled fires on a change only, so the first state is set by hand to match a button that
    // starts unchecked. An explicit hide also keeps the block closed when the dialog is shown.
    m_help->setVisible(false);
    column(trouble)->addWidget(m_help);
    connect(m_disclosure, &QAbstractButton::toggled, m_help, &QWidget::setVisible);
    sections->addWidget(trouble);

    RoundedPanel* documentation = card(QStringLiteral("sync.github.guide.documentation"));
    column(documentation)->addWidget(explanation(
        tr("TamberPlan saves your token in this device’s Keychain. Paste tokens only into the token field, never into a "
           "repository file. Keep the repository private: its commit history retains older versions of your planner, "
           "including deleted items.")));
    column(documentation)->addWidget(
        link(tr("GitHub’s repository instructions"), QStringLiteral("sync.github.guide.repositoryHelp"),
             QUrl(QStringLiteral("https://docs.github.com/en/repositories/creating-and-managing-repositories/"
                                 "creating-a-new-repository"))),
        0, Qt::AlignLeft);
    column(documentation)->addWidget(
        link(tr("GitHub’s access token instructions"), QStringLiteral("sync.github.guide.tokenHelp"),
             QUrl(QStringLiteral("https://docs.github.com/en/authentication/keeping-your-account-and-data-secure/"
                                 "managing-your-personal-access-tokens"))),
        0, Qt::AlignLeft);
    sections->addWidget(documentation);

    // The column, at most 680 wide, centred, 20 from every edge; the page scrolls.
    auto* frame = new QWidget;
    auto* centred = new QHBoxLayout(frame);
    centred->setContentsMargins(20, 20, 20, 20);
    // The column has the only stretch factor and grows first; once it reaches its maximum, the two
    // spacers share the rest. In a window 900 wide, 860 lies inside the margins, and the 180
    // beyond 680 leaves about 90 on each side.
    centred->addStretch(0);
    centred->addWidget(m_content, 1);
    centred->addStretch(0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sync.github.guide.scroll"));
    // Text to read with nothing to press: the frame takes the keyboard to scroll, by the screen's name.
    scroll->setAccessibleName(tr("GitHub sync setup"));
    // The page follows the viewport's width, so the text wraps to the window. This matters because
    // the horizontal bar is off: anything wider would be out of reach.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport must not fill itself, or it would cover the canvas painted by the dialog.
    scroll->viewport()->setAutoFillBackground(false);
    frame->setAutoFillBackground(false);
    scroll->setWidget(frame);
    // setWidget() turns the page's own background on; the canvas painted behind shows instead.
    frame->setAutoFillBackground(false);
    // The page takes all the height the bar leaves. As the bar is outside the scroll area, "Done"
    // stays in view.
    outer->addWidget(scroll, 1);
}

bool GitHubSyncSetupGuide::isTroubleshootingExpanded() const
{
    // The button is asked, not the help block, whose isVisible() would be false whenever the
    // dialog itself is not shown.
    return m_disclosure->isChecked();
}

void GitHubSyncSetupGuide::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with the statement. The colour is read at each paint, so the
    // repaint after a theme change picks up the new one.
    QPainter(this).fillRect(rect(), AppPalette::canvas());
}
