/*
 * Checks zkLinkList, where a list head and the nodes embedded in items have the same type. Items
 * are linked through their nodes, and Values turns the chain into numbers for comparison. The
 * later tests cover lifetime: whichever side is destroyed first, head or member, the other must
 * not keep a pointer to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "baselib/containers/LinkList.h"

namespace {

struct Item {
    explicit Item(int value) : value(value) { node.SetOwner(this); }
    int value;
    zkLinkList<Item> node;
};

std::vector<int> Values(const zkLinkList<Item>& head) {
    std::vector<int> values;
    for (Item* item = head.Next(); item != nullptr; item = item->node.Next()) {
        values.push_back(item->value);
    }
    return values;
}

TEST(LinkList, InsertsAtBothEndsAndAroundMembers) {
    zkLinkList<Item> head;
    Item a(1), b(2), c(3), d(4);
    EXPECT_TRUE(head.IsListEmpty());
    // The list grows as 1, then 1 2, then 3 1 2, and finally 3 1 4 2, since d goes in just before
    // b.
    a.node.AddToEnd(head);
    b.node.AddToEnd(head);
    c.node.AddToFront(head);
    d.node.InsertBefore(b.node);
    EXPECT_EQ(Values(head), (std::vector<int>{3, 1, 4, 2}));
    EXPECT_EQ(head.Num(), 4);
    EXPECT_EQ(b.node.Next(), nullptr);
    EXPECT_EQ(c.node.Prev(), nullptr);
    EXPECT_EQ(d.node.ListHead(), &head);
    // Moving a member relinks it; it is never in two places.
    c.node.InsertAfter(b.node);
    EXPECT_EQ(Values(head), (std::vector<int>{1, 4, 2, 3}));
}

TEST(LinkList, RemovedMembersAreTheirOwnEmptyLists) {
    zkLinkList<Item> head;
    Item a(1), b(2);
    a.node.AddToEnd(head);
    b.node.AddToEnd(head);
    a.node.Remove();
    EXPECT_FALSE(a.node.InList());
    EXPECT_TRUE(a.node.IsListEmpty());
    EXPECT_EQ(Values(head), (std::vector<int>{2}));
    a.node.Remove();  // removing twice is harmless
    EXPECT_EQ(Values(head), (std::vector<int>{2}));
}

TEST(LinkList, ClearingTheHeadDetachesEveryMember) {
    Item a(1), b(2);
    {
        zkLinkList<Item> head;
        a.node.AddToEnd(head);
        b.node.AddToEnd(head);
        head.Clear();
        EXPECT_TRUE(head.IsListEmpty());
        EXPECT_FALSE(a.node.InList());
        // b is linked again so that the head still has a member when the block ends and its
        // destructor runs.
        b.node.AddToEnd(head);
    }
    // The head's destruction detached b: b no longer points at it.
    EXPECT_FALSE(b.node.InList());
    EXPECT_EQ(b.node.Next(), nullptr);
}

TEST(LinkList, AMemberDestroyedInTheListLeavesIt) {
    zkLinkList<Item> head;
    Item a(1);
    a.node.AddToEnd(head);
    {
        // b dies before the head does; if its node stayed linked, the walk below would read a
        // destroyed item.
        Item b(2);
        b.node.AddToEnd(head);
    }
    EXPECT_EQ(Values(head), (std::vector<int>{1}));
}

}  // namespace
