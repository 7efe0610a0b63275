#pragma once
// The state of planner sync that screens show, and the operations they call. The coordinator is
// the one real implementation; a screen test drives a fake. Only the implementation changes the
// state; every change emits `changed()`.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

#include <qcoro/qcorotask.h>

#include "sync/planner_sync_mode.h"
#include "sync/sync_connection.h"

class PlannerSyncObservable : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    PlannerSyncMode mode() const { return m_mode; }
    const GitHubSyncConfiguration& github() const { return m_github; }
    const QString& statusMessage() const { return m_statusMessage; }
    bool isSyncing() const { return m_isSyncing; }
    const std::optional<QDateTime>& lastSync() const { return m_lastSync; }
    bool hasSavedToken() const { return m_hasSavedToken; }
    qint64 remoteScheduleRevision() const { return m_remoteScheduleRevision; }
    bool hasError() const { return m_hasError; }

    // Starts an exchange when one may start now; otherwise does nothing.
    virtual void syncNow() = 0;
    // Turns sync off and stops everything in flight; local data and cloud copies stay.
    virtual void disable() = 0;
    // Turns iCloud sync on, forgetting the iCloud account seen before.
    virtual void enableICloud() = 0;
    // Saves a GitHub connection (a non-empty token goes to the secret store) and turns GitHub
    // sync on; true when it did. The status says why when it did not.
    virtual QCoro::Task<bool> enableGitHub(QString owner, QString repository, QString token) = 0;
    // Removes the saved token of the configured repository (and turns GitHub sync off).
    virtual QCoro::Task<> forgetGitHubToken() = 0;

signals:
    // Any published property changed.
    void changed();
    void remoteScheduleRevisionChanged();

protected:
    void setMode(PlannerSyncMode v) { assign(m_mode, v); }
    void setGithub(const GitHubSyncConfiguration& v) { assign(m_github, v); }
    void setStatusMessage(const QString& v) { assign(m_statusMessage, v); }
    void setSyncing(bool v) { assign(m_isSyncing, v); }
    void setLastSync(const std::optional<QDateTime>& v) { assign(m_lastSync, v); }
    void setHasSavedToken(bool v) { assign(m_hasSavedToken, v); }
    void setHasError(bool v) { assign(m_hasError, v); }
    void raiseRemoteScheduleRevision()
    {
        ++m_remoteScheduleRevision;
        emit changed();
        emit remoteScheduleRevisionChanged();
    }

private:
    template <typename T>
    void assign(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }

    PlannerSyncMode m_mode = PlannerSyncMode::disabled;
    GitHubSyncConfiguration m_github;
    QString m_statusMessage;
    bool m_isSyncing = false;
    std::optional<QDateTime> m_lastSync;
    bool m_hasSavedToken = false;
    qint64 m_remoteScheduleRevision = 0;
    bool m_hasError = false;
};
