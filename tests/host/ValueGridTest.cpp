// Rows of a bulk read reordered in place: every kept row arrives whole (object id and every
// cell together) at its new place, the others are gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Host.h"

namespace {

host::ValueGrid Grid(int rows) {
    host::ValueGrid g(2);
    for (int r = 0; r < rows; ++r)
        g.AddRow("oid" + std::to_string(r),
                 {host::Variant("name" + std::to_string(r)), host::Variant(r)});
    return g;
}

TEST(ValueGrid, KeepRowsReordersInPlaceAndDropsTheRest) {
    struct Case {
        int rows;
        std::vector<long> order;
    };
    const Case cases[] = {
        {5, {0, 1, 2, 3, 4}},     // unchanged
        {5, {4, 3, 2, 1, 0}},     // reversed
        {6, {1, 2, 0, 4, 5, 3}},  // two cycles
        {5, {3, 0}},              // most rows dropped
        {4, {}},                  // all dropped
        {7, {6, 5, 1, 2}},        // dropped rows in the way of a cycle
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.order));
        host::ValueGrid g = Grid(c.rows);
        g.KeepRows(c.order);
        ASSERT_EQ(g.Rows(), static_cast<int>(c.order.size()));
        for (size_t i = 0; i < c.order.size(); ++i) {
            const int r = static_cast<int>(i);
            const std::string from = std::to_string(c.order[i]);
            EXPECT_EQ(g.Oid(r), "oid" + from);
            EXPECT_EQ(g.Get(0, r).ToText(), "name" + from);
            EXPECT_EQ(g.Get(1, r).ToText(), from);
        }
    }
}

}  // namespace
