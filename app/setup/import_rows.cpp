/*
 * Lays out and paints the widgets used while a registered timetable is entered. The course row
 * does most of the work: its constructor makes the widgets once, setCourse, setState and
 * setReviewNote store new values, and refresh derives the texts, marks, accessibility strings and
 * menu items from them. Clicks run the other way, through the section menu and the remove button
 * to the handlers the owner supplied. A click does not change the row's own selection; the owner
 * records the choice and hands it back through setCourse or setState.
 */
#include "setup/import_rows.h"

#include <QHBoxLayout>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "catalog/app_theme.h"
#include "kit/form_controls.h"
#include "kit/menu_text.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "platform/ui/symbols.h"
#include "setup/imported_timetable_selection.h"

using platform::FontWeight;

namespace {

// The fill of menu faces and small round buttons: white at 8 % in dark mode, canvas at 72 % in light.
QColor controlFill()
{
    return AppPalette::softTint();
}

}  // namespace

// ImportFlowHeader

ImportFlowHeader::ImportFlowHeader(const QString& title, std::function<void()> onBack, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 18, 0, 22);
    m_bar = new BackTitleBar(title, tr("Back to import options"), std::move(onBack));
    layout->addWidget(m_bar);
}

QAbstractButton* ImportFlowHeader::backButton() const
{
    return m_bar->backButton();
}

// The returned layout has no parent, and neither have its labels. The caller has to add it to a
// widget's layout, which then takes the labels as children; until that happens nothing owns them.
QLayout* makeImportIntro(const QString& kicker, ColorFn kickerColor, const QString& title, const QString& detail)
{
    auto* intro = new QVBoxLayout;
    intro->setSpacing(8);
    intro->addWidget(new ThemedLabel(kicker, roundedTextFont(12, FontWeight::Bold, 1.7), std::move(kickerColor)));
    intro->addWidget(new ThemedLabel(title, roundedTextFont(31, FontWeight::Bold), &AppPalette::ink, true));
    intro->addWidget(new ThemedLabel(detail, roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk, true));
    return intro;
}

// ImportStatusCard

ImportStatusCard::ImportStatusCard(SymbolBadge* badge, const QString& title, const QString& detail, QWidget* parent)
    : RoundedPanel(20, &AppPalette::card, parent)
{
    // The padding sits on the panel itself and the row's own margins are zeroed below; otherwise
    // the style's default layout margins would be added to these 15 points.
    setContentsMargins(15, 15, 15, 15);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(12);
    m_row->addWidget(badge);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    m_title = new ThemedLabel(title, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink);
    m_detail = new ThemedLabel(detail, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk, true);
    text->addWidget(m_title);
    text->addWidget(m_detail);
    // The stretch gives the text the spare width, so an item the caller appends to the row ends up
    // at the right edge.
    m_row->addLayout(text, 1);
}

// CourseOptionPickerRow

CourseOptionPickerRow::CourseOptionPickerRow(const Course& course, std::optional<QString> selectedOptionID,
                                             bool hasConflict, std::optional<QList<CourseOption>> options,
                                             SelectHandler onSelect, RemoveHandler onRemove, QWidget* parent)
    : QWidget(parent), m_course(course), m_selectedOptionID(std::move(selectedOptionID)), m_hasConflict(hasConflict),
      m_menuOptions(options.value_or(course.options)), m_onSelect(std::move(onSelect))
{
    // The menu normally lists the course's own sections. A list passed as `options` replaces them,
    // and a list that is present but empty leaves the menu empty, since only an absent one falls
    // back to the course.
    setObjectName(QStringLiteral("courseRow:") + course.id());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);

    // Captures the row and not a colour, so each call reads the present course and conflict flag,
    // and setCourse or setState need not install a new function. A conflict takes precedence over
    // the course's own accent.
    const auto markColor = [this] { return m_hasConflict ? AppPalette::accent() : courseAccentColor(m_course.accent); };
    m_icon = new SymbolBadge(course.icon, 16, markColor, QSize(42, 42), SymbolBadge::Shape::RoundedSquare,
                             [markColor] { return platform::withOpacity(markColor(), 0.11); }, 13);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(7);
    m_code = new ThemedLabel(course.code, roundedTextFont(13, FontWeight::Bold), &AppPalette::ink);
    codeRow->addWidget(m_code);
    // Made whether or not there is a conflict; refresh only shows or hides it, so a change of
    // state creates no widget.
    m_warning = new SymbolBadge(QStringLiteral("exclamationmark.triangle.fill"), symbolPointsBesideText(10),
                                &AppPalette::accent, QSize(14, 14));
    m_warning->setObjectName(QStringLiteral("conflictMark"));
    codeRow->addWidget(m_warning);
    codeRow->addStretch(1);
    column->addLayout(codeRow);
    m_title = new ThemedLabel(course.title, roundedTextFont(11, FontWeight::Medium), &AppPalette::secondaryInk);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // one line, clipped, never widening the row
    column->addWidget(m_title);
    m_summary = new ThemedLabel(QString(), roundedTextFont(10, FontWeight::Semibold),
                                [this] { return m_hasConflict ? AppPalette::accent() : AppPalette::secondaryInk(); }, true);
    m_summary->setObjectName(QStringLiteral("sectionSummary"));
    column->addWidget(m_summary);
    row->addLayout(column, 1);
    row->addSpacing(4);

    // One menu serves the row for its whole life. The button keeps pointing at it while refresh
    // exchanges the actions inside.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("sectionMenu"));
    m_menuButton = new CapsuleMenuButton(&AppPalette::ink, &controlFill);
    m_menuButton->setObjectName(QStringLiteral("sectionMenuButton"));
    m_menuButton->setMenu(m_menu);
    row->addWidget(m_menuButton, 0, Qt::AlignVCenter);

    // Without a handler there is no button and m_remove stays null, which setCourse has to check
    // before renaming it.
    if (onRemove) {
        auto* remove = new CircleSymbolButton(QStringLiteral("xmark"), 11, &AppPalette::secondaryInk, &controlFill, 30);
        remove->setObjectName(QStringLiteral("removeCourse"));
        remove->setAccessibleName(tr("Remove %1").arg(course.code));
        connect(remove, &QAbstractButton::clicked, this, [this, onRemove = std::move(onRemove)] {
            // A copy: what the removal does may show another course in this row.
            const Course shown = m_course;
            onRemove(shown);
        });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        m_remove = remove;
    }
    // Must follow the creation of the warning, summary, menu and button, because refresh uses them
    // without checking for null.
    refresh();
    onThemeChange(this, [this] {
        m_summary->applyColor();
        update();
    });
}

