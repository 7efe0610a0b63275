#pragma once
// Shared pieces of the grade tests: a fixed edit time, entries with chosen ids, and a binding
// that counts its writes.
#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include "grades/model/grade_score_entry.h"
#include "grades/model/gradebook_update.h"

namespace gradetest {

// 2026-09-14 12:00 UTC, stored as 811080000.
inline QDateTime editTime()
{
    return QDateTime(QDate(2026, 9, 14), QTime(12, 0), QTimeZone::utc());
}

inline QUuid idNumber(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

inline GradeScoreEntry entry(int n, const QString& name, double percentage)
{
    return GradeScoreEntry { idNumber(n), name, percentage };
}

// A record held in memory behind a binding, with the number of writes made through it.
template <typename Book> struct CountingBinding {
    Book stored;
    int writes = 0;
    GradebookBinding<Book> binding()
    {
        return { [this] { return stored; },
            [this](const Book& book) {
                stored = book;
                ++writes;
            } };
    }
};

} // namespace gradetest
