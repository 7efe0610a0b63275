#include "sync/model/sync_document_reader.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/foundation/json_limits.h"
#include "platform/foundation/utf8.h"

namespace sync_reader {

namespace {

// Strings that recur thousands of times in a document (field names, the devices of stamps) are
// made once and shared.
class Interned {
public:
    const QString& get(QByteArrayView bytes, QString&& made)
    {
        for (Entry& entry : m_entries) {
            if (entry.bytes == bytes)
                return entry.text;
        }
        if (m_entries.size() == kSize)
            m_entries.removeFirst();
        m_entries.append(Entry{bytes, std::move(made)});
        return m_entries.last().text;
    }
    const QString* find(QByteArrayView bytes) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.bytes == bytes)
                return &entry.text;
        }
        return nullptr;
    }

private:
    static constexpr qsizetype kSize = 24;
    struct Entry {
        QByteArrayView bytes;  // within the document being read
        QString text;
    };
    QList<Entry> m_entries;
};

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    Reader(QByteArrayView data, const SyncKnownRecords* known)
        : m_p(data.data()), m_end(data.data() + data.size()), m_known(known)
    {
    }

    std::optional<SyncDocument> document()
    {
        SyncDocument out;
        if (!literal("{\"formatVersion\":") || !integer(out.formatVersion) || !literal(",\"records\":{")
            || !records(out.records) || !literal("}") || m_p != m_end)
            return std::nullopt;
        return out;
    }

private:
    bool peek(char c) const { return m_p < m_end && *m_p == c; }

    template <qsizetype N>
    bool literal(const char (&text)[N])
    {
        constexpr qsizetype n = N - 1;
        if (m_end - m_p < n || std::memcmp(m_p, text, n) != 0)
            return false;
        m_p += n;
        return true;
    }

    // The members of an object up to its closing brace, into `map`: each key (shared through
    // `interned` when given), a colon, and a value that `read` reads. The keys must rise
    // strictly in code-point order: the writer's order, and no key twice. A `read` that takes
    // them is also told where the member's text starts and its key.
    template <typename T, typename Read>
    bool members(SyncMap<T>& map, Interned* interned, Read read)
    {
        if (!peek('}')) {
            const QString* previous = nullptr;
            for (;;) {
                const char* const start = m_p;
                QString key;
                T member{};
                if (!string(key, interned) || (previous && compareCodePoints(*previous, key) >= 0) || !literal(":"))
                    return false;
                bool ok = false;
                if constexpr (std::is_invocable_v<Read&, const char*, const QString&, T&>)
                    ok = read(start, key, member);
                else
                    ok = read(member);
                if (!ok)
                    return false;
                previous = &map.emplace_hint(map.end(), std::move(key), std::move(member))->first;
                if (!peek(','))
                    break;
                ++m_p;
            }
        }
        return literal("}");
    }

    // The members of "records", as members() reads them, except that a record whose text (key
    // included) is a known record's is that record: the same text is the same record.
    bool records(SyncMap<SyncRecord>& map)
    {
        if (!m_known)
            return members(map, nullptr, [this](SyncRecord& record) { return readRecord(record); });
        qsizetype next = 0;  // the first known record not before the key being read
        const CodePointLess less;
        return members(map, nullptr, [&](const char* start, const QString& key, SyncRecord& record) {
            while (next < m_known->size() && less(m_known->at(next).key, key))
                ++next;
            if (next < m_known->size() && sameText(m_known->at(next).key, key)) {
                const SyncKnownRecord& same = m_known->at(next);
                if (m_end - start >= same.text.size()
                    && std::memcmp(start, same.text.constData(), size_t(same.text.size())) == 0) {
                    record = same.record;
                    m_p = start + same.text.size();
                    return true;
                }
            }
            return readRecord(record);
        });
    }

    bool readRecord(SyncRecord& record)
    {
        if (!literal("{\"created\":") || !stamp(record.created))
            return false;
        if (literal(",\"deleted\":")) {
            record.deleted.emplace();
            if (!stamp(*record.deleted))
                return false;
        }
        const auto field = [this](SyncField& field) {
            if (!literal("{\"stamp\":") || !stamp(field.stamp))
                return false;
            if (literal(",\"value\":")) {
                field.value.emplace();
                // Within the document, "records", the record, "fields" and the field.
                if (!value(*field.value, 5))
                    return false;
            }
            return literal("}");
        };
        return literal(",\"fields\":{") && members(record.fields.edit(), &m_names, field) && literal(",\"modified\":")
               && stamp(record.modified) && literal("}");
    }

    bool stamp(SyncStamp& out)
    {
        return literal("{\"device\":") && string(out.device, &m_devices) && literal(",\"tick\":") && integer(out.tick)
               && literal("}");
    }

    // Digits with an optional minus sign, within 64 bits: what Qt's reader keeps as an integer.
    bool integer(qint64& out)
    {
        const char* start = m_p;
        const char* end = digits();
        if (!end)
            return false;
        const auto [ptr, ec] = std::from_chars(start, end, out);
        return ec == std::errc() && ptr == end;
    }

    // Skips "-?(0|[1-9][0-9]*)"; where it ends, or null.
    const char* digits()
    {
        if (peek('-'))
            ++m_p;
        if (peek('0')) {
            ++m_p;
        } else {
            if (m_p == m_end || *m_p < '1' || *m_p > '9')
                return nullptr;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        return m_p;
    }

    bool number(double& out)
    {
        const char* start = m_p;
        if (!digits())
            return false;
        bool integral = true;
        if (peek('.')) {
            integral = false;
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (peek('e') || peek('E')) {
            integral = false;
            ++m_p;
            if (peek('+') || peek('-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return false;
            while (m_p < m_end && isDigit(*m_p))
                ++m_p;
        }
        if (integral) {
            qint64 n = 0;
            const auto [ptr, ec] = std::from_chars(start, m_p, n);
            if (ec != std::errc() || ptr != m_p)
                return false;
            out = double(n);
            return true;
        }
        // Correctly rounded, as Qt's reader is; a zero (whose sign Qt's reader may drop) and
        // anything out of range are left to it.
        const auto [ptr, ec] = std::from_chars(start, m_p, out);
        return ec == std::errc() && ptr == m_p && std::isfinite(out) && out != 0;
    }

    // A value whose enclosing arrays and objects number `depth`.
    bool value(SyncJSON& out, int depth)
    {
        if (m_p == m_end)
            return false;
        // Deeper than the reader of outside JSON allows: its own check refuses it.
        if ((*m_p == '{' || *m_p == '[') && depth >= platform::kMaxJsonNestingDepth)
            return false;
        switch (*m_p) {
        case '"': {
            QString text;
            if (!string(text))
                return false;
            out = SyncJSON::string(std::move(text));
            return true;
        }
        case '{': {
            ++m_p;
            SyncJSON::Object object;
            if (!members(object, &m_names, [this, depth](SyncJSON& member) { return value(member, depth + 1); }))
                return false;
            out = SyncJSON::object(std::move(object));
            return true;
        }
        case '[': {
            ++m_p;
            SyncJSON::Array elements;
            if (!peek(']')) {
                for (;;) {
                    elements.append(SyncJSON());
                    if (!value(elements.last(), depth + 1))
                        return false;
                    if (!peek(','))
                        break;
                    ++m_p;
                }
            }
            if (!literal("]"))
                return false;
            out = SyncJSON::array(std::move(elements));
            return true;
        }
        case 't':
        case 'f': {
            const bool truth = *m_p == 't';
            if (!(truth ? literal("true") : literal("false")))
                return false;
            out = SyncJSON::boolean(truth);
            return true;
        }
        default:
            // null included: what a null stands for is the document reader's to say.
            double number = 0;
            if (!this->number(number))
                return false;
            out = SyncJSON::number(number);
            return true;
        }
    }

    // A string literal; `interned`, when given, shares equal texts.
    bool string(QString& out, Interned* interned = nullptr)
    {
        if (!peek('"'))
            return false;
        const char* start = ++m_p;
        bool plain = true;
        for (;;) {
#ifdef __SSE2__
            // Plain bytes sixteen at a time, up to the first quote, backslash, control byte or
            // byte from 0x80 on (signed, those count as below the space).
            for (; m_end - m_p >= 16; m_p += 16) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_p));
                const unsigned special = unsigned(_mm_movemask_epi8(_mm_or_si128(
                    _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                    _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))))));
                if (special) {
                    m_p += std::countr_zero(special);
                    break;
                }
            }
