#pragma once
// One ranking weight, 0 to 100 in steps of 5: a symbol badge, title, one-line explanation, the
// value in percent and a slider. Every move writes the new step through `setValue` at once.
#include <QWidget>
#include <functional>

class ThemedSlider;
class ThemedLabel;

class RankingWeightSlider : public QWidget {
    Q_OBJECT
public:
    RankingWeightSlider(const QString& title, const QString& detail, const QString& icon,
                        std::function<double()> value, std::function<void(double)> setValue, bool isEnabled,
                        QWidget* parent = nullptr);

    // Reads the bound weight again (after a change made elsewhere).
    void refresh();
    void setIsEnabled(bool enabled) { setEnabled(enabled); }

private:
    void applyColors();

    std::function<double()> m_value;
    std::function<void(double)> m_setValue;
    ThemedLabel* m_valueText = nullptr;
    ThemedSlider* m_slider = nullptr;
};
