#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include "support/fixtures.h"
#include "shell/planner_settings.h"

namespace S = PlannerSettings;
using testsupport::TempDefaults;

namespace {

// A value of the setting's type other than its default.
QVariant otherValue(const S::SettingDescriptor& setting)
{
    switch (setting.type) {
    case S::SettingType::text: return QStringLiteral("[{\"a\":\"x, y = z\"}]");
    case S::SettingType::boolean: return !setting.defaultValue.toBool();
    case S::SettingType::integer: return setting.defaultValue.toLongLong() + 7;
    case S::SettingType::number: return setting.defaultValue.toDouble() + 12.25;
    case S::SettingType::theme: return QStringLiteral("lavender");
    }
    return {};
}

}  // namespace

TEST(PlannerSettings, TableHoldsTheThirtyNineKeysOnce)
{
    ASSERT_EQ(S::all().size(), 39);
    QSet<QString> keys;
    for (const auto& setting : S::all())
        keys.insert(QString::fromLatin1(setting.key));
    EXPECT_EQ(keys.size(), 39);
    EXPECT_EQ(QString::fromLatin1(S::all().first().key), QStringLiteral("savedSchedule"));
    EXPECT_EQ(QString::fromLatin1(S::all().last().key), QStringLiteral("appDarkMode"));
    // Spot checks of names that differ from the planner's member names.
    EXPECT_TRUE(keys.contains(QStringLiteral("includeWeekendsInFullWeek")));
    EXPECT_TRUE(keys.contains(QStringLiteral("penalizeLowRatedProfessors")));
    EXPECT_TRUE(keys.contains(QStringLiteral("dimInactiveHalfTermCourses")));
}

TEST(PlannerSettings, EveryKeyReadsItsDefaultAndSurvivesAReopenedFile)
{
    TempDefaults temp;
    for (const auto& setting : S::all())
        EXPECT_EQ(S::read(temp.store(), setting), setting.defaultValue) << setting.key;

    for (const auto& setting : S::all())
        temp.store().set(QString::fromLatin1(setting.key), otherValue(setting));
    temp.store().sync();

    // A fresh store over the same file: the INI text comes back as the right types.
    platform::UserDefaults reopened(temp.path());
    for (const auto& setting : S::all())
        EXPECT_EQ(S::read(reopened, setting), otherValue(setting)) << setting.key;

    // The typed accessors agree with the table.
    EXPECT_EQ(S::read(reopened, S::scheduleDistributionWeight), 72.25);
    EXPECT_EQ(S::read(reopened, S::morningStartMinutes), 487);
    EXPECT_FALSE(S::read(reopened, S::includeWeekendsInAgenda));
    EXPECT_EQ(S::read(reopened, S::appTheme), AppTheme::lavender);
}

TEST(PlannerSettings, DamagedValuesReadAsTheDefaultAndStayStored)
{
    struct Case {
        const char* key;
        QVariant stored;
    };
    const QList<Case> cases = {
        {"scheduleDistributionWeight", QStringLiteral("sixty")},
        {"lowProfessorRatingThreshold", QStringLiteral("nan")},
        {"professorRatingWeight", QStringLiteral("inf")},
        {"morningStartMinutes", QStringLiteral("8:00")},
        {"classReminderLeadMinutes", QStringLiteral("12.5")},
        {"includeWeekendsInAgenda", QStringLiteral("maybe")},
        {"rankScheduleOptions", QStringLiteral("")},
        {"appTheme", QStringLiteral("Ocean")},
        {"preferredClassTime", QStringList{QStringLiteral("morning"), QStringLiteral("afternoon")}},
        {"todoItems", QVariantList{1, 2}},
    };
    TempDefaults temp;
    for (const Case& c : cases)
        temp.store().set(QString::fromLatin1(c.key), c.stored);
    temp.store().sync();
    platform::UserDefaults reopened(temp.path());
    for (const Case& c : cases) {
        const auto it = std::find_if(S::all().cbegin(), S::all().cend(),
                                     [&](const S::SettingDescriptor& s) { return qstrcmp(s.key, c.key) == 0; });
        ASSERT_NE(it, S::all().cend()) << c.key;
        EXPECT_EQ(S::read(reopened, *it), it->defaultValue) << c.key;
        // Reading never rewrites: the damaged value is still there for a later look.
        EXPECT_EQ(reopened.value(QString::fromLatin1(c.key)).toString(), c.stored.toString()) << c.key;
    }
}

TEST(PlannerSettings, PlainBindingFollowsWritesFromAnywhere)
{
    TempDefaults temp;
    const auto binding = S::binding(temp.store(), S::classReminderLeadMinutes);
    QObject context;
    int changes = 0;
    binding.onChanged(&context, [&] { ++changes; });

    EXPECT_EQ(binding.value(), 15);
    binding.set(30);
    EXPECT_EQ(temp.store().integer(QStringLiteral("classReminderLeadMinutes")), 30);
    // Someone else (sync, another screen) writes the key: the binding's reader hears of it.
    temp.store().set(QStringLiteral("classReminderLeadMinutes"), 45);
    EXPECT_EQ(binding.value(), 45);
    // An unrelated key and a write of the same value are not changes.
    temp.store().set(QStringLiteral("dailyTodoReminderHour"), 7);
    binding.set(45);
    EXPECT_EQ(changes, 2);

    // Enumerations and numbers go through the same coercion.
    S::binding(temp.store(), S::appTheme).set(AppTheme::ocean);
    EXPECT_EQ(temp.store().string(QStringLiteral("appTheme")), QStringLiteral("ocean"));
    temp.store().set(QStringLiteral("lowProfessorRatingThreshold"), QStringLiteral("3.25"));
    EXPECT_EQ(S::binding(temp.store(), S::lowProfessorRatingThreshold).value(), 3.25);
}
