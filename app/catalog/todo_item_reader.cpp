#include "catalog/todo_item_reader.h"

#include <QHash>
#include <QJsonDocument>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/foundation/dates.h"
#include "platform/foundation/prefault.h"
#include "platform/foundation/uuid.h"

namespace todoitemreader {

std::optional<qint64> storedMSecs(double seconds)
{
    // Any number is a date: one beyond the range our writer writes (another program's, or an
    // older build's) reads as the nearest date within it, so the task and the list survive.
    const auto storable = platform::storableReferenceSeconds(seconds);
    if (!storable)
        return std::nullopt;
    return static_cast<qint64>(std::llround(*storable * 1000.0));
}

std::optional<QDateTime> storedDate(qint64 msecs)
{
    // What platform::dateFromReferenceSeconds makes of a number within the stored range, with the
    // epoch made once: making it costs more than the rest of the date.
    static const QDateTime epoch = platform::referenceEpoch();
    const QDateTime date = epoch.addMSecs(msecs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<qint64> storedInstantMSecs(qint64 msecs)
{
    // Every number storedMSecs gives lies well within the instants a QDateTime holds.
    static const qint64 epoch = platform::referenceEpoch().toMSecsSinceEpoch();
    constexpr qint64 kStoredMSecsLimit = qint64(platform::kStoredSecondsLimit) * 1000;
    if (msecs >= -kStoredMSecsLimit && msecs <= kStoredMSecsLimit)
        return epoch + msecs;
    const std::optional<QDateTime> date = storedDate(msecs);
    return date ? std::optional<qint64>(date->toMSecsSinceEpoch()) : std::nullopt;
}

namespace {

// How many times `c` stands in `text`, counted eight characters at a time: a search from one
// occurrence to the next costs a call per task, more than counting the whole text does.
qsizetype occurrences(QStringView text, char16_t c)
{
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    qsizetype count = 0;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi16(short(c));
    while (end - at >= 8) {
        // Each lane counts down by one per match (a match compares as -1); a lane holds 65,535
        // matches, and a block of 8,192 steps adds at most 8,192 to any lane.
        __m128i lanes = _mm_setzero_si128();
        const char16_t* const blockEnd = at + std::min<qsizetype>((end - at) / 8, 8192) * 8;
        for (; at < blockEnd; at += 8)
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted));
        alignas(16) unsigned short parts[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
        for (const unsigned short part : parts)
            count += part;
    }
#endif
    for (; at < end; ++at)
        count += *at == c;
    return count;
}

// About how many tasks `text` holds, for the room made for their notes ahead: the braces of its
// first part, scaled to the whole and then some. Counting every brace of a long text reads all of
// it once more before it is read (several megabytes that a start's caches no longer hold); a list
// that holds more tasks than this grows as any list does.
qsizetype expectedTasks(QStringView text)
{
    constexpr qsizetype kSample = 64 * 1024;
    if (text.size() <= 2 * kSample)
        return occurrences(text, u'{');
    return occurrences(text.first(kSample), u'{') * (text.size() / kSample + 1);
}

// The members a task may have, one bit each, so a repeated member is noticed.
enum Member : unsigned {
    kID = 1u << 0,
    kTitle = 1u << 1,
    kIsCompleted = 1u << 2,
    kCourseID = 1u << 3,
    kDueDate = 1u << 4,
    kStartMinutes = 1u << 5,
    kEndMinutes = 1u << 6,
    kCompletedAt = 1u << 7,
    kTags = 1u << 8,
};

// `at` starts with `word` (`N` - 1 characters and the terminating zero), `end` being the end of
// the text: a few comparisons of whole machine words (the last one overlapping the one before),
// as the word's length is known here. Every word is at least two characters long.
template <size_t N>
bool startsWith(const char16_t* at, const char16_t* end, const char16_t (&word)[N])
{
    constexpr size_t kBytes = (N - 1) * sizeof(char16_t);
    static_assert(kBytes >= 4);
    if (end - at < qsizetype(N - 1))
        return false;
    const auto differs = [&](size_t offset, auto unit) {
        decltype(unit) a, b;
        std::memcpy(&a, reinterpret_cast<const char*>(at) + offset, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char*>(word) + offset, sizeof b);
        return a ^ b;
    };
    if constexpr (kBytes < 8) {
        return (differs(0, quint32()) | differs(kBytes - 4, quint32())) == 0;
    } else {
        quint64 difference = differs(kBytes - 8, quint64());
        for (size_t offset = 0; offset + 8 < kBytes; offset += 8)
            difference |= differs(offset, quint64());
        return difference == 0;
    }
}

// The member whose name, with its closing quote, starts at `at` (just past the opening quote), and
// the name's length with that quote; nothing for any other name. A name with an escape in it is
// none of these: the reader takes only names as they are written.
std::optional<std::pair<Member, int>> memberNamed(const char16_t* at, const char16_t* end)
{
    // Told apart by the first letter, then compared once, quote included: the name is not
    // searched for its end first, as every member of every task is looked up.
    const auto is = [&](const auto& word, Member member) -> std::optional<std::pair<Member, int>> {
        if (startsWith(at, end, word))
            return std::pair{member, int(std::size(word) - 1)};
        return std::nullopt;
    };
    if (at == end)
        return std::nullopt;
    switch (*at) {
    case u'i':
        if (auto found = is(u"id\"", kID))
            return found;
        return is(u"isCompleted\"", kIsCompleted);
    case u't':
        if (auto found = is(u"title\"", kTitle))
            return found;
        return is(u"tags\"", kTags);
    case u'c':
        if (auto found = is(u"courseID\"", kCourseID))
            return found;
        return is(u"completedAt\"", kCompletedAt);
    case u'd': return is(u"dueDate\"", kDueDate);
    case u's': return is(u"startMinutes\"", kStartMinutes);
    case u'e': return is(u"endMinutes\"", kEndMinutes);
    }
    return std::nullopt;
}

// Every identifier is 32 digits: one look-up each.
constexpr std::array<signed char, 128> kHexDigits = [] {
    std::array<signed char, 128> digits{};
    for (int c = 0; c < 128; ++c)
        digits[size_t(c)] = c >= '0' && c <= '9' ? c - '0'
                            : c >= 'a' && c <= 'f' ? c - 'a' + 10
                            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                   : -1;
    return digits;
}();

int hexDigit(char16_t c)
{
    return c < 128 ? kHexDigits[c] : -1;
}

// A number: the 64-bit integer the general reader keeps for a plain integer that fits, else its
// double. Only numbers in JSON's own grammar are read.
struct Number {
    bool isInteger = false;
    qint64 integer = 0;
    double real = 0;
    double toDouble() const { return isInteger ? double(integer) : real; }
};

class Reader {
public:
    // With `found`, the tasks are only checked and noted there (see scan()).
    Reader(QStringView text, const FallbackID& fallbackID, QList<PlainTask>* found = nullptr)
        : m_begin(text.utf16()), m_at(text.utf16()), m_end(text.utf16() + text.size()), m_fallbackID(fallbackID),
          m_found(found)
    {
    }

    std::optional<QList<TodoItem>> list()
    {
        QList<TodoItem> items;
        // Every task opens a brace, so their count bounds the tasks (a brace in a title only adds
        // room): the list is made once at its size instead of growing and moving as it is read.
        items.reserve(occurrences(QStringView(m_at, m_end), u'{'));
        platform::prefault(items.data(), size_t(items.capacity()) * sizeof(TodoItem));
        skipSpace();
        const bool read = take(u'[') && sequence(u']', [&] { return task(items); });
        skipSpace();
        if (!read || m_at != m_end)
            return std::nullopt;
        return items;
    }

    // The quick pass: every task read as list() reads it, but noted in `found` instead of made.
    bool scan()
    {
        QList<TodoItem> none;
        skipSpace();
        const bool read = take(u'[') && sequence(u']', [&] { return task(none); });
        skipSpace();
        return read && m_at == m_end;
    }

    // The text is one task object.
    std::optional<TodoItem> one()
    {
        QList<TodoItem> items;
        if (!task(items) || m_at != m_end || items.size() != 1)
            return std::nullopt;
        return items.takeFirst();
    }

private:
    // The elements of an array or the members of an object whose opening bracket was taken, up
    // to `close`: `element` reads one and says whether it could.
    template <typename Element>
    bool sequence(char16_t close, Element element)
    {
        skipSpace();
        if (take(close))
            return true;
        for (;;) {
            if (!element())
                return false;
            skipSpace();
            if (take(close))
                return true;
            if (!take(u','))
                return false;
            skipSpace();
        }
    }
    // Called between every two tokens, and nearly always where there is no space at all (the
    // writers write none): that case is one comparison, made where the call stands.
    [[gnu::always_inline]] void skipSpace()
    {
        if (m_at < m_end && *m_at <= u' ') [[unlikely]]
            skipSpaceCharacters();
    }
    [[gnu::noinline]] void skipSpaceCharacters()
    {
        while (m_at < m_end && *m_at <= u' ' && (*m_at == u' ' || *m_at == u'\n' || *m_at == u'\r' || *m_at == u'\t'))
            ++m_at;
    }
    bool take(char16_t c)
    {
        if (m_at < m_end && *m_at == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    template <size_t N>
    bool takeWord(const char16_t (&word)[N])
    {
        if (!startsWith(m_at, m_end, word))
            return false;
        m_at += N - 1;
        return true;
    }

    // A string literal: its text as it stands when it holds no escape, else made afresh.
    struct Literal {
        QStringView plain;
        std::optional<QString> escaped;
        QStringView text() const { return escaped ? QStringView(*escaped) : plain; }
    };

    // A string literal as text of its own (course keys and tag names held once when `intern`).
    std::optional<QString> string(bool intern = false)
    {
        std::optional<Literal> read = literal();
        if (!read)
            return std::nullopt;
        if (read->escaped)
            return std::move(read->escaped);
        return intern ? interned(read->plain) : read->plain.toString();
    }

    // A string literal. Escaped surrogates, unpaired surrogates and non-characters are left to
    // the general reader, which judges the text after its conversion to UTF-8, and so is a byte
    // order mark that starts the string, which it drops.
    std::optional<Literal> literal()
    {
        if (!take(u'"') || (m_at < m_end && *m_at == 0xFEFF))
            return std::nullopt;
        const char16_t* start = m_at;
        for (skipOrdinaryCharacters(); m_at < m_end && *m_at != u'"' && *m_at != u'\\' && plainCharacter();
             skipOrdinaryCharacters())
            ++m_at;
        if (m_at < m_end && *m_at == u'"') {
            const QStringView plain(start, m_at - start);
            ++m_at;
            return Literal{plain, std::nullopt};
        }
        QString out = QStringView(start, m_at - start).toString();
        while (m_at < m_end && *m_at != u'"') {
            if (*m_at == u'\\') {
                if (++m_at == m_end)
                    return std::nullopt;
                const char16_t e = *m_at++;
                switch (e) {
                case u'"': out += u'"'; break;
                case u'\\': out += u'\\'; break;
                case u'/': out += u'/'; break;
                case u'b': out += u'\b'; break;
                case u'f': out += u'\f'; break;
                case u'n': out += u'\n'; break;
                case u'r': out += u'\r'; break;
                case u't': out += u'\t'; break;
                case u'u': {
                    if (m_end - m_at < 4)
                        return std::nullopt;
                    int code = 0;
                    for (int i = 0; i < 4; ++i) {
                        const int digit = hexDigit(*m_at++);
                        if (digit < 0)
                            return std::nullopt;
                        code = code * 16 + digit;
                    }
                    if (QChar::isSurrogate(char32_t(code)) || isNonCharacter(char32_t(code)))
                        return std::nullopt;
                    out += QChar(char16_t(code));
                    break;
                }
                default: return std::nullopt;
                }
                continue;
            }
            const char16_t* run = m_at;
            for (skipOrdinaryCharacters(); m_at < m_end && *m_at != u'"' && *m_at != u'\\' && plainCharacter();
                 skipOrdinaryCharacters())
                ++m_at;
            if (m_at == run)
                return std::nullopt;
            out.append(QStringView(run, m_at - run));
        }
        if (!take(u'"'))
            return std::nullopt;
        return Literal{{}, std::move(out)};
    }
    // Steps over characters between the space and U+7FFF other than the quote and the backslash,
    // which always stand in a string as they are: titles are long, and these are most of them.
    // (What it stops at is judged one character at a time.)
    void skipOrdinaryCharacters()
    {
#ifdef __SSE2__
        const __m128i quote = _mm_set1_epi16(u'"');
        const __m128i backslash = _mm_set1_epi16(u'\\');
        const __m128i space = _mm_set1_epi16(0x20);
        while (m_end - m_at >= 8) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_at));
            // As signed numbers, the characters from U+8000 up are below the space too.
            const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(chunk, quote), _mm_cmpeq_epi16(chunk, backslash)),
                                              _mm_cmplt_epi16(chunk, space));
            if (const int mask = _mm_movemask_epi8(stop)) {
                m_at += __builtin_ctz(unsigned(mask)) / 2;
                return;
            }
            m_at += 8;
        }
#endif
    }
    static bool isNonCharacter(char32_t code)
    {
        return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE;
    }
    // The character at m_at may stand in a string as it is; a surrogate pair is stepped over
    // whole (m_at is left on its second half).
    bool plainCharacter()
    {
        const char16_t c = *m_at;
        if (c < 0x20)
            return false;
        if (c < 0xD800)
            return true;
        if (QChar::isHighSurrogate(c)) {
            if (m_end - m_at < 2 || !QChar::isLowSurrogate(m_at[1]))
                return false;
            if (isNonCharacter(QChar::surrogateToUcs4(c, m_at[1])))
                return false;
            ++m_at;
            return true;
        }
        return !QChar::isLowSurrogate(c) && !isNonCharacter(c);
    }
    // Course keys and tag names repeat over thousands of tasks: each distinct text is held once.
    QString interned(QStringView plain)
    {
        if (plain.size() > 64)
            return plain.toString();
        auto it = m_interned.constFind(plain);
        if (it == m_interned.cend())
            it = m_interned.insert(plain, plain.toString());
        return it.value();
    }

