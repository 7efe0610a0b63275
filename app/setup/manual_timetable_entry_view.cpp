#include "setup/manual_timetable_entry_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLocale>
#include <QLineEdit>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "catalog/course_search_engine.h"
#include "kit/focus_order.h"
#include "kit/form_controls.h"
#include "kit/live_status.h"
#include "kit/painted_accessibility.h"
#include "kit/pinned_action_page.h"
#include "kit/settings_kit.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "setup/import_rows.h"
#include "setup/imported_timetable_selection.h"

using platform::FontWeight;

namespace {

// The course rows of a list in their order (the empty-state card is skipped).
QList<CourseOptionPickerRow*> rowsIn(const QVBoxLayout* layout)
{
    QList<CourseOptionPickerRow*> rows;
    for (int i = 0; i < layout->count(); ++i)
        if (auto* row = qobject_cast<CourseOptionPickerRow*>(layout->itemAt(i)->widget()))
            rows.append(row);
    return rows;
}

}  // namespace

QString ManualTimetableEntryView::conflictText(const QList<ScheduledCourseChoice>& choices)
{
    const QHash<QString, QStringList> partners = ImportedTimetableSelection::conflictPartners(choices);
    QStringList codes;
    for (const ScheduledCourseChoice& c : choices)
        if (partners.contains(c.course.id()))
            codes.append(c.course.code);
    if (codes.isEmpty())
        return {};
    return tr("Time conflict between %1").arg(QLocale().createSeparatedList(codes));
}

QString ManualTimetableEntryView::countText(qsizetype courses)
{
    return (courses == 1 ? tr("%1 course added") : tr("%1 courses added")).arg(courses);
}

ManualTimetableEntryView::ManualTimetableEntryView(const QList<Course>& courses, std::function<void()> onBack,
                                                   std::function<void(const QList<ScheduledCourseChoice>&)> onSave,
                                                   QWidget* parent)
    : QWidget(parent), m_courses(courses), m_onBack(std::move(onBack)), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("ManualTimetableEntryView"));
    const PinnedActionPage page = makePinnedActionPage(this, 18, tr("Save my timetable"), QStringLiteral("checkmark"));
    m_content = page.content;
    QVBoxLayout* column = page.column;

    m_header = new ImportFlowHeader(tr("Manual entry"), [this] {
        if (m_onBack)
            m_onBack();
    });
    column->addWidget(m_header);
    column->addLayout(makeImportIntro(
        tr("ADD EXACT SECTIONS"), &AppPalette::accent, tr("Enter your timetable"),
        tr("Search for each registered course, then choose its exact section, lab, and drill combination.")));

    auto* status = new ImportStatusCard(
        new SymbolBadge(QStringLiteral("calendar.badge.checkmark"), 18, &AppPalette::green, QSize(42, 42),
                        SymbolBadge::Shape::Circle, [] { return platform::withOpacity(AppPalette::green(), 0.11); }),
        QString(), QString());
    m_count = status->titleLabel();
    m_count->setObjectName(QStringLiteral("countLine"));
    m_hint = status->detailLabel();
    m_hint->setObjectName(QStringLiteral("hintLine"));
    column->addWidget(status);

    // The timetable being entered.
    m_timetableSection = new QWidget;
    auto* timetable = new QVBoxLayout(m_timetableSection);
    timetable->setContentsMargins(0, 0, 0, 0);
    timetable->setSpacing(10);
    timetable->addWidget(makeKicker(tr("YOUR TIMETABLE")));
    m_timetableRows = new QVBoxLayout;
    m_timetableRows->setSpacing(10);
    timetable->addLayout(m_timetableRows);
    column->addWidget(m_timetableSection);

    // Search.
    auto* searchSection = new QVBoxLayout;
    searchSection->setSpacing(10);
    searchSection->addWidget(makeKicker(tr("FIND A COURSE")));
    m_search = new SearchBar(tr("Code, subject, topic, or professor"), 14);
    searchSection->addWidget(m_search);
    column->addLayout(searchSection);
    connect(m_search, &SearchBar::textChanged, this, [this] { searchChanged(); });

    // The results live in a widget of their own: a row that changes height then re-lays out its
    // own box, which a layout nested directly in the page would keep measuring stale.
    auto* resultsBox = new QWidget;
    m_results = new QVBoxLayout(resultsBox);
    m_results->setContentsMargins(0, 0, 0, 0);
    m_results->setSpacing(10);
    column->addWidget(resultsBox);
    page.finishColumn();

    m_save = page.action;
    m_save->setObjectName(QStringLiteral("saveTimetable"));
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        if (canSave() && m_onSave)
            m_onSave(choices());
    });

    selectionChanged();
    searchChanged();
}

QList<ScheduledCourseChoice> ManualTimetableEntryView::choices() const
{
    return ImportedTimetableSelection::resolve(m_selectedOptionIDs, m_courses);
}

QSet<QString> ManualTimetableEntryView::conflicts() const
{
    return ImportedTimetableSelection::conflictingCourseIDs(choices());
}

