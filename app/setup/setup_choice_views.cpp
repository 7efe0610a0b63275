/*
 * Builds the pages that open the timetable set-up out of shared helpers. Each page constructor
 * asks pageColumn for a scrolling column, fills it from top to bottom with a heading, option cards
 * and a note, and keeps no pointers to what it made. Control leaves a page only through the
 * callbacks passed to its constructor, which are moved into the option buttons and, on the import
 * page, the back bar. The column widget that pageColumn hands out must reach optionColumn as well,
 * because it paints the shadows of the cards registered there.
 */
#include "setup/setup_choice_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/form_controls.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "setup/timetable_setup_option_card.h"

using platform::FontWeight;

// Returns a button without a parent, so the caller has to place it in a layout, as optionColumn
// does. An empty `action` is allowed: the button then shows normally and a click does nothing.
CardButton* makeSetupOptionButton(const QString& title, const QString& detail, const QString& systemImage,
                                  std::function<QColor()> accent, const QString& hint, std::function<void()> action)
{
    auto* card = new TimetableSetupOptionCard(title, detail, systemImage, std::move(accent), std::nullopt, true);
    // pageColumn gives its CardColumn this same radius, so the card, its button and its painted
    // shadow share one outline. Change them together.
    auto* button = new CardButton(card, TimetableSetupOptionCard::kCornerRadius);
    // Title and detail are joined into one name, for example "Build a timetable, Choose courses
    // and compare conflict-free schedule options."
    button->setAccessibleName(title + QStringLiteral(", ") + detail);
    button->setAccessibleDescription(hint);
    // The lambda owns the callback, so it lives as long as the connection, and the button as
    // context object ends that connection when it is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

namespace {

// A page column inside a scroller without indicators: rows flush left, 20 points at the sides.
// The column paints the option cards' shadows, which reach beyond the cards.
QVBoxLayout* pageColumn(QWidget* page, CardColumn** contentOut)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    // Starts with an empty card list; optionColumn adds the buttons once they exist.
    auto* content = new CardColumn({}, TimetableSetupOptionCard::kCornerRadius, &AppPalette::card,
                                   TimetableSetupOptionCard::shadow());
    outer->addWidget(makePageScrollArea(content));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 0, 20, 0);
    // Zero spacing leaves the explicit addSpacing calls as the only gaps between rows. With the
    // style's default spacing, each of those gaps would grow.
    column->setSpacing(0);
    *contentOut = content;
    return column;
}

// The option cards with 14 points between them, their shadows painted by `page`.
QVBoxLayout* optionColumn(CardColumn* page, QList<CardButton*> buttons)
{
    // Created without a parent; the addLayout call in the page constructor gives it one, and the
    // buttons then become children of the page's column widget.
    auto* column = new QVBoxLayout;
    column->setSpacing(14);
    for (CardButton* b : buttons) {
        column->addWidget(b);
        // Laying a button out does not register it for a shadow, so both calls are needed for
        // every card.
        page->addCard(b);
    }
    return column;
}

// A symbol beside a wrapping note, top-aligned.
QHBoxLayout* noteRow(const QString& symbol, ColorFn symbolColor, const QString& text)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(9);
    row->addWidget(new SymbolBadge(symbol, symbolPointsBesideText(13), std::move(symbolColor), QSize(18, 18)), 0, Qt::AlignTop);
    // Stretch 1 against the badge's 0 gives the text all the remaining width, and the label wraps
    // within that.
    row->addWidget(new ThemedLabel(text, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true), 1);
    return row;
}

}  // namespace

