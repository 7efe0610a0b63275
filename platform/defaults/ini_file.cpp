#include "platform/defaults/ini_file.h"

#include "platform/foundation/background_work.h"
#include "platform/foundation/prefault.h"
#include "platform/foundation/processor.h"
#include "platform/foundation/regular_file.h"
#include "platform/foundation/utf8.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QStringEncoder>
#ifdef __SSE2__
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <sys/stat.h>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include <unistd.h>

#include "platform/defaults/ini_lines.h"
#include "platform/defaults/ini_qt_copy.h"
#include "platform/defaults/settings_file.h"

namespace platform::inifile {

namespace {

bool isPlainKeyCharacter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-'
        || c == u'.';
}

bool isPlainKey(QStringView key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        if (!isPlainKeyCharacter(c.unicode()))
            return false;
    }
    return true;
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

int hexValue(char c)
{
    return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
}

// The text Qt's INI writer gives a value of these types, before escaping; nullopt for others.
std::optional<QString> valueText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Bool:
    case QMetaType::Float:
    case QMetaType::Double: {
        QString text = value.toString();
        if (text.contains(QChar::Null))
            text = QStringLiteral("@String(") + text + u')';
        else if (text.startsWith(u'@'))
            text.prepend(u'@');
        return text;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return QStringLiteral("@ByteArray(") + QLatin1StringView(bytes) + u')';
    }
    case QMetaType::QDateTime: {
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            stream.setVersion(QDataStream::Qt_5_6);
            stream << value;
        }
        return QStringLiteral("@DateTime(") + QLatin1StringView(bytes) + u')';
    }
    default:
        return std::nullopt;
    }
}

// Writes at `to` the UTF-8 of the character at data[i] when the encoder would give it at once
// (any character past ASCII but a surrogate without its other half or a noncharacter, which are
// the encoder's own to treat) and returns how many units it took; 0, writing nothing, for any
// other character.
inline int putUtf8(const char16_t* data, qsizetype i, qsizetype n, char*& to)
{
    const char16_t c = data[i];
    if (c < 0x80)
        return 0;
    if (c < 0x800) {
        *to++ = char(0xC0 | (c >> 6));
        *to++ = char(0x80 | (c & 0x3F));
        return 1;
    }
    if (!QChar::isSurrogate(c)) {
        if (isNoncharacter(c))
            return 0;
        *to++ = char(0xE0 | (c >> 12));
        *to++ = char(0x80 | ((c >> 6) & 0x3F));
        *to++ = char(0x80 | (c & 0x3F));
        return 1;
    }
    if (!QChar::isHighSurrogate(c) || i + 1 >= n || !QChar::isLowSurrogate(data[i + 1]))
        return 0;
    const char32_t code = QChar::surrogateToUcs4(c, data[i + 1]);
    if (isNoncharacter(code))
        return 0;
    *to++ = char(0xF0 | (code >> 18));
    *to++ = char(0x80 | ((code >> 12) & 0x3F));
    *to++ = char(0x80 | ((code >> 6) & 0x3F));
    *to++ = char(0x80 | (code & 0x3F));
    return 2;
}

// Writes at `to` the character at data[i] when it belongs to a run: printable ASCII (a quote or
// a backslash escaped, a separator noted in needsQuotes) and, outside the typed forms, what
// putUtf8 takes. Returns how many units it took; 0 at the end of the run.
inline int putRunCharacter(const char16_t* data, qsizetype i, qsizetype n, bool typed, char*& to, bool& needsQuotes)
{
    const char16_t c = data[i];
    if (c >= 0x20 && c <= 0x7E) {
        if (c == u'"' || c == u'\\')
            *to++ = '\\';
        else if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        *to++ = char(c);
        return 1;
    }
    return typed ? 0 : putUtf8(data, i, n, to);
}

// Copies the run that starts at data[i] (putRunCharacter's characters, up to the first other one
// or n) to `out`; returns where the run ends. Sets needsQuotes when it holds ; , or =. A stored
// list is one such run, many times longer than everything else in the file, and mostly ASCII
// but for its quotes: that is taken sixteen characters at a time.
qsizetype appendRun(QByteArray& out, const char16_t* data, qsizetype i, qsizetype n, bool typed, bool& needsQuotes)
{
    bool ended = false;
    while (!ended && i < n) {
        // A piece at a time, with room for each of its units written as three bytes (an escaped
        // ASCII character takes two, a surrogate pair four) and for the sixteen bytes that a
        // block's copy may write past its end.
        const qsizetype piece = std::min<qsizetype>(n - i, 8192);
        const qsizetype stop = i + piece;
        const qsizetype at = out.size();
        out.resize(at + 3 * piece + 16);
        char* const begin = out.data() + at;
        char* to = begin;
        while (i < stop) {
#ifdef __SSE2__
            if (i + 16 <= stop) {
                // Units past 0xFF saturate to 0 or 0xFF, both outside printable ASCII.
                const __m128i bytes = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)),
                                                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 8)));
                // Signed: 0x80 and up count as below the space.
                const unsigned other = unsigned(_mm_movemask_epi8(_mm_or_si128(
                    _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)))));
                unsigned escapes = unsigned(_mm_movemask_epi8(_mm_or_si128(
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')))));
                unsigned separators = unsigned(_mm_movemask_epi8(_mm_or_si128(
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8(','))),
                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')))));
                unsigned count = 16;
                if (other) {
                    // The printable ASCII before the first other character is copied here.
                    count = unsigned(std::countr_zero(other));
                    const unsigned before = (1u << count) - 1;
                    escapes &= before;
                    separators &= before;
                }
                needsQuotes |= separators != 0;
                if (!escapes) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
                    to += count;
                } else {
                    alignas(16) char block[32] = {};
                    _mm_store_si128(reinterpret_cast<__m128i*>(block), bytes);
                    unsigned from = 0;
                    for (; escapes; escapes &= escapes - 1) {
                        const unsigned k = unsigned(std::countr_zero(escapes));
                        std::memcpy(to, block + from, 16);
                        to += k - from;
                        *to++ = '\\';
                        from = k;
                    }
                    std::memcpy(to, block + from, 16);
                    to += count - from;
                }
                i += count;
                if (!other)
                    continue;
            }
#endif
            // One character at a time: the tail of a piece, and after a character that is not
            // printable ASCII, up to the next printable ASCII one (a word in another script is
            // a run of such characters).
            do {
                const int taken = putRunCharacter(data, i, n, typed, to, needsQuotes);
                if (taken == 0) {
                    ended = true;
                    break;
                }
                i += taken;
            } while (i < stop && (data[i] < 0x20 || data[i] > 0x7E));
            if (ended)
                break;
        }
        out.resize(at + (to - begin));
    }
    return i;
}

