/*
 * Checks the pure engine-order rules. Each number from 1 to 6 names one ordering of the three
 * engines and maps back to itself. Rows that match no ordering map to 1, and a move within the
 * list yields the number of the order that results.
 */
#include <gtest/gtest.h>

#include "workspace/engine_order_table_view_controller.h"

namespace {

const QString kBaidu = QStringLiteral("Baidu Engine");
const QString kBing = QStringLiteral("Bing Engine");
const QString kGoogle = QStringLiteral("Google Engine");

TEST(EngineOrderRules, EachNumberNamesItsOrderAndReadsBack)
{
    const struct {
        qint64 number;
        QStringList rows;
    } cases[] = {
        {1, {kBaidu, kBing, kGoogle}}, {2, {kBaidu, kGoogle, kBing}}, {3, {kBing, kBaidu, kGoogle}},
        {4, {kBing, kGoogle, kBaidu}}, {5, {kGoogle, kBing, kBaidu}}, {6, {kGoogle, kBaidu, kBing}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine_order::namesForOrder(c.number), c.rows) << c.number;
        EXPECT_EQ(engine_order::orderForNames(c.rows), c.number) << c.number;
    }
    // Zero, negatives and numbers above 6 name no order.
    for (qint64 outside : {0, 7, -1, 100})
        EXPECT_EQ(engine_order::namesForOrder(outside), std::nullopt);
}

TEST(EngineOrderRules, RowsMatchingNoOrderCountAsOne)
{
    // Duplicates, a missing engine, an empty list and a name in the wrong case all fall back to 1,
    // the same number as Baidu, Bing, Google.
    EXPECT_EQ(engine_order::orderForNames({kBaidu, kBaidu, kGoogle}), 1);
    EXPECT_EQ(engine_order::orderForNames({kGoogle, kBing}), 1);
    EXPECT_EQ(engine_order::orderForNames({}), 1);
    EXPECT_EQ(engine_order::orderForNames({kGoogle.toLower(), kBing, kBaidu}), 1);  // exact text
}

TEST(EngineOrderRules, MovesGiveTheOrderOfTheirNewRows)
{
    const struct {
        qint64 start;
        int from;
        int to;
        QStringList rows;
        qint64 stored;
    } cases[] = {
        {5, 2, 0, {kBaidu, kGoogle, kBing}, 2},  // Baidu from the foot to the top
        {1, 0, 2, {kBing, kGoogle, kBaidu}, 4},  // Baidu from the top to the foot
        {5, 0, 1, {kBing, kGoogle, kBaidu}, 4},
        {6, 1, 1, {kGoogle, kBaidu, kBing}, 6},  // dropped where it was
        {3, 0, 5, {kBing, kBaidu, kGoogle}, 3},  // outside the list: nothing moves
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ": " << c.from << " -> " << c.to);
        // Every start here lies from 1 to 6, so the optional always holds rows to dereference.
        QStringList rows = *engine_order::namesForOrder(c.start);
        // For example, start 5 is Google, Bing, Baidu; moving row 0 to 1 gives Bing, Google,
        // Baidu, which is order 4. A target past the end leaves the rows as they were, so the
        // stored number equals the start.
        engine_order::moveEntry(rows, c.from, c.to);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(engine_order::orderForNames(rows), c.stored);
    }
}

}  // namespace
