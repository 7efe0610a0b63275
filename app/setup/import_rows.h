#pragma once
// Rows shared by the two screens that enter a registered timetable (manual entry and screenshot
// import): the title bar, the course card with its section menu, and the placeholder card.
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "catalog/course.h"

#include "kit/themed_widgets.h"

class BackTitleBar;
class CapsuleMenuButton;
class QAbstractButton;
class QHBoxLayout;
class QLayout;
class QMenu;
class SymbolBadge;
class ThemedLabel;

// The title bar with "Back to import options", 18 points above and 22 below.
class ImportFlowHeader : public QWidget {
    Q_OBJECT
public:
    ImportFlowHeader(const QString& title, std::function<void()> onBack, QWidget* parent = nullptr);
    QAbstractButton* backButton() const;

private:
    BackTitleBar* m_bar;
};

// The words under the title bar: a spaced kicker in `kickerColor`, the large title and a
// wrapping detail line.
QLayout* makeImportIntro(const QString& kicker, ColorFn kickerColor, const QString& title, const QString& detail);

// The card under the intro: a round symbol badge, a bold title line over a wrapping detail line,
// and room at the end of `row()` for a trailing item.
class ImportStatusCard : public RoundedPanel {
    Q_OBJECT
public:
    ImportStatusCard(SymbolBadge* badge, const QString& title, const QString& detail, QWidget* parent = nullptr);
    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* detailLabel() const { return m_detail; }
    QHBoxLayout* row() const { return m_row; }

private:
    QHBoxLayout* m_row;
    ThemedLabel* m_title;
    ThemedLabel* m_detail;
};

// One course of the timetable being entered: icon, code (with a warning mark on a conflict),
// title, the chosen section's meetings, a menu of sections and an optional remove button. It
// shows what it is given; the screen answers onSelect (and onRemove) for the course the row shows
// then, and calls setState with the new values.
class CourseOptionPickerRow : public QWidget {
    Q_OBJECT
public:
    using SelectHandler = std::function<void(const Course&, const CourseOption&)>;
    using RemoveHandler = std::function<void(const Course&)>;

    CourseOptionPickerRow(const Course& course, std::optional<QString> selectedOptionID, bool hasConflict,
                          std::optional<QList<CourseOption>> options, SelectHandler onSelect, RemoveHandler onRemove,
                          QWidget* parent = nullptr);

    // Shows `course` (with all its sections) in this row's widgets, in the state setState takes:
    // a list that changes with every key of a search keeps its rows, and a screen reader hears
    // their new texts instead of a row's worth of widgets going and coming.
    void setCourse(const Course& course, std::optional<QString> selectedOptionID, bool hasConflict,
                   const QStringList& conflictsWith = {});
    // `conflictsWith`: the codes of the courses this one's section overlaps, said with its section.
    void setState(std::optional<QString> selectedOptionID, bool hasConflict, const QStringList& conflictsWith = {});
    // "Time conflict with CPSC 035. Resolve it to save your timetable."; empty for no codes.
    static QString conflictNote(const QStringList& conflictsWith);
    // What the row still asks of the user ("Confirm this section"), read with its section before
    // any conflict; empty for nothing.
    void setReviewNote(const QString& note);

    const Course& course() const { return m_course; }
    // The first of the course's own sections whose id is the chosen one.
    std::optional<CourseOption> selectedOption() const;
    bool hasConflict() const { return m_hasConflict; }
    CapsuleMenuButton* menuButton() const { return m_menuButton; }
    QMenu* sectionMenu() const { return m_menu; }
    QAbstractButton* removeButton() const { return m_remove; }
    QString summaryText() const;
    bool showsConflictMark() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();

    Course m_course;
    std::optional<QString> m_selectedOptionID;
    bool m_hasConflict = false;
    QStringList m_conflictsWith;
    QString m_reviewNote;
    QList<CourseOption> m_menuOptions;
    SelectHandler m_onSelect;
    SymbolBadge* m_icon = nullptr;
    ThemedLabel* m_code = nullptr;
    ThemedLabel* m_title = nullptr;
    SymbolBadge* m_warning = nullptr;
    ThemedLabel* m_summary = nullptr;
    CapsuleMenuButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    QAbstractButton* m_remove = nullptr;
};

// The card shown where a list has nothing yet: a blue symbol, a title and a wrapping detail.
class ImportEmptyState : public QWidget {
    Q_OBJECT
public:
    ImportEmptyState(const QString& systemImage, const QString& title, const QString& detail, QWidget* parent = nullptr);
    QString title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
};
