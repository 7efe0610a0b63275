#pragma once
// The nine settings pages in list order, with the texts the page list shows and the keywords
// the search reads, and the search rules themselves.
#include <QList>
#include <QString>
#include <optional>

enum class SettingsPage { calendar, reminders, ranking, blockedTimes, todos, sync, appearance, changelog, timetable };

namespace SettingsPages {

// The nine pages in list order.
const QList<SettingsPage>& allCases();

// The title, which is also the raw value.
QString rawValue(SettingsPage page);
// The page whose title equals `title` exactly (case-sensitive, whole text).
std::optional<SettingsPage> fromRawValue(const QString& title);

QString subtitle(SettingsPage page);
QString keywords(SettingsPage page);
QString systemImage(SettingsPage page);

// Whether the page answers the query: every whitespace-separated piece of the query occurs,
// case-insensitively, somewhere in "title subtitle keywords". A query without pieces matches.
bool matches(SettingsPage page, const QString& query);

// The rows to list for the search field's text: all pages when the trimmed text is empty,
// otherwise the pages that match it, in list order.
QList<SettingsPage> matchingPages(const QString& searchText);

}  // namespace SettingsPages

inline size_t qHash(SettingsPage page, size_t seed = 0) noexcept
{
    return ::qHash(SettingsPages::rawValue(page), seed);
}