QList<Course> ManualTimetableEntryView::matchingCourses() const
{
    const QString query = m_search->text().trimmed();
    if (query.isEmpty())
        return {};
    return CourseSearchEngine::matchingCourses(m_courses, query, kResultLimit);
}

bool ManualTimetableEntryView::canSave() const
{
    const QList<ScheduledCourseChoice> current = choices();
    return !current.isEmpty() && ImportedTimetableSelection::conflictingCourseIDs(current).isEmpty();
}

QString ManualTimetableEntryView::countLine() const
{
    return m_count->text();
}

QString ManualTimetableEntryView::hintLine() const
{
    return m_hint->text();
}

bool ManualTimetableEntryView::showsTimetableSection() const
{
    return !m_timetableSection->isHidden();
}

QList<CourseOptionPickerRow*> ManualTimetableEntryView::timetableRows() const
{
    return rowsIn(m_timetableRows);
}

QList<CourseOptionPickerRow*> ManualTimetableEntryView::resultRows() const
{
    return m_resultRows.first(m_shownResults);
}

void ManualTimetableEntryView::select(const Course& course, const CourseOption& option)
{
    m_selectedOptionIDs.insert(course.id(), option.id);
    selectionChanged();
}

void ManualTimetableEntryView::remove(const Course& course)
{
    const bool wasConflicted = !conflicts().isEmpty();
    const QList<CourseOptionPickerRow*> before = timetableRows();
    CourseOptionPickerRow* removed = m_timetableRowByID.value(course.id());
    const qsizetype index = before.indexOf(removed);
    // The keyboard was on the row's Remove, which goes with the row: it is let go now, so that it
    // is not handed to whatever follows, and given below to where the result is read.
    QWidget* focus = QApplication::focusWidget();
    const bool fromRow = removed && focus && removed->isAncestorOf(focus);
    if (fromRow)
        focus->clearFocus();
    m_selectedOptionIDs.remove(course.id());
    selectionChanged();

    QString result = tr("Removed %1").arg(course.code);
    if (wasConflicted && canSave())
        result += QStringLiteral(". ") + tr("No time conflict is left; you can save your timetable.");
    else if (wasConflicted && conflicts().isEmpty())
        result += QStringLiteral(". ") + tr("No time conflict is left.");
    if (!fromRow) {
        if (focus && focus->isVisible())
            readWithFocus(focus, result);
        return;
    }
    // The section menu of the course that takes the row's place (the one before for the last),
    // where one more Return removes nothing; the search when no course is left.
    const QList<CourseOptionPickerRow*> after = timetableRows();
    QWidget* target = m_search->field();
    if (!after.isEmpty())
        target = after[std::clamp<qsizetype>(index, 0, after.size() - 1)]->menuButton();
    readWithFocus(target, result);
    target->setFocus(Qt::OtherFocusReason);
}

std::optional<QString> ManualTimetableEntryView::selectedOptionID(const QString& courseID) const
{
    const auto it = m_selectedOptionIDs.constFind(courseID);
    return it == m_selectedOptionIDs.cend() ? std::nullopt : std::optional<QString>(*it);
}

CourseOptionPickerRow* ManualTimetableEntryView::newRow(const Course& course, const std::optional<QString>& selected,
                                                        const QStringList& conflictsWith, bool removable)
{
    auto* row = new CourseOptionPickerRow(
        course, selected, !conflictsWith.isEmpty(), std::nullopt,
        [this](const Course& shown, const CourseOption& option) { select(shown, option); },
        removable ? CourseOptionPickerRow::RemoveHandler([this](const Course& shown) { remove(shown); })
                  : CourseOptionPickerRow::RemoveHandler());
    row->setState(selected, !conflictsWith.isEmpty(), conflictsWith);
    return row;
}

void ManualTimetableEntryView::syncRows(QVBoxLayout* layout, QHash<QString, CourseOptionPickerRow*>& rows,
                                        const QList<Course>& courses, bool removable)
{
    const QHash<QString, QStringList> conflicting = ImportedTimetableSelection::conflictPartners(choices());
    QHash<QString, CourseOptionPickerRow*> kept;
    bool reordered = false;
    QList<QObject*> order;
    while (layout->count() > 0)
        delete layout->takeAt(0);  // the layout items only; the rows are reused or deleted below
    for (const Course& course : courses) {
        const QString id = course.id();
        const std::optional<QString> selected = selectedOptionID(id);
        CourseOptionPickerRow* row = rows.take(id);
        // A row made anew comes last among its parent's children.
        reordered = reordered || !row;
        if (row) {
            row->setState(selected, conflicting.contains(id), conflicting.value(id));
        } else {
            row = newRow(course, selected, conflicting.value(id), removable);
        }
        layout->addWidget(row);
        row->show();
        order.append(row);
        kept.insert(id, row);
    }
    // Rows no longer listed may be the ones whose button is being handled right now.
    for (CourseOptionPickerRow* gone : std::as_const(rows)) {
        gone->hide();
        gone->deleteLater();
    }
    rows = kept;
    // Rows kept in a new order (a search narrowed, then widened) stand in their old order among
    // their parent's children.
    if (!reordered && layout->parentWidget()) {
        QList<QObject*> asChildren;
        for (QObject* child : layout->parentWidget()->children())
            if (order.contains(child))
                asChildren.append(child);
        reordered = asChildren != order;
    }
    // Rows made now, and rows kept in a new order, read and take Tab in the order they show,
    // among the rest of the page.
    if (reordered)
        FocusOrder::orderAsLaidOut(m_content);
}

