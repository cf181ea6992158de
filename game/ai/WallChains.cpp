#include "game/ai/WallChains.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct wallChain_t {
    int first, last;  // edge positions; the chain runs first -> last through nextEdge
    int startVertex, endVertex;
};

// The chains that start, or end, at each vertex, by position in the array.
class zkChainIndex {
public:
    void Add(int vertex, int chain) {
        std::vector<int>& list = chains[vertex];
        list.insert(std::lower_bound(list.begin(), list.end(), chain), chain);
    }
    void Remove(int vertex, int chain) {
        std::vector<int>& list = chains[vertex];
        list.erase(std::lower_bound(list.begin(), list.end(), chain));
    }
    // The first chain after `after` at the vertex, or -1.
    int FirstAfter(int vertex, int after) const {
        const auto found = chains.find(vertex);
        if (found == chains.end()) {
            return -1;
        }
        const auto next = std::upper_bound(found->second.begin(), found->second.end(), after);
        return next != found->second.end() ? *next : -1;
    }
    // The first chain before `before` at the vertex, or -1.
    int FirstBefore(int vertex, int before) const {
        const auto found = chains.find(vertex);
        if (found == chains.end() || found->second.empty() || found->second.front() >= before) {
            return -1;
        }
        return found->second.front();
    }

private:
    std::unordered_map<int, std::vector<int>> chains;
};

// The earlier of two chain positions where -1 is none.
int Earlier(int a, int b) {
    if (a < 0) {
        return b;
    }
    return b < 0 ? a : std::min(a, b);
}

}  // namespace

std::vector<int> OrderWallEdgeChains(const std::vector<wallEdgeEnds_t>& edges) {
    const int count = static_cast<int>(edges.size());
    std::vector<wallChain_t> chains(count);
    std::vector<int> nextEdge(count, -1);
    // The array of live chains, as a list in position order.
    std::vector<int> nextChain(count);
    std::vector<int> previousChain(count);
    zkChainIndex byStart;
    zkChainIndex byEnd;
    for (int i = 0; i < count; i++) {
        chains[i] = {i, i, edges[i].start, edges[i].end};
        nextChain[i] = i + 1 < count ? i + 1 : -1;
        previousChain[i] = i - 1;
        byStart.Add(edges[i].start, i);
        byEnd.Add(edges[i].end, i);
    }
    int row = count > 0 ? 0 : -1;
    while (row != -1) {
        wallChain_t& a = chains[row];
        // The first later chain that meets this one; at one position the first test wins.
        const int before = byEnd.FirstAfter(a.startVertex, row);
        const int after = byStart.FirstAfter(a.endVertex, row);
        const int k = Earlier(before, after);
        if (k < 0) {
            row = nextChain[row];
            continue;
        }
        const wallChain_t b = chains[k];
        byStart.Remove(b.startVertex, k);
        byEnd.Remove(b.endVertex, k);
        if (k == before) {
            nextEdge[b.last] = a.first;
            byStart.Remove(a.startVertex, row);
            a.first = b.first;
            a.startVertex = b.startVertex;
            byStart.Add(a.startVertex, row);
        } else {
            nextEdge[a.last] = b.first;
            byEnd.Remove(a.endVertex, row);
            a.last = b.last;
            a.endVertex = b.endVertex;
            byEnd.Add(a.endVertex, row);
        }
        if (previousChain[k] >= 0) {
            nextChain[previousChain[k]] = nextChain[k];
        }
        if (nextChain[k] >= 0) {
            previousChain[nextChain[k]] = previousChain[k];
        }
        // Every earlier pair was apart and only this chain changed: an earlier chain it now meets
        // comes first, else the scan stays on this row.
        const int earlier = Earlier(byStart.FirstBefore(a.endVertex, row), byEnd.FirstBefore(a.startVertex, row));
        if (earlier >= 0) {
            row = earlier;
        }
    }
    std::vector<int> order;
    order.reserve(count);
    for (int c = count > 0 ? 0 : -1; c != -1; c = nextChain[c]) {
        for (int e = chains[c].first; e != -1; e = e == chains[c].last ? -1 : nextEdge[e]) {
            order.push_back(e);
        }
    }
    return order;
}
