/*
 * Finds where the elements of a JSON array lie in its text, and uses those places to carry an
 * earlier reading over to an edited text. elementSpans scans once, counting brackets and stepping
 * over strings. reread compares the old and new text from both ends, keeps the values outside the
 * change, and sends only the piece between through elementSpans and SyncJSON::parse. Both give
 * nullopt when the text does not fit, and neither keeps state between calls.
 */
#include "sync/sync_list_reading.h"

#include <algorithm>

namespace {

// The blanks of JSON; no other character may stand between its tokens.
constexpr bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

// One past the span's last character: {3, 2} ends at 5.
qsizetype end(const std::pair<qsizetype, qsizetype>& span)
{
    return span.first + span.second;
}

}  // namespace

std::optional<SyncListReading::Spans> SyncListReading::elementSpans(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && isBlank(text[i]))
        ++i;
    if (i == n || text[i] != u'[')
        return std::nullopt;
    Spans spans;
    qsizetype start = i + 1;
    const auto piece = [&](qsizetype from, qsizetype to) {
        while (from < to && isBlank(text[from]))
            ++from;
        while (to > from && isBlank(text[to - 1]))
            --to;
        spans.append({from, to - from});
    };
    int depth = 0;
    qsizetype close = -1;
    // i still stands on the opening bracket, so the loop itself raises depth to 1. Commas split
    // only at that depth, and the bracket that brings it back to 0 closes the array: "[1, [2,3]]"
    // gives {1, 1} and {4, 5}.
    for (; i < n && close < 0; ++i) {
        const QChar c = text[i];
        if (c == u'"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string. A string that never ends runs past the text and leaves close at -1, which
            // gives nullopt.
            for (++i; i < n && text[i] != u'"'; ++i) {
                if (text[i] == u'\\')
                    ++i;
            }
        } else if (c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u']' || c == u'}') {
            if (--depth == 0) {
                piece(start, i);
                close = i;
            }
        } else if (c == u',' && depth == 1) {
            piece(start, i);
            start = i + 1;
        }
    }
    if (close < 0 || std::any_of(text.begin() + close + 1, text.end(), [](QChar c) { return !isBlank(c); }))
        return std::nullopt;
    // "[]": one empty piece, and no element.
    if (spans.size() == 1 && spans.first().second == 0)
        spans.clear();
    return spans;
}

std::optional<SyncListReading> SyncListReading::reread(QStringView previousText, const SyncListReading& previous,
                                                       QStringView text)
{
    const Spans& spans = previous.spans;
    const SyncJSON::Array& elements = previous.value.toArray();
    // Spans and elements are used below with the same indexes, so their counts must agree.
    if (!previous.value.isArray() || elements.size() != spans.size())
        return std::nullopt;
    const qsizetype n0 = previousText.size();
    const qsizetype n1 = text.size();
    // The longest shared beginning and end (not overlapping in either text).
    const qsizetype shortest = std::min(n0, n1);
    const qsizetype prefix = std::mismatch(previousText.begin(), previousText.begin() + shortest, text.begin()).first
                             - previousText.begin();
    // The end may only use what the beginning left of the shorter text. From "[1,1]" to "[1,1,1]"
    // the prefix is 4, which leaves 1 for the suffix; changeEnd is then 4 and shift 2.
    const qsizetype suffix = std::mismatch(previousText.rbegin(), previousText.rbegin() + (shortest - prefix),
                                           text.rbegin())
                                 .first
                             - previousText.rbegin();
    const qsizetype changeEnd = n0 - suffix;  // in the previous text
    const qsizetype shift = n1 - n0;

    // The brackets of the array stay in the shared beginning and end.
    qsizetype open = 0;
    while (open < n0 && isBlank(previousText[open]))
        ++open;
    qsizetype close = n0 - 1;
    while (close > open && isBlank(previousText[close]))
        --close;
    if (open >= prefix || close < changeEnd)
        return std::nullopt;

    // The elements the edit touched (touching counts: a number that grew at its end changed):
    // from the first that ends at or after the change to the last that starts at or before it.
    const qsizetype first =
        std::partition_point(spans.begin(), spans.end(), [prefix](const auto& span) { return end(span) < prefix; })
        - spans.begin();
    // When the edit touches no element, as with blanks added well between two, last is first - 1
    // and every element is kept.
    const qsizetype last = std::partition_point(spans.begin(), spans.end(),
                                                [changeEnd](const auto& span) { return span.first <= changeEnd; })
                           - spans.begin() - 1;
    const bool before = first > 0;
    const bool after = last + 1 < spans.size();
    // Both bounds are places in the new text: what lies before the change has not moved, what lies
    // after it moved by shift. In the example above, from is 2 and to is 6, which leaves ",1,1" to
    // look at.
    qsizetype from = before ? end(spans[first - 1]) : open + 1;
    qsizetype to = (after ? spans[last + 1].first : close) + shift;
    if (to < from)
        return std::nullopt;

    // Between the kept elements: a comma after those before, a comma before those after, and
    // the new elements between the two.
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    bool none = false;
    // With kept elements on both sides, a lone comma means that nothing stands between them; new
    // elements need a comma of their own at each end.
    if (before && after) {
        none = to - from == 1 && text[from] == u',';
        if (!none) {
            if (to - from < 2 || text[from] != u',' || text[to - 1] != u',')
                return std::nullopt;
            ++from;
            --to;
        }
    } else if (before || after) {
        // With kept elements on one side only, an empty piece means no new elements; otherwise the
        // comma on that side is taken off.
        none = to == from;
        if (!none) {
            if (before ? text[from] != u',' : text[to - 1] != u',')
                return std::nullopt;
            before ? ++from : --to;
        }
    } else {
        none = to == from;
    }

    SyncListReading reading;
    SyncJSON::Array values;
    values.reserve(elements.size() + 1);
    values.append(elements.mid(0, first));
    reading.spans = spans.mid(0, first);
    // In brackets of its own the piece must be a complete array. That turns away a piece such as
    // "1],[2", and the empty spans of doubled commas, before they can be joined to kept elements.
    if (!none) {
        QString wrapped;
        wrapped.reserve(to - from + 2);
        wrapped += u'[';
        wrapped += text.sliced(from, to - from);
        wrapped += u']';
        const auto inner = elementSpans(wrapped);
        const auto parsed = SyncJSON::parse(wrapped.toUtf8());
        if (!inner || inner->isEmpty() || !parsed || !parsed->isArray() || parsed->toArray().size() != inner->size()
            || std::any_of(inner->begin(), inner->end(), [](const auto& span) { return span.second == 0; }))
            return std::nullopt;
        values.append(parsed->toArray());
        // The added bracket puts the piece's first character at 1 in wrapped, hence the - 1.
        for (const auto& [start, length] : *inner)
            reading.spans.append({from + start - 1, length});
    }
    values.append(elements.mid(last + 1));
    for (qsizetype k = last + 1; k < spans.size(); ++k)
        reading.spans.append({spans[k].first + shift, spans[k].second});
    reading.value = SyncJSON::array(std::move(values));
    return reading;
}
