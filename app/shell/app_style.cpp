#include "shell/app_style.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QWidget>

#include <optional>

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

namespace {

// An icon of the base style, read when it is first drawn or measured.
class DeferredStyleIconEngine final : public QIconEngine {
public:
    DeferredStyleIconEngine(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    void virtual_hook(int id, void* data) override
    {
        if (id == QIconEngine::ScaledPixmapHook) {
            // Asked for device pixels at a scale: the same question to the real icon, in its terms.
            auto& argument = *static_cast<QIconEngine::ScaledPixmapArgument*>(data);
            const QSize size(qRound(argument.size.width() / argument.scale),
                             qRound(argument.size.height() / argument.scale));
            argument.pixmap = icon().pixmap(size, argument.scale, argument.mode, argument.state);
            return;
        }
        QIconEngine::virtual_hook(id, data);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Not null without reading it: the style has this icon.
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredStyleIconEngine"); }
    QIconEngine* clone() const override { return new DeferredStyleIconEngine(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon)
            m_icon = m_style ? m_style->standardIcon(m_which, nullptr, m_widget) : QIcon();
        return *m_icon;
    }

    QPointer<QStyle> m_style;
    QStyle::StandardPixmap m_which;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

// Fusion, except that the menu bar's overflow icon is read when it is first shown. Every menu
// bar asks for it while it is built, and reading an icon file makes Qt load each image-format
// plug-in it has (SVG, JPEG, TIFF, WebP, …): work the first frame does not need, since the
// overflow button shows only when the menus do not fit.
class AppStyle final : public QProxyStyle {
public:
    AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const override
    {
        if (which == SP_ToolBarHorizontalExtensionButton && !option)
            return QIcon(new DeferredStyleIconEngine(baseStyle(), which, widget));
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

}  // namespace

QStyle* makeAppStyle()
{
    return new AppStyle;
}

void applyAppStyle(QApplication& app)
{
    // Registering a font clears every font engine Qt has loaded so far, so the symbol font is
    // registered before any text is measured or drawn; registered later (at the first symbol), it
    // made the first frame load each of its text fonts twice.
    platform::symbolFontFamily();
    app.setStyle(makeAppStyle());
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
