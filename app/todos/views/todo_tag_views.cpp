/*
 * Shows task tags and lets the user create and delete them. The manager dialog and the settings
 * card hold no tag list of their own: they read and write through bindings and redraw from the
 * bound value after each change. In the manager, addTag() and deleteTag() copy the list, change
 * the copy, set it, then call rebuildTags() and refreshForm(). The settings card opens the manager
 * with a wrapped tag binding, so each write made there also refreshes the card. Much of the order
 * inside the add and delete steps is there to keep the keyboard focus in a harmless place.
 */
#include "todos/views/todo_tag_views.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/kit_button.h"
#include "kit/live_status.h"
#include "kit/option_controls.h"
#include "kit/painted_accessibility.h"
#include "platform/ui/colors.h"
#include "todos/model/todo_screen_rules.h"

using platform::FontWeight;

// The switch has no default, so a compiler that checks enum switches can point out a newly added
// colour. The return after it covers a value outside the enumerators, which gets the same accent
// as coral.
QColor todoTagColor(TodoTagColor color)
{
    switch (color) {
    case TodoTagColor::coral:
        return AppPalette::accent();
    case TodoTagColor::blue:
        return AppPalette::blue();
    case TodoTagColor::green:
        return AppPalette::green();
    case TodoTagColor::gold:
        return AppPalette::supporting();
    case TodoTagColor::plum:
        return AppPalette::plum();
    }
    return AppPalette::accent();
}

namespace {

DotChip::Metrics tagMetrics(bool compact)
{
    return compact ? DotChip::Metrics{5, 7, 10, 8, 5} : DotChip::Metrics{7, 9, 13, 10, 7};
}

// A round colour swatch; the chosen one carries a white check mark.
class ColorSwatch : public KitButton {
public:
    ColorSwatch(TodoTagColor color, QWidget* parent = nullptr) : KitButton(parent), m_color(color)
    {
        setCheckable(true);
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
        // The accessible name is the raw value with its first letter raised, while the object name
        // keeps the raw value unchanged. Writing to name[0] requires the raw value not to be
        // empty.
        QString name = rawValue(color);
        name[0] = name[0].toUpper();
        setAccessibleName(name);
        setObjectName(QStringLiteral("todoTagColor.") + rawValue(color));
    }
    TodoTagColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(todoTagColor(m_color));
        // Inset by half a pixel on each side, giving a 27 pixel circle in the 28 pixel widget, so
        // the smoothed edge is not cut off.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        if (isChecked())
            paintSymbol(painter, QStringLiteral("checkmark"), QRectF(rect()), 13, Qt::white);
        if (hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(AppPalette::ink(), 1.5));
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    TodoTagColor m_color;
};

ThemedLabel* tagSectionHeader(const QString& text)
{
    return new ThemedLabel(text.toUpper(), roundedTextFont(11, FontWeight::Bold, 1.0), &AppPalette::secondaryInk);
}

}  // namespace

