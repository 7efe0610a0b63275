/*
 * Spreads slow picture work over event loop turns, so the interface can respond in between: a zero
 * timer repeats a step until it reports the end, and an image is blanked in bands within a time
 * budget.
 */
#include "kit/kept_picture.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

// Deletes itself after the last step, so it must be created with new.
StepsInIdleTurns::StepsInIdleTurns() : QObject(QCoreApplication::instance())
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (!step()) {
            m_timer.stop();
            deleteLater();
        }
    });
    m_timer.start();
}

void BlankInSteps::start(QSize size, qreal dpr)
{
    m_image = QImage(size * dpr, QImage::Format_ARGB32_Premultiplied);
    m_dpr = dpr;
    m_row = 0;
}

// Call until true before take(); 40 rows go as 16, 16 and 8.
bool BlankInSteps::clear(const QElapsedTimer& clock)
{
    while (m_row < m_image.height() && clock.elapsed() < StepsInIdleTurns::budgetMs) {
        const int rows = std::min(16, m_image.height() - m_row);
        std::memset(m_image.scanLine(m_row), 0, size_t(m_image.bytesPerLine()) * size_t(rows));
        m_row += rows;
    }
    return m_row >= m_image.height();
}

QPixmap BlankInSteps::take()
{
    QPixmap out = QPixmap::fromImage(std::move(m_image));
    out.setDevicePixelRatio(m_dpr);
    m_image = QImage();
    return out;
}
