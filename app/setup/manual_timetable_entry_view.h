#pragma once
// Entering the registered timetable by hand: search the catalog, pick each course's exact
// section; overlapping sections are marked and block the save. The screen keeps only its search
// text and the selection map; everything else is derived from them on every change.
#include <QHash>
#include <QSet>
#include <QList>
#include <QWidget>
#include <functional>

#include "catalog/course.h"
#include "catalog/saved_schedule.h"

class CourseOptionPickerRow;
class ImportEmptyState;
class ImportFlowHeader;
class QVBoxLayout;
class SearchBar;
class ThemedLabel;
class WideActionButton;

class ManualTimetableEntryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResultLimit = 40;

    ManualTimetableEntryView(const QList<Course>& courses, std::function<void()> onBack,
                             std::function<void(const QList<ScheduledCourseChoice>&)> onSave, QWidget* parent = nullptr);

    // The derived values, as the screen shows them now.
    QList<ScheduledCourseChoice> choices() const;
    QSet<QString> conflicts() const;
    QList<Course> matchingCourses() const;
    bool canSave() const;
    static QString countText(qsizetype courses);  // "1 course added", "0 courses added"
    // "Time conflict between ASLG 001 and CPSC 035": the courses in a conflict; empty for none.
    static QString conflictText(const QList<ScheduledCourseChoice>& choices);

    // For tests and the shell: the parts a user acts on.
    SearchBar* searchBar() const { return m_search; }
    WideActionButton* saveButton() const { return m_save; }
    ImportFlowHeader* header() const { return m_header; }
    QString countLine() const;
    QString hintLine() const;
    QList<CourseOptionPickerRow*> timetableRows() const;
    QList<CourseOptionPickerRow*> resultRows() const;
    // The placeholder card shown in place of results, or null while results are listed.
    ImportEmptyState* emptyState() const { return m_empty; }
    bool showsTimetableSection() const;

private:
    void select(const Course& course, const CourseOption& option);
    void remove(const Course& course);
    void selectionChanged();
    void searchChanged();
    void syncRows(QVBoxLayout* layout, QHash<QString, CourseOptionPickerRow*>& rows, const QList<Course>& courses,
                  bool removable);
    std::optional<QString> selectedOptionID(const QString& courseID) const;
    // A row for `course`, its section choosing (and, when `removable`, removing) the course it shows.
    CourseOptionPickerRow* newRow(const Course& course, const std::optional<QString>& selected,
                                  const QStringList& conflictsWith, bool removable);
    void showResults(const QList<Course>& matches);
    void showEmptyState(const QString& systemImage, const QString& title, const QString& detail);

    void relayoutPage();

    QList<Course> m_courses;
    std::function<void()> m_onBack;
    std::function<void(const QList<ScheduledCourseChoice>&)> m_onSave;
    QHash<QString, QString> m_selectedOptionIDs;

    QWidget* m_content = nullptr;
    ImportFlowHeader* m_header = nullptr;
    ThemedLabel* m_count = nullptr;
    ThemedLabel* m_hint = nullptr;
    QWidget* m_timetableSection = nullptr;
    QVBoxLayout* m_timetableRows = nullptr;
    QHash<QString, CourseOptionPickerRow*> m_timetableRowByID;
    SearchBar* m_search = nullptr;
    QVBoxLayout* m_results = nullptr;
    // The result rows ever made, in the order they stand; the first m_shownResults show the
    // matches, the rest are hidden until a search finds more.
    QList<CourseOptionPickerRow*> m_resultRows;
    qsizetype m_shownResults = 0;
    ImportEmptyState* m_empty = nullptr;
    WideActionButton* m_save = nullptr;
};