TimetableSetupChoiceView::TimetableSetupChoiceView(std::function<void()> onBuildTimetable,
                                                   std::function<void()> onAddCurrentTimetable, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TimetableSetupChoiceView"));
    CardColumn* content = nullptr;
    // pageColumn returns the layout for the rows and fills `content` with the widget carrying it;
    // the widget is needed again below for the card shadows.
    QVBoxLayout* column = pageColumn(this, &content);

    // Brand header.
    column->addSpacing(28);
    auto* brand = new QHBoxLayout;
    brand->setSpacing(12);
    // Colours are passed as functions, so plain white needs a small lambda where the palette
    // entries can be named directly.
    brand->addWidget(new SymbolBadge(QStringLiteral("calendar.badge.plus"), 21, [] { return QColor(Qt::white); },
                                     QSize(48, 48), SymbolBadge::Shape::RoundedSquare, &AppPalette::accent, 15));
    auto* brandText = new QVBoxLayout;
    brandText->setSpacing(2);
    brandText->addWidget(new ThemedLabel(tr("TAMBERPLAN"), roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::accent));
    brandText->addWidget(new ThemedLabel(tr("Your week, your way"), roundedTextFont(13, FontWeight::Semibold), &AppPalette::secondaryInk));
    brand->addLayout(brandText);
    brand->addStretch(1);
    column->addLayout(brand);
    column->addSpacing(48);

    column->addWidget(new ThemedLabel(tr("Start with your timetable"), roundedTextFont(34, FontWeight::Bold), &AppPalette::ink, true));
    column->addSpacing(10);
    column->addWidget(new ThemedLabel(tr("Build a new schedule or bring in the one you\u2019re already using."),
                                      roundedTextFont(16, FontWeight::Medium), &AppPalette::secondaryInk, true));
    column->addSpacing(32);

    // The callback is moved out of the parameter here, so `onBuildTimetable` must not be used
    // after this call.
    CardButton* build = makeSetupOptionButton(tr("Build a timetable"),
                                              tr("Choose courses and compare conflict-free schedule options."),
                                              QStringLiteral("wand.and.stars"), &AppPalette::accent,
                                              tr("Opens the course selection screen"), std::move(onBuildTimetable));
    // The object name is a fixed literal, unlike the translated title, so a lookup by name works
    // in every language.
    build->setObjectName(QStringLiteral("buildTimetable"));
    CardButton* add = makeSetupOptionButton(tr("Add my current timetable"),
                                            tr("Bring in the classes and sections you already registered for."),
                                            QStringLiteral("tray.and.arrow.down.fill"), &AppPalette::blue,
                                            tr("Shows the available timetable import methods"),
                                            std::move(onAddCurrentTimetable));
    add->setObjectName(QStringLiteral("addCurrentTimetable"));
    column->addLayout(optionColumn(content, {build, add}));

    column->addSpacing(24);
    column->addLayout(noteRow(QStringLiteral("lock.shield.fill"), &AppPalette::green,
                              tr("Your timetable stays on this device and can be changed later in Settings.")));
    column->addSpacing(36);
    // Takes up the spare height when the page is taller than its rows, which keeps them at the top
    // instead of spreading them out.
    column->addStretch(1);
}

// Same skeleton as the first page, with a back bar in place of the brand header. Each of the three
// callbacks is moved into exactly one control.
CurrentTimetableImportChoiceView::CurrentTimetableImportChoiceView(std::function<void()> onBack,
                                                                   std::function<void()> onManualEntry,
                                                                   std::function<void()> onScreenshotImport,
                                                                   QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CurrentTimetableImportChoiceView"));
    CardColumn* content = nullptr;
    QVBoxLayout* column = pageColumn(this, &content);

    column->addSpacing(18);
    column->addWidget(new BackTitleBar(tr("Add timetable"), tr("Back to setup options"), std::move(onBack)));
    column->addSpacing(42);
    column->addWidget(new ThemedLabel(tr("YOUR CURRENT SCHEDULE"), roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::blue));
    column->addSpacing(8);
    column->addWidget(new ThemedLabel(tr("How would you like to add it?"), roundedTextFont(32, FontWeight::Bold), &AppPalette::ink, true));
    column->addSpacing(10);
    column->addWidget(new ThemedLabel(
        tr("Enter your registered sections directly or recognize them from a Banner schedule screenshot."),
        roundedTextFont(15, FontWeight::Medium), &AppPalette::secondaryInk, true));
    column->addSpacing(30);

    CardButton* manual = makeSetupOptionButton(tr("Enter it manually"),
                                               tr("Choose each registered course and its exact section, lab, or drill."),
                                               QStringLiteral("keyboard"), &AppPalette::accent,
                                               tr("Opens exact course and section selection"), std::move(onManualEntry));
    manual->setObjectName(QStringLiteral("manualEntry"));
    CardButton* screenshot = makeSetupOptionButton(
        tr("Import a screenshot"), tr("Use image recognition to match your registration schedule to the catalog."),
        QStringLiteral("photo.on.rectangle.angled"), &AppPalette::blue,
        tr("Selects and recognizes a timetable screenshot"), std::move(onScreenshotImport));
    screenshot->setObjectName(QStringLiteral("screenshotImport"));
    column->addLayout(optionColumn(content, {manual, screenshot}));

    column->addSpacing(22);
    auto* panel = new RoundedPanel(18, &AppPalette::card);
    panel->setContentsMargins(16, 16, 16, 16);
    auto* panelRow = noteRow(QStringLiteral("info.circle.fill"), &AppPalette::accent,
                             tr("You\u2019ll review every course and section before your timetable is saved."));
    // Once set on a widget, a layout without margins of its own takes the style's defaults.
    // Zeroing them leaves the panel's 16 points as the only inset; the note row on the first page
    // is nested in another layout and needs no such call.
    panelRow->setContentsMargins(0, 0, 0, 0);
    panel->setLayout(panelRow);
    column->addWidget(panel);
    column->addSpacing(36);
    column->addStretch(1);
}
