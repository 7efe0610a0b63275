/*
 * Finds widget plug-ins, draws their entries and keeps the desktop windows current. The registry
 * loads the bundles and lists their widgets. A window asks a widget's provider for a timeline,
 * hands the answer to its scheduler and paints the entry that applies now, with one timer for
 * timeline steps and another for repaints. The listener turns bus signals and changed stamp files
 * into one reload request per kind, and whoever owns the windows connects that to their reload().
 */
#include "platform/widgetkit/host/widget_host.h"

#include "platform/widgetkit/widget_center.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPluginLoader>

#include <algorithm>

namespace platform::widgetkit {

namespace {
constexpr double kHomeCornerRadius = 22;
// These three names must match the sender's exactly, or the subscription receives nothing.
constexpr const char* kBusPath = "/org/tamberplan/WidgetCenter";
constexpr const char* kBusInterface = "org.tamberplan.WidgetCenter";
constexpr const char* kBusSignal = "TimelinesReloadRequested";
}  // namespace

PluginRegistry::PluginRegistry(const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        // An empty name would make QDir stand for the working directory, so it is skipped.
        if (folder.isEmpty() || !dir.exists())
            continue;
        // Sorted by name, so the widgets of a folder come in the same order on every run.
        const QStringList files = dir.entryList({QStringLiteral("*.so"), QStringLiteral("*.dylib"), QStringLiteral("*.dll")},
                                                QDir::Files, QDir::Name);
        for (const QString& file : files) {
            const QString path = dir.absoluteFilePath(file);
            auto* loader = new QPluginLoader(path);
            // Reads the JSON embedded in the file without loading the library, so the checks
            // before instance() run none of the plug-in's code.
            const QJsonObject meta = loader->metaData();
            const QJsonObject own = meta.value(QLatin1String("MetaData")).toObject();
            if (meta.value(QLatin1String("IID")).toString() != QLatin1String(TamberPlanWidgetBundle_iid)) {
                m_refusals << QStringLiteral("%1: not a widget bundle").arg(path);
                delete loader;
                continue;
            }
            const QString bundleId = own.value(QLatin1String("bundleIdentifier")).toString();
            const QJsonArray kinds = own.value(QLatin1String("kinds")).toArray();
            if (bundleId.isEmpty() || kinds.isEmpty()) {
                m_refusals << QStringLiteral("%1: no bundle identifier or kinds").arg(path);
                delete loader;
                continue;
            }
            // instance() loads the library and creates its root object. The result is null when
            // loading fails, and also when the object does not implement WidgetBundle.
            auto* bundle = qobject_cast<WidgetBundle*>(loader->instance());
            if (!bundle) {
                m_refusals << QStringLiteral("%1: %2").arg(path, loader->errorString());
                delete loader;
                continue;
            }
            QStringList declared;
            for (const auto& k : kinds)
                declared << k.toString();
            m_loaders << loader;
            for (const Widget* w : bundle->widgets()) {
                // A widget its bundle does not declare is not offered.
                if (w && declared.contains(w->kind()))
                    m_widgets.append({w, path, bundleId});
            }
        }
    }
}

PluginRegistry::~PluginRegistry()
{
    // The widgets live inside the plug-ins; they must go before the code does.
    m_widgets.clear();
    for (QPluginLoader* loader : m_loaders)
        delete loader;  // leaves the library loaded: Qt unloads plug-ins at exit
}

QStringList PluginRegistry::defaultFolders()
{
    const QString here = QCoreApplication::applicationDirPath();
    return {here + QStringLiteral("/widgets"), QDir::cleanPath(here + QStringLiteral("/../lib/tamberplan/widgets"))};
}

QImage renderWidget(const Widget& widget, WidgetFamily family, const TimelineEntry& entry, const QDateTime& now,
                    ColorScheme hostScheme, double scale)
{
    const QSizeF size = familySize(family);
    // The image is sized in pixels but painted in points: 170 by 170 points at scale 2 gives 340
    // by 340 pixels, and the device pixel ratio maps one to the other.
    QImage image((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds undefined pixels. Clearing it also leaves the corners outside the rounded
    // clip transparent.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), size);
    if (isAccessoryFamily(family)) {
        // The accessory backdrop is the host's: a plain panel in its scheme.
        p.fillRect(bounds, hostScheme == ColorScheme::Dark ? QColor(28, 28, 30) : QColor(242, 242, 247));
    } else {
        QPainterPath clip;
        clip.addRoundedRect(bounds, kHomeCornerRadius, kHomeCornerRadius);
        // Set before the widget paints, so a plain fill of the whole rectangle comes out with
        // rounded corners.
        p.setClipPath(clip);
    }
    RenderContext context{now, QLocale(), QTimeZone::systemTimeZone(), hostScheme};
    widget.paint(p, bounds, family, entry, context);
    return image;
}

WidgetWindow::WidgetWindow(const Widget& widget, WidgetFamily family, ColorScheme hostScheme, QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool), m_widget(widget), m_family(family), m_scheme(hostScheme)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(familySize(family).toSize());
    setWindowTitle(widget.displayName());
    setObjectName(QStringLiteral("widget.") + widget.kind() + u'.' + familyName(family));
    TimelineContext context{QDateTime::currentDateTime(), family, familySize(family), false};
    // Fetched at once, so the window has something to paint until the first timeline is accepted.
    m_placeholder = widget.provider().placeholder(context);
    // The wake timer fires once and gets a new interval each time, while the repaint timer
    // repeats. Neither runs until armTimers() is called after a delivery.
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, [this] { tick(); });
    connect(&m_repaint, &QTimer::timeout, this, [this] { update(); });
    reload();
}