// Qt's escaping of a value text: C escapes, \x escapes for other control characters (and, in
// the typed forms, for everything past ASCII), a hex digit after a \x or \0 escape escaped too,
// other characters as UTF-8 through one stateful encoder (a surrogate waits there for the next
// character; one without its other half is replaced then, or dropped at the end), and quotes
// around a text with ; , = or a space at either end. While the encoder holds nothing, the
// characters whose UTF-8 it would give at once skip it.
void appendEscaped(QByteArray& out, const QString& text)
{
    const bool typed = text.startsWith(QLatin1StringView("@ByteArray(")) || text.startsWith(QLatin1StringView("@Variant("))
                       || text.startsWith(QLatin1StringView("@DateTime("));
    // The opening quote goes in first, taken out again when the text needs none: a long stored
    // list always needs them (it holds commas), and putting one before it would move all of it.
    const qsizetype quote = out.size();
    out += '"';
    const qsizetype start = out.size();
    std::optional<QStringEncoder> toUtf8;
    bool encoderHolds = false;
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const auto hexEscape = [&out](char16_t c) {
        out += "\\x";
        out += QByteArray::number(uint(c), 16);
    };
    const auto* data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A run of printable ASCII and of characters the encoder would write at once, right after
        // nothing special, is copied in one go (quotes and backslashes escaped); it changes
        // neither the encoder nor the hex-digit rule.
        if (!escapeNextIfDigit && !encoderHolds) {
            i = appendRun(out, data, i, n, typed, needsQuotes);
            if (i == n)
                break;
        }
        const QChar qc(data[i]);
        const char16_t c = data[i];
        if (c == u';' || c == u',' || c == u'=')
            needsQuotes = true;
        if (escapeNextIfDigit && isHexDigit(c)) {
            hexEscape(c);
            continue;
        }
        escapeNextIfDigit = false;
        switch (c) {
        case 0:
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(c);
            break;
        default:
            if (c <= 0x1F || (c >= 0x7F && typed)) {
                hexEscape(c);
                escapeNextIfDigit = true;
            } else if (typed || (c < 0x7F && !encoderHolds)) {
                out += char(c);
            } else {
                if (!toUtf8)
                    toUtf8.emplace(QStringEncoder::Utf8);
                out += (*toUtf8)(QStringView(&qc, 1));
                // A surrogate last in what the encoder was given may wait there for its other half.
                encoderHolds = QChar::isSurrogate(c);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' ')))
        out += '"';
    else
        out.remove(quote, 1);
}

void readAll(const QString& path, QSettings::SettingsMap& map)
{
    QSettings settings(path, QSettings::IniFormat);
    // Like Qt's own format, whatever parsed is kept even when some line did not.
    for (const QString& key : settings.allKeys())
        map.insert(key, settings.value(key));
}

// Qt's reading of a value text after its unescaping: the typed forms this format writes (bytes,
// dates, streamed variants, texts holding NUL), '@@' for a text starting with '@', else the text.
// nullopt for any other text starting with '@' (Qt's geometry forms, "@Invalid()", or a lone '@'
// Qt keeps as it stands): those are left to Qt's reader.
std::optional<QVariant> typedValue(const QString& text)
{
    if (!text.startsWith(u'@'))
        return QVariant(text);
    if (text.startsWith(QLatin1StringView("@@")))
        return QVariant(text.sliced(1));
    if (!text.endsWith(u')'))
        return std::nullopt;
    if (text.startsWith(QLatin1StringView("@ByteArray(")))
        return QVariant(QStringView(text).sliced(11).chopped(1).toLatin1());
    if (text.startsWith(QLatin1StringView("@String(")))
        return QVariant(QStringView(text).sliced(8).chopped(1).toString());
    const bool date = text.startsWith(QLatin1StringView("@DateTime("));
    if (!date && !text.startsWith(QLatin1StringView("@Variant(")))
        return std::nullopt;
    // As Qt does it: the stream gets everything after the opening parenthesis.
    QByteArray bytes = QStringView(text).sliced(date ? 10 : 9).toLatin1();
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    stream.setVersion(date ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0);
    QVariant result;
    stream >> result;
    return result;
}

// How the value reader takes each byte of a value.
enum class ByteKind : unsigned char {
    text,        // printable ASCII copied as it stands
    escape,      // '\\'
    quote,       // '"'
    separator,   // ';' ',' '=': only inside quotes
    control,     // below 0x20: never in the usual file
    multibyte,   // 0x80 and up: part of a UTF-8 sequence
};

