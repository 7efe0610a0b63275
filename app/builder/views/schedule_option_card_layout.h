#pragma once
// What an option card shows and where: pure functions of the candidate, the screen's flags
// and the card's width. The card widget paints exactly this.
#include <QList>
#include <QRectF>
#include <QString>

#include "builder/schedule_solver.h"
#include "builder/views/schedule_option_texts.h"
#include "catalog/course.h"

struct OptionCardSectionRow {
    QString id;  // the choice's section key
    QString code;
    QString sectionLabel;
    CourseAccent accent = CourseAccent::coral;
    bool lowRated = false;  // marked with the warning triangle on a faint warning background

    friend bool operator==(const OptionCardSectionRow&, const OptionCardSectionRow&) = default;
};

struct OptionCardContent {
    QString title;    // "OPTION 3"
    QString summary;  // the candidate's summary
    bool showsRanking = false;
    QString matchText;  // the ranking score as a whole percent
    QList<RankingChipContent> chips;  // empty without ranking
    QList<OptionCardSectionRow> rows;
    QString accessibleText;
};

OptionCardContent optionCardContent(int number, const TimetableCandidate& candidate, bool showsRanking,
                                    PreferredClassTime preferredClassTime, bool penalizesLowRatedProfessors,
                                    bool highlightsLowRatedProfessors);

OptionRankingFacts rankingFacts(const TimetableCandidate& candidate);

// Sizes of the card, in points.
struct OptionCardMetrics {
    static constexpr double padding = 17;
    static constexpr double spacing = 15;
    static constexpr double cornerRadius = 23;
    static constexpr double chipMinimumWidth = 105;
    static constexpr double chipSpacing = 8;
    static constexpr double rowSpacing = 8;
    static constexpr double arrowSize = 25;
    static constexpr double headerTrailingSpacing = 10;
    static constexpr double markerWidth = 12;
};

// Positions within the card's own rectangle (origin at the card's top-left corner).
struct OptionCardLayout {
    double width = 0;
    double height = 0;
    QRectF titleRect;
    QRectF summaryRect;
    QRectF matchLabelRect;  // empty without ranking
    QRectF matchValueRect;
    QRectF arrowRect;
    QList<QRectF> chipRects;  // one per chip, in order
    QRectF miniWeekRect;
    QList<QRectF> rowRects;   // one per section row
};

// The chip grid: as many columns of at least 105 points as fit, 8 apart; each chip at the
// leading edge of its cell, never wider than the cell.
int optionCardChipColumns(double contentWidth);

OptionCardLayout optionCardLayout(double width, const OptionCardContent& content);

// The summary as drawn: a time keeps its "AM" or "PM" on its own line when the summary wraps.
QString wrappableSummary(const QString& summary);

// Only the height (the list asks for it for every card: it measures one summary and one score,
// and wraps the summary only when it does not fit on one line).
double optionCardHeight(double width, const OptionCardContent& content);
