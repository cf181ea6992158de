#include "game/ai/WallChains.h"

#include <algorithm>

namespace {

struct wallChain_t {
    int first, last;  // edge positions; the chain runs first -> last through nextEdge
    int startVertex, endVertex;  // dense vertex numbers
};

// The chains that start (or end) at each vertex, as lists in position order. A vertex rarely has more than
// one or two, so the lists are walked.
class zkChainIndex {
public:
    // Works in the caller's storage: one head a vertex, one link a chain.
    zkChainIndex(int* head, int vertices, int* next, int chains) : head(head), next(next) {
        std::fill_n(head, vertices, -1);
        std::fill_n(next, chains, -1);
    }

    void Add(int vertex, int chain) {
        int* link = &head[vertex];
        while (*link != -1 && *link < chain) {
            link = &next[*link];
        }
        next[chain] = *link;
        *link = chain;
    }
    void Remove(int vertex, int chain) {
        int* link = &head[vertex];
        while (*link != chain) {
            link = &next[*link];
        }
        *link = next[chain];
    }
    // The first chain after `after` at the vertex, or -1.
    int FirstAfter(int vertex, int after) const {
        int chain = head[vertex];
        while (chain != -1 && chain <= after) {
            chain = next[chain];
        }
        return chain;
    }
    // The first chain before `before` at the vertex, or -1.
    int FirstBefore(int vertex, int before) const { return head[vertex] < before ? head[vertex] : -1; }

private:
    int* head;
    int* next;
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
    // Vertex numbers made dense, so the index is a pair of arrays.
    std::vector<int> vertices;
    vertices.reserve(2 * static_cast<size_t>(count));
    for (const wallEdgeEnds_t& edge : edges) {
        vertices.push_back(edge.start);
        vertices.push_back(edge.end);
    }
    std::sort(vertices.begin(), vertices.end());
    vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
    const auto dense = [&vertices](int vertex) {
        return static_cast<int>(std::lower_bound(vertices.begin(), vertices.end(), vertex) - vertices.begin());
    };

    const int numVertices = static_cast<int>(vertices.size());
    std::vector<wallChain_t> chains(count);
    // One allocation for the links: the edges of each chain, the array of live chains as a list in position
    // order (both ways), and the two vertex indexes.
    std::vector<int> links(5 * static_cast<size_t>(count) + 2 * static_cast<size_t>(numVertices));
    int* unused = links.data();
    const auto take = [&unused](int size) {
        int* part = unused;
        unused += size;
        return part;
    };
    int* nextEdge = take(count);
    int* nextChain = take(count);
    int* previousChain = take(count);
    int* startHeads = take(numVertices);
    int* startLinks = take(count);
    int* endHeads = take(numVertices);
    int* endLinks = take(count);
    zkChainIndex byStart(startHeads, numVertices, startLinks, count);
    zkChainIndex byEnd(endHeads, numVertices, endLinks, count);
    std::fill_n(nextEdge, count, -1);
    for (int i = count - 1; i >= 0; i--) {
        chains[i] = {i, i, dense(edges[i].start), dense(edges[i].end)};
        nextChain[i] = i + 1 < count ? i + 1 : -1;
        previousChain[i] = i - 1;
        byStart.Add(chains[i].startVertex, i);
        byEnd.Add(chains[i].endVertex, i);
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