void ManualTimetableEntryView::selectionChanged()
{
    const QList<ScheduledCourseChoice> current = choices();
    const bool conflicted = !ImportedTimetableSelection::conflictingCourseIDs(current).isEmpty();
    m_count->setText(countText(current.size()));
    m_hint->setText(conflicted ? tr("Resolve the highlighted time conflict") : tr("Add every course in your registered schedule"));
    m_hint->setColorFn(conflicted ? ColorFn(&AppPalette::accent) : ColorFn(&AppPalette::secondaryInk));

    QList<Course> selectedCourses;
    for (const ScheduledCourseChoice& c : current)
        selectedCourses.append(c.course);
    syncRows(m_timetableRows, m_timetableRowByID, selectedCourses, true);
    m_timetableSection->setVisible(!selectedCourses.isEmpty());

    // Result rows show the same choice and marks.
    const QHash<QString, QStringList> conflicting = ImportedTimetableSelection::conflictPartners(current);
    for (CourseOptionPickerRow* row : resultRows()) {
        const QString id = row->course().id();
        const std::optional<QString> selected = selectedOptionID(id);
        row->setState(selected, conflicting.contains(id), conflicting.value(id));
    }

    m_save->setText(conflicted ? tr("Resolve time conflict") : tr("Save my timetable"));
    m_save->setAccessibleName(m_save->text());
    // Why the save is unavailable, for a reader that finds the disabled button.
    m_save->setAccessibleDescription(conflicted ? conflictText(current) : QString());
    m_save->setEnabled(!current.isEmpty() && !conflicted);
    m_save->update();
    relayoutPage();
}

void ManualTimetableEntryView::relayoutPage()
{
    // A row whose summary appeared or wrapped anew needs more height for the same width; the
    // page's layout would keep the old heights until something else moved, so it is redone here.
    // Once now, and once more after the rows have handled their own pending layout requests.
    m_content->layout()->invalidate();
    m_content->layout()->activate();
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_content->layout()->invalidate();
            m_content->layout()->activate();
        },
        Qt::QueuedConnection);
}

void ManualTimetableEntryView::showResults(const QList<Course>& matches)
{
    // The rows are kept from key to key and given the courses found: none is made or dropped
    // once the list has been as long.
    const QHash<QString, QStringList> conflicting = ImportedTimetableSelection::conflictPartners(choices());
    bool made = false;
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Course& course = matches[i];
        const QString id = course.id();
        const std::optional<QString> selected = selectedOptionID(id);
        if (i < m_resultRows.size()) {
            m_resultRows[i]->setCourse(course, selected, conflicting.contains(id), conflicting.value(id));
        } else {
            CourseOptionPickerRow* row = newRow(course, selected, conflicting.value(id), false);
            // Before the placeholder card, which stays last.
            m_results->insertWidget(int(m_resultRows.size()), row);
            m_resultRows.append(row);
            made = true;
        }
        if (m_resultRows[i]->isHidden())
            m_resultRows[i]->show();
    }
    for (qsizetype i = matches.size(); i < m_resultRows.size(); ++i)
        if (!m_resultRows[i]->isHidden())
            m_resultRows[i]->hide();
    m_shownResults = matches.size();
    // Rows made now come after the save button among the widgets and in the Tab chain; they read
    // and take Tab in the order they show.
    if (made)
        FocusOrder::orderAsLaidOut(m_content);
}

void ManualTimetableEntryView::showEmptyState(const QString& systemImage, const QString& title, const QString& detail)
{
    // The same card stays while a search goes on finding nothing.
    if (m_empty && m_empty->title() == title)
        return;
    if (m_empty) {
        m_empty->hide();
        m_empty->deleteLater();
        m_empty = nullptr;
    }
    if (title.isEmpty())
        return;
    m_empty = new ImportEmptyState(systemImage, title, detail);
    m_results->addWidget(m_empty);
}

void ManualTimetableEntryView::searchChanged()
{
    const bool blank = m_search->text().trimmed().isEmpty();
    const QList<Course> matches = matchingCourses();
    // Told row by row, the labels and buttons of forty rows shown, hidden or renamed at every key
    // are hundreds of events a screen reader works through before it echoes the next key; the
    // list is changed as a whole instead, and read anew where the keyboard meets it.
    const UntoldWidgetChanges untold(m_results->parentWidget());
    showResults(matches);
    if (blank)
        showEmptyState(QStringLiteral("text.magnifyingglass"), tr("Search the Fall 2026 catalog"),
                       tr("Try a code such as CPSC 035 or search by course title."));
    else if (matches.isEmpty())
        showEmptyState(QStringLiteral("questionmark.folder.fill"), tr("No courses found"),
                       tr("Check the course code or try a broader search."));
    else
        showEmptyState({}, {}, {});
    relayoutPage();
}
