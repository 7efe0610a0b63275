// The page router: which builder fills each settings page.
#include "settings/views/appearance_page.h"
#include "settings/views/blocked_times_page.h"
#include "settings/views/calendar_page.h"
#include "settings/views/changelog_view.h"
#include "settings/views/ranking_page.h"
#include "settings/views/reminders_page.h"
#include "settings/views/settings_view.h"
#include "settings/views/timetable_page.h"
#include "settings/views/todos_page.h"
#include "sync/views/sync_settings_view.h"

// Chooses the builder for one page's body. settingsScroll calls it while building a layer and adds
// the result to that layer's column, which reparents the widget, so it is deleted with the layer
// when rebuildLayers replaces it.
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
        // Takes the view itself rather than m_fields, since demonstrations run through its
        // sendDemo.
        return makeRemindersPage(*this);
    case SettingsPage::appearance:
        return makeAppearancePage(m_fields);
    case SettingsPage::blockedTimes:
        return makeBlockedTimesPage(m_fields);
    case SettingsPage::todos:
        return makeTodosPage(m_fields);
    case SettingsPage::ranking:
        return makeRankingPage(m_fields);
    }
    // Reached only by a value with no case above; settingsScroll then shows the header and
    // subtitle alone and skips the page-built hook.
    return nullptr;
}