// The colour is copied into the functions because they can be called after the tag reference has
// gone. Name and colour are therefore fixed at construction, and a changed tag needs a new label.
// The bool is ignored, so the label looks the same in either state. It takes neither focus nor
// mouse events; a click goes to what lies beneath.
TodoTagLabel::TodoTagLabel(const TodoTag& tag, bool compact, QWidget* parent)
    : DotChip(
          tag.name, tagMetrics(compact), [color = tag.color] { return todoTagColor(color); },
          [color = tag.color](bool) { return platform::withOpacity(todoTagColor(color), AppPalette::isDarkMode() ? 0.18 : 0.11); },
          [](bool) { return AppPalette::ink(); }, parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TodoTagManagerView::TodoTagManagerView(platform::Binding<QList<TodoTag>> tags, platform::Binding<QList<TodoItem>> items,
                                       QWidget* parent)
    : QDialog(parent), m_tags(std::move(tags)), m_items(std::move(items))
{
    setObjectName(QStringLiteral("todoTagManager"));
    setWindowTitle(tr("Manage tags"));
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppPalette::canvas());
    setPalette(pal);
    resize(460, 560);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(18, 14, 18, 14);
    outer->setSpacing(12);

    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(new ThemedLabel(tr("Manage tags"), roundedTextFont(15, FontWeight::Bold), &AppPalette::ink), 0,
                   Qt::AlignCenter);
    bar->addStretch(1);
    auto* done = new PaintedButton(PaintedButton::Shape::Capsule, &AppPalette::softTint, &AppPalette::accent);
    done->setText(tr("Done"));
    done->setFont(roundedTextFont(14, FontWeight::Semibold));
    done->setPadding(12, 7);
    done->setObjectName(QStringLiteral("todoTagManagerDone"));
    connect(done, &QAbstractButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);
    outer->addLayout(bar);

    auto* newTag = new RoundedPanel(14, &AppPalette::card);
    auto* form = new QVBoxLayout(newTag);
    form->setContentsMargins(14, 14, 14, 14);
    form->setSpacing(12);
    m_name = new SoftLineEdit;
    m_name->setObjectName(QStringLiteral("todoTagName"));
    m_name->setPlaceholderText(tr("Tag name"));
    m_name->setAccessibleName(tr("Tag name"));
    // Covers changes made in code too: setName() and the clear() in addTag() bring the create
    // button up to date through this connection.
    connect(m_name, &QLineEdit::textChanged, this, [this] { refreshForm(); });
    // Return in the field does not depend on the create button being enabled, which is why
    // addTag() checks canAdd() itself.
    connect(m_name, &QLineEdit::returnPressed, this, &TodoTagManagerView::addTag);
    form->addWidget(m_name);
    auto* swatches = new QHBoxLayout;
    swatches->setSpacing(14);
    for (TodoTagColor color : kAllTodoTagColors) {
        auto* swatch = new ColorSwatch(color);
        // A checkable button flips its own state on a click, so clicking the chosen swatch would
        // uncheck it. setSelectedColor() runs after that flip and checks it again.
        connect(swatch, &QAbstractButton::clicked, this, [this, color] { setSelectedColor(color); });
        m_colorButtons.append(swatch);
        swatches->addWidget(swatch);
    }
    swatches->addStretch(1);
    form->addLayout(swatches);
    m_create = new FilledButton(QStringLiteral("plus"), tr("Create tag"), roundedTextFont(14, FontWeight::Bold),
                                [] { return QColor(Qt::white); }, &prominentFill, 12, QMargins(12, 10, 12, 10));
    m_create->setObjectName(QStringLiteral("todoTagCreate"));
    connect(m_create, &QAbstractButton::clicked, this, &TodoTagManagerView::addTag);
    form->addWidget(m_create);

    outer->addWidget(tagSectionHeader(tr("New tag")));
    outer->addWidget(newTag);
    outer->addWidget(new ThemedLabel(tr("Create reusable tags, then add one or more to any task."),
                                     roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true));
    outer->addWidget(tagSectionHeader(tr("Your tags")));

    auto* scroll = new QScrollArea;
    // The keyboard moves through the controls inside; the frame around them is no Tab stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->viewport()->setAutoFillBackground(false);
    auto* listPanel = new RoundedPanel(14, &AppPalette::card);
    m_tagRows = new QVBoxLayout(listPanel);
    m_tagRows->setContentsMargins(14, 10, 14, 10);
    m_tagRows->setSpacing(6);
    // The holder fills the scroll area's width and height; the stretch below the panel takes the
    // spare height, so a short tag list keeps its natural size at the top.
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addWidget(listPanel);
    holderLayout->addStretch(1);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);

    // A change of tags can alter both the rows and whether the typed name may still be added. A
    // change of tasks, followed below, alters only the counts in the rows. Both callbacks use the
    // row layout and the first also the create button, so they are connected after those are
    // built.
    m_tags.onChanged(this, [this] { rebuildTags(); refreshForm(); });
    m_name->setFocus();
    m_items.onChanged(this, [this] { rebuildTags(); });
    setSelectedColor(TodoTagColor::coral);
    rebuildTags();
    refreshForm();
}

bool TodoTagManagerView::canAdd() const
{
    return todoCanAddTag(m_name->text(), m_tags.value());
}

QString TodoTagManagerView::name() const
{
    return m_name->text();
}

void TodoTagManagerView::setName(const QString& name)
{
    m_name->setText(name);
}

// Sets each swatch's check mark by comparing colours, so the previous choice is cleared in the
// same pass. The cast holds because the constructor puts nothing but ColorSwatch objects into
// m_colorButtons.
void TodoTagManagerView::setSelectedColor(TodoTagColor color)
{
    m_selectedColor = color;
    for (QAbstractButton* button : std::as_const(m_colorButtons)) {
        auto* swatch = static_cast<ColorSwatch*>(button);
        swatch->setChecked(swatch->color() == color);
    }
}

