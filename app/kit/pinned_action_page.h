#pragma once
// The page of a flow step that ends in one wide action: a column scrolled under a bar pinned to
// the bottom, the bar painted in the page colour at 96 % so that rows passing beneath it show
// faintly, and the action button in it (white on the prominent fill when enabled, the muted ink
// on a soft fill when not).
#include <QString>

class QVBoxLayout;
class QWidget;
class WideActionButton;

struct PinnedActionPage {
    QWidget* content = nullptr;  // the scrolled widget; its layout is `column`
    QVBoxLayout* column = nullptr;
    WideActionButton* action = nullptr;

    // Ends the column: room for the pinned bar below the last row, then the stretch.
    void finishColumn() const;
};

// Lays `page` out as such a page (page must have no layout yet). The column keeps 20 points
// from each side and puts `columnSpacing` between its items.
PinnedActionPage makePinnedActionPage(QWidget* page, int columnSpacing, const QString& actionText,
                                      const QString& actionSymbol);
