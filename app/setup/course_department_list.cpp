/*
 * Flattens departments and their courses into one list of rows, paints them, and reports which row
 * the user activates. The model decides which rows exist and how tall each is; the delegate passes
 * those heights to the view and draws each card at the bottom of its row, leaving the gap above. A
 * click, a key or assistive technology ends in the same entryActivated() signal, and the view
 * changes neither selection nor open groups itself. Whoever handles the signal updates the model,
 * and after setDepartments() must call relayout() so the view takes its new height.
 */
#include "setup/course_department_list.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QWheelEvent>

#include "catalog/app_theme.h"
#include "kit/painting.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "setup/course_picker_model.h"

using platform::FontWeight;
using Delegate = CourseDepartmentDelegate;

// Model

void CourseDepartmentListModel::setDepartments(QList<CourseDepartment> departments, const QSet<QString>& expandedCodes)
{
    // All fields change between the begin and end calls, because modelReset is emitted by the end
    // call and its listeners read the rows at once. The selection is left alone, so chosen courses
    // stay chosen when groups open or close.
    beginResetModel();
    m_departments = std::move(departments);
    m_expanded = expandedCodes;
    m_entries.clear();
    int top = 0;
    // Example: an open first department with two courses, then a closed one. The entries start at
    // 0, 62, 145 and 228, since the first header takes 62 and each course 9 + 74 = 83; the last
    // header takes 10 + 62, so the total is 300.
    for (int d = 0; d < m_departments.size(); ++d) {
        m_entries.append({d, -1, top});
        top += (d == 0 ? 0 : Delegate::kGroupGap) + Delegate::kHeaderHeight;
        if (m_expanded.contains(m_departments[d].code)) {
            for (int c = 0; c < m_departments[d].courses.size(); ++c) {
                m_entries.append({d, c, top});
                top += Delegate::kRowGap + Delegate::kRowHeight;
            }
        }
    }
    m_total = top;
    endResetModel();
}

void CourseDepartmentListModel::setSelection(const QSet<QString>& selection)
{
    // An unchanged set stops here, which spares a repaint and a needless accessibility notice.
    if (selection == m_selection)
        return;
    m_selection = selection;
    // With no entries there is no valid index to name, but the set is already stored and shows
    // once departments arrive. Heights do not depend on the selection, so the total stays right.
    if (!m_entries.isEmpty())
        emit dataChanged(index(0), index(int(m_entries.size()) - 1), {SelectedRole, Qt::AccessibleDescriptionRole});
}

int CourseDepartmentListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_entries.size());
}

CourseDepartmentListModel::Kind CourseDepartmentListModel::kind(int row) const
{
    return m_entries[row].course < 0 ? Kind::department : Kind::course;
}

const CourseDepartment& CourseDepartmentListModel::department(int row) const
{
    return m_departments[m_entries[row].department];
}

// The row must be a course entry. A header stores -1 as its course, which is not a valid position
// in the list, so check kind() first.
const Course& CourseDepartmentListModel::course(int row) const
{
    return m_departments[m_entries[row].department].courses[m_entries[row].course];
}

// Also answers for a course row, through its department; that is true there, as courses are listed
// only under open groups.
bool CourseDepartmentListModel::isExpanded(int row) const
{
    return m_expanded.contains(department(row).code);
}

bool CourseDepartmentListModel::isSelected(int row) const
{
    // The kind is tested first because course() may not be called for a header.
    return kind(row) == Kind::course && m_selection.contains(course(row).id());
}

// Must follow the same sums as setDepartments(), or the rows would not fill the total height
// exactly: 62 for the first header, 72 for later ones, 83 for a course.
int CourseDepartmentListModel::height(int row) const
{
    if (kind(row) == Kind::course)
        return Delegate::kRowGap + Delegate::kRowHeight;
    return (m_entries[row].department == 0 ? 0 : Delegate::kGroupGap) + Delegate::kHeaderHeight;
}

int CourseDepartmentListModel::totalHeight() const
{
    return m_total;
}

