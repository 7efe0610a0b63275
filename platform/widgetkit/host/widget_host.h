#pragma once
// The widget host: finds widget plug-ins, shows each widget family in a small frameless window
// that follows its timeline, and reloads a widget's timeline when the application asks.
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "platform/widgetkit/timeline_scheduler.h"
#include "platform/widgetkit/widget_interface.h"

class QPluginLoader;

namespace platform::widgetkit {

struct LoadedWidget {
    const Widget* widget = nullptr;
    QString pluginPath;
    QString bundleIdentifier;
};

// Loads the plug-ins of `folders` (never the working directory unless named), keeping only those
// that speak our interface and describe themselves. Loaders stay alive while the list lives.
class PluginRegistry {
public:
    explicit PluginRegistry(const QStringList& folders);
    ~PluginRegistry();
    const QList<LoadedWidget>& widgets() const { return m_widgets; }
    // Plug-ins that were found but refused, with why (for --list and errors).
    const QStringList& refusals() const { return m_refusals; }

    // The folders a host searches when none is given: the plug-in folder beside the host, then
    // the installed one.
    static QStringList defaultFolders();

private:
    QList<QPluginLoader*> m_loaders;
    QList<LoadedWidget> m_widgets;
    QStringList m_refusals;
};

// Paints `widget` for `family` at the host's moment `now` from `entry`, into an image of the
// family's size (at `scale` pixels per point). Home families get the rounded widget shape.
QImage renderWidget(const Widget& widget, WidgetFamily family, const TimelineEntry& entry, const QDateTime& now,
                    ColorScheme hostScheme, double scale = 2.0);

// One widget in one family on the desktop: a frameless, draggable window.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    WidgetWindow(const Widget& widget, WidgetFamily family, ColorScheme hostScheme, QWidget* parent = nullptr);
    // Asks the provider for a new timeline; answers to earlier requests are dropped.
    void reload();
    const TimelineScheduler& scheduler() const { return m_scheduler; }
    const Widget& widget() const { return m_widget; }
    WidgetFamily family() const { return m_family; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void tick();
    void armTimers();

    const Widget& m_widget;
    WidgetFamily m_family;
    ColorScheme m_scheme;
    TimelineScheduler m_scheduler;
    QTimer m_wake;
    QTimer m_repaint;
    QPoint m_dragOffset;
    bool m_showingPlaceholder = true;
    EntryPtr m_placeholder;
};

// Listens for reload requests (the session-bus signal and the stamp files beside the shared
// suites) and passes them on, coalesced, for the kinds it was given.
class ReloadListener : public QObject {
    Q_OBJECT
public:
    ReloadListener(const QString& stampFolder, const QStringList& kinds, QObject* parent = nullptr);

signals:
    void reloadRequested(const QString& kind);

private slots:
    void onBusSignal(const QString& kind);

private:
    void checkStamps();
    void request(const QString& kind);

    QString m_folder;
    QStringList m_kinds;
    QHash<QString, QByteArray> m_seenStamps;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    QSet<QString> m_pending;
};

}  // namespace platform::widgetkit
