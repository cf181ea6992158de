/*
 * Checks zkList: when storage is created, grown, rounded and released, and what happens to the
 * elements meanwhile. Num counts the elements in use, Allocated the capacity, and Granularity is
 * the step that capacity is rounded to. ListOf builds the usual input and Contents copies the used
 * elements out for comparison. Later tests cover arguments that refer into the list itself,
 * copying, and the cost of filling a long list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/containers/List.h"

namespace {

// Values are ten times their index, so a mix-up of position and value shows: element 2 holds 20.
zkList<int> ListOf(int count) {
    zkList<int> list;
    for (int i = 0; i < count; i++) {
        list.Append(i * 10);
    }
    return list;
}

std::vector<int> Contents(const zkList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.Num(); i++) {
        out.push_back(list[i]);
    }
    return out;
}

// Counts live instances, to see that storage releases destroy elements.
struct Tracked {
    // Every construction adds one and every destruction takes one away. Assignment changes
    // nothing, since it neither creates nor ends an object. The declared copy constructor also
    // suppresses an implicit move, so no instance appears uncounted.
    static int live;
    int value = 0;
    Tracked() { live++; }
    Tracked(const Tracked& other) : value(other.value) { live++; }
    Tracked& operator=(const Tracked&) = default;
    ~Tracked() { live--; }
};
int Tracked::live = 0;

TEST(ListTest, NewListOwnsNothing) {
    zkList<int> list;
    EXPECT_EQ(list.Num(), 0);
    EXPECT_EQ(list.Allocated(), 0);
    EXPECT_EQ(list.Granularity(), 16);
}

TEST(ListTest, AppendGrowsByTheStepAndReturnsPositions) {
    zkList<int> list;
    for (int i = 0; i < 17; i++) {
        EXPECT_EQ(list.Append(i * 10), i);
        // Appends 1 to 16 fit in the first step; the 17th, at i = 16, needs the second one.
        EXPECT_EQ(list.Allocated(), i < 16 ? 16 : 32) << "after " << i + 1 << " appends";
    }
    EXPECT_EQ(list.Num(), 17);
    EXPECT_EQ(list[16], 160);
    EXPECT_EQ(list[0], 0);
}

TEST(ListTest, AppendWithALargerStep) {
    zkList<int> list;
    list.SetGranularity(256);
    EXPECT_EQ(list.Allocated(), 0) << "no storage is created by setting the step";
    for (int i = 0; i < 257; i++) {
        list.Append(i);
    }
    EXPECT_EQ(list.Allocated(), 512);
}

TEST(ListTest, AppendAfterResizeToAnOddCapacityRoundsDownToTheStep) {
    zkList<int> list;
    list.Resize(17);
    // The first 17 appends fill the resized storage exactly, so only the last one grows it.
    for (int i = 0; i < 18; i++) {
        list.Append(i);
    }
    EXPECT_EQ(list.Allocated(), 32);  // 17 + 16 = 33, rounded down to 32
    EXPECT_EQ(list.Num(), 18);
}

TEST(ListTest, SetGranularityResizesToTheCountRoundedUp) {
    struct Case {
        int count;
        int step;
        int allocated;
    };
    // Capacity follows the count, not the old capacity: 17 elements at step 8 need 3 * 8 = 24,
    // while 16 elements are already a multiple and stay at 16.
    const Case cases[] = {
        {17, 256, 256},
        {17, 8, 24},
        {16, 8, 16},
        {17, 16, 32},
        {1, 4, 4},
    };
    for (const Case& c : cases) {
        zkList<int> list = ListOf(c.count);
        list.SetGranularity(c.step);
        EXPECT_EQ(list.Granularity(), c.step);
        EXPECT_EQ(list.Allocated(), c.allocated) << c.count << " elements, step " << c.step;
        EXPECT_EQ(Contents(list), Contents(ListOf(c.count)));
    }
}

TEST(ListTest, SetGranularityOnAnEmptyListWithStorageReleasesIt) {
    zkList<int> list = ListOf(3);
    // Removing index 0 three times empties the list, because the rest move down each time. The
    // storage remains, so the list has no elements but still has capacity.
    list.RemoveIndex(0);
    list.RemoveIndex(0);
    list.RemoveIndex(0);
    list.SetGranularity(8);
    EXPECT_EQ(list.Allocated(), 0);
    EXPECT_EQ(list.Append(5), 0);
    EXPECT_EQ(list.Allocated(), 8);
}

TEST(ListTest, ZeroStepBecomesTheDefaultWhenTheListGrows) {
    zkList<int> list = ListOf(5);
    list.SetGranularity(0);  // must not divide by zero
    EXPECT_EQ(list.Allocated(), 16);
    EXPECT_EQ(Contents(list), Contents(ListOf(5)));

    zkList<int> fresh;
    // Here the zero step is set before any storage exists, so the first append has to replace it
    // with 16.
    fresh.SetGranularity(0);
    fresh.Append(1);
    EXPECT_EQ(fresh.Granularity(), 16);
    EXPECT_EQ(fresh.Allocated(), 16);
}

TEST(ListTest, NegativeStepIsTreatedLikeZero) {
    zkList<int> list;
    list.SetGranularity(-4);
    EXPECT_EQ(list.Append(7), 0);
    EXPECT_EQ(list[0], 7);
    EXPECT_EQ(list.Allocated(), 16);
}

TEST(ListTest, ResizeKeepsTheFirstElements) {
    zkList<int> list = ListOf(10);
    // Shrinking below the count drops the elements at the end; growing again to 40 adds capacity
    // but does not bring them back.
    list.Resize(5);
    EXPECT_EQ(list.Num(), 5);
    EXPECT_EQ(list.Allocated(), 5);
    EXPECT_EQ(Contents(list), Contents(ListOf(5)));

    list.Resize(40);
    EXPECT_EQ(list.Num(), 5);
    EXPECT_EQ(list.Allocated(), 40);
    EXPECT_EQ(Contents(list), Contents(ListOf(5)));

    const int* storage = &list[0];
    list.Resize(40);
    EXPECT_EQ(&list[0], storage) << "resizing to the same capacity keeps the storage";

    list.Resize(0);
    EXPECT_EQ(list.Num(), 0);
    EXPECT_EQ(list.Allocated(), 0);
    list.Resize(-2);
    EXPECT_EQ(list.Allocated(), 0);
}

TEST(ListTest, ClearAndResizeDestroyTheElements) {
    {
        zkList<Tracked> list;
        list.Resize(10);
        // Nothing has been appended yet, so the live count follows the capacity: Resize constructs
        // an object for every slot.
        EXPECT_EQ(Tracked::live, 10);
        list.Resize(3);
        EXPECT_EQ(Tracked::live, 3);
        list.Clear();
        EXPECT_EQ(Tracked::live, 0);
        EXPECT_EQ(list.Granularity(), 16) << "clearing keeps the step";
        // The temporary dies at the end of this statement, which leaves just the 16 slots of the
        // new storage alive.
        list.Append(Tracked());
        EXPECT_EQ(Tracked::live, 16);
    }
    EXPECT_EQ(Tracked::live, 0) << "the destructor releases the storage";
}

// Positions below 0 become 0 and positions past the end become the count, so 99 in a list of 3
// acts like an append and returns 3.
TEST(ListTest, InsertClampsThePosition) {
    struct Case {
        int position;
        int used;
        std::vector<int> contents;
    };
    const Case cases[] = {
        {-3, 0, {99, 0, 10, 20}},
        {0, 0, {99, 0, 10, 20}},
        {1, 1, {0, 99, 10, 20}},
        {3, 3, {0, 10, 20, 99}},
        {99, 3, {0, 10, 20, 99}},
    };
    for (const Case& c : cases) {
        zkList<int> list = ListOf(3);
        EXPECT_EQ(list.Insert(99, c.position), c.used) << "position " << c.position;
        EXPECT_EQ(Contents(list), c.contents) << "position " << c.position;
    }
}

TEST(ListTest, InsertGrowsLikeAppend) {
    zkList<int> list;
    EXPECT_EQ(list.Insert(1, 5), 0);
    EXPECT_EQ(list.Allocated(), 16);
    // All 16 slots are taken, so this insert has to grow and shift together; the last value, 150,
    // moves from index 15 to 16.
    zkList<int> full = ListOf(16);
    full.Insert(-1, 0);
    EXPECT_EQ(full.Allocated(), 32);
    EXPECT_EQ(full.Num(), 17);
    EXPECT_EQ(full[0], -1);
    EXPECT_EQ(full[16], 150);
}

TEST(ListTest, RemoveIndexKeepsTheOrder) {
    zkList<int> list = ListOf(5);
    EXPECT_TRUE(list.RemoveIndex(1));
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 20, 30, 40}));
    EXPECT_TRUE(list.RemoveIndex(3));
    EXPECT_EQ(Contents(list), (std::vector<int>{0, 20, 30}));
    EXPECT_EQ(list.Allocated(), 16) << "removal keeps the storage";
}

TEST(ListTest, RemoveIndexOutOfRangeChangesNothing) {
    zkList<int> list = ListOf(4);
    // Num() is the first index past the end, the boundary an off-by-one check would let through.
    EXPECT_FALSE(list.RemoveIndex(list.Num()));
    EXPECT_FALSE(list.RemoveIndex(-1));
    EXPECT_EQ(Contents(list), Contents(ListOf(4)));
    zkList<int> empty;
    EXPECT_FALSE(empty.RemoveIndex(0));
}

TEST(ListTest, FindIndexGivesTheFirstMatch) {
    zkList<int> list = ListOf(4);
    // The value 20 is now at indices 2 and 4, so the search must stop at the lower one.
    list.Append(20);
    EXPECT_EQ(list.FindIndex(20), 2);
    EXPECT_EQ(list.FindIndex(0), 0);
    EXPECT_EQ(list.FindIndex(7), -1);
    EXPECT_EQ(zkList<int>().FindIndex(0), -1);
}

int CompareInts(const int* a, const int* b) {
    // Comparing instead of subtracting avoids signed overflow for values far apart.
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int CompareStringsDescending(const std::string* a, const std::string* b) {
    // Swapping the operands reverses the order, so larger strings sort first.
    return b->compare(*a);
}

TEST(ListTest, SortUsesTheComparison) {
    zkList<int> list;
    for (int value : {5, -2, 9, 0, 5, 3}) {
        list.Append(value);
    }
    list.Sort(CompareInts);
    EXPECT_EQ(Contents(list), (std::vector<int>{-2, 0, 3, 5, 5, 9}));

    zkList<int> empty;
    empty.Sort(CompareInts);
    EXPECT_EQ(empty.Num(), 0);
}

TEST(ListTest, SortMovesElementsThatPointIntoThemselves) {
    // Short strings keep their text inside the object: moving them as raw
    // bytes would leave them pointing into each other.
    zkList<std::string> list;
    const std::vector<std::string> input = {"delta", "alpha", "echo", "charlie", "bravo"};
    for (const std::string& text : input) {
        list.Append(text);
    }
    list.Sort(CompareStringsDescending);
    const std::vector<std::string> expected = {"echo", "delta", "charlie", "bravo", "alpha"};
    for (int i = 0; i < list.Num(); i++) {
        EXPECT_EQ(list[i], expected[i]);
    }
}

TEST(ListTest, AppendingAnOwnElementWhileGrowingCopiesItFirst) {
    zkList<std::string> list;
    for (int i = 0; i < 16; i++) {
        // Forty characters exceed the inline buffer of the common std::string implementations, so
        // the text sits on the heap and a read from released storage is more likely to show.
        list.Append(std::string(40, static_cast<char>('a' + i)));
    }
    list.Append(list[3]);  // the list is full: this append moves the storage
    EXPECT_EQ(list.Num(), 17);
    EXPECT_EQ(list[16], std::string(40, 'd'));
}

TEST(ListTest, InsertingAnOwnElementStoresItsValueBeforeTheShift) {
    zkList<int> list = ListOf(4);
    // The argument refers to slot 2, which holds 20. After the shift that slot holds 10, so
    // reading it late would insert the wrong value.
    list.Insert(list[2], 0);
    EXPECT_EQ(Contents(list), (std::vector<int>{20, 0, 10, 20, 30}));

    zkList<std::string> full;
    for (int i = 0; i < 16; i++) {
        full.Append(std::string(40, static_cast<char>('a' + i)));
    }
    // This insert both grows and shifts: the source string ends up at index 16 and its copy at
    // index 1.
    full.Insert(full[15], 1);
    EXPECT_EQ(full[1], std::string(40, 'p'));
    EXPECT_EQ(full[16], std::string(40, 'p'));
}

TEST(ListTest, CopyTakesCountCapacityStepAndElements) {
    zkList<int> original = ListOf(5);
    original.SetGranularity(4);  // capacity 8
    zkList<int> copy(original);
    EXPECT_EQ(copy.Num(), 5);
    EXPECT_EQ(copy.Allocated(), 8);
    EXPECT_EQ(copy.Granularity(), 4);
    EXPECT_EQ(Contents(copy), Contents(original));

    copy[0] = 77;
    EXPECT_EQ(original[0], 0) << "the copy owns its own storage";

    // The target starts with 30 elements and a capacity of 32, so the expected 8 shows that
    // assignment takes over the source's capacity even when the old storage is large enough.
    zkList<int> assigned = ListOf(30);
    assigned = original;
    EXPECT_EQ(assigned.Allocated(), 8);
    EXPECT_EQ(Contents(assigned), Contents(original));

    // Assigning through a reference makes this a self-assignment; releasing the old storage before
    // copying would lose the elements.
    zkList<int>& same = assigned;
    assigned = same;
    EXPECT_EQ(Contents(assigned), Contents(original));

    zkList<int> empty;
    assigned = empty;
    EXPECT_EQ(assigned.Num(), 0);
    EXPECT_EQ(assigned.Allocated(), 0);
    EXPECT_EQ(assigned.Granularity(), 16);
}

// Filling a long list one element at a time must copy it a number of times
// that grows with the logarithm of its length, not once per step.
TEST(ListTest, LongListsGrowByHalfInMultiplesOfTheStep) {
    constexpr int COUNT = 100000;
    // Step 7 is not a power of two, so rounding with a bit mask would fail the multiple check
    // below.
    for (int step : {16, 7, 256}) {
        zkList<int> list;
        list.SetGranularity(step);
        int growths = 0;
        for (int i = 0; i < COUNT; i++) {
            const int before = list.Allocated();
            list.Append(i);
            if (list.Allocated() != before) {
                growths++;
                ASSERT_EQ(list.Allocated() % step, 0) << "step " << step << " at " << i;
            }
        }
        // Adding one step at a time would take 100000 / 16 = 6250 growths at step 16, far above
        // this limit.
        EXPECT_LE(growths, 40) << "step " << step;
        EXPECT_LE(list.Allocated(), COUNT + COUNT / 2 + step) << "step " << step;
        EXPECT_EQ(list.Granularity(), step);
        // The sum is 4999950000, which does not fit in 32 bits.
        long long sum = 0;
        for (int i = 0; i < list.Num(); i++) {
            ASSERT_EQ(list[i], i);
            sum += list[i];
        }
        EXPECT_EQ(sum, static_cast<long long>(COUNT) * (COUNT - 1) / 2);
    }
}

}  // namespace
