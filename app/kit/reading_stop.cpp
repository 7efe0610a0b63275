#include "kit/reading_stop.h"

#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include "catalog/app_theme.h"
#include "kit/painted_accessibility.h"
#include "kit/painting.h"
#include "platform/ui/colors.h"

namespace {

constexpr char kReadingStopProperty[] = "tamberReadingStop";

// Around the block, in its parent's coordinates, within the parent.
QRectF ringRect(const QWidget* block)
{
    const QRectF around = QRectF(block->geometry()).adjusted(-7, -3, 7, 3);
    return around.intersected(QRectF(block->parentWidget()->rect()).adjusted(0.75, 0.75, -0.75, -0.75));
}

class ReadingStops : public QObject {
public:
    static ReadingStops& instance()
    {
        static auto* stops = new ReadingStops(qApp);
        return *stops;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* block = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (!isReadingStop(block))
                return false;
            // The arrows read on as Tab does: through the screen's own focus chain, so that a
            // scroll area around the stops brings the next one into view.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & ~Qt::KeypadModifier)
                return false;
            if (key->key() != Qt::Key_Down && key->key() != Qt::Key_Up)
                return false;
            QKeyEvent tab(QEvent::KeyPress, key->key() == Qt::Key_Down ? Qt::Key_Tab : Qt::Key_Backtab,
                          key->key() == Qt::Key_Down ? Qt::NoModifier : Qt::ShiftModifier);
            QCoreApplication::sendEvent(block, &tab);
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The ring is drawn by the block's parent (the one it has now), around the block with
            // room to spare.
            if (isReadingStop(block) && block->parentWidget()) {
                block->parentWidget()->installEventFilter(this);
                block->parentWidget()->update(ringRect(block).toAlignedRect().adjusted(-2, -2, 2, 2));
            }
            return false;
        case QEvent::Paint: {
            QWidget* focus = QApplication::focusWidget();
            if (m_painting == block || !isReadingStop(focus) || focus->parentWidget() != block)
                return false;
            // The parent paints itself first (this filter sees the same event again and lets it
            // through), then the ring; the block and its texts are painted over it after.
            m_painting = block;
            QCoreApplication::sendEvent(block, event);
            m_painting = nullptr;
            QPainter p(block);
            p.setRenderHint(QPainter::Antialiasing);
            const QPainterPath path = roundedCardPath(ringRect(focus), 8);
            p.fillPath(path, platform::withOpacity(AppPalette::accent(), 0.07));
            p.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.6), 1.5));
            p.drawPath(path);
            return true;
        }
        default:
            return false;
        }
    }

private:
    using QObject::QObject;
    QPointer<QWidget> m_painting;
};

}  // namespace

void makeReadingStop(QWidget* block, const QString& words)
{
    if (!isReadingStop(block)) {
        block->setProperty(kReadingStopProperty, true);
        block->installEventFilter(&ReadingStops::instance());
        block->setFocusPolicy(Qt::StrongFocus);
        // Read as the text it is, not as a container of labels.
        setContainerRole(block, QAccessible::StaticText);
    }
    block->setAccessibleName(words);
}

bool isReadingStop(const QWidget* block)
{
    return block && block->property(kReadingStopProperty).toBool();
}
