#pragma once
// Progress, results and errors that a screen reader says when they change, without the focus
// moving there: "Reading your timetable", "3 found", a sync error, a search that found nothing.
// The label reads as a notification; it is spoken when it shows and at every new text set here.
#include <QString>

class QLabel;
class QWidget;

// Makes `label` a live status. A label that shows later is spoken as it shows.
void makeLiveStatus(QLabel* label);
// Makes `label` a live status, shows `text` in it, and has a screen reader speak it while the
// label is on screen. Nothing is said when the text stays the same.
void setLiveStatusText(QLabel* label, const QString& text);

// A status that only speaks, for a step whose result shows elsewhere or nowhere (a week step, a
// search's count): a label of no size out of any layout, hidden while it has nothing to say so
// that a screen reader never reads it empty.
QLabel* makeSpokenStatus(QWidget* parent, const QString& objectName);
// Has a screen reader say `text` through a status made by makeSpokenStatus (while its parent
// shows); empty text silences it.
void speakStatus(QLabel* status, const QString& text);

// Says `text` through a screen reader as the result of what the user just did, where the screen
// shows the result but no words for it ("Deleted Read chapter 4"). The words are held by a status
// the size of a point at the top left of `page`'s window; the same words said again are said again.
void announce(QWidget* page, const QString& text);

// Makes `widget` read as an alert (a notice, a banner): assistive technology sees the alert role,
// named by the widget's accessible name and described by its accessible description.
void makeAlert(QWidget* widget);
// Tells assistive technology that the alert `widget` (made by makeAlert, and showing) has news: an
// alert event, and `words` said through announce() in the alert's window, as a notification is.
// Without words only the alert event goes out.
void raiseAlert(QWidget* widget, const QString& words = {});

// Has a screen reader say `text` with `target` as the keyboard lands on it ("Deleted Quiz" with the
// next task's text, "To-do page" with the new page's first control): the words are read as its
// description until the focus leaves it, when its own description comes back. A reader always
// reads where the focus goes, while a status said as a screen changes may be dropped among the
// many changes. The caller gives `target` the focus after this; while it has the focus already,
// the reader is told that the focus is on it anew (retellFocus) and reads it with the new words.
// A key on it (other than a modifier) moves on as well: the arrows of a painted grid go from item
// to item while the grid keeps the focus.
void readWithFocus(QWidget* target, const QString& text);
// The words `widget` is read with now (readWithFocus), or none: a painted widget reads them with
// its item that has the keyboard.
QString focusWords(const QWidget* widget);
// Gives `target` the keyboard focus, as the screen's own choice, with `result` read there
// (readWithFocus); a target that has the focus already says it through announce().
void focusWithResult(QWidget* target, const QString& result);