constexpr std::array<ByteKind, 256> byteKinds()
{
    std::array<ByteKind, 256> kinds{};
    for (int c = 0; c < 256; ++c) {
        kinds[size_t(c)] = c < 0x20     ? ByteKind::control
                           : c >= 0x80  ? ByteKind::multibyte
                           : c == '\\'  ? ByteKind::escape
                           : c == '"'   ? ByteKind::quote
                           : (c == ';' || c == ',' || c == '=') ? ByteKind::separator
                                                                : ByteKind::text;
    }
    return kinds;
}

constexpr std::array<ByteKind, 256> kByteKinds = byteKinds();

// The UTF-8 sequences takeCommonSpecial leaves to a full decode: kept out of line, so that the
// common cases are taken within the copying loops.
[[gnu::noinline]] bool takeRareSequence(const unsigned char*& at, const unsigned char* end, char16_t*& out)
{
    int length = 0;
    // A noncharacter and a byte order mark are left to Qt's reader (which may treat them in its
    // own way).
    const char32_t code = decodeUtf8(at, end, length);
    if (code == char32_t(-1) || isNoncharacter(code) || code == 0xFEFF)
        return false;
    if (code < 0x10000) {
        *out++ = char16_t(code);
    } else {
        *out++ = QChar::highSurrogate(code);
        *out++ = QChar::lowSurrogate(code);
    }
    at += length;
    return true;
}

// Takes the escaped quote or backslash, or the UTF-8 sequence, at `at` into `out` as the value
// reader's own cases do; false (nothing taken) for any other byte and for a sequence that reader
// refuses. A stored JSON text is full of these (every quote of it is escaped), so the block copy
// takes them itself instead of leaving its loop for each.
inline bool takeCommonSpecial(const unsigned char*& at, const unsigned char* end, char16_t*& out)
{
    const unsigned char c = *at;
    if (c == '\\') {
        if (end - at < 2 || (at[1] != '"' && at[1] != '\\'))
            return false;
        *out++ = at[1];
        at += 2;
        return true;
    }
    if (c < 0x80)
        return false;
    // The usual sequences first: two bytes (U+0080 to U+07FF), and three from U+1000 to U+CFFF (no
    // overlong form, surrogate or noncharacter is among these), each whole.
    if (c >= 0xC2 && c <= 0xDF && end - at >= 2 && (at[1] & 0xC0) == 0x80) {
        *out++ = char16_t(((c & 0x1F) << 6) | (at[1] & 0x3F));
        at += 2;
        return true;
    }
    if (c >= 0xE1 && c <= 0xEC && end - at >= 3 && (at[1] & 0xC0) == 0x80 && (at[2] & 0xC0) == 0x80) {
        *out++ = char16_t(((c & 0x0F) << 12) | ((at[1] & 0x3F) << 6) | (at[2] & 0x3F));
        at += 3;
        return true;
    }
    return takeRareSequence(at, end, out);
}

// The character an escape of one letter stands for (\a \b \f \n \r \t \v \" \\), as the value
// reader takes it; 0 for any other escape.
inline char16_t simpleEscape(unsigned char e)
{
    switch (e) {
    case 'a': return u'\a';
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    case 'v': return u'\v';
    case '"': return u'"';
    case '\\': return u'\\';
    default: return 0;
    }
}

#ifdef __SSE2__
// The bytes of a block of sixteen that are not plain text (ByteKind::text, and within quotes
// ByteKind::separator too), one bit each.
inline unsigned specialBytes(__m128i bytes, bool quoted)
{
    // Signed: the bytes from 0x80 on count as below the space, as the control bytes do.
    __m128i other = _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20));
    other = _mm_or_si128(other, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    other = _mm_or_si128(other, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
    if (!quoted) {
        other = _mm_or_si128(other, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';')));
        other = _mm_or_si128(other, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')));
        other = _mm_or_si128(other, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
    }
    return unsigned(_mm_movemask_epi8(other));
}

// Of a block written whole to `out` whose bytes `special` are not all plain: moves past its plain
// bytes up to the first special one, and takes that one as takeCommonSpecial does (a run of
// UTF-8 sequences whole, as the letters of a word in another script come in a run); false when
// it cannot be taken here.
inline bool takeUpToSpecial(unsigned special, const unsigned char*& at, const unsigned char* end, char16_t*& out)
{
    const int plain = std::countr_zero(special);
    out += plain;
    at += plain;
    // An escaped quote, the most common of all in a stored JSON text, is taken right here, and so
    // are the other escapes of one letter (a text written with line breaks holds one per line).
    if (*at == '\\' && end - at >= 2) {
        const char16_t c = simpleEscape(at[1]);
        if (c == 0)
            return false;
        *out++ = c;
        at += 2;
        return true;
    }
    do {
        if (!takeCommonSpecial(at, end, out))
            return false;
    } while (at < end && *at >= 0x80);
    return true;
}

// One block of sixteen bytes `bytes` at `at`, whose bytes `special` are not plain, as
// copyPlainBlocks takes it: written whole, then `at` and `out` moved past all sixteen, or past its
// plain bytes and what takeUpToSpecial takes after them (false when that cannot be taken here).
inline bool copyPlainBlock(__m128i bytes, unsigned special, const unsigned char*& at, const unsigned char* end,
                           char16_t*& out)
{
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
    if (special != 0)
        return takeUpToSpecial(special, at, end, out);
    out += 16;
    at += 16;
    return true;
}
#endif

// Copies the plain text (ByteKind::text, and within quotes ByteKind::separator too) at `at` into
// `out`, sixteen bytes at a time while sixteen are left, and the common escapes and UTF-8
// sequences between (takeCommonSpecial); returns the first byte it does not take, or one within
// sixteen bytes of `end` (`end` itself included). Each block is written whole (`out` has room for
// sixteen units while sixteen bytes are left, as the text never outgrows the bytes read), and
// `out` moves past its plain bytes only: what follows them is written over afterwards.
const unsigned char* copyPlainBlocks(const unsigned char* at, const unsigned char* end, bool quoted, char16_t*& out)
{
#ifdef __SSE2__
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        if (!copyPlainBlock(bytes, specialBytes(bytes, quoted), at, end, out))
            return at;
    }
#else
    Q_UNUSED(end);
    Q_UNUSED(quoted);
    Q_UNUSED(out);
#endif
    return at;
}

