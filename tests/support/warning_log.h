#pragma once
// Collects the warnings Qt prints while it lives, so a test can check what a store or an agent
// told the terminal (once, with the cause) without reading standard error.
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace testsupport {

class WarningLog {
public:
    WarningLog() : m_previous(qInstallMessageHandler(&WarningLog::handle)) { s_lines.clear(); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;
    static const QStringList& lines() { return s_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg)
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

}  // namespace testsupport
