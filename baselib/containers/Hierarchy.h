#ifndef BASELIB_CONTAINERS_HIERARCHY_H
#define BASELIB_CONTAINERS_HIERARCHY_H

// zkHierarchy: an intrusive tree node (parent, first child, next sibling).
//
// Children form a singly linked sibling list, newest first: linking is
// constant time, and the class registry relies on that order (siblings are
// numbered in the reverse of their linking). Removal walks the parent's
// child list to find the node before it, which is short in every use.

#include "baselib/core/Lib.h"

template <class T>
class zkHierarchy {
public:
    zkHierarchy() = default;
    ~zkHierarchy() { RemoveFromHierarchy(); }
    zkHierarchy(const zkHierarchy&) = delete;
    zkHierarchy& operator=(const zkHierarchy&) = delete;

    void SetOwner(T* object) { owner = object; }
    T* Owner() const { return owner; }

    // Links the node as the first child of `parentNode`, leaving any former parent.
    void ParentTo(zkHierarchy& parentNode) {
        RemoveFromParent();
        parent = &parentNode;
        sibling = parentNode.child;
        parentNode.child = this;
    }

    // Leaves the parent's child list; the node keeps its own children.
    void RemoveFromParent() {
        if (parent != nullptr) {
            zkHierarchy* prior = GetPriorSiblingNode();
            if (prior != nullptr) {
                prior->sibling = sibling;
            } else {
                parent->child = sibling;
            }
        }
        parent = nullptr;
        sibling = nullptr;
    }

    // Leaves the tree; the children move to the former parent as its first
    // children (in reverse order), or are only detached without a parent.
    void RemoveFromHierarchy() {
        zkHierarchy* parentNode = parent;
        RemoveFromParent();
        while (child != nullptr) {
            zkHierarchy* node = child;
            node->RemoveFromParent();
            if (parentNode != nullptr) {
                node->ParentTo(*parentNode);
            }
        }
    }

    zkHierarchy* ParentNode() const { return parent; }
    zkHierarchy* ChildNode() const { return child; }
    zkHierarchy* SiblingNode() const { return sibling; }
    T* GetParent() const { return parent != nullptr ? parent->owner : nullptr; }
    T* GetChild() const { return child != nullptr ? child->owner : nullptr; }
    T* GetSibling() const { return sibling != nullptr ? sibling->owner : nullptr; }

    // The next node of a depth-first pre-order walk of the subtree below the
    // node on which the walk started, or null at its end: the first child,
    // else the next sibling of this node or of its nearest ancestor below `top`.
    zkHierarchy* NextNodeInWalk(const zkHierarchy* top) const {
        if (child != nullptr) {
            return child;
        }
        const zkHierarchy* node = this;
        while (node != nullptr && node != top && node->sibling == nullptr) {
            node = node->parent;
        }
        return (node == nullptr || node == top) ? nullptr : node->sibling;
    }

private:
    zkHierarchy* parent = nullptr;    // 8
    zkHierarchy* sibling = nullptr;   // 8: next child of the same parent
    zkHierarchy* child = nullptr;     // 8: first child
    T* owner = nullptr;               // 8

    // The sibling in front of this node, or null when it is the first child.
    // A node missing from its parent's list is a corrupt tree: an error.
    zkHierarchy* GetPriorSiblingNode() const {
        zkHierarchy* prior = nullptr;
        for (zkHierarchy* node = parent->child; node != this; node = node->sibling) {
            if (node == nullptr) {
                zkLib::Error("zkHierarchy::GetPriorSibling: could not find node in parent's list of children");
            }
            prior = node;
        }
        return prior;
    }
};

#endif
