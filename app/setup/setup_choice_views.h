#pragma once
// The two screens that open the timetable set-up: build a new timetable or add the registered
// one, and then how to add it (by hand or from a screenshot). They hold no state; every option
// calls its callback once per tap.
#include <QWidget>
#include <functional>

class CardButton;

// Builds a tappable option card (the card of TimetableSetupOptionCard inside a CardButton) with
// its accessibility: the card's texts as the name, `hint` as the description.
CardButton* makeSetupOptionButton(const QString& title, const QString& detail, const QString& systemImage,
                                  std::function<QColor()> accent, const QString& hint, std::function<void()> action);

class TimetableSetupChoiceView : public QWidget {
    Q_OBJECT
public:
    TimetableSetupChoiceView(std::function<void()> onBuildTimetable, std::function<void()> onAddCurrentTimetable,
                             QWidget* parent = nullptr);
};

class CurrentTimetableImportChoiceView : public QWidget {
    Q_OBJECT
public:
    CurrentTimetableImportChoiceView(std::function<void()> onBack, std::function<void()> onManualEntry,
                                     std::function<void()> onScreenshotImport, QWidget* parent = nullptr);
};
