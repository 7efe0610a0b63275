#include "platform/foundation/uuid.h"

#include <QRandomGenerator>

#include <array>

namespace platform {

QString uuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

QString newUuidText()
{
    return uuidText(QUuid::createUuid());
}

namespace {

// The value of each hex digit; 0xFF for every other character below 128.
constexpr std::array<uchar, 128> kHexValue = [] {
    std::array<uchar, 128> value{};
    value.fill(0xFF);
    for (int c = '0'; c <= '9'; ++c)
        value[size_t(c)] = uchar(c - '0');
    for (int c = 'a'; c <= 'f'; ++c) {
        value[size_t(c)] = uchar(c - 'a' + 10);
        value[size_t(c - 'a' + 'A')] = uchar(c - 'a' + 10);
    }
    return value;
}();

}  // namespace

std::optional<QUuid> parseUuid(const QString& text)
{
    // Read in place: stored records hold thousands of these, and Qt's reading goes through a
    // copy of the text.
    if (text.size() != 36)
        return std::nullopt;
    const char16_t* const data = reinterpret_cast<const char16_t*>(text.utf16());
    if (data[8] != u'-' || data[13] != u'-' || data[18] != u'-' || data[23] != u'-')
        return std::nullopt;
    // Where each of the sixteen bytes' two digits stand.
    static constexpr uchar kAt[16] = {0, 2, 4, 6, 9, 11, 14, 16, 19, 21, 24, 26, 28, 30, 32, 34};
    uchar bytes[16];
    unsigned bad = 0;
    for (int k = 0; k < 16; ++k) {
        const char16_t high = data[kAt[k]], low = data[kAt[k] + 1];
        const unsigned h = high < 128 ? kHexValue[high] : 0xFF;
        const unsigned l = low < 128 ? kHexValue[low] : 0xFF;
        bad |= h | l;
        bytes[k] = uchar(h << 4 | l);
    }
    if (bad & 0xF0)
        return std::nullopt;
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

namespace {

// xoshiro256**: a small, fast generator; one system draw seeds it.
class FastGenerator {
public:
    FastGenerator()
    {
        do {
            QRandomGenerator::system()->fillRange(m_state);
        } while ((m_state[0] | m_state[1] | m_state[2] | m_state[3]) == 0);
    }

    quint64 draw()
    {
        const quint64 result = rotl(m_state[1] * 5, 7) * 9;
        const quint64 t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

private:
    static quint64 rotl(quint64 x, int k) { return (x << k) | (x >> (64 - k)); }
    quint64 m_state[4];
};

}  // namespace

QUuid fastRandomUuid()
{
    thread_local FastGenerator generator;
    const quint64 high = generator.draw();
    const quint64 low = generator.draw();
    const quint16 version = quint16(((high >> 16) & 0x0FFF) | 0x4000);
    const uchar variant = uchar(((low >> 56) & 0x3F) | 0x80);
    return QUuid(uint(high >> 32), quint16(high >> 16), version, variant, uchar(low >> 48), uchar(low >> 40),
                 uchar(low >> 32), uchar(low >> 24), uchar(low >> 16), uchar(low >> 8), uchar(low));
}

QUuid stableUuid(const QString& name)
{
    // A fixed namespace of our own keeps these apart from any other name-based UUIDs.
    static const QUuid ns = QUuid::fromString(QStringLiteral("6F1D2C4A-0B7E-4E52-9D6A-3C1E5B7A9F20"));
    return QUuid::createUuidV5(ns, name);
}

}  // namespace platform
