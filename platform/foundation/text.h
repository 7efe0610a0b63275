#pragma once
// Locale-aware text services: the "localized standard" comparison used for every list that a
// person reads in order, and case-and-diacritic folding for matching typed text.
#include <QCollatorSortKey>
#include <QList>
#include <QString>
#include <algorithm>

namespace platform {

// Case-insensitive, digit runs compared by value ("CPSC 9" < "CPSC 10"), in the current default
// locale (English (United States) in place of C/POSIX, whose collation knows neither). Thread-safe: each thread gets its own collator. Returns <0, 0 or >0.
int localizedStandardCompare(const QString& a, const QString& b);
inline bool localizedStandardLess(const QString& a, const QString& b)
{
    return localizedStandardCompare(a, b) < 0;
}

// A key that orders like localizedStandardCompare (key(a).compare(key(b)) has the same sign), for
// sorting long lists: each text is collated once instead of at every comparison. Keys made on
// one thread are compared on that thread.
QCollatorSortKey localizedSortKey(const QString& text);

// Stable sort of `items` by the text that `key` gives for each; ties keep their order.
template <typename T, typename KeyFn>
void stableSortLocalized(QList<T>& items, KeyFn key)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
        return localizedStandardCompare(key(a), key(b)) < 0;
    });
}

// Canonical decomposition, non-spacing marks dropped, then case-folded: "Économie" → "economie".
QString foldCaseAndDiacritics(const QString& text);

}  // namespace platform