// Gives nothing both when no id is set and when the id matches none of the course's own sections.
// In either case refresh treats the row as unchosen: the summary is hidden and the button reads
// "Choose".
std::optional<CourseOption> CourseOptionPickerRow::selectedOption() const
{
    if (!m_selectedOptionID)
        return std::nullopt;
    const auto it = std::find_if(m_course.options.cbegin(), m_course.options.cend(),
                                 [&](const CourseOption& o) { return o.id == *m_selectedOptionID; });
    return it == m_course.options.cend() ? std::nullopt : std::optional<CourseOption>(*it);
}

void CourseOptionPickerRow::setCourse(const Course& course, std::optional<QString> selectedOptionID, bool hasConflict,
                                      const QStringList& conflictsWith)
{
    // Equal ids count as the same course, so only the state is compared and the widgets keep their
    // texts. This also covers a caller passing a reference to the row's own m_course.
    if (course.id() == m_course.id()) {
        setState(std::move(selectedOptionID), hasConflict, conflictsWith);
        return;
    }
    m_course = course;
    // A special section list given to the constructor belonged to the previous course, so it is
    // dropped here.
    m_menuOptions = course.options;
    setObjectName(QStringLiteral("courseRow:") + course.id());
    m_icon->setSymbol(course.icon);
    m_code->setText(course.code);
    m_title->setText(course.title);
    if (m_remove)
        m_remove->setAccessibleName(tr("Remove %1").arg(course.code));
    // Stored directly and not through setState, which returns early on equal state. Two courses
    // that are both unchosen and free of conflicts would compare equal there, and the button and
    // menu would still be those of the old course.
    m_selectedOptionID = std::move(selectedOptionID);
    m_hasConflict = hasConflict;
    m_conflictsWith = conflictsWith;
    refresh();
}

void CourseOptionPickerRow::setState(std::optional<QString> selectedOptionID, bool hasConflict,
                                     const QStringList& conflictsWith)
{
    // The codes are compared in order, so the same partners in another order count as a change;
    // the spoken note lists them in that order.
    if (selectedOptionID == m_selectedOptionID && hasConflict == m_hasConflict && conflictsWith == m_conflictsWith)
        return;
    m_selectedOptionID = std::move(selectedOptionID);
    m_hasConflict = hasConflict;
    m_conflictsWith = conflictsWith;
    refresh();
}

QString CourseOptionPickerRow::conflictNote(const QStringList& conflictsWith)
{
    if (conflictsWith.isEmpty())
        return {};
    return tr("Time conflict with %1. Resolve it to save your timetable.")
        .arg(QLocale().createSeparatedList(conflictsWith));
}

// Asks isHidden and not isVisible, because a child of a window not yet shown is not visible even
// when the row means to show it.
QString CourseOptionPickerRow::summaryText() const
{
    return m_summary->isHidden() ? QString() : m_summary->text();
}

void CourseOptionPickerRow::setReviewNote(const QString& note)
{
    if (note == m_reviewNote)
        return;
    m_reviewNote = note;
    refresh();
}

bool CourseOptionPickerRow::showsConflictMark() const
{
    return !m_warning->isHidden();
}

