#pragma once
// A finished timetable PDF, ready to be handed to the user as a file.
#include <QByteArray>
#include <QString>
#include <optional>

struct SchedulePDFExport {
    QByteArray data;  // the complete PDF file

    static QString suggestedFileName() { return QStringLiteral("TamberPlan-Schedule.pdf"); }
    static QString mimeType() { return QStringLiteral("application/pdf"); }

    // Writes the bytes unchanged to `path`, atomically: an existing file there is replaced only
    // once the new one is complete. Gives the message to show when the file could not be written.
    std::optional<QString> write(const QString& path) const;

    friend bool operator==(const SchedulePDFExport&, const SchedulePDFExport&) = default;
};