// Does nothing, and keeps the typed text, when canAdd() refuses the name. The stored name is
// trimmed: "  Lab " is saved as "Lab". It is copied out of the field first because the field is
// cleared before the name is announced.
void TodoTagManagerView::addTag()
{
    if (!canAdd())
        return;
    QList<TodoTag> tags = m_tags.value();
    const QString name = m_name->text().trimmed();
    tags.append(TodoTag{QUuid::createUuid(), name, m_selectedColor});
    // Back in the name field before "Create tag" is disabled for the emptied name, which would
    // hand the focus to whatever comes next.
    if (m_create->hasFocus())
        m_name->setFocus(Qt::OtherFocusReason);
    // The explicit rebuildTags() and refreshForm() below keep the dialog right even if set() does
    // not call back. If it does, they simply run again on the same list.
    m_tags.set(tags);
    m_name->clear();
    // The local list already contains the new tag: with two tags before, the suggestion is asked
    // for with 3.
    setSelectedColor(suggestedTodoTagColor(int(tags.size())));
    rebuildTags();
    refreshForm();
    // Read with the name field the keyboard is in, after the page's changes: a status said apart
    // is dropped by a screen reader busy with them, where it keeps up with the focus.
    readWithFocus(m_name, tr("Created tag %1").arg(name));
}

// When called from a row's delete button, tag refers to the copy held by that button's click
// connection. It is still read after rebuildTags() has dropped the row, which works only because
// the rows go through deleteLater() and so outlive this call.
void TodoTagManagerView::deleteTag(const TodoTag& tag)
{
    QList<TodoTag> tags = m_tags.value();
    // Matched by id, so another tag with the same name would stay.
    tags.removeIf([&](const TodoTag& t) { return t.id == tag.id; });
    // The keyboard was on the tag's own delete button, which goes with its row: it is let go now,
    // so that it is not handed to whatever follows (another tag's delete button, where one more
    // Return would delete that tag too), and given to the name field, where the result is read.
    QWidget* focus = QApplication::focusWidget();
    // Worked out before the rows are rebuilt, since afterwards the focused button is hidden and
    // the answer is lost. With no focus widget it is false.
    const bool fromList = focus && m_tagRows->parentWidget()->isAncestorOf(focus);
    if (fromList)
        focus->clearFocus();
    m_tags.set(tags);
    m_items.set(todoItemsWithoutTag(tag, m_items.value()));
    rebuildTags();
    refreshForm();
    const QString result = tr("Deleted tag %1").arg(tag.name);
    // With the focus outside the list, it is left where it is and the result is only announced.
    if (!fromList) {
        announce(this, result);
        return;
    }
    readWithFocus(m_name, result);
    m_name->setFocus(Qt::OtherFocusReason);
}

void TodoTagManagerView::refreshForm()
{
    m_create->setEnabled(canAdd());
    m_create->update();
}

// Throws away the rows and makes them again from the bound lists, so no widget pointer into a row
// may be kept across a call. With no tags, a single label takes the place of the rows.
void TodoTagManagerView::rebuildTags()
{
    // Told wholesale: a reader hears the rows when it comes to them.
    const UntoldWidgetChanges untold(m_tagRows->parentWidget());
    while (QLayoutItem* item = m_tagRows->takeAt(0)) {
        if (item->widget()) {
            // Hidden at once: until it is deleted it would still be read out and take Tab.
            item->widget()->hide();
            // Deletion waits for the event loop because the click being handled may come from a
            // button inside this very row.
            item->widget()->deleteLater();
        }
        // takeAt() hands the layout item over to the caller, and deleting the item does not delete
        // its widget, so both are disposed of separately.
        delete item;
    }
    const QList<TodoTag> tags = m_tags.value();
    if (tags.isEmpty()) {
        auto* empty = new ThemedLabel(tr("No tags yet"), roundedTextFont(14, FontWeight::Medium), &AppPalette::secondaryInk);
        empty->setObjectName(QStringLiteral("todoTagsEmpty"));
        m_tagRows->addWidget(empty);
        return;
    }
    const QList<TodoItem> items = m_items.value();
    for (const TodoTag& tag : tags) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 2, 0, 2);
        layout->setSpacing(10);
        layout->addWidget(new TodoTagLabel(tag, false), 0, Qt::AlignVCenter);
        layout->addStretch(1);
        auto* count = new ThemedLabel(QString::number(todoTagTaskCount(tag, items)), roundedTextFont(12, FontWeight::Bold),
                                      &AppPalette::secondaryInk);
        count->setObjectName(QStringLiteral("todoTagCount.") + tag.name);
        layout->addWidget(count, 0, Qt::AlignVCenter);
        auto* trash = new CircleSymbolButton(QStringLiteral("trash"), 14, &AppPalette::warning, &AppPalette::softTint, 30);
        trash->setObjectName(QStringLiteral("todoTagDelete.") + tag.name);
        trash->setAccessibleName(tr("Delete %1 tag").arg(tag.name));
        // Captures the tag by value: the list it comes from is local and ends with this function.
        connect(trash, &QAbstractButton::clicked, this, [this, tag] { deleteTag(tag); });
        layout->addWidget(trash, 0, Qt::AlignVCenter);
        m_tagRows->addWidget(row);
        // Shown now, not at the layout's next turn: the keyboard may be given to it at once.
        row->show();
    }
}

