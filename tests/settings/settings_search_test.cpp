#include <gtest/gtest.h>

#include "settings/model/settings_page.h"

namespace {

using P = SettingsPage;

struct SearchCase {
    const char* name;
    QString query;
    QList<SettingsPage> expected;
};

QList<SettingsPage> all() { return SettingsPages::allCases(); }

TEST(SettingsSearch, QueriesSelectPagesInListOrder)
{
    const QList<SearchCase> cases = {
        {"empty", "", all()},
        {"only blanks and breaks", " \t\n  ", all()},
        {"class", "class", {P::calendar, P::reminders, P::ranking, P::blockedTimes}},
        {"trimmed", "  cal  ", {P::calendar}},
        {"capitals", "EXPORT", {P::todos, P::timetable}},
        {"two pieces", "export pdf", {P::timetable}},
        {"two pieces reversed", "pdf export", {P::timetable}},
        {"todo", "todo", {P::reminders, P::todos}},
        {"git", "git", {P::sync, P::changelog}},
        {"backup", "backup", {P::todos, P::sync}},
        {"sleep", "sleep", {P::reminders, P::blockedTimes}},
        {"ampersand from the title", "&", {P::todos}},
        {"nothing", "zzz", {}},
        {"em space splits", QStringLiteral("export\u2003pdf"), {P::timetable}},
        {"no-break space splits", QStringLiteral("pdf\u00A0export"), {P::timetable}},
        {"across punctuation", "half-term", {P::calendar}},
        {"one piece missing", "export zzz", {}},
    };
    for (const SearchCase& c : cases)
        EXPECT_EQ(SettingsPages::matchingPages(c.query), c.expected) << c.name;
}

TEST(SettingsSearch, EveryTitleFindsItsOwnPageAndRoundTrips)
{
    for (const SettingsPage page : SettingsPages::allCases()) {
        const QString title = SettingsPages::rawValue(page);
        EXPECT_TRUE(SettingsPages::matchingPages(title).contains(page)) << title.toStdString();
        EXPECT_EQ(SettingsPages::fromRawValue(title), page);
    }
    EXPECT_EQ(SettingsPages::fromRawValue("calendar"), std::nullopt);  // case matters
    EXPECT_EQ(SettingsPages::fromRawValue("Calendar "), std::nullopt);
    EXPECT_EQ(SettingsPages::allCases().size(), 9);
}

}  // namespace
