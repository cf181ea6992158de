#ifndef BASELIB_CONTAINERS_LINKLIST_H
#define BASELIB_CONTAINERS_LINKLIST_H

// zkLinkList: an intrusive circular doubly linked list node.
//
// A list is a head node whose owner is null; every member is a node embedded
// in its owner object, so linking and unlinking never allocate and an object
// can leave its list in constant time. A node that belongs to no list is its
// own head and points at itself. The game keeps entity lists, the event
// queue and the free-event list this way; a growable array was rejected
// because removal from the middle would move every later element.

template <class T>
class zkLinkList {
public:
    zkLinkList() : head(this), next(this), prev(this) {}
    // Unlinks the node; a head first detaches every member.
    ~zkLinkList() { Clear(); }
    zkLinkList(const zkLinkList&) = delete;
    zkLinkList& operator=(const zkLinkList&) = delete;

    bool IsListEmpty() const { return head->next == head; }
    bool InList() const { return head != this; }

    // Number of members of the list this node belongs to (linear).
    int Num() const {
        int count = 0;
        for (const zkLinkList* node = head->next; node != head; node = node->next) {
            count++;
        }
        return count;
    }

    // A head detaches every member (each becomes its own list); a member unlinks itself.
    void Clear() {
        if (head == this) {
            while (next != this) {
                next->Remove();
            }
        } else {
            Remove();
        }
    }

    // Links the node in front of `node` (at the end when node is a head).
    void InsertBefore(zkLinkList& node) {
        Remove();
        next = &node;
        prev = node.prev;
        node.prev = this;
        prev->next = this;
        head = node.head;
    }
    // Links the node behind `node` (at the front when node is a head).
    void InsertAfter(zkLinkList& node) {
        Remove();
        prev = &node;
        next = node.next;
        node.next = this;
        next->prev = this;
        head = node.head;
    }
    void AddToEnd(zkLinkList& listHead) { InsertBefore(*listHead.head); }
    void AddToFront(zkLinkList& listHead) { InsertAfter(*listHead.head); }

    // Leaves the list; the node becomes its own empty list.
    void Remove() {
        prev->next = next;
        next->prev = prev;
        next = this;
        prev = this;
        head = this;
    }

    // Owner of the member after this node, or null at the end of the list.
    T* Next() const { return (next == nullptr || next == head) ? nullptr : next->owner; }
    // Owner of the member before this node, or null at the start.
    T* Prev() const { return (prev == nullptr || prev == head) ? nullptr : prev->owner; }
    zkLinkList* NextNode() const { return next == head ? nullptr : next; }
    zkLinkList* PrevNode() const { return prev == head ? nullptr : prev; }

    T* Owner() const { return owner; }
    void SetOwner(T* object) { owner = object; }
    zkLinkList* ListHead() const { return head; }

private:
    zkLinkList* head;     // 8: the list's head node (this node when unlinked)
    zkLinkList* next;     // 8
    zkLinkList* prev;     // 8
    T* owner = nullptr;   // 8: the object embedding the node; null for a head
};

#endif
