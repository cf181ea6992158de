#ifndef GAME_PHYSICS_CLIP_CLIPSEARCHGRID_H
#define GAME_PHYSICS_CLIP_CLIPSEARCHGRID_H

// The box searches' own grid over the clip world, cut in all three axes.
//
// The clip world's sectors are whole columns of the map: a small box meets
// there every model above and below it, hundreds in a room full of triggers,
// to keep a handful. This grid lists each linked model in the cells its
// linked bounds reach, with those bounds and the number of its link, so a
// search reads only the few models near the box and the clip world can put
// them back into the order of its sector scan. A model that would take more
// than MAX_MODEL_CELLS cells (a map-wide trigger) sits in one list that every
// search reads instead, so a relink never costs more than that.

#include <cstdint>

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"

class zkClipModel;

class zkClipSearchGrid {
public:
    static constexpr int CELLS = 16;  // along the world's longest side
    static constexpr int MAX_MODEL_CELLS = 64;

    struct entry_t {
        zkBounds bounds;     // as the model was linked
        zkClipModel* model;
        uint64_t link;       // the clip world's count of links when it was linked
    };

    explicit zkClipSearchGrid(const zkBounds& worldBounds);
    ~zkClipSearchGrid();
    zkClipSearchGrid(const zkClipSearchGrid&) = delete;
    zkClipSearchGrid& operator=(const zkClipSearchGrid&) = delete;

    void Clear();
    void Add(zkClipModel* model, const zkBounds& bounds, uint64_t link);
    // The bounds must be those the model was added with.
    void Remove(const zkClipModel* model, const zkBounds& bounds);

    // Calls found(entry) for every entry whose bounds touch the box: a model
    // once for each cell of the box it is listed in.
    template <class Found>
    void Search(const zkBounds& box, Found&& found) const;

    // Inclusive, all six tests at once: a search rejects most of what it
    // reads, on any one of them, and a branch per test would be mispredicted.
    // Forced inline, as the sanitizer build would call it for every entry.
    [[gnu::always_inline]] static bool Touch(const zkBounds& a, const zkBounds& b) {
        return ((a.min.x <= b.max.x) & (a.max.x >= b.min.x) & (a.min.y <= b.max.y) & (a.max.y >= b.min.y) &
                (a.min.z <= b.max.z) & (a.max.z >= b.min.z)) != 0;
    }

    // A cell index from a scaled coordinate, clamped to 0..cells - 1 while
    // still a float, so NaN and huge values land in the grid instead of
    // overflowing the conversion; past the clamp the value is positive and the
    // conversion rounds it down.
    [[gnu::always_inline]] static int ClampedCell(float value, int cells) {
        if (!(value > 0.0f)) {
            return 0;
        }
        if (value >= cells - 1) {
            return cells - 1;
        }
        return static_cast<int>(value);
    }

private:
    struct range_t {
        int lo[3];
        int hi[3];
        int Cells() const { return (hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1); }
    };
    range_t Range(const zkBounds& bounds) const;
    zkList<entry_t>& Cell(int x, int y, int z) const { return cells[(z * CELLS + y) * CELLS + x]; }
    template <class Visit>
    void ForCells(const range_t& range, Visit&& visit) const;
    template <class Found>
    static void Scan(const zkList<entry_t>& list, const zkBounds& box, Found& found);

    zkVec3 origin;
    zkVec3 cellsPerUnit;
    zkList<entry_t>* cells;
    zkList<entry_t> oversize;
};

template <class Visit>
void zkClipSearchGrid::ForCells(const range_t& range, Visit&& visit) const {
    for (int z = range.lo[2]; z <= range.hi[2]; z++) {
        for (int y = range.lo[1]; y <= range.hi[1]; y++) {
            for (int x = range.lo[0]; x <= range.hi[0]; x++) {
                visit(Cell(x, y, z));
            }
        }
    }
}

template <class Found>
void zkClipSearchGrid::Scan(const zkList<entry_t>& list, const zkBounds& box, Found& found) {
    for (int i = 0; i < list.Num(); i++) {
        if (Touch(list[i].bounds, box)) {
            found(list[i]);
        }
    }
}

template <class Found>
void zkClipSearchGrid::Search(const zkBounds& box, Found&& found) const {
    Scan(oversize, box, found);
    ForCells(Range(box), [&](const zkList<entry_t>& cell) { Scan(cell, box, found); });
}

#endif