    // With `needed` false the number is only checked: a value is made only when an exponent could
    // put it out of range (without one, a number this short is always finite).
    std::optional<Number> number(bool needed = true)
    {
        const char16_t* start = m_at;
        bool isInteger = true;
        bool exponent = false;
        // The digits as one whole number, fraction included; exact in a double while there are
        // at most 15 of them.
        quint64 mantissa = 0;
        int digitCount = 0;
        int fractionDigits = 0;
        const bool negative = take(u'-');
        if (take(u'0')) {
            digitCount = 1;
        } else if (m_at < m_end && *m_at >= u'1' && *m_at <= u'9') {
            for (; m_at < m_end && *m_at >= u'0' && *m_at <= u'9'; ++m_at, ++digitCount)
                mantissa = mantissa * 10 + (*m_at - u'0');
        } else {
            return std::nullopt;
        }
        if (take(u'.')) {
            isInteger = false;
            const char16_t* fraction = m_at;
            for (; m_at < m_end && *m_at >= u'0' && *m_at <= u'9'; ++m_at)
                mantissa = mantissa * 10 + (*m_at - u'0');
            fractionDigits = int(m_at - fraction);
            if (fractionDigits == 0)
                return std::nullopt;
            digitCount += fractionDigits;
        }
        if (take(u'e') || take(u'E')) {
            isInteger = false;
            exponent = true;
            if (!take(u'+'))
                take(u'-');
            if (!digits())
                return std::nullopt;
        }
        char buffer[64];
        const qsizetype length = m_at - start;
        if (length >= qsizetype(sizeof buffer))
            return std::nullopt;
        if (!needed && !exponent)
            return Number{};
        if (!exponent && digitCount <= 15) {
            // A whole number is the integer itself; a fraction is its digits over a power of
            // ten, both exact in a double, and one correctly rounded division gives the nearest
            // double, as the general conversion does. (Longer numbers are read by it.)
            static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
            Number n;
            if (isInteger) {
                n.isInteger = true;
                n.integer = negative ? -qint64(mantissa) : qint64(mantissa);
            } else {
                n.real = double(mantissa) / kPowersOfTen[fractionDigits];
                if (negative)
                    n.real = -n.real;
            }
            return n;
        }
        for (qsizetype i = 0; i < length; ++i)
            buffer[i] = char(start[i]);
        Number n;
        if (isInteger) {
            const auto [end, error] = std::from_chars(buffer, buffer + length, n.integer);
            if (error == std::errc() && end == buffer + length) {
                n.isInteger = true;
                return n;
            }
        }
        const auto [end, error] = std::from_chars(buffer, buffer + length, n.real);
        if (error != std::errc() || end != buffer + length || !std::isfinite(n.real))
            return std::nullopt;
        return n;
    }
    bool digits()
    {
        const char16_t* start = m_at;
        while (m_at < m_end && *m_at >= u'0' && *m_at <= u'9')
            ++m_at;
        return m_at != start;
    }
    bool null() { return m_at < m_end && *m_at == u'n' && takeWord(u"null"); }

