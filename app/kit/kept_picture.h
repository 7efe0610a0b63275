#pragma once
// Views painted once into a picture that later repaints copy, and made anew at every visit of their
// page: the last picture any view of a kind painted, kept with what it was painted for, lets the
// next view that shows the same take it, and one that shows something else paint into its memory.
// Pictures are also painted ahead, in idle turns of the event loop, for a visit still to come.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <utility>

#include "catalog/app_theme.h"

// What a picture is painted for besides its contents: its size, pixel ratio and colour scheme.
// A view whose painting reads more (a selection, the day) extends it.
struct PictureFor {
    QSize size;
    qreal dpr = 0;
    AppScheme scheme;
    bool operator==(const PictureFor&) const = default;
};

inline PictureFor pictureFor(const QSize& size, qreal dpr) { return {size, dpr, AppPalette::scheme()}; }

// `Key` is a PictureFor or extends one with whatever else the painting reads besides its contents
// (the day); `Contents` records what it shows. Keep one per kind of view, never
// freed (pixmaps must go before the application).
template <typename Key, typename Contents>
class KeptPicture {
public:
    bool holds(const Key& key, const Contents& contents) const
    {
        return !m_image.isNull() && m_key == key && m_contents == contents;
    }
    // Sets `held` (a view's own picture) to the picture for `key` and `contents`: the kept one when
    // it was painted for them, else one `paint(QPainter&)` paints, which is kept then.
    // `held` is let go first, so that the kept picture's memory may be free for it.
    template <typename Paint>
    void show(QPixmap& held, const Key& key, Contents contents, Paint paint)
    {
        if (holds(key, contents)) {
            held = m_image;
            return;
        }
        held = QPixmap();
        held = blank(key);
        QPainter painter(&held);
        paint(painter);
        painter.end();
        keep(key, std::move(contents), held);
    }

    void keep(Key key, Contents contents, QPixmap image)
    {
        m_key = std::move(key);
        m_contents = std::move(contents);
        m_image = std::move(image);
    }

private:
    // A cleared picture of the key's size to paint into: the kept one's memory when nothing else
    // holds it and it is of that size (a fresh picture costs more to allocate and clear than to
    // paint), else a new one.
    QPixmap blank(const Key& key)
    {
        QPixmap out;
        if (!m_image.isNull() && m_image.isDetached() && m_key.size == key.size && m_key.dpr == key.dpr)
            out = std::exchange(m_image, QPixmap());
        else
            out = QPixmap(key.size * key.dpr);
        out.setDevicePixelRatio(key.dpr);
        out.fill(Qt::transparent);
        return out;
    }

    Key m_key;
    Contents m_contents;
    QPixmap m_image;
};

// Work done a step per turn of the event loop, each step within `budgetMs`; the object deletes
// itself once step() says it is done.
class StepsInIdleTurns : public QObject {
public:
    static constexpr int budgetMs = 3;

protected:
    StepsInIdleTurns();
    // False once the work is done or no longer wanted.
    virtual bool step() = 0;

private:
    QTimer m_timer;
};

// A transparent picture `size` × `dpr` cleared a band of rows per step: a fresh picture's memory
// costs most where it is first written, which in one step would hold the window.
class BlankInSteps {
public:
    void start(QSize size, qreal dpr);
    // Clears until `clock` passes the budget; true once all is clear.
    bool clear(const QElapsedTimer& clock);
    QPixmap take();

private:
    QImage m_image;
    qreal m_dpr = 1;
    int m_row = 0;
};