QVariant CourseDepartmentListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const int row = index.row();
    const bool isCourse = kind(row) == Kind::course;
    switch (role) {
    case Qt::DisplayRole:
        return isCourse ? course(row).title : department(row).name;
    case Qt::AccessibleTextRole:
        return isCourse ? coursepicker::rowAccessibleName(course(row))
                        : department(row).name + QStringLiteral(", ") + coursepicker::courseCountText(department(row).courses.size());
    case Qt::AccessibleDescriptionRole:
        if (isCourse)
            return isSelected(row) ? tr("Selected") : tr("Not selected");
        return {};
    case KindRole:
        return int(kind(row));
    case CourseIDRole:
        // A header answers with an invalid QVariant, which tells it apart from a course.
        return isCourse ? course(row).id() : QVariant();
    case DepartmentCodeRole:
        return department(row).code;
    case ExpandedRole:
        return isExpanded(row);
    case SelectedRole:
        return isSelected(row);
    case FirstRole:
        // True for a single row at most, the header of the first department; the courses under it
        // are excluded.
        return m_entries[row].department == 0 && !isCourse;
    default:
        return {};
    }
}

// Delegate

QSize CourseDepartmentDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked, so the delegate works only on a view whose model is this class
    // directly, not a proxy in front of it.
    const auto* model = static_cast<const CourseDepartmentListModel*>(index.model());
    // Before the view has a width the option's rectangle may be empty; 300 stands in then. The
    // height comes from the model and includes the gap.
    return {option.rect.width() > 0 ? option.rect.width() : 300, model->height(index.row())};
}

void CourseDepartmentDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = static_cast<const CourseDepartmentListModel*>(index.model());
    const int row = index.row();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::TextAntialiasing);
    const bool dark = AppPalette::isDarkMode();
    const bool focused = option.state & QStyle::State_HasFocus;

    if (model->kind(row) == CourseDepartmentListModel::Kind::department) {
        const CourseDepartment& d = model->department(row);
        // QRect::bottom() is one less than the real lower edge, hence the + 1. A later header in a
        // row from 228 to 300 gets its card at 300 - 62 = 238, below its gap of 10.
        const QRectF card(option.rect.left(), option.rect.bottom() + 1 - kHeaderHeight, option.rect.width(), kHeaderHeight);
        paintCardBackground(*p, card, 18, AppPalette::card());
        const QColor accent = AppPalette::accent();
        const QRectF badge(card.left() + 14, card.top() + 14, 48, 34);
        p->fillPath(roundedCardPath(badge, 10), platform::withOpacity(accent, 0.1));
        p->setFont(roundedTextFont(11, FontWeight::Bold));
        p->setPen(accent);
        p->drawText(badge, Qt::AlignCenter, d.code);
        const double textLeft = badge.right() + 13;
        const double chevronBox = 16;
        // Subtracts the right margin, the chevron and a gap of 13. In a row 300 wide starting at
        // 0, the text begins at 14 + 48 + 13 = 75 and gets 300 - 14 - 16 - 13 - 75 = 182; longer
        // names are elided.
        const double textWidth = card.right() - 14 - chevronBox - 13 - textLeft;
        const QFont nameFont = roundedTextFont(15, FontWeight::Bold);
        const QFont countFont = roundedTextFont(11, FontWeight::Medium);
        const QFontMetricsF nameMetrics(nameFont), countMetrics(countFont);
        const double block = nameMetrics.height() + 3 + countMetrics.height();
        const double y = card.center().y() - block / 2;
        p->setFont(nameFont);
        p->setPen(AppPalette::ink());
        p->drawText(QRectF(textLeft, y, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(d.name, Qt::ElideRight, textWidth));
        p->setFont(countFont);
        p->setPen(AppPalette::secondaryInk());
        p->drawText(QRectF(textLeft, y + nameMetrics.height() + 3, textWidth, countMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, coursepicker::courseCountText(d.courses.size()));
        const QRectF chevron(card.right() - 14 - chevronBox, card.top(), chevronBox, card.height());
        // An open group shows the same symbol turned by half a circle around its own centre. The
        // inner save and restore keep that rotation away from the focus ring drawn afterwards.
        p->save();
        if (model->isExpanded(row)) {
            p->translate(chevron.center());
            p->rotate(180);
            p->translate(-chevron.center());
        }
        paintSymbol(*p, QStringLiteral("chevron.down"), chevron, symbolPointsBesideText(13), AppPalette::secondaryInk());
        p->restore();
        if (focused) {
            p->setPen(QPen(accent, 2));
            // Inset by half the pen's width of 2, so the ring stays inside the card and is not
            // clipped by the row; the radius shrinks by the same 1.
            p->drawPath(roundedCardPath(card.adjusted(1, 1, -1, -1), 17));
        }
    } else {
        const Course& c = model->course(row);
        const bool selected = model->isSelected(row);
        const QColor courseColor = courseAccentColor(c.accent);
        const QRectF card(option.rect.left() + kRowIndent, option.rect.bottom() + 1 - kRowHeight,
                          option.rect.width() - kRowIndent, kRowHeight);
        const QColor fill = selected ? platform::withOpacity(courseColor, dark ? 0.2 : 0.09) : AppPalette::card();
        // The inset of 0.75 is half the selected outline's width of 1.5, which puts the outline's
        // outer edge on the card's edge. Unselected rows use the same path, so the shape does not
        // shift when a course is chosen.
        const QPainterPath path = roundedCardPath(card.adjusted(0.75, 0.75, -0.75, -0.75), 20);
        if (selected)
            p->fillPath(path, AppPalette::card());  // the tint lies over the card, not over the page
        p->fillPath(path, fill);
        if (selected) {
            p->setPen(QPen(platform::withOpacity(courseColor, 0.45), 1.5));
            p->drawPath(path);
        }
        const QRectF icon(card.left() + 14, card.top() + 14, 46, 46);
        p->fillPath(roundedCardPath(icon, 14), platform::withOpacity(courseColor, 0.13));
        paintSymbol(*p, c.icon, icon, 19, courseColor);
        const double markBox = 26;
        const QRectF mark(card.right() - 14 - markBox, card.top(), markBox, card.height());
        const QColor markColor = selected ? courseColor
                                          : (dark ? platform::srgb(1, 1, 1, 0.14) : platform::withOpacity(AppPalette::accent(), 0.19));
        paintSymbol(*p, selected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), mark, 23, markColor);
        const double textLeft = icon.right() + 14;
        // In a row 300 wide starting at 0, the card begins at 12, the text at 86 and the mark at
        // 260, which leaves 260 - 18 - 86 = 156 for title and subtitle.
        const double textWidth = mark.left() - 4 - 14 - textLeft;
        const QFont titleFont = roundedTextFont(16, FontWeight::Bold);
        const QFont subFont = roundedTextFont(11, FontWeight::Semibold);
        const QFontMetricsF tm(titleFont), sm(subFont);
        const double block = tm.height() + 4 + sm.height();
        const double y = card.center().y() - block / 2;
        p->setFont(titleFont);
        p->setPen(AppPalette::ink());
        p->drawText(QRectF(textLeft, y, textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    tm.elidedText(c.title, Qt::ElideRight, textWidth));
        p->setFont(subFont);
        p->setPen(AppPalette::secondaryInk());
        p->drawText(QRectF(textLeft, y + tm.height() + 4, textWidth, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    sm.elidedText(coursepicker::rowSubtitle(c), Qt::ElideRight, textWidth));
        if (focused) {
            p->setPen(QPen(AppPalette::accent(), 2));
            p->drawPath(roundedCardPath(card.adjusted(1, 1, -1, -1), 19));
        }
    }
    p->restore();
}

// View

CourseDepartmentListView::CourseDepartmentListView(QWidget* parent) : QListView(parent)
{
    setObjectName(QStringLiteral("courseDepartmentList"));
    m_model = new CourseDepartmentListModel(this);
    setModel(m_model);
    // A view does not take ownership of its delegate, so the parent given here is what deletes it;
    // the same holds for the model above.
    setItemDelegate(new CourseDepartmentDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Chosen courses live in the model's own set, so Qt's selection is turned off to avoid a
    // second, conflicting one. The current index still works and serves the keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows come in three heights, so the view must ask for each one instead of reusing the first.
    setUniformItemSizes(false);
    setMouseTracking(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Reached with Tab, not by a click: the focus ring marks the keyboard's row only.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit entryActivated(index.row());
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { accessibleItemsChanged(); });
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { accessibleItemsChanged(); });
    repaintOnThemeChange(viewport());
}

// Item positions equal model rows, which pressAccessibleItem() relies on to turn an item back into
// a row.
QList<PaintedAccessibleItem> CourseDepartmentListView::accessibleItems() const
{
    QList<PaintedAccessibleItem> items;
    const int rows = m_model->rowCount();
    items.reserve(rows);
    // Without focus no item is reported as the focused one, even if the view still has a current
    // index.
    const int current = currentIndex().isValid() && hasFocus() ? currentIndex().row() : -1;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row);
        // visualRect() answers in viewport coordinates; the shift turns them into coordinates of
        // the list itself.
        const QRect rect = visualRect(index).translated(viewport()->pos());
        const bool isCourse = m_model->kind(row) == CourseDepartmentListModel::Kind::course;
        PaintedAccessibleItem item{rect, index.data(Qt::AccessibleTextRole).toString(),
                                   index.data(Qt::AccessibleDescriptionRole).toString(), {},
                                   isCourse ? QAccessible::CheckBox : QAccessible::Button, row == current};
        if (isCourse) {
            item.checked = m_model->isSelected(row);
        } else {
            item.expandable = true;
            item.expanded = m_model->isExpanded(row);
        }
        items.append(item);
    }
    return items;
}

