#include "shell/app_style.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

#include "catalog/app_theme.h"
#include "platform/defaults/user_defaults.h"
#include "platform/ui/colors.h"
#include "platform/ui/fonts.h"
#include "platform/ui/symbols.h"

QPalette makeAppQPalette()
{
    // Qt 6.4 cannot force a window's light or dark scheme, so the whole palette comes from the
    // current theme and mode instead of the desktop's.
    const QColor accent = AppPalette::accent();
    const QColor canvas = AppPalette::canvas();
    const QColor card = AppPalette::card();
    const QColor ink = AppPalette::ink();
    const QColor secondaryInk = AppPalette::secondaryInk();

    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, canvas);
        p.setColor(group, QPalette::WindowText, ink);
        p.setColor(group, QPalette::Base, card);
        p.setColor(group, QPalette::AlternateBase, canvas);
        p.setColor(group, QPalette::Text, ink);
        p.setColor(group, QPalette::Button, card);
        p.setColor(group, QPalette::ButtonText, ink);
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, accent);
        p.setColor(group, QPalette::LinkVisited, accent);
        p.setColor(group, QPalette::PlaceholderText, secondaryInk);
        p.setColor(group, QPalette::ToolTipBase, card);
        p.setColor(group, QPalette::ToolTipText, ink);
        p.setColor(group, QPalette::Light, platform::blend(card, Qt::white, 0.5));
        p.setColor(group, QPalette::Midlight, platform::blend(card, canvas, 0.5));
        p.setColor(group, QPalette::Mid, platform::blend(canvas, ink, 0.25));
        p.setColor(group, QPalette::Dark, platform::blend(canvas, ink, 0.45));
        p.setColor(group, QPalette::Shadow, platform::withOpacity(Qt::black, 0.4));
    }
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, secondaryInk);
    return p;
}

void applyAppStyle(QApplication& app)
{
    // Registering a font clears every font engine Qt has loaded so far, so the symbol font is
    // registered before any text is measured or drawn; registered later (at the first symbol), it
    // made the first frame load each of its text fonts twice.
    platform::symbolFontFamily();
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setPalette(makeAppQPalette());
    app.setFont(platform::roundedFont(13));

    // Every screen repaints when the theme or the mode changes, wherever it was changed.
    static bool watching = false;
    if (!watching) {
        watching = true;
        QObject::connect(&platform::UserDefaults::standard(), &platform::UserDefaults::changed, &app,
                         [&app](const QString& key) {
                             if (key != u"appTheme" && key != u"appDarkMode")
                                 return;
                             app.setPalette(makeAppQPalette());
                             for (QWidget* w : QApplication::allWidgets())
                                 w->update();
                         });
    }
}
