#pragma once
// Text with nothing to press (a paragraph, a row of a table, a letter with its range) that the
// keyboard reaches anyway, so that a screen for reading can be read by keys alone: Tab and
// Shift+Tab, and the arrows Up and Down, go from stop to stop in the order they show; a screen
// reader reads the stop's words as the keyboard lands on it, and a ring shows where it is.
#include <QString>

class QWidget;

// Makes `block` a reading stop read as `words` (its visible text, as one line: "A, 90% and above").
// The block keeps its looks and its children; while it has the focus its parent draws a ring
// around it.
void makeReadingStop(QWidget* block, const QString& words);
// Whether `block` is a reading stop.
bool isReadingStop(const QWidget* block);