    // Reads one task onto the end of `items`.
    bool task(QList<TodoItem>& items)
    {
        const char16_t* objectStart = m_at;
        if (!take(u'{'))
            return false;
        unsigned seen = 0;
        Members m;
        const bool read = sequence(u'}', [&] {
            if (!take(u'"'))
                return false;
            const std::optional<std::pair<Member, int>> named = memberNamed(m_at, m_end);
            if (!named || (seen & named->first))
                return false;
            m_at += named->second;
            const Member member = named->first;
            seen |= member;
            skipSpace();
            if (!take(u':'))
                return false;
            skipSpace();
            return value(member, m);
        });
        if (!read)
            return false;
        if (!m.title)
            return false;
        if (!m.id && m_found && !m_fallbackID) {
            // Made when the task is asked for (NotedFallbackIDs).
            m.id = QUuid();
            m.idToMake = true;
        } else if (!m.id) {
            // Rare (a hand-made list): the identifier comes from the task's members as the
            // general reader sees them.
            const QJsonDocument document = QJsonDocument::fromJson(QStringView(objectStart, m_at - objectStart).toUtf8());
            if (!document.isObject() || !m_fallbackID)
                return false;
            m.id = m_fallbackID(document.object());
        }
        if (m_found) {
            m_found->append(PlainTask{.begin = objectStart - m_begin,
                                      .length = m_at - objectStart,
                                      .blankTitle = m.blankTitle,
                                      .isCompleted = m.isCompleted,
                                      .dueMSecs = m.dueMSecs,
                                      .startMinutes = m.startMinutes,
                                      .endMinutes = m.endMinutes,
                                      .id = *m.id,
                                      .idToMake = m.idToMake,
                                      .titleHash = m.idToMake ? qHash(m.titleText()) : 0});
            return true;
        }
        items.append(TodoItem{.id = *m.id,
                              .title = std::move(*m.title),
                              .isCompleted = m.isCompleted,
                              .courseID = std::move(m.courseID),
                              .dueDate = std::move(m.dueDate),
                              .startMinutes = m.startMinutes,
                              .endMinutes = m.endMinutes,
                              .completedAt = std::move(m.completedAt),
                              .tags = std::move(m.tags)});
        return true;
    }

