/*
 * Turns a sync failure into the sentence shown to the user. Failures that carry their own text
 * return it unchanged, while the fixed kinds are looked up through Qt's translation at each call,
 * so they follow the translators installed at that moment.
 */
#include "sync/model/sync_failure.h"

#include <QCoreApplication>

QString SyncFailure::errorDescription() const
{
    // There is no default branch, so a compiler that checks enum switches can point out a newly
    // added kind that has no text.
    switch (m_case) {
    case Case::message:
    case Case::retryLater:
        return m_text;
    case Case::invalidData:
        // The context and the English sentence together form the lookup key: rewording a sentence
        // here loses its translation until the translation files are updated too.
        return QCoreApplication::translate("SyncFailure", "The sync file is invalid. Local data has been kept.");
    case Case::newerFormat:
        return QCoreApplication::translate(
            "SyncFailure", "This sync file needs a newer version of TamberPlan. Update the app before syncing.");
    case Case::tooLarge:
        return QCoreApplication::translate(
            "SyncFailure",
            "Sync history exceeds this version\u2019s 900 KB limit. Local changes are safe. You can export a task "
            "backup from To-dos & export.");
    case Case::conflict:
        return QCoreApplication::translate(
            "SyncFailure",
            "Another device is updating the sync file. Your changes are saved locally; try Sync now again.");
    case Case::privateRepositoryRequired:
        return QCoreApplication::translate(
            "SyncFailure",
            "Choose a private repository. TamberPlan will not upload planner data to a public repository.");
    case Case::credentials:
        return QCoreApplication::translate("SyncFailure",
                                           "GitHub access was denied. Check the token's expiry, selected repository, "
                                           "and Contents read/write permission.");
    case Case::configuration:
        return QCoreApplication::translate(
            "SyncFailure", "Enter a GitHub owner and repository name, then save a personal access token.");
    case Case::accountChanged:
        return QCoreApplication::translate("SyncFailure",
                                           "Your iCloud account changed. Sync has been turned off. Enable it again to "
                                           "merge with the new account.");
    }
    // Reached only for a value outside the enum; it gives the function a result on every path.
    return m_text;
}