// The index comes from outside and may belong to a longer list from before a group was closed, so
// one out of range is ignored.
void CourseDepartmentListView::pressAccessibleItem(qsizetype index)
{
    if (index >= 0 && index < m_model->rowCount())
        emit entryActivated(int(index));
}

void CourseDepartmentListView::focusInEvent(QFocusEvent* event)
{
    // Both the base handler and setCurrentIndex() below can reach currentChanged(), so the flag
    // covers the two and keeps that method from announcing the row too early.
    m_entering = true;
    QListView::focusInEvent(event);
    // The keyboard is always on a row (the list keeps none current after its rows change).
    if (!currentIndex().isValid() && m_model->rowCount() > 0 && event->reason() != Qt::MouseFocusReason)
        setCurrentIndex(m_model->index(0));
    m_entering = false;
    // The row that has the keyboard is told after the focus event the list sends for itself,
    // which would otherwise come last and be read as a nameless container.
    QMetaObject::invokeMethod(this, [this] { accessibleItemsChanged(); }, Qt::QueuedConnection);
}

// Told after the base handler, so that the row which had the keyboard is no longer reported as
// focused.
void CourseDepartmentListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    accessibleItemsChanged();
}

QSize CourseDepartmentListView::sizeHint() const
{
    return {300, m_model->totalHeight()};
}

// The height equals that of sizeHint(), so a layout may narrow the list down to 120 but not cut
// off rows.
QSize CourseDepartmentListView::minimumSizeHint() const
{
    return {120, m_model->totalHeight()};
}

void CourseDepartmentListView::relayout()
{
    // The height is set before the items are laid out, and the accessibility notice comes last
    // because the item rectangles are read from the finished layout.
    setFixedHeight(m_model->totalHeight());
    doItemsLayout();
    viewport()->update();
    accessibleItemsChanged();
}

void CourseDepartmentListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    // Handled here so that these keys act like a click and travel no further. Without a current
    // row they go to the base class like other keys.
    if (current.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        emit entryActivated(current.row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void CourseDepartmentListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (!m_entering)
        accessibleItemsChanged();
    // Only keyboard movement should scroll the page; a current row that changes while the list has
    // no focus leaves it where it is.
    if (!current.isValid() || !hasFocus())
        return;
    // The list shows all rows at full height, so making a row visible is the job of the nearest
    // enclosing scroll area. The search stops there and leaves outer ones alone.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            if (scroll->widget()) {
                const QRect item = visualRect(current);
                const QPoint centre = viewport()->mapTo(scroll->widget(), item.center());
                // The margin is measured from the row's centre: a course row of 83 asks for 41 +
                // 12 = 53 above and below, the whole row with some air around it.
                scroll->ensureVisible(centre.x(), centre.y(), 0, item.height() / 2 + 12);
            }
            return;
        }
    }
}

void CourseDepartmentListView::wheelEvent(QWheelEvent* event)
{
    // The list never scrolls itself: the page around it does.
    event->ignore();
}
