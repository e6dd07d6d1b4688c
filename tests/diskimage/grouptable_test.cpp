// The sweep's table of live groups on its own, against std::unordered_map:
// long random runs of inserts, finds and erases over keys that crowd the
// table (a fixed seed, anchors that share their low bits, the extreme walks
// and anchors), and what it does when its budget runs out.
#include "grouptable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using d88::GroupTable;
using d88::MemoryBudget;

struct KeyHash {
    size_t operator()(const std::pair<uint32_t, int64_t>& key) const {
        return std::hash<int64_t>()(key.second) * 31 + key.first;
    }
};
using Model = std::unordered_map<std::pair<uint32_t, int64_t>, uint32_t, KeyHash>;

uint64_t fixedSeed() {
    return 0x1234;
}
uint64_t zeroSeed() {
    return 0;
}

// Keys from a small pool, so that the same keys come back after their erase
// and probes run through clusters; some extreme values among them.
std::pair<uint32_t, int64_t> pickKey(std::mt19937_64& random, int pool) {
    static const int64_t kExtremes[] = {0, -1, INT64_MIN, INT64_MAX, int64_t{1} << 40};
    const uint64_t pick = random() % static_cast<uint64_t>(pool);
    const uint32_t walk = static_cast<uint32_t>(pick % 7 == 0 ? UINT32_MAX - 1 : pick % 5);
    const int64_t anchor = pick % 11 == 0 ? kExtremes[pick % 5] : static_cast<int64_t>(pick << 20);
    return {walk, anchor};
}

void checkAgainstModel(const GroupTable& table, const Model& model, std::mt19937_64& random,
                       int pool) {
    ASSERT_EQ(table.size(), model.size());
    for (const auto& [key, group] : model) {
        ASSERT_EQ(table.find(key.first, key.second), group);
    }
    for (int i = 0; i < 50; ++i) {
        const auto key = pickKey(random, pool * 2);
        const auto found = model.find(key);
        ASSERT_EQ(table.find(key.first, key.second),
                  found == model.end() ? GroupTable::kNone : found->second);
    }
}

TEST(GroupTable, RandomRunsAgreeWithAnUnorderedMap) {
    struct Case {
        const char* what;
        uint64_t (*seed)();
        int pool;
    };
    for (const Case& c :
         {Case{"the process's seed", GroupTable::processSeed, 300},
          Case{"a fixed seed", fixedSeed, 300}, Case{"a seed of zero", zeroSeed, 300},
          Case{"a pool of 3000 keys", fixedSeed, 3000}}) {
        SCOPED_TRACE(c.what);
        std::mt19937_64 random(20261213);
        MemoryBudget budget;
        GroupTable table(budget, c.seed);
        Model model;
        for (int step = 0; step < 40000; ++step) {
            const auto key = pickKey(random, c.pool);
            const bool there = model.count(key) != 0;
            // Grow to about two thirds of the pool, then keep churning.
            if (!there && random() % 3 != 0) {
                const auto group = static_cast<uint32_t>(random() % 1000000);
                ASSERT_TRUE(table.insert(key.first, key.second, group));
                model[key] = group;
            } else if (there) {
                table.erase(key.first, key.second);
                model.erase(key);
            }
            ASSERT_EQ(table.find(key.first, key.second),
                      model.count(key) != 0 ? model[key] : GroupTable::kNone);
            if (step % 4000 == 0) {
                checkAgainstModel(table, model, random, c.pool);
            }
        }
        checkAgainstModel(table, model, random, c.pool);
        // Emptied again, it finds nothing.
        for (const auto& [key, group] : Model(model)) {
            table.erase(key.first, key.second);
        }
        EXPECT_EQ(table.size(), 0u);
        EXPECT_EQ(table.find(0, 0), GroupTable::kNone);
    }
}

TEST(GroupTable, AnInsertBeyondTheBudgetFailsAndKeepsEveryKey) {
    MemoryBudget budget;
    budget.limit = 4096;  // room for a few growths, not for many
    GroupTable table(budget, fixedSeed);
    std::map<int64_t, uint32_t> kept;
    int64_t anchor = 0;
    while (table.insert(7, anchor, static_cast<uint32_t>(anchor + 100))) {
        kept[anchor] = static_cast<uint32_t>(anchor + 100);
        ++anchor;
        ASSERT_LT(anchor, 100000) << "the budget never ran out";
    }
    EXPECT_GT(kept.size(), 16u);
    EXPECT_LE(budget.used, budget.limit);
    EXPECT_EQ(table.size(), kept.size());
    for (const auto& [a, group] : kept) {
        ASSERT_EQ(table.find(7, a), group);
    }
    EXPECT_EQ(table.find(7, anchor), GroupTable::kNone);
}

}  // namespace
