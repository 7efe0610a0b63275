/*
 * Reads whole files and empties the standard store; an unreadable file and an empty one give the
 * same result.
 */
#include "support/fixtures.h"

#include <QFile>

namespace testsupport {

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void clearStandardDefaults()
{
    auto& store = platform::UserDefaults::standard();
    for (const QString& key : store.keys())
        store.remove(key);
}

}  // namespace testsupport
