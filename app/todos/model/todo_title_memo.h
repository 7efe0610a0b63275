#pragma once

// Values worked out once per task title. A list asks for the same titles again and again, mostly
// through copies of the very same string: those are found by the title's buffer, without hashing
// or comparing a long title, and other strings by their text.
#include <QHash>
#include <QString>
#include <utility>

template <typename Value>
class TodoTitleMemo {
public:
    // Each table is forgotten all at once when it grows past its limit.
    TodoTitleMemo(qsizetype textLimit, qsizetype bufferLimit) : m_textLimit(textLimit), m_bufferLimit(bufferLimit) {}

    // The value for `title`, made with `make()` the first time.
    template <typename Make>
    Value get(const QString& title, Make make)
    {
        if (m_byText.size() > m_textLimit)
            clear();
        // Only buffers the string owns: raw data may change under it.
        const bool owned = title.capacity() > 0;
        if (owned) {
            const auto known = m_byBuffer.constFind(title.constData());
            if (known != m_byBuffer.cend() && known->first.size() == title.size())
                return known->second;
        }
        auto found = m_byText.constFind(title);
        if (found == m_byText.cend())
            found = m_byText.insert(title, make());
        if (owned) {
            if (m_byBuffer.size() > m_bufferLimit)
                m_byBuffer.clear();
            m_byBuffer.insert(title.constData(), {title, *found});
        }
        return *found;
    }

    void clear()
    {
        m_byText.clear();
        m_byBuffer.clear();
    }

private:
    qsizetype m_textLimit;
    qsizetype m_bufferLimit;
    QHash<QString, Value> m_byText;
    // Each entry holds its title, so its buffer can neither change nor be reused while it is listed.
    QHash<const QChar*, std::pair<QString, Value>> m_byBuffer;
};