    // What a task's members said so far; a member left out (or null) is what a missing one is.
    struct Members {
        std::optional<QUuid> id;
        std::optional<QString> title;
        bool blankTitle = false;  // noted by the quick pass, which makes no title
        Literal titleLiteral;     // the quick pass's title as it reads
        bool idToMake = false;
        QStringView titleText() const { return titleLiteral.text(); }
        bool isCompleted = false;
        std::optional<QString> courseID;
        std::optional<QDateTime> dueDate;
        std::optional<qint64> dueMSecs;  // the quick pass's due date
        std::optional<int> startMinutes;
        std::optional<int> endMinutes;
        std::optional<QDateTime> completedAt;
        QStringList tags;
    };

    // One member's value; false when it is not of the plain shape (or not readable at all).
    bool value(Member member, Members& m)
    {
        // A null member reads as a missing one; a task's title may not be missing.
        if (null())
            return member != kTitle;
        switch (member) {
        case kID: {
            // Written by our writer and QJsonDocument alike as the 36 characters alone.
            if (m_end - m_at >= 38 && m_at[0] == u'"' && m_at[37] == u'"') {
                if (const std::optional<QUuid> id = uuid(m_at + 1)) {
                    m.id = id;
                    m_at += 38;
                    return true;
                }
            }
            const std::optional<Literal> text = literal();
            if (!text)
                return false;
            m.id = uuid(text->text());
            return m.id.has_value();
        }
        case kTitle:
            if (m_found) {
                const std::optional<Literal> text = literal();
                if (!text)
                    return false;
                m.title.emplace();
                m.titleLiteral = *text;
                const QStringView title = text->text();
                m.blankTitle = std::all_of(title.begin(), title.end(), [](QChar c) { return c.isSpace(); });
                return true;
            }
            return (m.title = string()).has_value();
        case kCourseID:
            if (m_found) {
                if (!literal())
                    return false;
                m.courseID.emplace();
                return true;
            }
            return (m.courseID = string(true)).has_value();
        case kIsCompleted:
            if (takeWord(u"true"))
                m.isCompleted = true;
            else if (takeWord(u"false"))
                m.isCompleted = false;
            else
                return false;
            return true;
        case kDueDate:
        case kCompletedAt: {
            // The quick pass needs no completion date, only to know that it reads.
            const std::optional<Number> n = number(member == kDueDate || !m_found);
            if (!n)
                return false;
            if (member == kDueDate && m_found)
                m.dueMSecs = n->isInteger && n->integer >= -kStoredSeconds && n->integer <= kStoredSeconds
                                 ? std::optional<qint64>(n->integer * 1000)  // what storedMSecs makes of it
                                 : storedMSecs(n->toDouble());
            else if (member == kDueDate)
                m.dueDate = dueDate(n->toDouble());
            else if (m_found)
                return true;  // the quick pass needs no completion date
            else if (const std::optional<qint64> msecs = storedMSecs(n->toDouble()))
                m.completedAt = storedDate(*msecs);
            else
                m.completedAt.reset();
            return true;
        }
        case kStartMinutes:
        case kEndMinutes: {
            // Minutes are small whole numbers; anything else is left to the general reader's rules.
            const std::optional<Number> n = number();
            if (!n || !n->isInteger || n->integer < -1000000000 || n->integer > 1000000000)
                return false;
            (member == kStartMinutes ? m.startMinutes : m.endMinutes) = int(n->integer);
            return true;
        }
        case kTags:
            if (m_found)
                return take(u'[') && sequence(u']', [&] { return literal().has_value(); });
            return take(u'[') && sequence(u']', [&] {
                       std::optional<QString> tag = string(true);
                       if (tag)
                           m.tags.append(std::move(*tag));
                       return tag.has_value();
                   });
        }
        return false;
    }

