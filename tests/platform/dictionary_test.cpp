/*
 * Tests Dictionary, whose copies share a base and keep their own changes in an overlay. The tests
 * check that copies stay independent and that changesSince reports only real differences against a
 * shared base. They also check that compact empties the overlay without changing content, and how
 * keys sort by integer. A Source behind the base must be read key by key unless a caller asks for
 * the whole map.
 */
#include <gtest/gtest.h>

#include "platform/storage/dictionary.h"

using platform::Dictionary;

namespace {

// Keys run from "0" up to the text of n-1, each valued "v" plus its number, handed over as one
// whole map.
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
    // keys() is in text order, so "new" follows the digits; five remain since one key was removed
    // and one added.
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
    // Neither removing a key that was never there nor setting 10 back to its old value counts, so
    // three changes are expected.
    const auto changes = copy.changesSince(held);
    ASSERT_TRUE(changes.has_value());
    QMap<QString, std::optional<QString>> got;
    for (const auto& [k, v] : *changes) got.insert(k, v);
    const QMap<QString, std::optional<QString>> expected{
        {"11", QString("other")}, {"12", std::nullopt}, {"x", QString("new")}};
    EXPECT_EQ(got, expected);
    // The same answer from the whole-map comparison.
    Dictionary unrelated(copy.toMap());
    // Built from a plain map, unrelated shares no base with held, so changesSince has nothing to
    // compare against; diff compares whole maps and still finds the three.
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

TEST(DictionaryTest, KeysByIntegerDescending)
{
    struct Case {
        QStringList keys;
        QStringList expected;
    };
    // "07" and "7" both read as seven, so they tie and fall back to text order; non-integers sort
    // by character code, space before plus before minus before digits.
    const Case cases[] = {
        {{"9", "10", "100", "1"}, {"100", "10", "9", "1"}},
        {{"b", "2", "a", "-3", "10"}, {"10", "2", "-3", "a", "b"}},
        // Not integers: signs alone, spaces, fractions, numbers beyond 64 bits.
        {{"+1", " 2", "1.5", "99999999999999999999", "-", "3"},
         {"3", " 2", "+1", "-", "1.5", "99999999999999999999"}},
        {{"07", "7", "8"}, {"8", "07", "7"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Dictionary::Map map;
        for (const QString& key : c.keys) map.insert(key, "v");
        EXPECT_EQ(Dictionary(map).keysByIntegerDescending(), c.expected)
            << c.keys.join(",").toStdString();
    }
    // The overlay counts: added and removed keys are in and out.
    Dictionary d = numbered(12);
    d.remove("11");
    d.insert("x", "y");
    // Twelve keys 0 to 11, less 11, plus x and 12, leave 13; 12 leads and 11 drops out of the
    // order.
    d.insert("12", "v12");
    EXPECT_EQ(d.keysByIntegerDescending().mid(0, 3), (QStringList{"12", "10", "9"}));
    EXPECT_EQ(d.keysByIntegerDescending().last(), "x");
    EXPECT_EQ(d.size(), 13);
}

// A base that counts how it is read, standing for one that lives elsewhere.
class CountingSource final : public Dictionary::Source {
public:
    explicit CountingSource(int n)
    {
        for (int i = 0; i < n; ++i) map.insert(QString::number(i), QStringLiteral("v%1").arg(i));
    }
    qsizetype size() const override { return map.size(); }
    std::optional<QString> value(const QString& key) const override
    {
        ++singleReads;
        const auto it = map.constFind(key);
        return it == map.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QStringList unorderedKeys() const override { return map.keys(); }
    Dictionary::Map toMap() const override
    {
        ++fullReads;
        return map;
    }
    Dictionary::Map map;
    mutable int singleReads = 0;
    mutable int fullReads = 0;
};

// Size, the integer order and changesSince must get by with the key list and a few single reads;
// toMap stays uncalled until the last call asks for everything.
TEST(DictionaryTest, ASourceIsReadOnlyAsFarAsNeeded)
{
    auto source = std::make_shared<CountingSource>(1000);
    Dictionary d(source);
    EXPECT_EQ(d.size(), 1000);
    Dictionary copy = d;
    copy.insert("1000", "new");
    copy.remove("5");
    EXPECT_EQ(copy.keysByIntegerDescending().first(), "1000");
    const auto changes = copy.changesSince(d);
    ASSERT_TRUE(changes.has_value());
    EXPECT_EQ(changes->size(), 2);
    EXPECT_EQ(source->fullReads, 0);
    EXPECT_LT(source->singleReads, 20);
    // Only a caller that wants everything reads everything.
    EXPECT_EQ(copy.toMap().size(), 1000);
    EXPECT_EQ(source->fullReads, 1);
}

}  // namespace