TodoTagSettingsCard::TodoTagSettingsCard(platform::Binding<QList<TodoTag>> tags, platform::Binding<QList<TodoItem>> items,
                                         QWidget* parent)
    : RoundedPanel(24, &AppPalette::card, parent), m_tags(std::move(tags)), m_items(std::move(items))
{
    setObjectName(QStringLiteral("todoTagSettingsCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(18, 18, 18, 18);
    stack->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new SymbolBadge(QStringLiteral("tag.fill"), symbolPointsBesideText(18), &AppPalette::ink), 0,
                      Qt::AlignVCenter);
    header->addWidget(new ThemedLabel(tr("Task tags"), roundedTextFont(18, FontWeight::Bold), &AppPalette::ink), 0,
                      Qt::AlignVCenter);
    header->addStretch(1);
    m_count = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Bold), &AppPalette::accent);
    m_count->setObjectName(QStringLiteral("todoTagSettingsCount"));
    auto* countCapsule = new RoundedPanel(12, [] { return platform::withOpacity(AppPalette::accent(), 0.11); });
    countCapsule->setAttribute(Qt::WA_TranslucentBackground);
    auto* countLayout = new QHBoxLayout(countCapsule);
    countLayout->setContentsMargins(10, 6, 10, 6);
    countLayout->addWidget(m_count);
    header->addWidget(countCapsule, 0, Qt::AlignVCenter);
    stack->addLayout(header);

    stack->addWidget(new ThemedLabel(tr("Create reusable labels and assign several to the same task."),
                                     roundedTextFont(13, FontWeight::Medium), &AppPalette::secondaryInk, true));
    m_chips = new HorizontalStrip(7);
    stack->addWidget(m_chips);
    m_button = new FilledButton(QStringLiteral("plus"), QString(), roundedTextFont(14, FontWeight::Bold),
                                [] { return QColor(Qt::white); }, &prominentFill, 14, QMargins(14, 13, 14, 13));
    m_button->setObjectName(QStringLiteral("todoTagSettingsButton"));
    connect(m_button, &QAbstractButton::clicked, this, &TodoTagSettingsCard::openManager);
    stack->addWidget(m_button);

    // Only the tags are followed, as nothing on the card depends on the tasks. The task binding is
    // kept just to be passed to the manager.
    m_tags.onChanged(this, [this] { refresh(); });
    refresh();
}

// Remakes the chips from the current list, so running it twice for one change does no harm. With
// no tags the strip is hidden and takes up no space in the layout, the count shows 0 and the
// button invites the user to create the first tag.
void TodoTagSettingsCard::refresh()
{
    const QList<TodoTag> tags = m_tags.value();
    m_count->setText(QString::number(tags.size()));
    m_chips->clear();
    for (const TodoTag& tag : tags)
        m_chips->addWidget(new TodoTagLabel(tag, false));
    m_chips->setVisible(!tags.isEmpty());
    m_button->setText(tags.isEmpty() ? tr("Create your first tag") : tr("Manage tags"));
    m_button->setAccessibleName(m_button->text());
    // The two button texts differ in length, so the layout has to ask for its size again.
    m_button->updateGeometry();
    m_button->update();
}

void TodoTagSettingsCard::openManager()
{
    // The manager writes through the same bindings; the card follows each write at once.
    platform::Binding<QList<TodoTag>> tags(
        [this] { return m_tags.value(); },
        [this](const QList<TodoTag>& list) {
            m_tags.set(list);
            refresh();
        },
        [this](QObject* context, std::function<void()> onChange) { return m_tags.onChanged(context, std::move(onChange)); });
    auto* manager = new TodoTagManagerView(tags, m_items, this);
    // Each opening makes a new manager, which deletes itself when closed, also through Done. It
    // has to be on the heap because open() returns at once while the dialog stays up.
    manager->setAttribute(Qt::WA_DeleteOnClose);
    manager->open();
}
