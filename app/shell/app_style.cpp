#include "shell/app_style.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include "platform/ui/fonts.h"

namespace {
QColor rgb(double r, double g, double b)
{
    return QColor::fromRgbF(float(r), float(g), float(b));
}
}  // namespace

QPalette makeAppQPalette()
{
    // Classic theme, light variant.
    const QColor accent = rgb(0.91, 0.31, 0.25);
    const QColor canvas = rgb(0.965, 0.961, 0.937);
    const QColor card = Qt::white;
    const QColor ink = rgb(0.105, 0.135, 0.145);
    const QColor secondaryInk = rgb(0.38, 0.41, 0.41);

    QPalette p;
    p.setColor(QPalette::Window, canvas);
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::Base, card);
    p.setColor(QPalette::AlternateBase, canvas);
    p.setColor(QPalette::Text, ink);
    p.setColor(QPalette::Button, card);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, accent);
    p.setColor(QPalette::PlaceholderText, secondaryInk);
    p.setColor(QPalette::ToolTipBase, card);
    p.setColor(QPalette::ToolTipText, ink);
    p.setColor(QPalette::Disabled, QPalette::Text, secondaryInk);
    p.setColor(QPalette::Disabled, QPalette::WindowText, secondaryInk);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, secondaryInk);
    return p;
}

void applyAppStyle(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(makeAppQPalette());
    app.setFont(platform::roundedFont(13));
}
