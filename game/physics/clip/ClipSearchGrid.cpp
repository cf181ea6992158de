#include "game/physics/clip/ClipSearchGrid.h"

#include <cmath>

zkClipSearchGrid::zkClipSearchGrid(const zkBounds& worldBounds)
    : origin(worldBounds.min), cells(new zkList<entry_t>[CELLS * CELLS * CELLS]) {
    // Cubes, CELLS of them along the longest side: a flat map gets few cells
    // in z instead of slices so thin that every model stands in dozens.
    const zkVec3 size = worldBounds.max - worldBounds.min;
    const float longest = std::fmax(std::fmax(size.x, size.y), size.z);
    const float scale = longest > 0.0f ? CELLS / longest : 1.0f;
    cellsPerUnit.Set(scale, scale, scale);
}

zkClipSearchGrid::~zkClipSearchGrid() { delete[] cells; }

void zkClipSearchGrid::Clear() {
    for (int i = 0; i < CELLS * CELLS * CELLS; i++) {
        cells[i].Clear();
    }
    oversize.Clear();
}

zkClipSearchGrid::range_t zkClipSearchGrid::Range(const zkBounds& bounds) const {
    range_t range;
    for (int i = 0; i < 3; i++) {
        range.lo[i] = ClampedCell((bounds.min[i] - origin[i]) * cellsPerUnit[i], CELLS);
        range.hi[i] = ClampedCell((bounds.max[i] - origin[i]) * cellsPerUnit[i], CELLS);
    }
    return range;
}

void zkClipSearchGrid::Add(zkClipModel* model, const zkBounds& bounds, uint64_t link) {
    const range_t range = Range(bounds);
    const entry_t entry{bounds, model, link};
    if (range.Cells() > MAX_MODEL_CELLS) {
        oversize.Append(entry);
        return;
    }
    ForCells(range, [&entry](zkList<entry_t>& cell) { cell.Append(entry); });
}

void zkClipSearchGrid::Remove(const zkClipModel* model, const zkBounds& bounds) {
    const range_t range = Range(bounds);
    auto remove = [model](zkList<entry_t>& list) {
        for (int i = list.Num() - 1; i >= 0; i--) {
            if (list[i].model == model) {
                // Order within a cell does not matter: the last entry fills the gap.
                list[i] = list[list.Num() - 1];
                list.RemoveIndex(list.Num() - 1);
                return;
            }
        }
    };
    if (range.Cells() > MAX_MODEL_CELLS) {
        remove(oversize);
        return;
    }
    ForCells(range, remove);
}
