/*
 * Sizes a window's backing store and prefaults its pixels at the first expose event, in a filter
 * that runs before the window handles that event. The native window must already exist, and the
 * filter removes itself after one use.
 */
#include "shell/backing_store_warmup.h"

#include <QBackingStore>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include "platform/foundation/prefault.h"

namespace {

class BackingStoreWarmup final : public QObject {
public:
    explicit BackingStoreWarmup(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            watched->removeEventFilter(this);
            warm();
            deleteLater();
        }
        return false;
    }

private:
    void warm() const
    {
        QBackingStore* store = m_window ? m_window->backingStore() : nullptr;
        if (!store)
            return;
        // The size the first frame's sync gives it, which then finds it sized.
        if (store->size() != m_window->size())
            store->resize(m_window->size());
        // A store that does not paint into a QImage is only resized. constBits() never detaches,
        // so the address is the store's own memory and not a copy's.
        if (const auto* image = dynamic_cast<const QImage*>(store->paintDevice()))
            platform::prefault(const_cast<uchar*>(image->constBits()), size_t(image->sizeInBytes()));
    }

    QPointer<QWidget> m_window;
};

}  // namespace

void warmBackingStoreOnFirstExpose(QWidget* window)
{
    if (!window || !window->windowHandle())
        return;
    window->windowHandle()->installEventFilter(new BackingStoreWarmup(window));
}
