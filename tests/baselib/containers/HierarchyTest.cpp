/*
 * Checks how zkHierarchy links parents, children and siblings that are embedded in their owner
 * objects. Each test builds a small tree with ParentTo, changes it, and compares strings of
 * one-letter names, so one comparison covers both membership and order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/containers/Hierarchy.h"

namespace {

struct Node {
    // The embedded links lead back to the Node by its address, so the tests keep every Node in
    // place as a local and pass only pointers or references.
    explicit Node(std::string name) : name(std::move(name)) { node.SetOwner(this); }
    std::string name;
    zkHierarchy<Node> node;
};

std::string Children(const zkHierarchy<Node>& parent) {
    std::string names;
    for (Node* child = parent.GetChild(); child != nullptr; child = child->node.GetSibling()) {
        names += child->name;
    }
    return names;
}

// Lists the nodes below top but not top itself; passing top to each step is what bounds the walk.
std::string PreOrder(const zkHierarchy<Node>& top) {
    std::string names;
    for (zkHierarchy<Node>* n = top.ChildNode(); n != nullptr; n = n->NextNodeInWalk(&top)) {
        names += n->Owner()->name;
    }
    return names;
}

TEST(Hierarchy, NewChildrenGoFirstAndTheWalkIsPreOrder) {
    Node root("r"), a("a"), b("b"), c("c"), d("d");
    a.node.ParentTo(root.node);
    b.node.ParentTo(root.node);
    c.node.ParentTo(a.node);
    d.node.ParentTo(c.node);
    EXPECT_EQ(Children(root.node), "ba");
    // The children of r are b, then a; c hangs under a and d under c, which gives b, a, c, d.
    EXPECT_EQ(PreOrder(root.node), "bacd");
    EXPECT_EQ(PreOrder(a.node), "cd") << "a walk never leaves the subtree it started in";
    EXPECT_EQ(d.node.GetParent(), &c);
    // Relinking leaves the former parent.
    c.node.ParentTo(b.node);
    EXPECT_EQ(Children(a.node), "");
    EXPECT_EQ(PreOrder(root.node), "bcda");
}

TEST(Hierarchy, RemovingFromTheParentSplicesAnySiblingPosition) {
    Node root("r"), a("a"), b("b"), c("c");
    for (Node* n : {&a, &b, &c}) {
        n->node.ParentTo(root.node);
    }
    b.node.RemoveFromParent();
    EXPECT_EQ(Children(root.node), "ca");
    c.node.RemoveFromParent();
    EXPECT_EQ(Children(root.node), "a");
    EXPECT_EQ(c.node.ParentNode(), nullptr);
    EXPECT_EQ(c.node.SiblingNode(), nullptr);
}

TEST(Hierarchy, RemovingFromTheHierarchyHandsTheChildrenToTheParentReversed) {
    Node root("r"), a("a"), x("x"), y("y"), z("z");
    a.node.ParentTo(root.node);
    for (Node* n : {&x, &y, &z}) {
        n->node.ParentTo(a.node);
    }
    EXPECT_EQ(Children(a.node), "zyx");
    // The children leave in the order z, y, x and each goes in front of the one before, so root
    // ends up with x, y, z.
    a.node.RemoveFromHierarchy();
    EXPECT_EQ(Children(root.node), "xyz");
    EXPECT_EQ(Children(a.node), "");
    EXPECT_EQ(a.node.ParentNode(), nullptr);

    // Without a parent the children are only detached.
    Node lone("l"), child("c");
    child.node.ParentTo(lone.node);
    lone.node.RemoveFromHierarchy();
    EXPECT_EQ(child.node.ParentNode(), nullptr);
}

}  // namespace
