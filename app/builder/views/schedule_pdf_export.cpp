/*
 * Saves the finished PDF bytes through saveWholeFile: an empty optional means success, a failure
 * gives a translated message with path and system text.
 */
#include "builder/views/schedule_pdf_export.h"

#include <QCoreApplication>
#include <QDir>

#include "platform/foundation/regular_file.h"

std::optional<QString> SchedulePDFExport::write(const QString& path) const
{
    const platform::FileWrite written = platform::saveWholeFile(path, data);
    if (written.ok())
        return std::nullopt;
    return QCoreApplication::translate("SchedulePDFExport", "The PDF could not be saved to “%1”: %2")
        .arg(QDir::toNativeSeparators(path), written.systemText);
}
