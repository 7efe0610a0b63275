/*
 * Holds the fixed English texts of the settings pages in one table and answers lookups and
 * searches over it. The accessors go through texts(), which uses the enum value as a table index,
 * while fromRawValue goes the other way by scanning the titles. A search runs from matchingPages
 * to matches, which cuts the query with pieces() and looks for each piece in the text that
 * haystack() joins. The tables are constant, so no call depends on an earlier one.
 */
#include "settings/model/settings_page.h"

#include <QLocale>
#include <utility>

namespace {

// The texts stay UTF-8 literals here; the accessors build a new QString from them on each call.
struct PageTexts {
    SettingsPage page;
    const char* title;
    const char* systemImage;
    const char* subtitle;
    const char* keywords;
};

// The rows stand in the order of the SettingsPage enum, because texts() indexes by the enum's
// number. A page added to or moved in the enum needs the same change here and in allCases().
const PageTexts kPages[] = {
    {SettingsPage::calendar, "Calendar", "calendar",
     "Week and Agenda appearance, visible hours, and half-term classes.",
     "week agenda weekends summary current time trim hours fall half term view"},
    {SettingsPage::reminders, "Reminders", "bell.badge.fill",
     "Class alerts, class-aware wake-up alarms, morning task summaries, and demos.",
     "notification alert class before task todo daily morning time due demo sample test alarm wake sleep early cutoff"},
    {SettingsPage::ranking, "Schedule ranking", "slider.horizontal.3",
     "Balance, professor ratings, and preferred class times.",
     "algorithm balance professor rating morning afternoon score preference"},
    {SettingsPage::blockedTimes, "Blocked times", "clock.badge.xmark",
     "Set aside times when classes should never be scheduled.",
     "blocked unavailable sleep exclusion schedule time"},
    {SettingsPage::todos, "To-dos & export", "checklist",
     "Task statistics, celebrations, and JSON or CSV import and export.",
     "task todo statistics progress completion rate overdue confetti completed import export json csv backup tags labels organize"},
    {SettingsPage::sync, "Sync", "arrow.triangle.2.circlepath",
     "Optional iCloud or private GitHub sync across iPhone, iPad, and Mac.",
     "sync synchronization cloud icloud github account repository token devices backup offline"},
    {SettingsPage::appearance, "Appearance", "paintpalette.fill", "Choose a color theme and light or dark appearance.",
     "theme color style palette look dark light night mode"},
    {SettingsPage::changelog, "Changelog", "clock.arrow.circlepath", "See the current version and recent Git changes.",
     "version build updates git changes release whats new"},
    {SettingsPage::timetable, "Timetable", "book.closed.fill",
     "Change courses, share a schedule PDF, or reset your timetable.",
     "courses reset start over change timetable share export pdf schedule"},
};

const PageTexts& texts(SettingsPage page)
{
    return kPages[static_cast<int>(page)];
}

QString haystack(SettingsPage page)
{
    // The joining spaces keep the end of one text from running into the start of the next; without
    // them "calendarweek" would match the calendar page.
    const PageTexts& t = texts(page);
    return QString::fromUtf8(t.title) + u' ' + QString::fromUtf8(t.subtitle) + u' ' + QString::fromUtf8(t.keywords);
}

// Splits at every Unicode white-space character (QChar::isSpace), dropping empty pieces.
QStringList pieces(const QString& query)
{
    QStringList out;
    QString current;
    for (const QChar c : query) {
        if (c.isSpace()) {
            // std::exchange hands over the finished piece and leaves `current` empty for the next
            // one. The check skips repeated spaces: "  week  view" gives "week" and "view".
            if (!current.isEmpty())
                out.append(std::exchange(current, QString()));
        } else {
            current.append(c);
        }
    }
    // A query that does not end in white space still has its last piece waiting here.
    if (!current.isEmpty())
        out.append(current);
    return out;
}

}  // namespace

namespace SettingsPages {

const QList<SettingsPage>& allCases()
{
    static const QList<SettingsPage> pages = {SettingsPage::calendar,     SettingsPage::reminders, SettingsPage::ranking,
                                              SettingsPage::blockedTimes, SettingsPage::todos,     SettingsPage::sync,
                                              SettingsPage::appearance,   SettingsPage::changelog, SettingsPage::timetable};
    return pages;
}

QString rawValue(SettingsPage page)
{
    return QString::fromUtf8(texts(page).title);
}

std::optional<SettingsPage> fromRawValue(const QString& title)
{
    for (const PageTexts& t : kPages) {
        if (title == QString::fromUtf8(t.title))
            return t.page;
    }
    return std::nullopt;
}

QString subtitle(SettingsPage page)
{
    return QString::fromUtf8(texts(page).subtitle);
}

QString keywords(SettingsPage page)
{
    return QString::fromUtf8(texts(page).keywords);
}

QString systemImage(SettingsPage page)
{
    return QString::fromUtf8(texts(page).systemImage);
}

bool matches(SettingsPage page, const QString& query)
{
    // Case folding with the current locale's rules; all the page texts are English.
    const QLocale locale;
    const QString hay = locale.toLower(haystack(page));
    const QStringList parts = pieces(query);
    for (const QString& piece : parts) {
        // Pieces may match inside words and in any order: "theme dark" finds the appearance page,
        // and "end" finds the calendar page through "Calendar". One piece that is not found rules
        // the page out.
        if (!hay.contains(locale.toLower(piece), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QList<SettingsPage> matchingPages(const QString& searchText)
{
    const QString trimmed = searchText.trimmed();
    if (trimmed.isEmpty())
        return allCases();
    QList<SettingsPage> out;
    for (const SettingsPage page : allCases()) {
        if (matches(page, trimmed))
            out.append(page);
    }
    return out;
}

}  // namespace SettingsPages
