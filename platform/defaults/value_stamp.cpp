/*
 * Boils a value's bytes down to their length and a 128-bit hash, so that two values can be
 * compared without keeping either. stampOf() picks one of two hash routines by what the processor
 * offers. Both seed two lanes with the length, take in whole blocks, then a zero-padded tail, and
 * mix the lanes at the end. Their hashes differ for the same bytes, so stamps compare only where
 * the same routine made them.
 */
#include "platform/defaults/value_stamp.h"

#include <bit>
#include <cstring>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::inifile {

namespace {

// Cheap over megabytes: a start takes it of the whole stored list.
quint64 mix64(quint64 x)
{
    // Each step can be undone, so different inputs stay different.
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    x ^= x >> 33;
    return x;
}

void portableStamp(const unsigned char* p, size_t n, quint64 out[2])
{
    // The length tells apart values that the tail's zero padding would make alike, such as "a" and
    // "a" followed by a zero byte.
    quint64 a = 0x243F6A8885A308D3ull ^ n;
    quint64 b = 0x13198A2E03707344ull;
    for (; n >= 16; p += 16, n -= 16) {
        // 40 bytes take two passes here and leave 8 for the tail.
        quint64 x, y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, p + 8, 8);
        a = (std::rotl(a, 23) ^ x) * 0x9E3779B97F4A7C15ull;
        b = (std::rotl(b, 29) ^ y) * 0xC2B2AE3D27D4EB4Full;
    }
    unsigned char tail[16] = {};
    if (n > 0)  // an empty value may come with no bytes at all
        std::memcpy(tail, p, n);
    quint64 x, y;
    std::memcpy(&x, tail, 8);
    std::memcpy(&y, tail + 8, 8);
    a = mix64(a ^ x ^ mix64(b));
    // Uses the a just computed, so swapping these two lines changes the stamps.
    b = mix64(b ^ y ^ a);
    out[0] = a;
    out[1] = b;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define TAMBER_INI_AES_STAMP 1
// Two lanes of state, each block of 32 bytes taken in by one AES round per lane, and four rounds
// to finish.
[[gnu::target("aes,sse4.1")]] void aesStamp(const unsigned char* p, size_t n, quint64 out[2])
{
    const __m128i k1 = _mm_set_epi64x(0xA4093822299F31D0ll, 0x082EFA98EC4E6C89ll);
    const __m128i k2 = _mm_set_epi64x(0x452821E638D01377ll, 0xBE5466CF34E90C6Cll);
    __m128i a = _mm_set_epi64x(0x243F6A8885A308D3ll, qint64(n));
    __m128i b = _mm_set_epi64x(0x13198A2E03707344ll, ~qint64(n));
    for (; n >= 32; p += 32, n -= 32) {
        a = _mm_aesenc_si128(_mm_xor_si128(a, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))), k1);
        b = _mm_aesenc_si128(_mm_xor_si128(b, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))), k2);
    }
    // The aligned loads below fault without this alignment.
    alignas(16) unsigned char tail[32] = {};
    if (n > 0)
        std::memcpy(tail, p, n);
    a = _mm_aesenc_si128(_mm_xor_si128(a, _mm_load_si128(reinterpret_cast<const __m128i*>(tail))), k1);
    b = _mm_aesenc_si128(_mm_xor_si128(b, _mm_load_si128(reinterpret_cast<const __m128i*>(tail + 16))), k2);
    for (int round = 0; round < 4; ++round) {
        const __m128i mixed = _mm_aesenc_si128(_mm_xor_si128(a, b), k1);
        b = _mm_aesenc_si128(_mm_xor_si128(b, mixed), k2);
        // Replaced only now, since b's step needs the old a inside mixed.
        a = mixed;
    }
    out[0] = quint64(_mm_extract_epi64(a, 0)) ^ quint64(_mm_extract_epi64(b, 1));
    out[1] = quint64(_mm_extract_epi64(a, 1)) ^ quint64(_mm_extract_epi64(b, 0));
}

bool canStampWithAes()
{
    // aesStamp() must run only when this holds: elsewhere its instructions are illegal.
    static const bool supported = __builtin_cpu_supports("aes") && __builtin_cpu_supports("sse4.1");
    return supported;
}
#endif

}  // namespace

ValueStamp stampOf(QByteArrayView valueBytes)
{
    ValueStamp stamp;
    stamp.length = valueBytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(valueBytes.data());
#ifdef TAMBER_INI_AES_STAMP
    if (canStampWithAes()) {
        aesStamp(data, size_t(valueBytes.size()), stamp.hash);
        return stamp;
    }
#endif
    portableStamp(data, size_t(valueBytes.size()), stamp.hash);
    return stamp;
}

}  // namespace platform::inifile
