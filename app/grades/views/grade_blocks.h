#pragma once
// The building blocks every course screen is put together from: heading, metric tiles, target
// progress, score rows, empty states, the card frame, notices and the reset button. Each is
// built from plain values and callbacks and reads its colours at paint time.
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "grades/model/grade_enums.h"
#include "grades/model/grade_score_entry.h"
#include "kit/rich_panels.h"
#include "kit/themed_widgets.h"

// Each course's tile colour: plum, blue, green, and the theme's accent for Phil 1T.
QColor gradeCourseTint(SupportedGradeCourse course);

// Symbol and text side by side; the text wraps when `wraps`.
QWidget* symbolLabel(const QString& symbol, const QString& text, const QFont& font, ColorFn color, bool wraps,
    QWidget* parent = nullptr);

QWidget* courseHeadingView(SupportedGradeCourse course, const QString& eyebrow, const QString& title,
    const QString& detail, QWidget* parent = nullptr);

// The card frame: 17 points of padding on the card colour, radius 22, outlined in the stroke tint.
class GradeCard : public RoundedPanel {
    Q_OBJECT
public:
    explicit GradeCard(int spacing, QWidget* parent = nullptr, double cornerRadius = 22, int padding = 17);
    QVBoxLayout* stack() const { return m_stack; }

private:
    QVBoxLayout* m_stack;
};

// A white tile of a coloured summary card: symbol, value (one line, shrinking to 65 %), label.
QWidget* summaryMetric(
    const QString& value, const QString& label, const QString& icon, QWidget* parent = nullptr);

// One tile of CS35's shortfall row: a green tick when complete, else the number; then the suffix.
QWidget* remainingMetric(double value, const QString& suffix, bool isComplete, QWidget* parent = nullptr);

// "label … value / target" over a 7-point bar filled to targetProgressFraction(value, target).
QWidget* targetProgressRow(
    const QString& label, double value, double target, ColorFn color, QWidget* parent = nullptr);

// One entry of a score list: the whole row edits; its "…" menu offers Edit, then Delete.
class ScoreRow : public ClickablePanel {
    Q_OBJECT
public:
    ScoreRow(const GradeScoreEntry& score, const std::optional<QString>& badge, std::function<void()> onEdit,
        std::function<void()> onDelete, QWidget* parent = nullptr);
    QAbstractButton* menuButton() const { return m_menuButton; }
    // The row's menu actions in order ("Edit", "Delete"), for keyboard users and tests.
    QList<QAction*> menuActions() const;

private:
    QAbstractButton* m_menuButton;
    class QMenu* m_menu;
};

// The rows of a score list whose dropped entries carry the "DROPPED" badge and are dimmed.
QVBoxLayout* droppableScoreList(const QList<GradeScoreEntry>& scores, const QSet<QUuid>& dropped,
    std::function<void(const GradeScoreEntry&)> onEdit, std::function<void(const QUuid&)> onDelete, QWidget* parent);

QWidget* gradeEmptyState(
    const QString& icon, const QString& title, const QString& detail, QWidget* parent = nullptr);

// "<course> is not in your current timetable, …" on a light blue box as wide as it needs.
QWidget* availabilityNotice(const QString& course, QWidget* parent = nullptr);

// A symbol and a wrapping text in a box of `tint` at 16 % (light) or 14 % (dark).
QWidget* additionalGradeNotice(
    const QString& symbol, const QString& text, ColorFn tint, QWidget* parent = nullptr);

// The "Add" capsule of the score cards: ink in light mode, the accent in dark mode.
QAbstractButton* gradeAddButton(QWidget* parent = nullptr);

// The full-width warning-coloured reset button of every course screen.
QAbstractButton* gradeResetButton(const QString& text, QWidget* parent = nullptr);

// Asks "Reset grades" / "Cancel"; true when the user chose to reset.
bool confirmGradeReset(QWidget* parent, const QString& title, const QString& message);

