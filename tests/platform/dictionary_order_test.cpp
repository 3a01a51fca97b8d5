/*
 * Checks that keysByIntegerDescending puts keys that are integers first, largest first, then every
 * other key in text order. It also checks that a copy given one insert and its matching remove
 * still answers the same order.
 */
#include <gtest/gtest.h>

#include "platform/storage/dictionary.h"

namespace {

TEST(DictionaryOrder, KeysComeLargestIntegerFirstThenTheRestInTextOrder)
{
    struct Case {
        const char* name;
        QStringList keys;
        QStringList ordered;
    };
    // In "leading integer", 7a is not an integer, so 12 and 8 lead and 7a trails after them.
    const QList<Case> cases = {
        {"counters", {"9", "10", "100"}, {"100", "10", "9"}},
        {"beyond 32 bits", {"4294967296", "2", "4294967295"}, {"4294967296", "4294967295", "2"}},
        {"leading integer", {"7a", "12", "8"}, {"12", "8", "7a"}},
        {"no integer", {"b", "3", "a", ""}, {"3", "", "a", "b"}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Dictionary dictionary;
        for (const QString& key : c.keys) dictionary.insert(key, QStringLiteral("record"));
        EXPECT_EQ(dictionary.keysByIntegerDescending(), c.ordered);
        // Also after changes on top of a shared copy.
        platform::Dictionary copy = dictionary;
        copy.insert(QStringLiteral("1000"), QStringLiteral("r"));
        copy.remove(QStringLiteral("1000"));
        EXPECT_EQ(copy.keysByIntegerDescending(), c.ordered);
    }
}

}  // namespace