#endif
            if (m_p == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_p);
            if (c == '"')
                break;
            if (c < 0x20)
                return false;
            if (c == '\\') {
                plain = false;
                if (++m_p == m_end)
                    return false;
            } else if (c >= 0x80) {
                plain = false;
            }
            ++m_p;
        }
        const QByteArrayView bytes(start, m_p - start);
        ++m_p;
        if (interned) {
            if (const QString* known = interned->find(bytes)) {
                out = *known;
                return true;
            }
        }
        QString text;
        if (plain)
            text = QString::fromLatin1(bytes);
        else if (!unescaped(bytes, text))
            return false;
        out = interned ? interned->get(bytes, std::move(text)) : std::move(text);
        return true;
    }

    // The units of a string's bytes: well-formed UTF-8 and the escapes of JSON.
    static bool unescaped(QByteArrayView bytes, QString& out)
    {
        out.resize(bytes.size());  // never more units than bytes
        char16_t* to = reinterpret_cast<char16_t*>(out.data());
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        const auto* end = p + bytes.size();
        while (p < end) {
            const unsigned char c = *p++;
            if (c == '\\') {
                switch (*p++) {
                case '"': *to++ = u'"'; break;
                case '\\': *to++ = u'\\'; break;
                case '/': *to++ = u'/'; break;
                case 'b': *to++ = u'\b'; break;
                case 'f': *to++ = u'\f'; break;
                case 'n': *to++ = u'\n'; break;
                case 'r': *to++ = u'\r'; break;
                case 't': *to++ = u'\t'; break;
                case 'u': {
                    if (end - p < 4)
                        return false;
                    int unit = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = hexValue(char(p[i]));
                        if (digit < 0)
                            return false;
                        unit = unit * 16 + digit;
                    }
                    p += 4;
                    *to++ = char16_t(unit);
                    break;
                }
                default:
                    return false;
                }
            } else if (c < 0x80) {
                *to++ = c;
            } else {
                int length = 0;
                const char32_t code = platform::decodeUtf8(p - 1, end, length);
                // A noncharacter is well-formed but left to Qt's reader, whichever way it treats it.
                if (code == char32_t(-1) || platform::isNoncharacter(code))
                    return false;
                p += length - 1;
                if (code >= 0x10000) {
                    *to++ = QChar::highSurrogate(code);
                    *to++ = QChar::lowSurrogate(code);
                } else {
                    *to++ = char16_t(code);
                }
            }
        }
        out.truncate(to - reinterpret_cast<char16_t*>(out.data()));
        return true;
    }

    const char* m_p;
    const char* m_end;
    const SyncKnownRecords* m_known;
    Interned m_names;
    Interned m_devices;
};

}  // namespace

std::optional<SyncDocument> readCanonical(QByteArrayView data, const SyncKnownRecords* known)
{
    return Reader(data, known).document();
}

}  // namespace sync_reader
