#include "datastore/store_state.h"
#include "datastore_fixture.h"
#include "machine/machine.h"
#include "machine/memory_budget.h"

namespace talyx::testing_datastore {
namespace {

class ItemTablesTest : public DataStoreTest {};

std::int64_t used() { return pc98().mem_used; }

TEST_F(ItemTablesTest, TextsChargeOneNodePerElevenBytes) {
    struct Case {
        std::size_t length;
        std::int64_t nodes;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {11, 1}, {12, 2}, {22, 2}, {23, 3}, {255, 24}, {300, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::int64_t before = used();
        bool ok = store_text(store().item_names, 7, std::string(c.length, 'x'));
        EXPECT_TRUE(ok);
        EXPECT_EQ(used() - before, c.nodes * 16);
        EXPECT_EQ(fetch_text(store().item_names, 7), std::string(std::min<std::size_t>(c.length, 255), 'x'));
        ok = store_text(store().item_names, 7, "");
        EXPECT_EQ(used(), before);
    }
}

TEST_F(ItemTablesTest, ShorterTextGivesBackTheSurplusAndEmptyTextEmptiesTheSlot) {
    bool ok = false;
    const std::int64_t start = used();
    ok = store_text(store().attribute_strings, 1, std::string(40, 'a'));  // 4 nodes
    ok = store_text(store().attribute_strings, 1,
                    "\x81\x40"
                    "bcdefghijkl");  // 13 bytes: 2 nodes
    EXPECT_TRUE(ok);
    EXPECT_EQ(used() - start, 2 * 16);
    EXPECT_EQ(fetch_text(store().attribute_strings, 1),
              "\x81\x40"
              "bcdefghijkl");
    ok = store_text(store().attribute_strings, 1, "");
    EXPECT_TRUE(ok);
    EXPECT_EQ(used(), start);
    EXPECT_EQ(fetch_text(store().attribute_strings, 1), "");
    EXPECT_EQ(fetch_text(store().attribute_strings, 0), "");
    EXPECT_EQ(fetch_text(store().attribute_strings, 514), "");
}

// The chain walk needs a spare node past the last piece, so a text runs short one node earlier than
// its own size, and what fitted stays stored.
TEST_F(ItemTablesTest, ShortageCutsTheTextAfterTheLastFilledNode) {
    struct Case {
        std::int64_t free_bytes;
        std::size_t length;
        bool ok;
        std::string kept;  // the slot held "old" (one node) before
    };
    const Case cases[] = {
        {15, 5, false, "old"},                  // not one node free: the slot stays as it was
        {16, 5, true, std::string(5, 'n')},     // the slot's node takes the text, the spare fits
        {16, 22, false, std::string(22, 'n')},  // the second node fits, its spare does not
        {16, 33, false, std::string(22, 'n')},  // cut after the last node that could be filled
        {32, 22, true, std::string(22, 'n')},
        {0, 0, false, "old"},  // even the empty text needs one node free
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.free_bytes) + " free, " + std::to_string(c.length) + " bytes");
        set_memory_budget(1 << 20);
        bool ok = store_text(store().item_names, 3, "old");
        ASSERT_TRUE(ok);
        set_memory_budget(used() + c.free_bytes);
        ok = store_text(store().item_names, 3, std::string(c.length, 'n'));
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(fetch_text(store().item_names, 3), c.kept);
        EXPECT_LE(used(), pc98().mem_budget);
        set_memory_budget(1 << 20);
        release_table(store().item_names);
    }
}

TEST_F(ItemTablesTest, ClearForgetsTheTextsAndReleaseGivesTheirMemoryBack) {
    const std::int64_t start = used();
    for (int slot = 1; slot <= table_slots; ++slot)
        ASSERT_TRUE(store_text(store().record_values, slot, "value of twelve"));
    EXPECT_EQ(used() - start, table_slots * 2 * 16);
    release_table(store().record_values);
    EXPECT_EQ(used(), start);
    EXPECT_EQ(fetch_text(store().record_values, 513), "");

    const std::int64_t mark = heap_mark();
    ASSERT_TRUE(store_text(store().item_names, 512, "name"));
    heap_release(mark);
    clear_table(store().item_names);  // after the heap went back to its mark: nothing is given back twice
    EXPECT_EQ(fetch_text(store().item_names, 512), "");
    EXPECT_EQ(used(), mark);
    release_table(store().item_names);
    EXPECT_EQ(used(), mark);
}

}  // namespace
}  // namespace talyx::testing_datastore
