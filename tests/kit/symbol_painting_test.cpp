// Symbols drawn by paintSymbol land on exactly the pixels the same symbol drawn as text would,
// whatever the size, weight, box and offset.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

#include "kit/painting.h"
#include "platform/ui/symbols.h"

namespace {

struct Case {
    const char* what;
    QRectF box;
    QPointF offset;
    qreal pixelRatio;
};

// A transparent picture painted by `paint` on a painter moved by `offset`.
QImage painted(const QPointF& offset, qreal ratio, const std::function<void(QPainter&)>& paint)
{
    QImage image(QSize(72, 72) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(offset);
    paint(p);
    return image;
}

}  // namespace

TEST(KitSymbolPainting, SymbolsLandWhereTheirTextWould)
{
    const QList<Case> cases = {
        {"fits", QRectF(0, 0, 48, 48), {}, 1},
        {"fractional box", QRectF(3.3, 2.7, 17.6, 31.2), {}, 1},
        {"box lower than the line: clipped", QRectF(0.5, 0.25, 60, 13), {}, 1},
        {"narrow box", QRectF(1, 0, 13, 40), {}, 1},
        {"moved painter", QRectF(2, 3, 30, 30), QPointF(7.5, 2.25), 1},
        {"high density", QRectF(3.3, 2.7, 17.6, 31.2), {}, 2},
    };
    const QFont original = QGuiApplication::font();
    QStringList names = platform::knownSymbolNames();
    names.append(QStringLiteral("no such symbol"));
    int compared = 0;
    for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
        // The widget's font fills in what the icon font leaves unset, its weight among others.
        QFont base = original;
        base.setWeight(weight);
        QGuiApplication::setFont(base);
        for (const Case& c : cases) {
            for (const double points : {6.0, 9.6, 13.0, 15.6, 18.0, 20.4, 23.0, 30.0, 37.0}) {
                for (const QString& name : names) {
                    // The symbol drawn as text in the icon font, the way a label would draw it.
                    const QImage expected = painted(c.offset, c.pixelRatio, [&](QPainter& p) {
                        p.setRenderHint(QPainter::TextAntialiasing);
                        p.setFont(platform::symbolFont(points));
                        p.setPen(QColor(30, 90, 200));
                        p.drawText(c.box, Qt::AlignCenter, platform::symbolText(name));
                    });
                    const QImage drawn = painted(c.offset, c.pixelRatio, [&](QPainter& p) {
                        paintSymbol(p, name, c.box, points, QColor(30, 90, 200));
                    });
                    ASSERT_EQ(drawn, expected) << c.what << ", " << name.toStdString() << " at " << points
                                               << " points, weight " << int(weight);
                    ++compared;
                }
            }
        }
    }
    QGuiApplication::setFont(original);
    EXPECT_GT(compared, 1000);
}
