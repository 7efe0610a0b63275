// tamberplan-widget-host: our stand-in for the home screen. It loads widget plug-ins and shows
// each supported family of each widget in a small frameless window that follows the widget's
// timeline, or renders one family at one moment to a PNG.
#include <QApplication>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>

#include <cstdio>

#include "platform/defaults/user_defaults.h"
#include "platform/foundation/command_line.h"
#include "platform/foundation/locale_conventions.h"
#include "platform/widgetkit/host/widget_host.h"

using namespace platform::widgetkit;

namespace {

// Prints to standard error and returns the exit code for bad arguments and failed renders; --list
// returns 1 instead when it finds nothing.
int fail(const QString& message)
{
    QTextStream(stderr) << message << '\n';
    return 2;
}

}  // namespace

// Runs in one of three modes, tested in this order: --list prints the widgets, --render writes one
// PNG, and otherwise windows open and the event loop runs. The registry has to outlive every use
// of `widgets` and the windows, because they only refer to widget objects that live inside the
// loaded plug-ins.
int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Shows TamberPlan's home-screen widgets on the desktop."));
    QCommandLineOption pluginDir(QStringLiteral("plugin-dir"), QStringLiteral("Load widget plug-ins from <dir>."),
                                 QStringLiteral("dir"));
    QCommandLineOption family(QStringLiteral("family"),
                              QStringLiteral("Show (or render) this family, also one the widget does not offer."),
                              QStringLiteral("name"));
    QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List the widgets found and exit."));
    QCommandLineOption render(QStringLiteral("render"), QStringLiteral("Render one family at one moment to a PNG."));
    QCommandLineOption at(QStringLiteral("at"), QStringLiteral("The moment to render (ISO 8601, local time)."),
                          QStringLiteral("time"));
    QCommandLineOption out(QStringLiteral("out"), QStringLiteral("The PNG to write."), QStringLiteral("file"));
    QCommandLineOption preview(QStringLiteral("preview"), QStringLiteral("Render the gallery preview."));
    QCommandLineOption light(QStringLiteral("light"), QStringLiteral("A light home screen around accessory families."));
    QCommandLineOption kind(QStringLiteral("kind"), QStringLiteral("Only the widget of this kind."), QStringLiteral("kind"));
    parser.addOptions({pluginDir, family, list, render, at, out, preview, light, kind});
    // The parser sees the arguments before QApplication takes its own options out of argc and
    // argv.
    platform::processCommandLine(argc, argv, parser);

    QApplication app(argc, argv);
    platform::adoptSystemLocaleConventions();
    QApplication::setApplicationName(QStringLiteral("tamberplan-widget-host"));

    // --plugin-dir can be repeated, and it replaces the default folders rather than adding to
    // them. The defaults are found from the executable's folder, which needs the QApplication
    // built above.
    const QStringList folders = parser.isSet(pluginDir) ? parser.values(pluginDir) : PluginRegistry::defaultFolders();
    PluginRegistry registry(folders);
    QList<LoadedWidget> widgets = registry.widgets();
    // Trims a copy, so the registry's own list stays whole. All three modes then work on the same
    // selection, and a kind that matches nothing leaves the list empty for the checks below.
    if (parser.isSet(kind))
        widgets.erase(std::remove_if(widgets.begin(), widgets.end(),
                                     [&](const LoadedWidget& w) { return w.widget->kind() != parser.value(kind); }),
                      widgets.end());

    if (parser.isSet(list)) {
        QTextStream o(stdout);
        for (const LoadedWidget& w : widgets) {
            QStringList families;
            for (WidgetFamily f : w.widget->supportedFamilies())
                families << familyName(f);
            o << w.widget->kind() << '\t' << w.widget->displayName() << '\t' << w.widget->description() << '\t'
              << families.join(u',') << '\n';
        }
        // Refusals go to standard error, so standard output holds only the tab-separated lines.
        for (const QString& r : registry.refusals())
            QTextStream(stderr) << "refused " << r << '\n';
        return widgets.isEmpty() ? 1 : 0;
    }
    if (widgets.isEmpty())
        return fail(QStringLiteral("No widget plug-in found in: %1").arg(folders.join(QStringLiteral(", "))));

    QList<WidgetFamily> forced;
    // Repeated options and comma lists add up in order: "--family a,b --family c" gives three
    // names to look up. The first unknown name ends the program. Duplicates are kept, so a family
    // named twice opens two windows for each widget.
    for (const QString& name : parser.values(family)) {
        for (const QString& part : name.split(u',', Qt::SkipEmptyParts)) {
            const auto f = familyFromName(part);
            if (!f)
                return fail(QStringLiteral("Unknown family: %1").arg(part));
            forced << *f;
        }
    }
    const ColorScheme scheme = parser.isSet(light) ? ColorScheme::Light : ColorScheme::Dark;

    if (parser.isSet(render)) {
        // --out names a single file, so exactly one family must remain after the comma lists are
        // split.
        if (forced.size() != 1 || !parser.isSet(out))
            return fail(QStringLiteral("--render needs one --family and --out"));
        // This one moment serves the provider's context, the choice of entry and the painting, so
        // the picture is consistent in itself. Without --at it is the present.
        QDateTime moment = QDateTime::currentDateTime();
        if (parser.isSet(at)) {
            moment = QDateTime::fromString(parser.value(at), Qt::ISODateWithMs);
            if (!moment.isValid())
                return fail(QStringLiteral("Not a moment: %1").arg(parser.value(at)));
        }
        // Only the first widget left is rendered; --kind decides which one that is when several
        // are installed.
        const Widget& w = *widgets.first().widget;
        TimelineContext context{moment, forced.first(), familySize(forced.first()), parser.isSet(preview)};
        EntryPtr entry;
        // A preview asks for one snapshot entry. The other path asks for a whole timeline and lets
        // a scheduler choose the entry for `moment`, as the windows do. Both need a provider that
        // answers before its call returns, because no event loop runs here and `entry` is read
        // straight afterwards.
        if (parser.isSet(preview)) {
            w.provider().getSnapshot(context, [&](EntryPtr e) { entry = std::move(e); });
        } else {
            TimelineScheduler scheduler;
            const quint64 g = scheduler.requestReload();
            w.provider().getTimeline(context, [&](Timeline t) { scheduler.deliver(g, std::move(t)); });
            entry = scheduler.currentEntry(moment);
        }
        if (!entry)
            return fail(QStringLiteral("The widget gave no entry"));
        const QImage image = renderWidget(w, forced.first(), *entry, moment, scheme);
        if (!image.save(parser.value(out), "PNG"))
            return fail(QStringLiteral("Could not write %1").arg(parser.value(out)));
        return 0;
    }

    QStringList kinds;
    QList<WidgetWindow*> windows;
    QPoint position(24, 24);
    for (const LoadedWidget& w : widgets) {
        kinds << w.widget->kind();
        const QList<WidgetFamily> families = forced.isEmpty() ? w.widget->supportedFamilies() : forced;
        for (WidgetFamily f : families) {
            auto* window = new WidgetWindow(*w.widget, f, scheme);
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->move(position);
            // Lays the windows out in one row with a gap of 16: a window 170 wide at x = 24 puts
            // the next at x = 210.
            position.rx() += window->width() + 16;
            window->show();
            windows << window;
        }
    }
    // Given only the kinds on show, so requests for other widgets are ignored.
    ReloadListener listener(platform::UserDefaults::suitesFolder(), kinds);
    QObject::connect(&listener, &ReloadListener::reloadRequested, [&](const QString& k) {
        for (WidgetWindow* window : windows)
            if (window->widget().kind() == k)
                window->reload();
    });
    const int rc = app.exec();
    qDeleteAll(windows);
    return rc;
}
