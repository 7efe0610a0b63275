// The page router: which builder fills each settings page.
#include "settings/views/calendar_page.h"
#include "settings/views/changelog_view.h"
#include "settings/views/settings_view.h"
#include "settings/views/timetable_page.h"
#include "sync/views/sync_settings_view.h"

QWidget* SettingsView::pageContent(SettingsPage page)
{
    switch (page) {
    case SettingsPage::timetable:
        return makeTimetablePage(m_fields.canEditCourses, m_fields.scheduleChoices, m_fields.onEditCourses,
                                 [this] { requestReset(); });
    case SettingsPage::changelog:
        return new ChangelogView;
    case SettingsPage::calendar:
        return makeCalendarPage(m_fields);
    case SettingsPage::sync:
        return new SyncSettingsView;
    case SettingsPage::reminders:
    case SettingsPage::ranking:
    case SettingsPage::blockedTimes:
    case SettingsPage::todos:
    case SettingsPage::appearance:
        // Their controls plug in here as they are built; until then the page shows its subtitle.
        return nullptr;
    }
    return nullptr;
}
