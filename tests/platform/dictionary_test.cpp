#include <gtest/gtest.h>

#include "platform/dictionary.h"

using platform::Dictionary;

namespace {

Dictionary numbered(int n)
{
    Dictionary::Map map;
    for (int i = 0; i < n; ++i) map.insert(QString::number(i), QStringLiteral("v%1").arg(i));
    return Dictionary(map);
}

TEST(DictionaryTest, CopiesAreIndependent)
{
    Dictionary a = numbered(5);
    Dictionary b = a;
    b.insert("1", "changed");
    b.remove("2");
    b.insert("new", "x");
    EXPECT_EQ(a.value("1"), "v1");
    EXPECT_TRUE(a.contains("2"));
    EXPECT_EQ(a.size(), 5);
    EXPECT_EQ(b.size(), 5);
    EXPECT_EQ(b.keys(), (QStringList{"0", "1", "3", "4", "new"}));
    EXPECT_FALSE(a == b);
}

TEST(DictionaryTest, ChangesSinceNameOnlyWhatDiffers)
{
    Dictionary held = numbered(1000);
    Dictionary copy = held;
    copy.insert("10", "changed");
    copy.insert("10", "v10");  // back to what it was: no change
    copy.insert("11", "other");
    copy.remove("12");
    copy.remove("absent");
    copy.insert("x", "new");
    const auto changes = copy.changesSince(held);
    ASSERT_TRUE(changes.has_value());
    QMap<QString, std::optional<QString>> got;
    for (const auto& [k, v] : *changes) got.insert(k, v);
    const QMap<QString, std::optional<QString>> expected{
        {"11", QString("other")}, {"12", std::nullopt}, {"x", QString("new")}};
    EXPECT_EQ(got, expected);
    // The same answer from the whole-map comparison.
    Dictionary unrelated(copy.toMap());
    EXPECT_FALSE(unrelated.changesSince(held).has_value());
    EXPECT_EQ(Dictionary::diff(held, unrelated).size(), 3);
}

TEST(DictionaryTest, CompactKeepsContent)
{
    Dictionary d = numbered(10);
    d.remove("3");
    d.insert("3b", "x");
    const Dictionary before = d;
    d.compact();
    EXPECT_EQ(d.overlaySize(), 0);
    EXPECT_TRUE(d == before);
    EXPECT_EQ(d.size(), 10);
}

}  // namespace