    // Whole seconds within the stored range: exact as doubles, and in milliseconds too.
    static constexpr qint64 kStoredSeconds = qint64(platform::kStoredSecondsLimit);

    // The strict 8-4-4-4-12 form in either letter case.
    static std::optional<QUuid> uuid(QStringView text)
    {
        if (text.size() != 36)
            return std::nullopt;
        return uuid(text.utf16());
    }
    // The same of the 36 characters at `text`.
    static std::optional<QUuid> uuid(const char16_t* text)
    {
        if (text[8] != u'-' || text[13] != u'-' || text[18] != u'-' || text[23] != u'-')
            return std::nullopt;
#ifdef __SSE2__
        // The 32 digits side by side, then converted eight at a time.
        alignas(16) char16_t packed[32];
        std::memcpy(packed, text, 8 * sizeof(char16_t));
        std::memcpy(packed + 8, text + 9, 4 * sizeof(char16_t));
        std::memcpy(packed + 12, text + 14, 4 * sizeof(char16_t));
        std::memcpy(packed + 16, text + 19, 4 * sizeof(char16_t));
        std::memcpy(packed + 20, text + 24, 12 * sizeof(char16_t));
        __m128i nibbles[4];
        __m128i invalid = _mm_setzero_si128();
        for (int i = 0; i < 4; ++i) {
            const __m128i c = _mm_load_si128(reinterpret_cast<const __m128i*>(packed) + i);
            // As signed numbers, characters from U+8000 up fall outside both ranges too.
            const __m128i decimal = _mm_sub_epi16(c, _mm_set1_epi16('0'));
            const __m128i isDecimal =
                _mm_andnot_si128(_mm_cmplt_epi16(decimal, _mm_setzero_si128()), _mm_cmplt_epi16(decimal, _mm_set1_epi16(10)));
            const __m128i letter = _mm_sub_epi16(_mm_or_si128(c, _mm_set1_epi16(0x20)), _mm_set1_epi16('a'));
            const __m128i isLetter =
                _mm_andnot_si128(_mm_cmplt_epi16(letter, _mm_setzero_si128()), _mm_cmplt_epi16(letter, _mm_set1_epi16(6)));
            invalid = _mm_or_si128(invalid, _mm_cmpeq_epi16(_mm_or_si128(isDecimal, isLetter), _mm_setzero_si128()));
            nibbles[i] = _mm_or_si128(_mm_and_si128(isDecimal, decimal),
                                      _mm_and_si128(isLetter, _mm_add_epi16(letter, _mm_set1_epi16(10))));
        }
        if (_mm_movemask_epi8(invalid))
            return std::nullopt;
        // Each 16-bit lane of the bytes packed from the digits holds a byte's high digit in its
        // low half and its low digit in its high half.
        const auto bytesOf = [](__m128i pairs) {
            return _mm_or_si128(_mm_and_si128(_mm_slli_epi16(pairs, 4), _mm_set1_epi16(0xF0)), _mm_srli_epi16(pairs, 8));
        };
        alignas(16) uchar bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                        _mm_packus_epi16(bytesOf(_mm_packus_epi16(nibbles[0], nibbles[1])),
                                         bytesOf(_mm_packus_epi16(nibbles[2], nibbles[3]))));
        return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
#else
        // Where the 32 digits stand.
        static constexpr int kAt[32] = {0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 14, 15, 16, 17,
                                        19, 20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
        // One test that every character is within the table, then the digits looked up unchecked.
        char16_t any = 0;
#pragma GCC unroll 32
        for (int i = 0; i < 32; ++i)
            any |= text[kAt[i]];
        if (any >= 128)
            return std::nullopt;
        int digits[32];
        int invalid = 0;
#pragma GCC unroll 32
        for (int i = 0; i < 32; ++i) {
            digits[i] = kHexDigits[text[kAt[i]]];
            invalid |= digits[i];  // a character that is no digit is -1
        }
        if (invalid < 0)
            return std::nullopt;
        const auto number = [&](int from, int count) {
            uint value = 0;
            for (int i = from; i < from + count; ++i)
                value = value << 4 | uint(digits[i]);
            return value;
        };
        return QUuid(number(0, 8), ushort(number(8, 4)), ushort(number(12, 4)), uchar(number(16, 2)),
                     uchar(number(18, 2)), uchar(number(20, 2)), uchar(number(22, 2)), uchar(number(24, 2)),
                     uchar(number(26, 2)), uchar(number(28, 2)), uchar(number(30, 2)));
#endif
    }