#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#define TAMBER_INI_COMPACT_ESCAPES 1

// For each set of kept positions among eight bytes (bit i: byte i is kept), the shuffle that
// moves the kept bytes to the front in order, and how many they are.
struct Compaction {
    alignas(16) std::array<unsigned char, 16> shuffle;
    int kept;
};

constexpr std::array<Compaction, 256> kCompactions = [] {
    std::array<Compaction, 256> table{};
    for (unsigned keep = 0; keep < 256; ++keep) {
        int to = 0;
        for (unsigned i = 0; i < 8; ++i) {
            if (keep & (1u << i))
                table[keep].shuffle[size_t(to++)] = static_cast<unsigned char>(i);
        }
        table[keep].kept = to;
        for (int rest = to; rest < 16; ++rest)
            table[keep].shuffle[size_t(rest)] = 0x80;
    }
    return table;
}();

// copyPlainBlocks for a processor that can shuffle bytes (SSSE3). A stored JSON text escapes every
// quote it holds, so its blocks hold an escape every few bytes: a block whose only bytes besides
// plain text are escaped quotes and backslashes is taken whole, its escapes' backslashes dropped
// and the rest written out in order. An escape that the block's last byte starts leaves that byte
// to the next block. Any other block is taken as copyPlainBlocks takes it.
[[gnu::target("ssse3")]] const unsigned char* copyEscapedBlocks(const unsigned char* at, const unsigned char* end,
                                                                bool quoted, char16_t*& out)
{
    const __m128i zero = _mm_setzero_si128();
    while (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned special = specialBytes(bytes, quoted);
        if (special == 0) {
            copyPlainBlock(bytes, 0, at, end, out);
            continue;
        }
        const unsigned backslashes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
        // The escapes' first bytes: in the usual block every backslash stands right before a
        // quote, and every quote right after a backslash; others are told apart one at a time.
        unsigned starts = backslashes;
        unsigned length = 16;
        if ((backslashes << 1 & 0xFFFFu) != (quotes & ~1u) || (quotes & 1u) != 0) {
            starts = 0;
            for (unsigned rest = backslashes; rest != 0;) {
                const int p = std::countr_zero(rest);
                if (p == 15) {
                    length = 15;
                    break;
                }
                if (at[p + 1] != '"' && at[p + 1] != '\\')
                    break;
                starts |= 1u << p;
                // A backslash escaped starts no escape.
                rest &= ~(3u << p);
            }
        } else if (backslashes & 0x8000u) {
            length = 15;
            starts &= 0x7FFFu;
        }
        const unsigned inBlock = (1u << length) - 1;
        if ((special & inBlock & ~(starts | starts << 1)) != 0) {
            if (!copyPlainBlock(bytes, special, at, end, out))
                return at;
            continue;
        }
        const unsigned keep = ~starts & inBlock;
        const Compaction& low = kCompactions[keep & 0xFFu];
        const Compaction& high = kCompactions[keep >> 8];
        // Eight units each, the second over what the first wrote past its kept bytes: within the
        // block's own room, as the text never outgrows the bytes read.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_unpacklo_epi8(_mm_shuffle_epi8(bytes, _mm_load_si128(reinterpret_cast<const __m128i*>(low.shuffle.data()))), zero));
        out += low.kept;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                         _mm_unpacklo_epi8(_mm_shuffle_epi8(_mm_srli_si128(bytes, 8),
                                                            _mm_load_si128(reinterpret_cast<const __m128i*>(high.shuffle.data()))),
                                           zero));
        out += high.kept;
        at += length;
    }
    return at;
}
#endif

