#pragma once
// The large option card of the set-up choices and the settings page list: an icon tile, a bold
// title with an optional badge, a wrapping explanation and an optional chevron, on the card
// colour. It has no action: wrap it in a CardButton (kit) to make it tappable. Its soft shadow
// reaches beyond it, so the column that holds it paints it (a CardColumn with shadow()).
#include <QWidget>
#include <optional>

#include "kit/themed_widgets.h"

class TimetableSetupOptionCard : public QWidget {
    Q_OBJECT
public:
    TimetableSetupOptionCard(const QString& title, const QString& detail, const QString& systemImage, ColorFn accent,
                             std::optional<QString> badge, bool showsChevron, QWidget* parent = nullptr);

    // Black at 5 %, radius 18, 8 points down.
    static CardShadow shadow();
    static constexpr double kCornerRadius = 23;
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString m_title;
    QString m_detail;
};