// A one-point divider: the standard rule overlaid with the stroke tint.
QWidget* gradeDivider(QWidget* parent = nullptr);

// A tappable component row: icon tile in `color`, title and detail, the score or "Add score",
// a chevron.
ClickablePanel* additionalAssessmentRow(const QString& title, const QString& detail, const QString& icon,
    ColorFn color, std::optional<double> score, std::function<void()> action, QWidget* parent = nullptr);

// The title-and-detail pair of a weight row (also used by the grading guide).
QWidget* weightRowText(const QString& title, const QString& detail, QWidget* parent = nullptr);

// A caption in small tracked capitals in the secondary ink.
ThemedLabel* gradeCaption(const QString& text, double tracking = 1, QWidget* parent = nullptr);

// The coloured summary card with its letter badge, a headline, a wrapping detail and a row of
// metric tiles; the shadow takes the first colour.
struct GradeSummaryMetric {
    QString value;
    QString label;
    QString icon;
};
QWidget* gradeSummaryCard(const QString& badgeText, const QString& badgeCaption, const QString& headline,
    double headlineSize, const QString& detail, const QList<GradeSummaryMetric>& metrics,
    std::function<QList<QColor>()> colors, double lightShadow, double darkShadow, QWidget* parent = nullptr);
// What a summary card reads as one line: its caption, headline and badge ("Estimate 85%, B").
QString gradeSummaryText(const QWidget* card);

// The summary card of a weighted estimate: the letter badge over "ESTIMATE", the estimate (or "No
// scores yet") as the headline, a detail line and the metric tiles.
QWidget* estimateSummaryCard(const QString& letter, std::optional<double> estimate, const QString& detail,
    const QList<GradeSummaryMetric>& metrics, std::function<QList<QColor>()> colors, QWidget* parent = nullptr);

// A card of scores the user adds one by one (homework, problem sets, labs): caption, average line
// and the "Add" capsule, then the rows (dropped ones badged and dimmed) or an empty state, and a
// footnote.
struct ScoreListCardContent {
    QString objectName;
    QString caption;
    QString averageLineName;
    QString averageLine;
    QString emptySymbol;
    QString emptyTitle;
    QString emptyDetail;
    QString footnoteSymbol;
    QString footnote;
    QList<GradeScoreEntry> scores;
    QSet<QUuid> dropped;
    std::function<void()> onAdd;
    std::function<void(const GradeScoreEntry&)> onEdit;
    std::function<void(const QUuid&)> onDelete;
};
QWidget* scoreListCard(const ScoreListCardContent& content, QWidget* parent = nullptr);

// The weight, date and symbol of one fixed assessment of a course.
struct GradeComponentLook {
    double weight;
    const char* date;
    const char* icon;
};
// "15% · Oct 9"
QString gradeComponentDetail(const GradeComponentLook& look);

// One tappable row of an assessment card.
struct AssessmentRowContent {
    QString title;
    GradeComponentLook look;
    std::optional<double> score;
    std::function<void()> action;
};
// The card of a course's fixed assessments: a caption and one row each, divided, in `color`.
QWidget* assessmentListCard(const QString& caption, ColorFn color, const QList<AssessmentRowContent>& rows,
    QWidget* parent = nullptr);

// An optional number as a section signature: its exact digits, or "-".
QString gradeSignature(std::optional<double> value);

// A vertical stack of sections that rebuilds a section only when its signature changes, so an
// edit leaves the rest of the screen (and what holds focus) alone.
class SectionStack : public QWidget {
    Q_OBJECT
public:
    explicit SectionStack(int spacing, QWidget* parent = nullptr);
    // Section `index` (in order of first use) shows what `build` makes; rebuilt only when
    // `signature` differs from the last one.
    void setSection(int index, const QString& signature, const std::function<QWidget*()>& build);
    QWidget* section(int index) const;

private:
    struct Entry {
        QString signature;
        QWidget* widget = nullptr;
        bool built = false;
    };
    QVBoxLayout* m_layout;
    QList<Entry> m_entries;
};
