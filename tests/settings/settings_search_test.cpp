/*
 * Checks how a typed query becomes a list of settings pages, without building any widget. Each
 * query goes through matchingPages, and the result is compared as an ordered list, so a right set
 * in the wrong order fails too. A second test feeds the pages' raw values back through the search
 * and through fromRawValue, which is the stricter of the two.
 */
#include <gtest/gtest.h>

#include "settings/model/settings_page.h"

namespace {

using SearchPage = SettingsPage;

struct SearchCase {
    const char* name;
    QString query;
    QList<SettingsPage> expected;
};

QList<SettingsPage> all() { return SettingsPages::allCases(); }

// A query is split at white space and each piece has to match the page, in either order. "export"
// alone finds two pages, adding "pdf" leaves only the timetable, and adding "zzz" leaves none. A
// query with no pieces matches every page.
TEST(SettingsSearch, QueriesSelectPagesInListOrder)
{
    const QList<SearchCase> cases = {
        {"empty", "", all()},
        {"only blanks and breaks", " \t\n  ", all()},
        {"class", "class", {SearchPage::calendar, SearchPage::reminders, SearchPage::ranking, SearchPage::blockedTimes}},
        {"trimmed", "  cal  ", {SearchPage::calendar}},
        {"capitals", "EXPORT", {SearchPage::todos, SearchPage::timetable}},
        {"two pieces", "export pdf", {SearchPage::timetable}},
        {"two pieces reversed", "pdf export", {SearchPage::timetable}},
        {"todo", "todo", {SearchPage::reminders, SearchPage::todos}},
        {"git", "git", {SearchPage::sync, SearchPage::changelog}},
        {"backup", "backup", {SearchPage::todos, SearchPage::sync}},
        {"sleep", "sleep", {SearchPage::reminders, SearchPage::blockedTimes}},
        {"ampersand from the title", "&", {SearchPage::todos}},
        {"nothing", "zzz", {}},
        {"em space splits", QStringLiteral("export\u2003pdf"), {SearchPage::timetable}},
        {"no-break space splits", QStringLiteral("pdf\u00A0export"), {SearchPage::timetable}},
        {"across punctuation", "half-term", {SearchPage::calendar}},
        {"one piece missing", "export zzz", {}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(SettingsPages::matchingPages(c.query), c.expected) << c.name;
}

TEST(SettingsSearch, EveryTitleFindsItsOwnPageAndRoundTrips)
{
    for (const SettingsPage page : SettingsPages::allCases()) {
        const QString title = SettingsPages::rawValue(page);
        // Asks only that the page is among the results, since a title's words may find other pages
        // as well.
        EXPECT_TRUE(SettingsPages::matchingPages(title).contains(page)) << title.toStdString();
        EXPECT_EQ(SettingsPages::fromRawValue(title), page);
    }
    EXPECT_EQ(SettingsPages::fromRawValue("calendar"), std::nullopt);  // case matters
    // Unlike the search, this lookup does not trim: one trailing blank is enough to find nothing.
    EXPECT_EQ(SettingsPages::fromRawValue("Calendar "), std::nullopt);
    EXPECT_EQ(SettingsPages::allCases().size(), 9);
}

}  // namespace
