#include "kit/painted_text.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>

namespace {

// Lays `text` out at `width` into `layout`; returns the height, and in `elided` (when asked for:
// only drawing needs it, and it shapes the rest of the text once more) the last line's text when
// the line limit cut the text short (empty otherwise).
double layOut(QTextLayout& layout, double width, int maxLines, QString* elided = nullptr)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    int count = 0;
    const QString& text = layout.text();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++count;
        if (maxLines > 0 && count == maxLines) {
            if (elided && line.textStart() + line.textLength() < text.size())
                *elided = QFontMetricsF(layout.font())
                             .elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
    }
    layout.endLayout();
    return y;
}

struct MeasureKey {
    QString text;
    QFont font;
    double width;
    int maxLines;
    bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.width, key.maxLines);
}

struct TextKey {
    QString text;
    QFont font;
    int maxLines;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font, key.maxLines);
}

// A text that was laid out whole in one line at some width stays one line, of the same height, at
// every wider width: the line breaker only ever compares the text's widths with the line's.
struct OneLine {
    double width = 0;  // the narrowest width it was seen to fit in
    double height = 0;
};

// A table of remembered values of a bounded size that keeps what was used lately: when the newer
// half is full it becomes the older one (the older one before it is forgotten), and a value found
// in the older half moves back into the newer. A long run of new texts (day after day browsed)
// then pushes out only what was not asked for since the last turn over, not the shown rows' measures.
template <typename Key, typename Value>
class RecentTable {
public:
    static constexpr qsizetype halfSize = 2048;

    // The value under `key`, brought into the newer half when it was in the older; null if neither
    // holds it.
    const Value* find(const Key& key)
    {
        if (const auto it = m_newer.constFind(key); it != m_newer.constEnd())
            return &*it;
        const auto it = m_older.constFind(key);
        if (it == m_older.constEnd())
            return nullptr;
        const Value value = *it;
        return &set(key, value);
    }
    // Puts `value` under `key` in the newer half (turning the halves over first when it is full).
    Value& set(const Key& key, const Value& value)
    {
        if (const auto it = m_newer.find(key); it != m_newer.end())
            return *it = value;
        if (m_newer.size() >= halfSize) {
            m_older = std::move(m_newer);
            m_newer = {};
        }
        return *m_newer.insert(key, value);
    }
    void clear()
    {
        m_newer.clear();
        m_older.clear();
    }

private:
    QHash<Key, Value> m_newer;
    QHash<Key, Value> m_older;
};

// Heights already measured on the main thread. Layouts ask a row for its height at the same few
// widths again and again (size hint, minimum, the real width), and each measure shapes the text
// anew (with fallback fonts for scripts the font lacks, most of a measure's cost). Forgotten when
// the fonts change.
struct Measured {
    RecentTable<MeasureKey, double> heights;
    RecentTable<TextKey, OneLine> oneLine;
    quint64 generation = 0;
    void clear()
    {
        heights.clear();
        oneLine.clear();
    }
};

Measured* mainThreadMeasures()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return nullptr;
    static Measured* measured = [application] {
        auto* tables = new Measured;
        if (auto* gui = qobject_cast<QGuiApplication*>(application))
            QObject::connect(gui, &QGuiApplication::fontDatabaseChanged, gui, [tables] {
                tables->clear();
                ++tables->generation;
            });
        QObject::connect(application, &QObject::destroyed, [tables] { tables->clear(); });
        return tables;
    }();
    return measured;
}

}  // namespace

quint64 textMeasureGeneration()
{
    const Measured* measured = mainThreadMeasures();
    return measured ? measured->generation : 0;
}

double wrappedTextHeight(const QString& text, const QFont& font, double width, int maxLines)
{
    if (text.isEmpty() || width <= 0)
        return 0;
    Measured* measured = mainThreadMeasures();
    MeasureKey key{text, font, width, maxLines};
    TextKey textKey{text, font, maxLines};
    if (measured) {
        if (const double* known = measured->heights.find(key))
            return *known;
        if (const OneLine* line = measured->oneLine.find(textKey); line && line->width <= width)
            return line->height;
    }
    QTextLayout layout(text, font);
    const double height = layOut(layout, width, maxLines);
    if (measured) {
        if (layout.lineCount() == 1 && layout.lineAt(0).textStart() == 0 && layout.lineAt(0).textLength() == text.size()) {
            const OneLine* line = measured->oneLine.find(textKey);
            if (!line || width < line->width)
                measured->oneLine.set(textKey, OneLine{width, height});
        }
        measured->heights.set(key, height);
    }
    return height;
}

WrappedText::WrappedText(const QString& text, const QFont& font, double width, int maxLines)
    : m_text(text), m_font(font), m_width(width), m_maxLines(maxLines), m_fonts(textMeasureGeneration())
{
    if (text.isEmpty() || width <= 0)
        return;
    m_layout = std::make_shared<QTextLayout>(text, font);
    m_height = layOut(*m_layout, width, maxLines, &m_elided);
}

bool WrappedText::isFor(const QString& text, const QFont& font, double width, int maxLines) const
{
    return width == m_width && maxLines == m_maxLines && m_fonts == textMeasureGeneration() && text == m_text
           && font == m_font;
}

void WrappedText::paint(QPainter& painter, const QPointF& topLeft, const QColor& color) const
{
    if (!m_layout)
        return;
    painter.save();
    painter.setFont(m_font);
    painter.setPen(color);
    // The shaped lines are drawn as laid out; only a cut last line is written anew, elided.
    const int lines = m_layout->lineCount();
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = m_layout->lineAt(i);
        if (i == lines - 1 && !m_elided.isEmpty())
            painter.drawText(QRectF(topLeft.x(), topLeft.y() + line.y(), m_width + 1, line.height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_elided);
        else
            line.draw(&painter, topLeft);
    }
    painter.restore();
}

double paintWrappedText(QPainter& painter, const QPointF& topLeft, double width, const QString& text,
                        const QFont& font, const QColor& color, int maxLines)
{
    const WrappedText wrapped(text, font, width, maxLines);
    wrapped.paint(painter, topLeft, color);
    return wrapped.height();
}
