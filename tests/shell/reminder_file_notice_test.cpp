/*
 * Checks the notice built from a LostAuthorization: each case pairs a cause and its paths with the
 * title and phrases expected, and one loop compares them with what lostReminderFileNotice returns.
 */
#include <gtest/gtest.h>

#include "shell/planner_texts.h"

// What the window says when the reminders' file held no readable permission answer: the file, what
// became of it, and that the reminders stay on.
TEST(ReminderFileNotice, NamesTheFileWhatBecameOfItAndThatRemindersStayOn)
{
    using Cause = platform::LostAuthorization::Cause;
    const QString path = QStringLiteral("/home/ada/.local/share/TamberPlan/notifications.json");
    // The third field of `lost` splits the unreadable cause: left empty, the text says "was empty
    // or damaged"; given a path, it says "was damaged" and names that path as the kept copy.
    const struct {
        platform::LostAuthorization lost;
        const char* title;
        QStringList says;
    } cases[] = {
        {{Cause::missing, path, {}}, "Your reminders file was replaced", {QStringLiteral("was missing")}},
        {{Cause::unreadable, path, {}}, "Your reminders file was replaced", {QStringLiteral("was empty or damaged")}},
        {{Cause::unreadable, path, path + QStringLiteral(".unreadable")},
         "Your reminders file was replaced",
         {QStringLiteral("was damaged"), QStringLiteral("kept it as ") + path + QStringLiteral(".unreadable")}},
        {{Cause::inTheWay, path, {}},
         "Your reminders file couldn’t be read",
         {QStringLiteral("isn’t a reminders file"), QStringLiteral("can’t save them until that is moved")}},
    };
    for (const auto& c : cases) {
        // The first phrase labels the case in a failure, so `says` needs at least one entry.
        SCOPED_TRACE(c.says.first().toStdString());
        const StoreFailureNotice notice = lostReminderFileNotice(c.lost);
        // The titles are UTF-8 because one holds a curly apostrophe, which fromLatin1 would
        // garble.
        EXPECT_EQ(notice.title, QString::fromUtf8(c.title));
        EXPECT_TRUE(notice.detail.contains(path)) << notice.detail.toStdString();
        EXPECT_TRUE(notice.detail.endsWith(QStringLiteral("Your reminders stay on."))) << notice.detail.toStdString();
        for (const QString& words : c.says)
            EXPECT_TRUE(notice.detail.contains(words)) << notice.detail.toStdString();
    }
}
