#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/defaults/user_defaults.h"
#include "support/fixtures.h"

using platform::UserDefaults;

TEST(UserDefaults, ChangedFiresOnlyOnRealChanges)
{
    testsupport::TempDefaults temp;
    UserDefaults& store = temp.store();
    QSignalSpy spy(&store, &UserDefaults::changed);

    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));
    store.set(QStringLiteral("appTheme"), QStringLiteral("ocean"));  // equal: no signal
    store.set(QStringLiteral("appDarkMode"), true);
    store.set(QStringLiteral("appDarkMode"), true);
    store.set(QStringLiteral("weight"), 0.5);
    store.set(QStringLiteral("weight"), 0.5);
    store.remove(QStringLiteral("missing"));  // nothing to remove: no signal
    store.remove(QStringLiteral("weight"));
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("appTheme"));
    EXPECT_EQ(spy.at(1).at(0).toString(), QStringLiteral("appDarkMode"));
    EXPECT_EQ(spy.at(2).at(0).toString(), QStringLiteral("weight"));
    EXPECT_EQ(spy.at(3).at(0).toString(), QStringLiteral("weight"));
}

TEST(UserDefaults, TypedReadsFallBackOnWrongTypes)
{
    testsupport::TempDefaults temp;
    UserDefaults& store = temp.store();
    store.set(QStringLiteral("text"), QStringLiteral("not a number"));
    store.set(QStringLiteral("flag"), true);
    store.set(QStringLiteral("minutes"), 480);
    store.set(QStringLiteral("json"), QStringLiteral("[{\"a\":1}]"));

    EXPECT_EQ(store.number(QStringLiteral("text"), 0.75), 0.75);
    EXPECT_EQ(store.integer(QStringLiteral("text"), 30), 30);
    EXPECT_TRUE(store.boolean(QStringLiteral("text"), true));
    EXPECT_FALSE(store.boolean(QStringLiteral("text"), false));
    EXPECT_TRUE(store.boolean(QStringLiteral("flag")));
    EXPECT_EQ(store.integer(QStringLiteral("minutes")), 480);
    EXPECT_EQ(store.string(QStringLiteral("missing"), QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(store.string(QStringLiteral("json")), QStringLiteral("[{\"a\":1}]"));
}

TEST(UserDefaults, SecondInstanceReadsAfterSync)
{
    testsupport::TempDefaults temp;
    UserDefaults& writer = temp.store();
    writer.set(QStringLiteral("savedSchedule"), QStringLiteral("{\"choices\":[]}"));
    writer.set(QStringLiteral("appDarkMode"), true);
    writer.set(QStringLiteral("weight"), 0.25);
    writer.sync();

    UserDefaults reader(temp.path());
    EXPECT_EQ(reader.string(QStringLiteral("savedSchedule")), QStringLiteral("{\"choices\":[]}"));
    EXPECT_TRUE(reader.boolean(QStringLiteral("appDarkMode")));
    EXPECT_DOUBLE_EQ(reader.number(QStringLiteral("weight")), 0.25);

    // The reader hears about a change another process made once it syncs. (Two QSettings in one
    // process share their cache, so the other process is played by writing the file directly.)
    QSignalSpy spy(&reader, &UserDefaults::changed);
    {
        QFile file(temp.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray ini = file.readAll();
        file.close();
        ini.replace("appDarkMode=true", "appDarkMode=false\nextraKey=1");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
    }
    reader.sync();
    ASSERT_EQ(spy.count(), 2);
    QStringList keys = {spy.at(0).at(0).toString(), spy.at(1).at(0).toString()};
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("appDarkMode"), QStringLiteral("extraKey")}));
    EXPECT_FALSE(reader.boolean(QStringLiteral("appDarkMode"), true));
    spy.clear();
    // A value read back as text after a reload is still equal to the same typed write.
    reader.set(QStringLiteral("weight"), 0.25);
    EXPECT_EQ(spy.count(), 0);
}

TEST(UserDefaults, PreservesUnreadableTextBeforeOverwriting)
{
    testsupport::TempDefaults temp;
    UserDefaults& store = temp.store();
    store.set(QStringLiteral("todoItems"), QStringLiteral("[{broken"));
    store.setPreservingUnreadable(QStringLiteral("todoItems"), QStringLiteral("[]"));
    EXPECT_EQ(store.string(QStringLiteral("todoItems")), QStringLiteral("[]"));
    EXPECT_EQ(store.string(QStringLiteral("todoItems.unreadable")), QStringLiteral("[{broken"));
}

TEST(UserDefaults, SuitesAreSeparateFiles)
{
    UserDefaults& a = UserDefaults::suite(QStringLiteral("group.kelp.marsh.TamberCourseOptimizer"));
    UserDefaults& b = UserDefaults::suite(QStringLiteral("group.kelp.marsh.TamberCourseOptimizer"));
    EXPECT_EQ(&a, &b);
    EXPECT_NE(a.filePath(), UserDefaults::standard().filePath());
    EXPECT_TRUE(a.filePath().startsWith(UserDefaults::suitesFolder()));
    // A hostile name cannot leave the suites folder.
    const QString evil = UserDefaults::suite(QStringLiteral("../../evil")).filePath();
    EXPECT_FALSE(evil.mid(UserDefaults::suitesFolder().size() + 1).contains(u'/'));
}
