#pragma once
// The blocks the "How grading works" sections are made of: the card look, the course hero,
// titled cards, numbered points, weight rows and their dividers, letter bands, table headings,
// paragraph styles and the closing disclaimer. Each builds a widget for its texts, shown as
// given; colours are asked at paint time, so a theme switch needs no rebuild. Texts wrap to
// their full height at the width they get (height-for-width), never cut.
#include <QWidget>
#include <optional>

#include "grades/model/grade_enums.h"
#include "grades/views/grade_blocks.h"

// The card look every guide card wears: the grade screens' card frame (17 points of padding,
// radius 22, card fill, one-point outline in the stroke tint) around a column of `spacing`.
GradeCard* explanationCardStyle(int spacing, QWidget* parent = nullptr);

// The first card of a section: the course's tile, its code, `title` and a wrapping `detail`.
QWidget* explanationHero(
    SupportedGradeCourse course, const QString& title, const QString& detail, QWidget* parent = nullptr);

// A card whose first line is `title` with the symbol `icon` in the accent; add content to the
// card's stack(), 12 points apart.
GradeCard* explanationCard(const QString& title, const QString& icon, QWidget* parent = nullptr);

// A numbered point: the number on a 28-point circle (ink in light mode, the accent in dark),
// beside a bold title over a wrapping detail.
QWidget* explanationPoint(
    const QString& number, const QString& title, const QString& detail, QWidget* parent = nullptr);

// One row of a weights table: title over detail, the weight at the trailing edge in the accent.
QWidget* weightRow(const QString& title, const QString& weight, const QString& detail, QWidget* parent = nullptr);

// The rule between two weight rows (and between the rows of the CS35 table).
QWidget* weightDivider(QWidget* parent = nullptr);

// The "COURSE WEIGHTS" card: the heading, then the rows with a divider between each two.
struct ExplanationWeightRow;
QWidget* courseWeightsCard(const QList<ExplanationWeightRow>& rows, QWidget* parent = nullptr);

// One row of a letter scale: the letter in a 28-point column, then its range.
QWidget* gradeBandRow(const QString& letter, const QString& range, QWidget* parent = nullptr);

// A column heading of a table: exactly `width` points wide, or all the rest of its row when
// absent, the text placed by `alignment`.
QWidget* tableHeading(
    const QString& text, std::optional<int> width, Qt::Alignment alignment, QWidget* parent = nullptr);

// The paragraph styles of card bodies and footnotes; both wrap to their full height.
ThemedLabel* explanationBody(const QString& text, QWidget* parent = nullptr);
ThemedLabel* explanationFootnote(const QString& text, QWidget* parent = nullptr);

// The last block of every section: an info symbol and the text on the soft fill, no outline.
QWidget* disclaimer(const QString& text, QWidget* parent = nullptr);