// The value of one `key=value` line of the usual file, as Qt's reader gives it; nullopt for any
// value this format never writes. The value is either bare (no '"', ';', ',' or '=', and no space
// at either end) or wholly quoted (one '"' first and last, none unescaped between); escapes are
// \a \b \f \n \r \t \v \" \\, \0 not followed by an octal digit, and \x with one to four hex
// digits; other bytes are well-formed UTF-8 text without control characters. One pass checks,
// unescapes and decodes.
std::optional<QVariant> fastValue(QByteArrayView value)
{
    const qsizetype n = value.size();
    const bool quoted = n > 0 && value[0] == '"';
    if (quoted && (n < 2 || value[n - 1] != '"'))
        return std::nullopt;
    if (!quoted && n > 0 && (value[0] == ' ' || value[n - 1] == ' '))
        return std::nullopt;
    // Every escape is shorter as text than in the file, and UTF-8 never takes fewer bytes than
    // UTF-16 takes units, so the text fits in the value's length (as in Qt's reader, an empty
    // value is an empty text, not a null one).
    QString text(quoted ? n - 2 : n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(text.data());
    // A large value (a stored list of thousands of records) is written into all of its pages.
    prefault(begin, size_t(text.size()) * sizeof(char16_t));
    char16_t* out = begin;
    const auto* const data = reinterpret_cast<const unsigned char*>(value.data());
    const unsigned char* const end = data + (quoted ? n - 1 : n);
    const unsigned char* at = data + (quoted ? 1 : 0);
#ifdef TAMBER_INI_COMPACT_ESCAPES
    const bool compact = canShuffleBytes();
#endif
    while (at < end) {
        // Most bytes are plain text: copied sixteen at a time while a whole block is, then in a
        // tight loop of their own.
#ifdef TAMBER_INI_COMPACT_ESCAPES
        at = compact ? copyEscapedBlocks(at, end, quoted, out) : copyPlainBlocks(at, end, quoted, out);
#else
        at = copyPlainBlocks(at, end, quoted, out);
#endif
        if (at == end)
            break;
        while (kByteKinds[*at] == ByteKind::text) {
            *out++ = *at++;
            if (at == end)
                break;
        }
        if (at == end)
            break;
        const unsigned char c = *at;
        switch (kByteKinds[c]) {
        case ByteKind::text:
            continue;
        case ByteKind::separator:
            if (!quoted)
                return std::nullopt;
            *out++ = c;
            ++at;
            continue;
        case ByteKind::quote:
        case ByteKind::control:
            return std::nullopt;
        case ByteKind::multibyte:
            if (!takeCommonSpecial(at, end, out))
                return std::nullopt;
            continue;
        case ByteKind::escape:
            break;
        }
        if (end - at < 2)
            return std::nullopt;
        const unsigned char e = at[1];
        at += 2;
        switch (e) {
        case 'a':
            *out++ = u'\a';
            break;
        case 'b':
            *out++ = u'\b';
            break;
        case 'f':
            *out++ = u'\f';
            break;
        case 'n':
            *out++ = u'\n';
            break;
        case 'r':
            *out++ = u'\r';
            break;
        case 't':
            *out++ = u'\t';
            break;
        case 'v':
            *out++ = u'\v';
            break;
        case '"':
        case '\\':
            *out++ = e;
            break;
        case '0':
            if (at < end && *at >= '0' && *at <= '7')
                return std::nullopt;
            *out++ = u'\0';
            break;
        case 'x': {
            char16_t code = 0;
            int digits = 0;
            for (; at < end && isHexDigit(*at); ++at, ++digits)
                code = char16_t(code * 16 + hexValue(char(*at)));
            if (digits == 0 || digits > 4)
                return std::nullopt;
            *out++ = code;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    text.truncate(out - begin);
    return typedValue(text);
}

}  // namespace

namespace {

// The value the fast reader keeps undecoded when its bytes match (holdValue()).
struct Hold {
    QByteArray key;  // Latin-1, as keys stand in the file
    ValueStamp stamp;
};
QMutex holdMutex;
std::optional<Hold> hold;

std::optional<Hold> currentHold()
{
    const QMutexLocker lock(&holdMutex);
    return hold;
}

}  // namespace

struct HeldValue::Shared {
    QByteArray file;
    qsizetype begin = 0;
    qsizetype length = 0;
    ValueStamp stamp;
    std::once_flag decoded;
    QVariant value;
};

struct HeldValueMaker {
    static HeldValue make(const QByteArray& file, qsizetype begin, qsizetype length, const ValueStamp& stamp)
    {
        HeldValue kept;
        kept.d = std::make_shared<HeldValue::Shared>();
        kept.d->file = file;
        kept.d->begin = begin;
        kept.d->length = length;
        kept.d->stamp = stamp;
        return kept;
    }
};

QByteArrayView HeldValue::bytes() const
{
    return d ? QByteArrayView(d->file).sliced(d->begin, d->length) : QByteArrayView();
}

ValueStamp HeldValue::stamp() const
{
    return d ? d->stamp : ValueStamp{};
}

QVariant HeldValue::value() const
{
    if (!d)
        return {};
    std::call_once(d->decoded, [this] {
        // The stamp matched bytes known to read as a text, so this reads; an empty text stands in
        // should it ever not.
        const std::optional<QVariant> read = fastValue(bytes());
        d->value = read ? *read : QVariant(QString());
    });
    return d->value;
}

bool operator==(const HeldValue& a, const HeldValue& b)
{
    return a.d == b.d || a.value() == b.value();
}

namespace {

// The fast reader's map of `bytes`; with `owner` (the bytes as one array), the value named by
// holdValue() is held instead of decoded when its bytes match.
std::optional<QSettings::SettingsMap> fastMapOf(QByteArrayView bytes, const QByteArray* owner)
{
    const std::optional<Hold> held = owner ? currentHold() : std::nullopt;
    static constexpr QByteArrayView header("[General]");
    if (!bytes.startsWith(header) || (bytes.size() > header.size() && bytes[header.size()] != '\n'))
        return std::nullopt;
    QSettings::SettingsMap map;
    const char* const data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype at = std::min(size, header.size() + 1);
    while (at < size) {
        const char* const lineEnd = static_cast<const char*>(std::memchr(data + at, '\n', size_t(size - at)));
        const qsizetype end = lineEnd ? lineEnd - data : size;
        // The key: plain characters up to the first '=' (a byte past ASCII, a control character
        // or a byte order mark is none).
        qsizetype equals = at;
        while (equals < end && isPlainKeyCharacter(char16_t(static_cast<unsigned char>(data[equals]))))
            ++equals;
        if (equals == at || equals == end || data[equals] != '=')
            return std::nullopt;
        const QByteArrayView valueBytes(data + equals + 1, end - equals - 1);
        std::optional<QVariant> value;
        if (held && held->stamp.length == valueBytes.size() && QByteArrayView(data + at, equals - at) == held->key
            && stampOf(valueBytes) == held->stamp) {
            value = QVariant::fromValue(HeldValueMaker::make(*owner, equals + 1, valueBytes.size(), held->stamp));
        } else {
            value = fastValue(valueBytes);
        }
        if (!value)
            return std::nullopt;
        QString name = QString::fromLatin1(data + at, equals - at);
        if (map.contains(name))
            return std::nullopt;
        map.insert(std::move(name), std::move(*value));
        at = end + 1;
    }
    return map;
}

}  // namespace

std::optional<QSettings::SettingsMap> fastMapHolding(const QByteArray& bytes)
{
    return fastMapOf(bytes, &bytes);
}

std::optional<QSettings::SettingsMap> fastMap(QByteArrayView bytes)
{
    return fastMapOf(bytes, nullptr);
}

void holdValue(const QString& key, const ValueStamp& stamp)
{
    if (stamp.length >= 0) {
        // Held values read as text wherever a variant is asked for one.
        static const bool converts = QMetaType::registerConverter<HeldValue, QString>(
            [](const HeldValue& held) { return held.value().toString(); });
        Q_UNUSED(converts);
    }
    const QMutexLocker lock(&holdMutex);
    if (stamp.length < 0)
        hold.reset();
    else
        hold = Hold{key.toLatin1(), stamp};
}

QVariant unheld(const QVariant& value)
{
    if (value.typeId() == qMetaTypeId<HeldValue>())
        return value.value<HeldValue>().value();
    return value;
}

QByteArray textValueBytes(const QString& text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 4 + 2);
    appendEscaped(out, *valueText(QVariant(text)));
    return out;
}

std::optional<QVariant> readValueBytes(QByteArrayView valueBytes)
{
    return fastValue(valueBytes);
}

std::optional<QString> quotedPieceText(QByteArrayView piece)
{
    QByteArray quoted;
    quoted.reserve(piece.size() + 2);
    quoted += '"';
    quoted += piece;
    quoted += '"';
    std::optional<QVariant> read = fastValue(quoted);
    if (!read || read->typeId() != QMetaType::QString)
        return std::nullopt;
    return read->toString();
}

QList<qsizetype> byteOffsetsOf(QByteArrayView valueBytes, const QList<qsizetype>& textPositions)
{
    QList<qsizetype> offsets;
    offsets.reserve(textPositions.size());
    const auto* const data = reinterpret_cast<const unsigned char*>(valueBytes.data());
    const qsizetype n = valueBytes.size();
    qsizetype at = (n > 0 && data[0] == '"') ? 1 : 0;
    qsizetype units = 0;
    for (const qsizetype position : textPositions) {
        while (units < position && at < n) {
            const unsigned char c = data[at];
            if (c == '\\' && at + 1 < n) {
                at += 2;
                if (data[at - 1] == 'x') {
                    for (int digits = 0; digits < 4 && at < n && isHexDigit(data[at]); ++digits)
                        ++at;
                }
                ++units;
            } else if (c < 0x80) {
                ++at;
                ++units;
            } else {
                // A well-formed sequence: its length from its first byte; four bytes make two units.
                const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                at += length;
                units += length == 4 ? 2 : 1;
            }
        }
        offsets.append(at);
    }
    return offsets;
}


namespace {

// A read of the file made ahead of the store's start (startReadAhead): its bytes and the map the
// fast reader made of them, taken by the start when the file still holds those very bytes, so that
// a large file is decoded once.
struct ReadAhead {
    QByteArray bytes;
    QSettings::SettingsMap map;
    std::optional<FileIdentity> identity;  // when settled (see FileRead)
};

// Reading the usual file is the fast reader's. Of anything else the keys are taken as Qt's reader
// makes them, and the values are Qt's reader's, from a file of plain keys beside the settings, or
// in the temporary folder where there is no room beside them (its reader takes only a file, and
// the settings file itself is in the middle of its sync). Without room for that file anywhere, the
// open file is read by Qt under another of its names, through QSettings::value(), which cannot
// reach the keys that it would take for others ("/", "a//b").
bool readBytes(QIODevice& device, const QByteArray& bytes, QSettings::SettingsMap& map);

// Set by readBytes() when the bytes it was given are no settings at all.
thread_local bool readNoSettings = false;

// Whether what QSettings opened is a file the store reads: a regular file of this user within
// the limit. (The store looks before it lets QSettings open the file; this is for what another
// program put in its place in between.)
bool readableSettings(const QIODevice& device)
{
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    struct stat st {};
    if (!file || file->handle() < 0 || ::fstat(file->handle(), &st) != 0)
        return true;
    return S_ISREG(st.st_mode) && st.st_uid == ::getuid() && st.st_size <= settingsfile::kMaxBytes;
}

bool read(QIODevice& device, QSettings::SettingsMap& map)
{
    readNoSettings = false;
    return readableSettings(device) && readBytes(device, device.readAll(), map);
}

// The values of `bytes`, read from `device`.
bool readBytes(QIODevice& device, const QByteArray& bytes, QSettings::SettingsMap& map)
{
    if (bytes.isEmpty())
        return true;
    if (auto fast = fastMapHolding(bytes)) {
        map = std::move(*fast);
        return true;
    }
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    // Another program's bytes that are no INI text are no settings: none of them becomes a key,
    // and they are kept beside the file, once, as they were.
    if (!isIniText(bytes)) {
        if (file)
            settingsfile::keepAside(file->fileName(), bytes);
        readNoSettings = true;
        return false;
    }
    // The keys as Qt's reader makes them; their values read by Qt from a file of plain keys.
    const QList<IniLine> lines = iniLines(bytes);
    if (lines.isEmpty())
        return true;
    const QByteArray values = valuesFile(lines);
    const QStringList bases = copyBases(file ? file->fileName() : QString(), CopyPlace::besideFirst);
    int error = 0;
    if (const auto copy = copyHolding(bases, values, error)) {
        copy->close();
        const QSettings settings(copy->fileName(), QSettings::IniFormat);
        for (qsizetype i = 0; i < lines.size(); ++i)
            map.insert(lines[i].key, settings.value(valueKey(i)));
        return true;
    }
    // (Qt keeps what it read under that name for a later reader of the same name, which it
    // trusts while size and modification time agree; this path is taken only without any room.)
    if (!file || file->handle() < 0 || !QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        return false;
    readAll(QStringLiteral("/proc/self/fd/%1").arg(file->handle()), map);
    return true;
}

// Writes `bytes` into the settings' save file and makes sure they reached the disk: Qt's commit
// does not see a failed flush of the file's own buffer (a small write on a full disk would replace
// the file with an empty one), and it ignores a failed sync.
bool writeThrough(QIODevice& device, const QByteArray& bytes)
{
    if (device.write(bytes) != bytes.size())
        return false;
    auto* file = qobject_cast<QFileDevice*>(&device);
    if (!file)
        return true;
    if (!file->flush())
        return false;
    if (file->handle() >= 0 && ::fdatasync(file->handle()) != 0 && errno != EINVAL && errno != EROFS)
        return false;
    return true;
}

bool write(QIODevice& device, const QSettings::SettingsMap& given)
{
    // Nothing but a regular file of this user (or none) is replaced: what another program put in
    // the file's place since the store looked stays.
    const auto* file = qobject_cast<const QFileDevice*>(&device);
    if (file && !settingsfile::look(file->fileName()).ok())
        return false;
    int error = 0;
    const std::optional<QByteArray> bytes = fileBytes(file ? file->fileName() : QString(), given, error);
    return bytes && writeThrough(device, *bytes);
}

QSettings::Format registered()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("ini"), read, write);
    return format;
}

}  // namespace

std::optional<QByteArray> fileBytes(const QString& filePath, const QSettings::SettingsMap& given, int& error)
{
    error = 0;
    // A value still held is written as what it reads as.
    QSettings::SettingsMap unheldMap;
    const bool holds = std::any_of(given.cbegin(), given.cend(),
                                   [](const QVariant& v) { return v.typeId() == qMetaTypeId<HeldValue>(); });
    if (holds) {
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            unheldMap.insert(it.key(), unheld(it.value()));
    }
    const QSettings::SettingsMap& map = holds ? unheldMap : given;
    if (auto bytes = fastBytes(map))
        return bytes;
    return qtIniBytes(filePath, map, error);
}

namespace {

// The escaped forms of the long texts of the last file written. A settings file is written
// again after every change, mostly of one value, and its long texts (the stored lists) stay as
// they were: the very same text (its data shared) escapes as before.
class EscapedTexts {
public:
    static constexpr qsizetype kLongText = 4096;
    static constexpr qsizetype kKept = 4;

    struct Escaped {
        QString text;  // kept, so that its data is not reused for another text
        QByteArray bytes;
    };

    QList<Escaped> last() const
    {
        QMutexLocker lock(&m_mutex);
        return m_last;
    }
    void setLast(QList<Escaped> escaped)
    {
        QMutexLocker lock(&m_mutex);
        m_last.swap(escaped);
    }  // the texts written before are let go of after the lock
    // Made ahead of the write that takes it; a few at most are kept.
    void add(Escaped escaped)
    {
        QMutexLocker lock(&m_mutex);
        if (m_last.size() >= kKept)
            m_last.removeFirst();
        m_last.append(std::move(escaped));
    }

private:
    mutable QMutex m_mutex;
    QList<Escaped> m_last;
};

EscapedTexts& escapedTexts()
{
    static EscapedTexts texts;
    return texts;
}

// Whether `text` owns its data: a text over someone else's data may see that data change.
bool ownsData(const QString& text)
{
    return text.capacity() > 0;
}

}  // namespace

void escapeAhead(const QString& text)
{
    // Only a text that is its own value text is found again by its data.
    const auto valued = valueText(QVariant(text));
    if (text.size() < EscapedTexts::kLongText || !ownsData(text) || !valued || valued->constData() != text.constData())
        return;
    escapedTexts().add({text, textValueBytes(text)});
}

std::optional<QByteArray> fastBytes(const QSettings::SettingsMap& map)
{
    QByteArray out;
    if (map.isEmpty())
        return out;
    qsizetype size = 16;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        size += it.key().size() + 8 + (it.value().typeId() == QMetaType::QString ? it.value().toString().size() : 32);
    out.reserve(size + size / 8);
    out += "[General]\n";
    const QList<EscapedTexts::Escaped> before = escapedTexts().last();
    QList<EscapedTexts::Escaped> escaped;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!isPlainKey(it.key()))
            return std::nullopt;
        const auto text = valueText(it.value());
        if (!text)
            return std::nullopt;
        out += it.key().toLatin1();
        out += '=';
        if (text->size() < EscapedTexts::kLongText || !ownsData(*text)) {
            appendEscaped(out, *text);
        } else {
            const auto known = std::find_if(before.cbegin(), before.cend(), [&text](const EscapedTexts::Escaped& e) {
                return e.text.constData() == text->constData() && e.text.size() == text->size();
            });
            if (known != before.cend()) {
                out += known->bytes;
                escaped.append(*known);
            } else {
                const qsizetype start = out.size();
                appendEscaped(out, *text);
                escaped.append({*text, out.sliced(start)});
            }
        }
        out += '\n';
    }
    escapedTexts().setLast(std::move(escaped));
    return out;
}