    const char16_t* m_begin;
    const char16_t* m_at;
    const char16_t* m_end;
    // Tasks share due days (most are due at the start of one): each such instant is made once
    // and shared. (Completion times are moments of their own.)
    std::optional<QDateTime> dueDate(double seconds)
    {
        const std::optional<qint64> msecs = storedMSecs(seconds);
        if (!msecs)
            return std::nullopt;
        auto it = m_dates.constFind(*msecs);
        if (it == m_dates.cend())
            it = m_dates.insert(*msecs, storedDate(*msecs));
        return it.value();
    }

    const FallbackID& m_fallbackID;
    QList<PlainTask>* m_found;
    QHash<QStringView, QString> m_interned;
    QHash<qint64, std::optional<QDateTime>> m_dates;
};

}  // namespace

namespace {

// Far past any real list; the general reader has size limits of its own, which it keeps.
bool withinPlainLimit(QStringView text)
{
    return text.size() <= (qsizetype(1) << 24);
}

}  // namespace

std::optional<QList<TodoItem>> readPlain(QStringView text, const FallbackID& fallbackID)
{
    if (!withinPlainLimit(text))
        return std::nullopt;
    return Reader(text, fallbackID).list();
}

std::optional<QList<PlainTask>> scanPlain(QStringView text, const FallbackID& fallbackID)
{
    if (!withinPlainLimit(text))
        return std::nullopt;
    QList<PlainTask> found;
    found.reserve(expectedTasks(text));
    platform::prefault(found.data(), size_t(found.capacity()) * sizeof(PlainTask));
    if (!Reader(text, fallbackID, &found).scan())
        return std::nullopt;
    return found;
}

