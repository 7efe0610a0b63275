#pragma once
// The course picker of the timetable builder: a header with the term, a counter of chosen
// courses, a search bar, the catalog by department and a pinned continue button. It keeps only
// its search text and the opened departments; the selection belongs to the caller.
#include <QList>
#include <QSet>
#include <QWidget>
#include <functional>

#include "catalog/course.h"
#include "setup/course_picker_model.h"
#include "platform/ui/binding.h"

class CourseDepartmentListView;
class QAbstractButton;
class SearchBar;
class QLabel;
class ThemedLabel;
class WideActionButton;

class CoursePickerView : public QWidget {
    Q_OBJECT
public:
    CoursePickerView(QList<CourseDepartment> departments, const QString& termName, platform::Binding<QSet<QString>> selection,
                     bool showsBackButton, const QString& backButtonLabel, std::function<void()> onBack,
                     std::function<void()> onSettings, std::function<void()> onContinue, QWidget* parent = nullptr);

    // Redraws the counter, the rows and the button from the selection (also done by itself
    // whenever the binding says the selection changed).
    void selectionChanged();

    QList<CourseDepartment> filteredDepartments() const;
    QString searchText() const;
    QSet<QString> expandedDepartmentIDs() const { return m_expanded; }

    // The parts a user acts on (for tests and the shell).
    SearchBar* searchBar() const { return m_search; }
    CourseDepartmentListView* list() const { return m_list; }
    WideActionButton* continueButton() const { return m_continue; }
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* settingsButton() const { return m_settings; }
    QString counterTitle() const;
    QString counterHint() const;
    QString areasText() const;
    bool showsEmptyState() const;

private:
    void activate(int row);
    void refreshList();
    void refreshCounter();

    coursepicker::DepartmentIndex m_index;
    platform::Binding<QSet<QString>> m_selection;
    std::function<void()> m_onBack;
    std::function<void()> m_onSettings;
    std::function<void()> m_onContinue;
    QSet<QString> m_expanded;

    QAbstractButton* m_back = nullptr;
    QAbstractButton* m_settings = nullptr;
    ThemedLabel* m_badgeNumber = nullptr;
    ThemedLabel* m_counterTitle = nullptr;
    ThemedLabel* m_counterHint = nullptr;
    SearchBar* m_search = nullptr;
    ThemedLabel* m_areas = nullptr;
    // Says how many majors a search found; and the text it was said for.
    QLabel* m_searchStatus = nullptr;
    QString m_searchedText;
    CourseDepartmentListView* m_list = nullptr;
    QWidget* m_empty = nullptr;
    WideActionButton* m_continue = nullptr;
};
