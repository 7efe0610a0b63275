/*
 * Writes UTF-16 text as JSON literals and, separately, patches finished UTF-8 JSON, in both cases
 * so that a leading byte order mark survives reading. The writer copies whole runs and breaks them
 * only at a unit that needs an escape. The patching pass copies byte by byte, tracking whether it
 * is inside a string.
 */
#include "platform/foundation/json_text.h"

namespace platform {

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

// The two-character escape JSON has for `c`, or 0 when it has none.
constexpr char shortEscape(char16_t c)
{
    switch (c) {
    case u'"':
        return '"';
    case u'\\':
        return '\\';
    case u'\b':
        return 'b';
    case u'\f':
        return 'f';
    case u'\n':
        return 'n';
    case u'\r':
        return 'r';
    case u'\t':
        return 't';
    default:
        return 0;
    }
}

void appendUnicodeEscape(QString& out, char16_t unit)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const char escape[6] = {'\\', 'u', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF],
        kHex[(unit >> 4) & 0xF], kHex[unit & 0xF]};
    out += QLatin1StringView(escape, 6);
}

}  // namespace

void appendJsonString(QString& out, QStringView text, JsonSolidus solidus)
{
    // One pass straight into `out`: runs of characters that need no escape are copied whole.
    const char16_t* data = text.utf16();
    const qsizetype n = text.size();
    const bool escapeSolidus = solidus == JsonSolidus::escaped;
    out += u'"';
    qsizetype i = 0;
    if (n > 0 && data[0] == kByteOrderMark) {
        appendUnicodeEscape(out, kByteOrderMark);
        // Keeps the raw mark out of the first run, since its escape is already written.
        i = 1;
    }
    qsizetype run = i;
    for (; i < n; ++i) {
        const char16_t c = data[i];
        if (c >= 0x20 && c != u'"' && c != u'\\' && (c != u'/' || !escapeSolidus)
            && (c < 0xD800 || c > 0xDFFF))
            continue;
        // A high surrogate followed by a low one is a valid pair, so both units stay in the run;
        // any other surrogate is escaped alone.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && data[i + 1] >= 0xDC00 && data[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const QChar*>(data + run), i - run);
        // The next run starts after the escaped unit: for a"b, "a" is copied, then the escape, and
        // the run resumes at index 2.
        run = i + 1;
        if (c == u'/') {
            out += QLatin1StringView("\\/");
        } else if (const char escape = shortEscape(c)) {
            const char pair[2] = {'\\', escape};
            out += QLatin1StringView(pair, 2);
        } else {
            appendUnicodeEscape(out, c);  // another control character, or a lone surrogate
        }
    }
    out.append(reinterpret_cast<const QChar*>(data + run), n - run);
    out += u'"';
}

QByteArray escapeLeadingByteOrderMarks(QByteArray json)
{
    static constexpr char kMark[] = "\xEF\xBB\xBF";
    if (!json.contains(kMark))
        return json;
    QByteArray out;
    // Each replaced mark adds three bytes (six for three), so the spare room covers five before
    // the buffer must grow.
    out.reserve(json.size() + 16);
    const qsizetype n = json.size();
    bool inString = false;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = json[i];
        out += c;
        if (inString) {
            // The byte after a backslash is copied with it, so an escaped quote does not end the
            // string.
            if (c == '\\' && i + 1 < n)
                out += json[++i];
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
            if (QByteArrayView(json).sliced(i + 1).startsWith(kMark)) {
                out += "\\ufeff";
                i += 3;
            }
        }
    }
    return out;
}

}  // namespace platform
