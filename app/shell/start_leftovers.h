#pragma once
// What writes stopped half-way (a kill -9, a crash, a power cut) leave beside the application's
// files: the temporary files of the settings file and the shared suites (with the widget's reload
// stamps), the copies of a hand-edited settings file (beside it and in the temporary folder), the
// sync copy and its journal, the reminder store and the caches. The start removes
// those that no running writer can hold any more (platform::removeLeftoverTemporaries), off the
// main thread and after the first frame.
#include <QFuture>
#include <QString>

struct StartLeftovers {
    QString settingsFile;
    QString suitesFolder;
    QString syncDocument;  // its journal lies beside it
    QString reminderStore;  // empty where this run keeps no reminder store of its own
    QString startIndex;
    QString datePatterns;

    // The application's files, with `settingsFile` as its settings.
    static StartLeftovers forApplication(QString settingsFile, bool ownsReminderStore);
    // Removes them now; how many went.
    int remove() const;
    // The same on the background pool.
    QFuture<int> removeInBackground() const;
};
