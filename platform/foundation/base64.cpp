#include "platform/foundation/base64.h"

#include "platform/foundation/processor.h"

#include <array>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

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

#if defined(__x86_64__) || defined(__i386__)
// Decodes whole groups of four from `in` to `to` sixteen characters at a time, for a processor
// that can shuffle bytes (SSSE3), while sixteen bytes can be written at `to` before `toEnd`;
// moves both past what it decoded. Stops at a block that holds a character outside the alphabet
// ('=' included), with `in` and `to` at that block. A character's value comes from a table by
// its upper four bits (with '/' set apart from '+', which share theirs), and whether it is in the
// alphabet from two tables of bits by its upper and lower four.
[[gnu::target("ssse3")]] void decodeBlocks(const unsigned char*& in, const unsigned char* inEnd, char*& to,
                                           const char* toEnd)
{
    const __m128i lowBits = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                          0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i highBits = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10);
    const __m128i offsets = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    while (inEnd - in >= 16 && toEnd - to >= 16) {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i high = _mm_and_si128(_mm_srli_epi32(text, 4), nibble);
        const __m128i low = _mm_and_si128(text, nibble);
        const __m128i outside = _mm_and_si128(_mm_shuffle_epi8(lowBits, low), _mm_shuffle_epi8(highBits, high));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(outside, _mm_setzero_si128())) != 0xFFFF)
            return;
        const __m128i slash = _mm_cmpeq_epi8(text, _mm_set1_epi8('/'));
        const __m128i values = _mm_add_epi8(text, _mm_shuffle_epi8(offsets, _mm_add_epi8(slash, high)));
        // Four six-bit values to three bytes, each group in its own 32 bits, then the bytes in order.
        const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
        const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(groups, order));
        in += 16;
        to += 12;
    }
}
#endif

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
    qsizetype i = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (canShuffleBytes()) {
        const unsigned char* at = in;
        // A block that fails is left to the loop below, which finds its character.
        decodeBlocks(at, in + whole, to, out.constData() + out.size());
        i = at - in;
    }
#endif
    for (; i < whole; i += 4) {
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
