/*
 * Stores each vertex's links in a run of one shared array and counts the edges joining two of its
 * neighbours. The counts start from a full pass over the links, then AddEdge keeps them up edge by
 * edge, so it must be told of each edge added later. MayClose weighs them against the current
 * links.
 */
#include "mapcompiler/OptimizeLinks.h"

#include <algorithm>

void zkVertexLinks::Clear() {
    runs.clear();
    store.clear();
}

void zkVertexLinks::AppendVertex(std::span<const zkVertexLink> oldestFirst) {
    const int count = static_cast<int>(oldestFirst.size());
    // Taken before the insert, while the store's size is still the run's start. Two links give
    // count 2, room 8; none still gives room 6, so doubling gains space.
    runs.push_back({static_cast<int>(store.size()), count, count + SPARE_ROOM});
    store.insert(store.end(), oldestFirst.begin(), oldestFirst.end());
    store.resize(store.size() + SPARE_ROOM);
}

void zkVertexLinks::Add(int v, const zkVertexLink& link) {
    run_t& run = runs[static_cast<std::size_t>(v)];
    if (run.count == run.room) {
        const int start = static_cast<int>(store.size());
        store.resize(store.size() + 2 * static_cast<std::size_t>(run.room));
        // Iterators are taken after the resize, which may reallocate. The old slots stay unused.
        std::copy_n(store.begin() + run.start, run.count, store.begin() + start);
        run.start = start;
        run.room *= 2;
    }
    store[static_cast<std::size_t>(run.start + run.count++)] = link;
}

const zkVertexLink* FindVertexLink(const zkVertexLinks& links, int a, int b) {
    for (const zkVertexLink& link : links[a]) {
        if (link.other == b) {
            return &link;
        }
    }
    return nullptr;
}

// Each edge between two neighbours of o is met from both its ends.
zkNeighbourSides::zkNeighbourSides(const zkVertexLinks& links, int numVerts)
    : sides(static_cast<std::size_t>(numVerts), 0), markedBy(static_cast<std::size_t>(numVerts), -1) {
    for (int o = 0; o < numVerts; o++) {
        MarkNeighbours(o, links);
        int twice = 0;
        for (const zkVertexLink& p : links[o]) {
            for (const zkVertexLink& q : links[p.other]) {
                // In a lone triangle o-p-q, p's links reach q and q's reach p: twice is 2, the
                // count 1.
                twice += markedBy[static_cast<std::size_t>(q.other)] == mark ? 1 : 0;
            }
        }
        sides[static_cast<std::size_t>(o)] = twice / 2;
    }
}

// Every common neighbour w of u and v gains u-v between two of its
// neighbours, and u and v each gain w-v and w-u.
void zkNeighbourSides::AddEdge(int u, int v, const zkVertexLinks& links) {
    MarkNeighbours(u, links);
    int common = 0;
    for (const zkVertexLink& w : links[v]) {
        if (markedBy[static_cast<std::size_t>(w.other)] == mark) {
            sides[static_cast<std::size_t>(w.other)]++;
            common++;
        }
    }
    sides[static_cast<std::size_t>(u)] += common;
    sides[static_cast<std::size_t>(v)] += common;
}

// Each outside sector begins at a spoke with the outside on its left.
bool zkNeighbourSides::MayClose(int o, const zkVertexLinks& links) const {
    const std::span<const zkVertexLink> mine = links[o];
    const std::size_t spokes = mine.size();
    const auto outside = static_cast<std::size_t>(
        std::count_if(mine.begin(), mine.end(), [](const zkVertexLink& link) { return link.outsideLeft; }));
    // Five spokes with one outside sector need at least four sides.
    return (spokes >= 3 || (spokes >= 1 && outside > 0)) && static_cast<std::size_t>(Sides(o)) + outside >= spokes;
}

void zkNeighbourSides::MarkNeighbours(int o, const zkVertexLinks& links) {
    // A new value voids earlier marks without clearing the array; the first is 1, so the initial
    // -1 never matches.
    mark++;
    for (const zkVertexLink& p : links[o]) {
        markedBy[static_cast<std::size_t>(p.other)] = mark;
    }
}