// The one place where the stored fields become what the user sees and hears. Callers assign the
// fields first; calling it again with unchanged fields gives the same result.
void CourseOptionPickerRow::refresh()
{
    const std::optional<CourseOption> chosen = selectedOption();
    m_warning->setVisible(m_hasConflict);
    m_summary->setVisible(chosen.has_value());
    m_summary->setText(chosen ? ImportedTimetableSelection::summary(*chosen) : QString());
    // The label's colour function depends on the conflict flag, which may just have changed, so
    // the colour is asked for again.
    m_summary->applyColor();

    // Set before the accessible name, which is built from this text: "Section for CPSC 035, 01"
    // with a choice, "Section for CPSC 035, Choose" without.
    m_menuButton->setText(chosen ? chosen->sectionLabel : tr("Choose"));
    // The shown section is said with the button, as a picker says its value.
    // Set only when they change: each setting is told to a screen reader, forty rows at every key
    // of a search.
    const QString name = tr("Section for %1, %2").arg(m_course.code, m_menuButton->text());
    if (m_menuButton->accessibleName() != name)
        m_menuButton->setAccessibleName(name);
    // What the red outline shows: read with the section, where the focus is back after choosing it.
    QStringList notes;
    // The review note is stored without its full stop, added here so that the parts read as
    // sentences: "Confirm this section. Time conflict with CPSC 035. Resolve it to save your
    // timetable."
    if (!m_reviewNote.isEmpty())
        notes.append(m_reviewNote + QStringLiteral("."));
    // A conflict given without codes, as the constructor allows, still shows the outline and the
    // mark but adds no sentence.
    if (m_hasConflict && !m_conflictsWith.isEmpty())
        notes.append(conflictNote(m_conflictsWith));
    const QString note = notes.join(QLatin1Char(' '));
    if (m_menuButton->accessibleDescription() != note)
        m_menuButton->setAccessibleDescription(note);
    m_menuButton->setColors(chosen ? ColorFn(&AppPalette::ink) : ColorFn(&AppPalette::accent), &controlFill);
    m_menuButton->updateGeometry();

    // The menu is filled again only when it is closed, and its old items go only after the
    // choice that caused this has finished with them.
    if (!m_menu->isVisible()) {
        // actions() returns its list by value, so taking actions out of the menu does not disturb
        // this loop.
        for (QAction* old : m_menu->actions()) {
            m_menu->removeAction(old);
            old->deleteLater();
        }
        for (const CourseOption& option : std::as_const(m_menuOptions)) {
            QAction* action = addLiteralAction(m_menu, ImportedTimetableSelection::menuTitle(option));
            action->setObjectName(option.id);
            if (m_selectedOptionID && option.id == *m_selectedOptionID) {
                action->setIcon(platform::symbolIcon(QStringLiteral("checkmark"), AppPalette::ink(), 16));
                // Checked for a screen reader too; the menu opens on it.
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The section is captured by value: setCourse can replace m_menuOptions while the
            // handler runs, and a reference into that list would then dangle.
            connect(action, &QAction::triggered, this, [this, option] {
                if (m_onSelect) {
                    const Course shown = m_course;  // as for the removal
                    m_onSelect(shown, option);
                }
            });
        }
    }
    updateGeometry();
    update();
}

void CourseOptionPickerRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the 1.5 outline, which is drawn centred on its path. In a row 100 wide the
    // card runs from 0.75 to 99.25 and the stroke covers 0 to 1.5 and 98.5 to 100, so nothing is
    // clipped at the edge.
    const QRectF card = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    paintCardBackground(p, card, 19, AppPalette::card());
    if (m_hasConflict) {
        p.setPen(QPen(AppPalette::accent(), 1.5));
        // Without this the path could also be filled with whatever brush the painter holds,
        // covering the card.
        p.setBrush(Qt::NoBrush);
        p.drawPath(roundedCardPath(card, 19));
    }
}

// ImportEmptyState

ImportEmptyState::ImportEmptyState(const QString& systemImage, const QString& title, const QString& detail, QWidget* parent)
    : QWidget(parent), m_title(title)
{
    // The title is also kept as a string, because the manual entry screen compares it to decide
    // whether the card already shown can stay.
    setObjectName(QStringLiteral("importEmptyState"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(9);
    column->addWidget(new SymbolBadge(systemImage, 27, &AppPalette::blue, QSize(34, 34)), 0, Qt::AlignHCenter);
    auto* titleLabel = new ThemedLabel(title, roundedTextFont(15, FontWeight::Bold), &AppPalette::ink, true);
    titleLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(titleLabel);
    auto* detailLabel = new ThemedLabel(detail, roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true);
    detailLabel->setAlignment(Qt::AlignHCenter);
    column->addWidget(detailLabel);
    // The card's background is painted by hand below, so a new theme has to trigger a repaint.
    repaintOnThemeChange(this);
}

void ImportEmptyState::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Uses the full rectangle, since no outline is stroked here that would need an inset.
    paintCardBackground(p, QRectF(rect()), 20, AppPalette::card());
}