namespace {

// What a read of the file at `filePath` gives the opening that follows: for the usual file, its
// bytes and values, kept for QSettings' read.
struct OpeningRead {
    std::optional<ReadAhead> ahead;
};

OpeningRead readForOpening(const QString& filePath)
{
    // Looked at without waiting: a FIFO or a folder in the file's place is no file of Qt's.
    const FileRead file = readFile(filePath, settingsfile::rules());
    if (file.ok()) {
        if (auto map = fastMapHolding(file.bytes))
            return {ReadAhead{file.bytes, std::move(*map), file.settledIdentity}};
    }
    return {};
}

// What a read started ahead hands over once it has read the file, before its `then` runs: an
// opening that comes while it reads, or while `then` runs, waits for `then` (which only starts more
// work) instead of reading the whole file again. Whether the read begins or is given up is settled
// under `mutex`, so `then` runs exactly when the read is not given up.
struct ReadHandOver {
    std::mutex mutex;
    std::condition_variable thenDone;
    std::optional<OpeningRead> read;
    bool reading = false;
    bool thenRan = false;
};

// A read started ahead by startReadAhead(), taken by the opening of its file if it has begun.
struct StartedRead {
    QString filePath;
    WorkAhead<OpeningRead> read;
    std::shared_ptr<ReadHandOver> handOver;
};

QMutex startedReadMutex;
std::optional<StartedRead> startedRead;

}  // namespace