void WidgetWindow::reload()
{
    // The number travels with the request and comes back with the answer, so deliver() can turn
    // away a late answer to an older request.
    const quint64 generation = m_scheduler.requestReload();
    TimelineContext context{QDateTime::currentDateTime(), m_family, familySize(m_family), false};
    QPointer<WidgetWindow> self(this);
    m_widget.provider().getTimeline(context, [self, generation](Timeline timeline) {
        // A provider may answer on another thread: take the answer on ours.
        if (!self)
            return;
        // Queued even when the provider answers at once, so an answer given during the constructor
        // is handled later, from the event loop.
        QMetaObject::invokeMethod(self, [self, generation, timeline = std::move(timeline)]() mutable {
            if (!self || !self->m_scheduler.deliver(generation, std::move(timeline)))
                return;
            self->m_showingPlaceholder = false;
            self->armTimers();
            self->update();
        }, Qt::QueuedConnection);
    });
}

void WidgetWindow::tick()
{
    // Returns without arming the timers, because the delivery of the new timeline does that.
    if (m_scheduler.needsReload(QDateTime::currentDateTime())) {
        reload();
        return;
    }
    armTimers();
    update();
}

void WidgetWindow::armTimers()
{
    const QDateTime now = QDateTime::currentDateTime();
    // QTimer intervals overflow past ~24 days; the scheduler never sleeps more than an hour.
    m_wake.start(int(std::clamp<qint64>(now.msecsTo(m_scheduler.nextWake(now)) + 5, 0, 3600 * 1000)));
    const EntryPtr entry = m_scheduler.currentEntry(now);
    RenderContext context{now, QLocale(), QTimeZone::systemTimeZone(), m_scheme};
    // The test of `entry` comes first because the scheduler may have none, and it is dereferenced
    // right after.
    const bool live = entry && m_widget.hasLiveSeconds(m_family, *entry, context);
    m_repaint.start(int(TimelineScheduler::repaintIntervalMs(live)));
}

void WidgetWindow::paintEvent(QPaintEvent*)
{
    // One reading of the clock serves the choice of entry, the drawing and the accessible text, so
    // they agree.
    const QDateTime now = QDateTime::currentDateTime();
    const EntryPtr entry = m_showingPlaceholder ? m_placeholder : m_scheduler.currentEntry(now);
    if (!entry)
        return;
    const QImage image = renderWidget(m_widget, m_family, *entry, now, m_scheme, devicePixelRatioF());
    QPainter p(this);
    p.drawImage(QPointF(0, 0), image);
    RenderContext context{now, QLocale(), QTimeZone::systemTimeZone(), m_scheme};
    setAccessibleName(m_widget.accessibleText(m_family, *entry, context));
}

// Keeps the cursor's offset from the window's corner. A press at (130, 90) on a window at (100,
// 80) stores (30, 10), and dragging to (200, 150) then moves the window to (170, 140).
void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports held buttons in buttons(); its button() is always NoButton.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

ReloadListener::ReloadListener(const QString& stampFolder, const QStringList& kinds, QObject* parent)
    : QObject(parent), m_folder(stampFolder), m_kinds(kinds)
{
    // The stamps found at start are the baseline, so writes made before the listener existed cause
    // no reload.
    for (const QString& kind : m_kinds)
        m_seenStamps.insert(kind, WidgetCenter::readStamp(m_folder, kind));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus the stamp files alone carry the requests. The empty service name
    // accepts the signal from any sender.
    if (bus.isConnected())
        bus.connect(QString(), QLatin1String(kBusPath), QLatin1String(kBusInterface), QLatin1String(kBusSignal), this,
                    SLOT(onBusSignal(QString)));
    // The watcher can only take a path that exists, so the folder is created first.
    QDir().mkpath(m_folder);
    m_watcher.addPath(m_folder);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { checkStamps(); });
    // Some file systems tell no watcher; a slow look catches those.
    m_poll.setInterval(5000);
    connect(&m_poll, &QTimer::timeout, this, [this] { checkStamps(); });
    m_poll.start();
}

void ReloadListener::onBusSignal(const QString& kind)
{
    if (!m_kinds.contains(kind))
        return;
    // The same write also stamps the file: remember it so it does not ask a second time.
    m_seenStamps.insert(kind, WidgetCenter::readStamp(m_folder, kind));
    request(kind);
}

void ReloadListener::checkStamps()
{
    for (const QString& kind : m_kinds) {
        const QByteArray now = WidgetCenter::readStamp(m_folder, kind);
        // Any difference counts, whether or not the new stamp is later.
        if (now != m_seenStamps.value(kind)) {
            m_seenStamps.insert(kind, now);
            request(kind);
        }
    }
}

void ReloadListener::request(const QString& kind)
{
    // A write that both stamps and signals arrives twice: pass it on once per event-loop turn.
    if (m_pending.contains(kind))
        return;
    m_pending.insert(kind);
    QMetaObject::invokeMethod(this, [this, kind] {
        // Cleared before the signal goes out, so a request made by a connected slot is queued
        // afresh instead of being swallowed.
        m_pending.remove(kind);
        emit reloadRequested(kind);
    }, Qt::QueuedConnection);
}

}  // namespace platform::widgetkit
