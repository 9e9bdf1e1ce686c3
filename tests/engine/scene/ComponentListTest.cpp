// The slot-keeping member list the engine's systems share: order after adds and removes in both
// removal orders, slots that always name the member's place, changes made while a walk runs, and
// capacity that stays put under churn.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "engine/scene/ComponentList.h"

namespace kh {
namespace {

struct Item {
    char name = '?';
    int32_t slot = -1;
};

using SwapList = ComponentList<Item, &Item::slot>;
using KeptList = ComponentList<Item, &Item::slot, ListOrder::Kept>;

// Five items named a to e.
struct Items {
    std::array<Item, 5> all{{{'a'}, {'b'}, {'c'}, {'d'}, {'e'}}};
    Item& operator[](char n) { return all[static_cast<size_t>(n - 'a')]; }
};

// Runs "+a -b ..." on `list`; returns what each step answered ("1" true, "0" false).
template <class List>
std::string Apply(List& list, Items& items, const std::string& ops) {
    std::string answers;
    for (size_t i = 0; i + 1 < ops.size(); i += 3) {
        Item& it = items[ops[i + 1]];
        const bool done = ops[i] == '+' ? list.Add(it) : list.Remove(it);
        answers += done ? '1' : '0';
    }
    return answers;
}

std::string Names(SwapList& list) {
    std::string out;
    for (Item* it : list) out += it->name;
    return out;
}
std::string Names(KeptList& list) {
    std::string out;
    list.ForEach([&](Item& it) { out += it.name; });
    return out;
}

// Every member's slot names its place, every other item's slot is -1, and size counts members.
void ExpectSlotsConsistent(SwapList& list, Items& items, const std::string& what) {
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]->slot, static_cast<int32_t>(i)) << what;
    for (Item& it : items.all) {
        EXPECT_EQ(list.Contains(it), it.slot >= 0) << what << " item " << it.name;
        if (list.Contains(it)) {
            EXPECT_EQ(list[static_cast<size_t>(it.slot)], &it) << what;
        }
    }
}
void ExpectSlotsConsistent(KeptList& list, Items& items, const std::string& what) {
    size_t members = 0;
    for (Item& it : items.all) {
        EXPECT_EQ(list.Contains(it), it.slot >= 0) << what << " item " << it.name;
        members += list.Contains(it) ? 1 : 0;
    }
    EXPECT_EQ(list.size(), members) << what;
}

TEST(ComponentList, AddAndRemoveGiveTheSameMembersInEachOrder) {
    struct Case {
        const char* ops;
        const char* answers;
        const char* swapOrder;
        const char* keptOrder;
    };
    const Case cases[] = {
        {"+a +b +c", "111", "abc", "abc"},
        {"+a +b +c -a", "1111", "cb", "bc"},  // the last moves into the first's place
        {"+a +b +c -b", "1111", "ac", "ac"},
        {"+a +b +c -c", "1111", "ab", "ab"},  // removing the last moves nothing
        {"+a +b +c -a -b -c", "111111", "", ""},
        {"+a +a", "10", "a", "a"},            // a second add is refused
        {"+a -a -a", "110", "", ""},          // so is a second remove
        {"-a", "0", "", ""},                  // and removing one never added
        {"+a +b -a +a", "1111", "ba", "ba"},  // back in at the end
        {"+a +b +c +d -a -c +e", "1111111", "dbe", "bde"},
    };
    for (const Case& k : cases) {
        {
            Items items;
            SwapList list;
            EXPECT_EQ(Apply(list, items, k.ops), k.answers) << "swap: " << k.ops;
            EXPECT_EQ(Names(list), k.swapOrder) << "swap: " << k.ops;
            ExpectSlotsConsistent(list, items, std::string("swap: ") + k.ops);
        }
        {
            Items items;
            KeptList list;
            EXPECT_EQ(Apply(list, items, k.ops), k.answers) << "kept: " << k.ops;
            EXPECT_EQ(Names(list), k.keptOrder) << "kept: " << k.ops;
            ExpectSlotsConsistent(list, items, std::string("kept: ") + k.ops);
        }
    }
}

TEST(ComponentList, ClearTakesEveryMemberOutAndTheyCanComeBack) {
    Items items;
    SwapList swap;
    KeptList kept;
    Apply(swap, items, "+a +b +c");
    swap.Clear();
    EXPECT_TRUE(swap.empty());
    ExpectSlotsConsistent(swap, items, "swap after clear");
    EXPECT_EQ(Apply(kept, items, "+a +b +c -b"), "1111");  // the slots are free for another list
    kept.Clear();
    EXPECT_TRUE(kept.empty());
    ExpectSlotsConsistent(kept, items, "kept after clear");
    EXPECT_EQ(Apply(kept, items, "+c +a"), "11");
    EXPECT_EQ(Names(kept), "ca");
}