void startReadAhead(const QString& filePath, std::function<void(const std::optional<QSettings::SettingsMap>&)> then)
{
    const QString path = QFileInfo(filePath).absoluteFilePath();
    auto handOver = std::make_shared<ReadHandOver>();
    auto work = [path, then = std::move(then), handOver](const std::atomic<bool>& givenUp) {
        {
            const std::lock_guard lock(handOver->mutex);
            if (givenUp)
                return OpeningRead{};
            handOver->reading = true;
        }
        // Begun, the read is never given up (only one not begun is): it is always handed over.
        OpeningRead read = readForOpening(path);
        {
            const std::lock_guard lock(handOver->mutex);
            handOver->read = read;
        }
        if (then)
            then(read.ahead ? std::optional(read.ahead->map) : std::nullopt);
        {
            const std::lock_guard lock(handOver->mutex);
            handOver->thenRan = true;
        }
        handOver->thenDone.notify_all();
        return read;
    };
    StartedRead started{path, WorkAhead<OpeningRead>::start(std::move(work)), std::move(handOver)};
    const QMutexLocker lock(&startedReadMutex);
    startedRead = std::move(started);
}

namespace {

// The read started ahead of the file at `filePath`, when one was: taken (waited for when it has
// begun) or given up.
std::optional<OpeningRead> takeStartedRead(const QString& filePath)
{
    std::optional<StartedRead> started;
    {
        const QMutexLocker lock(&startedReadMutex);
        if (startedRead && startedRead->filePath == filePath)
            started.swap(startedRead);
    }
    // QSettings' read that follows compares what was read with what the file holds then, whether
    // the read was made ahead or here.
    std::optional<OpeningRead> read;
    if (started) {
        std::unique_lock lock(started->handOver->mutex);
        if (started->handOver->reading) {
            // Read (or being read) already: what is left of that read takes less time than a
            // whole read here would, and it is handed over, its `then` run, as soon as it ends.
            started->handOver->thenDone.wait(lock, [&] { return started->handOver->thenRan; });
            read = std::move(started->handOver->read);
        } else {
            // Not begun (the pool's thread is still to start it): given up under this lock, so
            // it will not begin, and the file is read here.
            started->read.take();
        }
    }
    return read;
}

}  // namespace

