#include "kit/reading_stop.h"

#include <QAccessible>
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
            block->update();
            return false;
        case QEvent::Paint: {
            if (!block->hasFocus() || m_painting == block)
                return false;
            // The block paints itself first (this filter sees the same event again and lets it
            // through), then the ring goes over it.
            m_painting = block;
            QCoreApplication::sendEvent(block, event);
            m_painting = nullptr;
            QPainter p(block);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(platform::withOpacity(AppPalette::accent(), 0.7), 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawPath(roundedCardPath(QRectF(block->rect()).adjusted(0.75, 0.75, -0.75, -0.75), 6));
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