// What a walk of "abcd" sees when, on reaching one member, it changes the list.
TEST(ComponentList, AKeptListMayChangeWhileItIsWalked) {
    struct Case {
        const char* what;
        char at;          // the member whose turn makes the change
        const char* ops;  // run once, at that turn
        const char* forEachSees;
        const char* presentAtStartSees;
        const char* after;
    };
    const Case cases[] = {
        {"removing a later member skips it", 'a', "-c", "abd", "abd", "abd"},
        {"removing one already seen", 'c', "-a", "abcd", "abcd", "bcd"},
        {"removing the one being visited", 'b', "-b", "abcd", "abcd", "acd"},
        {"removing every member", 'a', "-a -b -c -d", "a", "a", ""},
        {"an added member comes last", 'b', "+e", "abcde", "abcd", "abcde"},
        {"removed and added again moves to the end", 'a', "-b +b", "acdb", "acd", "acdb"},
        {"removed and added again after its turn", 'c', "-a +a", "abcda", "abcd", "bcda"},
    };
    for (bool presentAtStart : {false, true}) {
        for (const Case& k : cases) {
            Items items;
            KeptList list;
            Apply(list, items, "+a +b +c +d");
            std::string seen;
            bool changed = false;
            auto visit = [&](Item& it) {
                seen += it.name;
                if (it.name == k.at && !changed) {
                    changed = true;
                    Apply(list, items, k.ops);
                }
            };
            if (presentAtStart) list.ForEachPresentAtStart(visit);
            else list.ForEach(visit);
            const std::string what = std::string(presentAtStart ? "present at start: " : "for each: ") + k.what;
            EXPECT_EQ(seen, presentAtStart ? k.presentAtStartSees : k.forEachSees) << what;
            EXPECT_EQ(Names(list), k.after) << what;
            ExpectSlotsConsistent(list, items, what);
        }
    }
}

TEST(ComponentList, HolesCloseOnlyWhenTheOutermostWalkEnds) {
    Items items;
    KeptList list;
    Apply(list, items, "+a +b +c +d");
    std::string inner;
    list.ForEach([&](Item& outer) {
        if (outer.name != 'a') return;
        list.ForEach([&](Item& it) {
            if (it.name == 'b') list.Remove(items['c']);
        });
        // The inner walk ended, the outer still runs: the hole stays and nobody moved.
        EXPECT_EQ(items['d'].slot, 3);
        list.Compact();  // refused while walking
        EXPECT_EQ(items['d'].slot, 3);
        list.ForEach([&](Item& it) { inner += it.name; });
    });
    EXPECT_EQ(inner, "abd");
    EXPECT_EQ(items['d'].slot, 2);  // closed up after the outer walk
    EXPECT_EQ(Names(list), "abd");
}

TEST(ComponentList, ClearDuringAWalkLeavesOnlyHoles) {
    Items items;
    KeptList list;
    Apply(list, items, "+a +b +c");
    std::string seen;
    list.ForEachPresentAtStart([&](Item& it) {
        seen += it.name;
        if (it.name == 'a') {
            list.Clear();
            list.Add(items['d']);  // after the listed ones: not this round
        }
    });
    EXPECT_EQ(seen, "a");
    EXPECT_EQ(Names(list), "d");
    EXPECT_EQ(items['d'].slot, 0);
    ExpectSlotsConsistent(list, items, "after the walk");
}

// Members coming and going at a steady count stop allocating once the list has settled.
TEST(ComponentList, SteadyChurnKeepsTheCapacity) {
    auto churn = [](auto& list, Items& items, const std::function<void()>& walk) {
        for (int round = 0; round < 200; ++round) {
            Item& it = items.all[static_cast<size_t>(round % 5)];
            list.Remove(it);
            list.Add(it);
            if (round % 3 == 0) walk();
        }
    };
    {
        Items items;
        SwapList list(5);
        Apply(list, items, "+a +b +c +d +e");
        const size_t capacity = list.capacity();
        churn(list, items, [] {});
        EXPECT_EQ(list.capacity(), capacity);
        EXPECT_EQ(list.size(), 5u);
    }
    {
        Items items;
        KeptList list(5);
        Apply(list, items, "+a +b +c +d +e");
        auto walk = [&] { list.ForEach([](Item&) {}); };
        churn(list, items, walk);  // settles: holes never outnumber the members
        const size_t capacity = list.capacity();
        EXPECT_LE(capacity, 10u);
        churn(list, items, walk);
        EXPECT_EQ(list.capacity(), capacity);
        EXPECT_EQ(list.size(), 5u);
        ExpectSlotsConsistent(list, items, "after churn");
    }
}

}  // namespace
}  // namespace kh