QSettings::Format formatFor(const QString& filePath)
{
    // An opening of the file as a start's: a read made ahead is taken (and dropped) as the store
    // takes it.
    takeStartedRead(filePath);
    return registered();
}

StoreFileRead readStoreFile(const QString& filePath)
{
    StoreFileRead out;
    std::optional<OpeningRead> ahead = takeStartedRead(filePath);
    const FileRead file = readFile(filePath, settingsfile::rules());
    if (file.problem == FileProblem::missing) {
        out.ok = out.missing = true;
        return out;
    }
    if (!file.ok())
        return out;
    out.bytes = file.bytes;
    if (ahead && ahead->ahead && ahead->ahead->bytes == file.bytes) {
        out.map = std::move(ahead->ahead->map);
        out.ok = true;
        return out;
    }
    takeReadFoundNoSettings();
    std::optional<QSettings::SettingsMap> map = readSettingsBytes(filePath, file.bytes);
    out.noSettings = takeReadFoundNoSettings();
    out.ok = map.has_value() || out.noSettings;
    if (map)
        out.map = std::move(*map);
    return out;
}

bool takeReadFoundNoSettings()
{
    return std::exchange(readNoSettings, false);
}

std::optional<QSettings::SettingsMap> readSettingsFile(const QString& filePath)
{
    const FileRead file = readFile(filePath, settingsfile::rules());
    if (file.problem == FileProblem::missing)
        return QSettings::SettingsMap();
    if (!file.ok())
        return std::nullopt;
    return readSettingsBytes(filePath, file.bytes);
}

std::optional<QSettings::SettingsMap> readSettingsBytes(const QString& filePath, const QByteArray& bytes)
{
    if (auto fast = fastMapHolding(bytes))
        return fast;
    // Anything else is read as read() reads it, from the bytes just read.
    // Named, never opened: whatever is at the path now is not what was read.
    QFile device(filePath);
    QSettings::SettingsMap map;
    if (!readBytes(device, bytes, map))
        return std::nullopt;
    return map;
}

}  // namespace platform::inifile
