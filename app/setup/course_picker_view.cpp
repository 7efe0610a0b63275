/*
 * Shows the searchable list of departments and courses and keeps it in step with a selection the
 * caller owns. The constructor builds the widgets, and after that two methods do the updating:
 * refreshList() when the search text or the open groups change, refreshCounter() when the
 * selection changes. Activating a row either opens or closes a department, or writes a new
 * selection through the binding. Filtering, toggling and wording come from the coursepicker
 * functions, so the view itself holds only the open groups and the last text searched for.
 */
#include "setup/course_picker_view.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "catalog/app_theme.h"
#include "kit/form_controls.h"
#include "kit/kit_button.h"
#include "kit/live_status.h"
#include "kit/pinned_action_page.h"
#include "kit/settings_kit.h"
#include "kit/themed_widgets.h"
#include "platform/ui/colors.h"
#include "platform/ui/link_opener.h"
#include "setup/course_department_list.h"
#include "setup/course_picker_model.h"

using platform::FontWeight;

namespace {

// A text link with a trailing symbol, in the accent colour.
class LinkButton : public KitButton {
public:
    LinkButton(const QString& text, const QString& symbol, QWidget* parent = nullptr) : KitButton(parent), m_symbol(symbol)
    {
        setText(text);
        setAccessibleName(text);
        setFont(roundedTextFont(12, FontWeight::Bold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        repaintOnThemeChange(this);
    }
    // The 16 for the symbol and 5 for the gap add up to the 21 at which paintEvent() starts the
    // text, so the two must change together. A 100 wide text asks for 123.
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        return {16 + 5 + fm.horizontalAdvance(text()) + 2, fm.height() + 6};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The opacity set here applies to everything drawn after it, so symbol, text and focus
        // line fade together while the button is pressed.
        if (isDown())
            p.setOpacity(0.6);
        const QColor accent = AppPalette::accent();
        paintSymbol(p, m_symbol, QRectF(0, 0, 16, height()), symbolPointsBesideText(12), accent);
        p.setFont(font());
        p.setPen(accent);
        p.drawText(QRectF(21, 0, width() - 21, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        // Keyboard focus shows as an underline beneath the text only, starting at the same 21.
        if (hasFocus()) {
            p.setPen(QPen(accent, 1));
            p.drawLine(QPointF(21, height() - 1), QPointF(width() - 1, height() - 1));
        }
    }

private:
    QString m_symbol;
};

}  // namespace

// The departments go into m_index, which prepares their search texts once for the life of the
// view. The selection is not copied: it is read through the binding each time it is needed.
CoursePickerView::CoursePickerView(QList<CourseDepartment> departments, const QString& termName,
                                   platform::Binding<QSet<QString>> selection, bool showsBackButton,
                                   const QString& backButtonLabel, std::function<void()> onBack,
                                   std::function<void()> onSettings, std::function<void()> onContinue, QWidget* parent)
    : QWidget(parent), m_index(std::move(departments)), m_selection(std::move(selection)),
      m_onBack(std::move(onBack)), m_onSettings(std::move(onSettings)), m_onContinue(std::move(onContinue))
{
    setObjectName(QStringLiteral("CoursePickerView"));
    // The action button starts with an empty title; refreshCounter() gives it its text and enabled
    // state before the constructor ends.
    const PinnedActionPage page = makePinnedActionPage(this, 0, QString(), QStringLiteral("arrow.right"));
    QVBoxLayout* column = page.column;

    // Header.
    column->addSpacing(22);
    auto* top = new QHBoxLayout;
    // m_back is assigned only in this branch, so its users must allow for a page without a back
    // button.
    if (showsBackButton) {
        auto* back = new CircleSymbolButton(QStringLiteral("chevron.left"), 15, &AppPalette::ink, &AppPalette::card, 40);
        back->setObjectName(QStringLiteral("backButton"));
        back->setAccessibleName(backButtonLabel);
        connect(back, &QAbstractButton::clicked, this, [this] {
            if (m_onBack)
                m_onBack();
        });
        top->addWidget(back);
        m_back = back;
    }
    top->addWidget(new ThemedLabel(tr("BUILD YOUR WEEK"), roundedTextFont(12, FontWeight::Bold, 1.7), &AppPalette::accent));
    top->addStretch(1);
    auto* settings = new CircleSymbolButton(QStringLiteral("gearshape.fill"), 16, [] { return QColor(Qt::white); },
                                            &prominentFill, 40);
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setAccessibleName(tr("Open settings"));
    connect(settings, &QAbstractButton::clicked, this, [this] {
        // An empty std::function throws when called, hence the check here and for the other
        // callbacks.
        if (m_onSettings)
            m_onSettings();
    });
    m_settings = settings;
    top->addWidget(settings);
    column->addLayout(top);
    column->addSpacing(10);
    column->addWidget(new ThemedLabel(tr("Choose your courses"), roundedTextFont(31, FontWeight::Bold), &AppPalette::ink, true));
    column->addSpacing(10);
    column->addWidget(new ThemedLabel(
        tr("Choose any number of courses from the official %1 schedule, organized by major.").arg(termName),
        roundedTextFont(15, FontWeight::Medium), &AppPalette::secondaryInk, true));
    column->addSpacing(10);
    auto* link = new LinkButton(tr("Official Orvane schedule"), QStringLiteral("arrow.up.right.square"));
    link->setObjectName(QStringLiteral("officialScheduleLink"));
    connect(link, &QAbstractButton::clicked, this, [] { platform::openLink(QUrl(coursepicker::officialScheduleUrl())); });
    column->addWidget(link);
    column->addSpacing(22);

    // Counter card, centred and as wide as its content.
    auto* counter = new RoundedPanel(22, &AppPalette::card);
    counter->setObjectName(QStringLiteral("selectionProgress"));
    auto* counterRow = new QHBoxLayout(counter);
    counterRow->setContentsMargins(16, 16, 16, 16);
    counterRow->setSpacing(14);
    // Radius 26 is half the height of 52, which gives the badge fully round ends. Its size is
    // fixed, so the card does not shift as the number grows.
    auto* badge = new RoundedPanel(26, &AppPalette::supporting);
    badge->setFixedSize(72, 52);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    // This label and the two counter texts are created empty; refreshCounter() is the one place
    // that fills them.
    m_badgeNumber = new ThemedLabel(QString(), roundedTextFont(22, FontWeight::Bold), [] {
        // The supporting colour is the same in both modes; the number keeps the light ink on it.
        return platform::srgb(0.105, 0.135, 0.145);
    });
    m_badgeNumber->setAlignment(Qt::AlignCenter);
    badgeLayout->addWidget(m_badgeNumber);
    counterRow->addWidget(badge);
    auto* counterText = new QVBoxLayout;
    counterText->setSpacing(4);
    m_counterTitle = new ThemedLabel(QString(), roundedTextFont(16, FontWeight::Bold), &AppPalette::ink);
    m_counterTitle->setObjectName(QStringLiteral("counterTitle"));
    // Wraps only when a narrow window leaves the card less than its natural width.
    m_counterHint = new ThemedLabel(QString(), roundedTextFont(12, FontWeight::Medium), &AppPalette::secondaryInk, true);
    m_counterHint->setObjectName(QStringLiteral("counterHint"));
    counterText->addWidget(m_counterTitle);
    counterText->addWidget(m_counterHint);
    counterRow->addLayout(counterText);
    column->addWidget(counter, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    m_search = new SearchBar(tr("Search courses or majors"), 15);
    // Every change of the text filters again at once, which is affordable because the search texts
    // are already prepared in m_index.
    connect(m_search, &SearchBar::textChanged, this, [this] { refreshList(); });
    column->addWidget(m_search);
    column->addSpacing(20);

    auto* heading = new QHBoxLayout;
    heading->addWidget(makeKicker(tr("COURSES BY MAJOR")));
    heading->addStretch(1);
    m_areas = new ThemedLabel(QString(), roundedTextFont(11, FontWeight::Semibold), &AppPalette::secondaryInk);
    m_areas->setObjectName(QStringLiteral("areasCount"));
    heading->addWidget(m_areas);
    column->addLayout(heading);
    column->addSpacing(10);

    m_searchStatus = makeSpokenStatus(this, QStringLiteral("searchStatus"));

    m_list = new CourseDepartmentListView;
    // The list reads as its heading when a screen reader names it with its rows.
    m_list->setAccessibleName(tr("Courses by major"));
    // The list reports just a row number; activate() looks up in the model what that row currently
    // is.
    connect(m_list, &CourseDepartmentListView::entryActivated, this, [this](int row) { activate(row); });
    column->addWidget(m_list);

    // The empty state sits below the list in the same column, and refreshList() shows it whenever
    // no department is left.
    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("noCoursesFound"));
    auto* empty = new QVBoxLayout(m_empty);
    empty->setContentsMargins(0, 36, 0, 36);
    empty->setSpacing(8);
    empty->addWidget(new SymbolBadge(QStringLiteral("magnifyingglass"), 40, &AppPalette::secondaryInk, QSize(48, 48)), 0,
                     Qt::AlignHCenter);
    auto* emptyTitle = new ThemedLabel(tr("No courses found"), roundedTextFont(20, FontWeight::Bold), &AppPalette::ink, true);
    emptyTitle->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyTitle);
    auto* emptyDetail = new ThemedLabel(tr("Try a course code, title, or major name."), roundedTextFont(14, FontWeight::Medium),
                                        &AppPalette::secondaryInk, true);
    emptyDetail->setAlignment(Qt::AlignHCenter);
    empty->addWidget(emptyDetail);
    column->addWidget(m_empty);
    page.finishColumn();

    m_continue = page.action;
    m_continue->setObjectName(QStringLiteral("continueButton"));
    connect(m_continue, &QAbstractButton::clicked, this, [this] {
        // The selection is read again at the moment of the click, so continuing depends on its
        // present value and not only on the button's last enabled state.
        if (!m_selection.value().isEmpty() && m_onContinue)
            m_onContinue();
    });

    // Both calls need every widget above to exist, the list and its model included, so they stay
    // at the end. The binding is listened to only after that, and its notice then updates the
    // counter and the rows when the selection changes elsewhere.
    refreshList();
    refreshCounter();
    m_selection.onChanged(this, [this] { refreshCounter(); });
}

// Worked out afresh from the current text on each call, so it matches the field even between two
// refreshes of the list.
QList<CourseDepartment> CoursePickerView::filteredDepartments() const
{
    return m_index.filtered(m_search->text());
}

QString CoursePickerView::searchText() const
{
    return m_search->text();
}

QString CoursePickerView::counterTitle() const
{
    return m_counterTitle->text();
}

QString CoursePickerView::counterHint() const
{
    return m_counterHint->text();
}

QString CoursePickerView::areasText() const
{
    return m_areas->text();
}

bool CoursePickerView::showsEmptyState() const
{
    // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
    // whenever the window is not on screen, and so give the wrong answer before the page is shown.
    return !m_empty->isHidden();
}

// Does the same as the binding's notice. It only rewrites the texts from the current selection, so
// calling it more than once for one change does no harm.
void CoursePickerView::selectionChanged()
{
    refreshCounter();
}

// Handles one activated row. A number outside the model's present rows is ignored; a department
// row changes only which groups are open, a course row only the selection.
void CoursePickerView::activate(int row)
{
    CourseDepartmentListModel* model = m_list->listModel();
    if (row < 0 || row >= model->rowCount())
        return;
    if (model->kind(row) == CourseDepartmentListModel::Kind::department) {
        // During a search every group stays open whatever m_expanded says, so the toggle is stored
        // but shows only after the field is cleared.
        m_expanded = coursepicker::toggledDepartment(m_expanded, model->department(row));
        refreshList();
        return;
    }
    // The toggled set is a new value that must go back through the binding; changing a local copy
    // would leave the caller's selection as it was. The counter is refreshed before the count is
    // read out.
    m_selection.set(coursepicker::toggled(m_selection.value(), model->course(row)));
    refreshCounter();
    // How many are chosen now, read with the row the keyboard is on.
    if (m_list->hasFocus())
        readWithFocus(m_list, coursepicker::counterTitle(m_selection.value().size()));
}

// Rebuilds the rows from the search text and the open groups. It runs on each keystroke and each
// time a department is toggled.
void CoursePickerView::refreshList()
{
    const QString text = m_search->text();
    const QList<CourseDepartment> shown = filteredDepartments();
    // While anything is typed every group is open; otherwise as the user left them.
    QSet<QString> open;
    for (const CourseDepartment& d : shown)
        if (coursepicker::isExpanded(text, m_expanded, d.code))
            open.insert(d.code);
    // The current row is noted before setDepartments() replaces the model's contents. What is kept
    // is the position, not the entry: after a new search the same number can stand for another
    // course, and it is dropped when the list has become shorter.
    const int current = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
    m_list->listModel()->setDepartments(shown, open);
    // The new rows are given the selection again, so chosen courses stay marked through filtering.
    m_list->listModel()->setSelection(m_selection.value());
    // Only while the list has the keyboard: a row made current tells assistive technology it has
    // the focus, which would read the row over the search field being typed in.
    if (current >= 0 && current < m_list->listModel()->rowCount() && m_list->hasFocus())
        m_list->setCurrentIndex(m_list->listModel()->index(current));
    m_list->relayout();
    // Has to be set before the status is spoken below, which reads its text from this label.
    m_areas->setText(coursepicker::areasText(shown.size()));
    m_empty->setVisible(shown.isEmpty());
    // What a search found is said while the keyboard stays in the field.
    if (text != m_searchedText) {
        m_searchedText = text;
        speakStatus(m_searchStatus, text.isEmpty() ? QString() : m_areas->text());
    }
}

// Brings everything that depends on the number of chosen courses up to date from one reading. With
// none chosen the button is disabled and asks for a course; from one on it is enabled.
void CoursePickerView::refreshCounter()
{
    const qsizetype n = m_selection.value().size();
    m_badgeNumber->setText(QString::number(n));
    m_counterTitle->setText(coursepicker::counterTitle(n));
    m_counterHint->setText(coursepicker::counterHint(n));
    m_continue->setText(coursepicker::continueTitle(n));
    // The accessible name does not follow the text by itself once it has been set, so it is copied
    // after each change.
    m_continue->setAccessibleName(m_continue->text());
    m_continue->setEnabled(n > 0);
    // The titles differ in length, so the layout is told that the size hint may have changed, and
    // the button is repainted.
    m_continue->updateGeometry();
    m_continue->update();
    // Passes the same selection to the list, so that the marks on the rows and the counter agree
    // even when the change came from outside the list.
    m_list->listModel()->setSelection(m_selection.value());
}
