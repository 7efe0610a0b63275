#pragma once
// Small helpers shared by the test areas.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>
#include <QTimeZone>
#include <memory>

#include "platform/defaults/user_defaults.h"

namespace testsupport {

// The whole file at `path`; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

inline QTimeZone newYork()
{
    return QTimeZone(QByteArrayLiteral("America/New_York"));
}

// A local time in New York.
inline QDateTime nyTime(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), newYork());
}

// A store of its own in a temporary folder, for tests that must not share state.
class TempDefaults {
public:
    TempDefaults() : m_store(std::make_unique<platform::UserDefaults>(m_dir.filePath(QStringLiteral("defaults.ini")))) {}
    platform::UserDefaults& store() { return *m_store; }
    QString path() const { return m_dir.filePath(QStringLiteral("defaults.ini")); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<platform::UserDefaults> m_store;
};

// Shows a theme (its raw value, "forest") in light or dark mode while it lives: sets "appTheme" and
// "appDarkMode" of the standard store, and removes both at the end.
class ThemeScope {
public:
    ThemeScope(const QString& theme, bool dark)
    {
        platform::UserDefaults::standard().set(QStringLiteral("appTheme"), theme);
        platform::UserDefaults::standard().set(QStringLiteral("appDarkMode"), dark);
    }
    ~ThemeScope()
    {
        platform::UserDefaults::standard().remove(QStringLiteral("appTheme"));
        platform::UserDefaults::standard().remove(QStringLiteral("appDarkMode"));
    }
    ThemeScope(const ThemeScope&) = delete;
    ThemeScope& operator=(const ThemeScope&) = delete;
};

// Clears the given keys of the standard store (tests that read it through app code).
void clearStandardDefaults();

}  // namespace testsupport
