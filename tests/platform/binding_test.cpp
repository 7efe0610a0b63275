#include <QSignalSpy>
#include <gtest/gtest.h>

#include "platform/ui/binding.h"

using platform::Binding;

TEST(Binding, LocalValueIsSharedByCopiesAndAnnouncesOnlyRealChanges)
{
    const auto binding = Binding<QString>::local(QStringLiteral("a"));
    const auto copy = binding;
    QObject context;
    int changes = 0;
    copy.onChanged(&context, [&] { ++changes; });
    binding.set(QStringLiteral("b"));
    binding.set(QStringLiteral("b"));
    EXPECT_EQ(copy.value(), QStringLiteral("b"));
    EXPECT_EQ(changes, 1);

    // The listener goes with its context.
    {
        QObject shortLived;
        copy.onChanged(&shortLived, [&] { ++changes; });
    }
    binding.set(QStringLiteral("c"));
    EXPECT_EQ(changes, 2);
}

TEST(Binding, ConstantAndEmptyBindingsIgnoreWrites)
{
    const auto fixed = Binding<int>::constant(3);
    fixed.set(4);
    EXPECT_EQ(fixed(), 3);
    QObject context;
    EXPECT_FALSE(fixed.onChanged(&context, [] {}));
    const Binding<int> none;
    EXPECT_FALSE(none.isValid());
    none.set(1);
    EXPECT_EQ(none.value(), 0);
}
