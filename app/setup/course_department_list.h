#pragma once
// The picker's department groups and course rows as one list model drawn by one delegate, so the
// whole catalog open at once costs one widget: rows are painted where they show and laid out as
// numbers, never built as widgets.
#include <QAbstractListModel>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>

#include "catalog/course.h"
#include "kit/painted_accessibility.h"

// One entry per department header and, for an open group, one per course below it.
class CourseDepartmentListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, CourseIDRole, DepartmentCodeRole, ExpandedRole, SelectedRole, FirstRole };
    enum class Kind { department, course };

    using QAbstractListModel::QAbstractListModel;

    // Replaces the listed departments and which of them are open.
    void setDepartments(QList<CourseDepartment> departments, const QSet<QString>& expandedCodes);
    // Changes only which courses show as chosen (no relayout).
    void setSelection(const QSet<QString>& selection);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Kind kind(int row) const;
    const CourseDepartment& department(int row) const;
    const Course& course(int row) const;  // only for course entries
    bool isExpanded(int row) const;
    bool isSelected(int row) const;
    // The entry's height in the list, the gap above it included.
    int height(int row) const;
    int totalHeight() const;

private:
    struct Entry {
        int department = 0;
        int course = -1;  // -1: the department's header
        int top = 0;
    };
    QList<CourseDepartment> m_departments;
    QSet<QString> m_expanded;
    QSet<QString> m_selection;
    QList<Entry> m_entries;
    int m_total = 0;
};

// Paints a department header card or a course row from the model's entry.
class CourseDepartmentDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Layout numbers shared with the model.
    static constexpr int kHeaderHeight = 62;   // 34-point badge + 14 above and below
    static constexpr int kRowHeight = 74;      // 46-point icon + 14 above and below
    static constexpr int kGroupGap = 10;
    static constexpr int kRowGap = 9;
    static constexpr int kRowIndent = 12;
};

// The list itself: as tall as its entries (the page scrolls it), activated by click, Return,
// Enter or Space. Assistive technology reads its entries in the list's order: a department as a
// button that is expandable (and expanded while open), a course as a check box checked while
// chosen; a change of either is told as a state change.
class CourseDepartmentListView : public QListView, public PaintedAccessibleSource {
    Q_OBJECT
public:
    explicit CourseDepartmentListView(QWidget* parent = nullptr);
    CourseDepartmentListModel* listModel() const { return m_model; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Lays the entries out now and takes the height they need.
    void relayout();
    QList<PaintedAccessibleItem> accessibleItems() const override;
    void pressAccessibleItem(qsizetype index) override;

signals:
    void entryActivated(int row);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Moving through the entries with the keyboard scrolls the page to the current one.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    CourseDepartmentListModel* m_model;
    // While the list takes the keyboard: its row is told once, after the list's own focus event.
    bool m_entering = false;
};
