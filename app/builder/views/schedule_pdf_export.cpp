#include "builder/views/schedule_pdf_export.h"

#include <QCoreApplication>
#include <QSaveFile>

std::optional<QString> SchedulePDFExport::write(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QCoreApplication::translate("SchedulePDFExport", "The PDF could not be saved: %1").arg(reason);
    }
    return std::nullopt;
}