std::optional<TodoItem> readPlainTask(QStringView text, const PlainTask& task)
{
    if (task.idToMake || task.begin < 0 || task.length <= 0 || task.begin + task.length > text.size())
        return std::nullopt;
    // A task stored without an identifier gets the one the pass made for it (which counted the
    // identical tasks before it).
    const FallbackID noted = [&task](const QJsonObject&) { return task.id; };
    return Reader(text.sliced(task.begin, task.length), noted).one();
}

QUuid FallbackIDs::next(const QJsonObject& object)
{
    const QByteArray made = content(object);
    return make(made, m_occurrences[made]++);
}

QByteArray FallbackIDs::content(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QUuid FallbackIDs::make(const QByteArray& content, int occurrence)
{
    return platform::stableUuid(QStringLiteral("todoItem:%1:").arg(occurrence) + QString::fromUtf8(content));
}

const QByteArray* NotedFallbackIDs::content(QStringView text, const PlainTask& task, qsizetype index)
{
    auto it = m_contents.constFind(index);
    if (it == m_contents.cend()) {
        QByteArray made;
        if (task.begin >= 0 && task.length > 0 && task.begin + task.length <= text.size()) {
            const QJsonDocument document = QJsonDocument::fromJson(text.sliced(task.begin, task.length).toUtf8());
            if (document.isObject())
                made = FallbackIDs::content(document.object());
        }
        it = m_contents.insert(index, made);
    }
    return it->isEmpty() ? nullptr : &*it;
}

std::optional<QUuid> NotedFallbackIDs::of(QStringView text, const QList<PlainTask>& tasks, qsizetype index)
{
    if (index < 0 || index >= tasks.size() || !tasks[index].idToMake)
        return std::nullopt;
    if (!m_grouped) {
        m_grouped = true;
        for (qsizetype i = 0; i < tasks.size(); ++i)
            if (tasks[i].idToMake)
                m_byTitle[tasks[i].titleHash].append(i);
    }
    const QByteArray* own = content(text, tasks[index], index);
    if (!own)
        return std::nullopt;
    // Tasks of equal content have equal titles: only those of the same title hash are compared.
    int occurrence = 0;
    for (qsizetype before : m_byTitle.value(tasks[index].titleHash)) {
        if (before >= index)
            break;
        const QByteArray* other = content(text, tasks[before], before);
        if (!other)
            return std::nullopt;
        occurrence += *other == *own;
    }
    return FallbackIDs::make(*own, occurrence);
}

}  // namespace todoitemreader
