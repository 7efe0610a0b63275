#include "platform/foundation/base64.h"

#include <array>
#include <cstring>

namespace platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each character of the alphabet; 0xFF for every other byte ('=' included).
constexpr std::array<unsigned char, 256> kValue = [] {
    std::array<unsigned char, 256> value{};
    value.fill(0xFF);
    for (int i = 0; i < 64; ++i)
        value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
    return value;
}();

// The two characters of every 12 bits, so that three bytes are written with two lookups.
constexpr std::array<char, 2 * 4096> kPairs = [] {
    std::array<char, 2 * 4096> pairs{};
    for (int i = 0; i < 4096; ++i) {
        pairs[size_t(2 * i)] = kAlphabet[i >> 6];
        pairs[size_t(2 * i + 1)] = kAlphabet[i & 63];
    }
    return pairs;
}();

}  // namespace

QByteArray toBase64(QByteArrayView bytes)
{
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QByteArray out((n + 2) / 3 * 4, Qt::Uninitialized);
    char* to = out.data();
    qsizetype i = 0;
    for (; i + 3 <= n; i += 3) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(to, &kPairs[2 * (v >> 12)], 2);
        std::memcpy(to + 2, &kPairs[2 * (v & 4095)], 2);
        to += 4;
    }
    if (i < n) {
        const unsigned v = unsigned(in[i]) << 16 | (i + 1 < n ? unsigned(in[i + 1]) << 8 : 0);
        *to++ = kAlphabet[v >> 18];
        *to++ = kAlphabet[(v >> 12) & 63];
        *to++ = i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        *to++ = '=';
    }
    return out;
}

std::optional<QByteArray> fromBase64Strict(QByteArrayView text)
{
    // Whole groups of four, padded at the end with at most two '=': decoded here. Any other
    // text (unpadded, padding elsewhere, other characters) is Qt's to judge.
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    const auto qt = [&text]() -> std::optional<QByteArray> {
        auto decoded =
            QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        return std::move(decoded.decoded);
    };
    if (n % 4 != 0)
        return qt();
    if (n == 0)
        return QByteArray();
    const int padding = in[n - 1] != '=' ? 0 : in[n - 2] != '=' ? 1 : 2;
    QByteArray out(n / 4 * 3 - padding, Qt::Uninitialized);
    char* to = out.data();
    const qsizetype whole = padding ? n - 4 : n;
    for (qsizetype i = 0; i < whole; i += 4) {
        const unsigned a = kValue[in[i]], b = kValue[in[i + 1]], c = kValue[in[i + 2]], d = kValue[in[i + 3]];
        if ((a | b | c | d) & 0x80)
            return qt();
        const unsigned v = a << 18 | b << 12 | c << 6 | d;
        *to++ = char(v >> 16);
        *to++ = char(v >> 8);
        *to++ = char(v);
    }
    if (padding) {
        const unsigned a = kValue[in[n - 4]], b = kValue[in[n - 3]];
        const unsigned c = padding == 1 ? kValue[in[n - 2]] : 0;
        if ((a | b | c) & 0x80)
            return qt();
        const unsigned v = a << 18 | b << 12 | c << 6;
        *to++ = char(v >> 16);
        if (padding == 1)
            *to++ = char(v >> 8);
    }
    return out;
}

}  // namespace platform
