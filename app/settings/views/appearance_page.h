#pragma once
// The appearance page's card: the dark-mode switch and one row per colour theme.
#include <QAbstractButton>

#include "catalog/app_theme.h"
#include "kit/kit_button.h"

struct SettingsViewFields;
class SymbolBadge;

// One colour theme as a button: its sample, name and description on the canvas colour, and the
// mark that says whether it is the chosen one (also told to screen readers as checked).
class ThemeRow : public KitButton {
    Q_OBJECT
public:
    explicit ThemeRow(AppTheme theme, QWidget* parent = nullptr);
    AppTheme theme() const { return m_theme; }
    void showSelected(bool selected);
    QString markSymbol() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppTheme m_theme;
    SymbolBadge* m_mark;
};

// The three overlapping circles of a theme's own colours.
class ThemeSample : public QWidget {
    Q_OBJECT
public:
    explicit ThemeSample(AppTheme theme, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {58, 24}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppTheme m_theme;
};

QWidget* makeAppearancePage(const SettingsViewFields& fields);
