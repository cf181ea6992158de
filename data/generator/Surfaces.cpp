/*
 * Paints 256 x 256 diffuse, specular and normal maps for brick, tile, metal, plaster and a ladder.
 * Each maker loops over the texels, writes colours and a height together, and only then derives
 * the normal map from the finished height field, because a normal needs its neighbours' heights.
 * Noise lattices and cell grids fit the size a whole number of times so that the patterns repeat.
 * Random draws happen before the texel loops, noise first and tints after, so reordering them
 * changes the picture for a given seed.
 */
#include "data/generator/Surfaces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/generator/GeneratorMath.h"

namespace {

constexpr int SIZE = 256;

// Smoothstep: keeps 0, 0.5 and 1 in place and is flat at both ends, so blended noise cells meet
// without creases.
float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

zkDataColor Shade(const zkDataColor& c, float k) { return {c.r * k, c.g * k, c.b * k, 1.0f}; }

zkDataColor Grey(float v) { return {v, v, v, 1.0f}; }

// Sum of two octaves, each wrapping over the field.
zkDataField TwoOctaves(int cells, zkDataRandom& random) {
    // The coarse lattice is drawn before the fine one, and that order is part of the result. The
    // weights add up to 1, so the sum keeps the 0 to 1 range of its inputs.
    const zkDataField coarse = ValueNoise(SIZE, cells, random);
    const zkDataField fine = ValueNoise(SIZE, cells * 4, random);
    zkDataField out(SIZE, SIZE);
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            out.At(x, y) = coarse.At(x, y) * 0.7f + fine.At(x, y) * 0.3f;
        }
    }
    return out;
}

// Distance from a texel to the nearest edge of its cell in a grid of
// cellWidth x cellHeight cells whose rows shift by rowShift.
float EdgeDistance(int x, int y, int cellWidth, int cellHeight, int rowShift) {
    // Rows are counted from y = 0, so y must not be negative; x may be, as the double remainder
    // brings it back into the cell.
    const int row = y / cellHeight;
    const int shiftedX = x + row * rowShift;
    const int cx = ((shiftedX % cellWidth) + cellWidth) % cellWidth;
    const int cy = y % cellHeight;
    // Measured from the texel's centre, so the result is at least 0.5. In a cell 64 wide, columns
    // 0 and 63 both give 0.5 and column 32 gives 31.5.
    const float dx = std::min(cx + 0.5f, cellWidth - cx - 0.5f);
    const float dy = std::min(cy + 0.5f, cellHeight - cy - 0.5f);
    return std::min(dx, dy);
}

int CellIndex(int x, int y, int cellWidth, int cellHeight, int rowShift, int cellsPerRow) {
    const int row = y / cellHeight;
    // Wrapping the column gives both halves of a cell cut by the texture's side the same index.
    // For bricks, row 1 is shifted by 32: x = 240 gives 272 / 64 = 4, which wraps to 0, the column
    // x = 0 also gets. Both halves then share one tint.
    const int column = (((x + row * rowShift) / cellWidth) % cellsPerRow + cellsPerRow) % cellsPerRow;
    return row * cellsPerRow + column;
}

}  // namespace

// Interpolates a random cells x cells lattice over the field. It draws cells * cells numbers, row
// by row, and cells must be at least 1.
zkDataField ValueNoise(int size, int cells, zkDataRandom& random) {
    std::vector<float> lattice(cells * cells);
    for (float& v : lattice) {
        v = random.Unit();
    }
    // The remainder makes the noise tile. With size 256 and 8 cells, x = 255 lies at 7.97 and
    // blends lattice column 7 with column 8, which wraps to column 0.
    auto at = [&](int x, int y) { return lattice[(y % cells) * cells + (x % cells)]; };
    zkDataField out(size, size);
    const float step = static_cast<float>(cells) / size;
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const float fx = x * step;
            const float fy = y * step;
            const int ix = static_cast<int>(fx);
            const int iy = static_cast<int>(fy);
            const float tx = Smooth(fx - ix);
            const float ty = Smooth(fy - iy);
            // Blends along x on the two lattice rows around the texel, then between those rows
            // along y.
            const float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
            const float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
            out.At(x, y) = top + (bottom - top) * ty;
        }
    }
    return out;
}

zkDataImage NormalMapFromHeight(const zkDataField& height, float bumpiness) {
    zkDataImage out(height.Width(), height.Height());
    for (int y = 0; y < height.Height(); y++) {
        for (int x = 0; x < height.Width(); x++) {
            // Half the difference between the two neighbours is the slope. At the borders this
            // reads column -1 and column Width(), so At has to accept coordinates one step
            // outside.
            const float ds = (height.At(x + 1, y) - height.At(x - 1, y)) * 0.5f * bumpiness;
            const float dt = (height.At(x, y + 1) - height.At(x, y - 1)) * 0.5f * bumpiness;
            const float length = std::sqrt(ds * ds + dt * dt + 1.0f);
            // The normal (-ds, -dt, 1) is scaled to unit length and packed from -1..1 into 0..1.
            // Flat ground gives (0.5, 0.5, 1); a slope of 1 along x gives about (0.15, 0.5, 0.85).
            out.Set(x, y, {(-ds / length + 1.0f) * 0.5f, (-dt / length + 1.0f) * 0.5f, (1.0f / length + 1.0f) * 0.5f, 1.0f});
        }
    }
    return out;
}

zkSurfaceMaps MakeBricks(zkDataRandom& random) {
    // Each side of a brick gives up 3 texels, so a joint is 6 wide. Eight rows shifted by 32 add
    // up to 256, four whole bricks, so the bond also joins from top to bottom.
    constexpr int BRICK_W = 64, BRICK_H = 32, SHIFT = 32, MORTAR = 3;
    const zkDataField grain = TwoOctaves(16, random);
    // One tint per brick, 8 rows of 4; the size must follow the brick dimensions, since CellIndex
    // looks it up unchecked.
    std::vector<float> tint(8 * 4);
    for (float& t : tint) {
        t = random.Range(0.75f, 1.05f);
    }
    zkDataField height(SIZE, SIZE);
    zkSurfaceMaps maps{zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE)};
    const zkDataColor brick{0.55f, 0.24f, 0.16f, 1.0f};
    const zkDataColor mortar{0.55f, 0.53f, 0.5f, 1.0f};
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            const float edge = EdgeDistance(x, y, BRICK_W, BRICK_H, SHIFT);
            const float g = grain.At(x, y);
            if (edge < MORTAR) {
                height.At(x, y) = g * 0.8f;
                maps.diffuse.Set(x, y, Shade(mortar, 0.8f + 0.3f * g));
                maps.specular.Set(x, y, Grey(0.05f));
            } else {
                // Ramps up over the first 2 texels inside the mortar: 0.25 at an edge distance of
                // 3.5, full from 5 on. Brick starts at height 2 while mortar stays below 0.8, so
                // the joints are always recessed.
                const float bevel = std::min(edge - MORTAR, 2.0f) / 2.0f;
                height.At(x, y) = 2.0f + 2.0f * bevel + g * 1.5f;
                const float k = tint[CellIndex(x, y, BRICK_W, BRICK_H, SHIFT, SIZE / BRICK_W)] * (0.8f + 0.35f * g);
                maps.diffuse.Set(x, y, Shade(brick, k));
                maps.specular.Set(x, y, Grey(0.12f + 0.1f * g));
            }
        }
    }
    maps.normal = NormalMapFromHeight(height, 1.5f);
    return maps;
}

zkSurfaceMaps MakeTiles(zkDataRandom& random) {
    constexpr int TILE = 64, GROUT = 2;
    const zkDataField grain = TwoOctaves(32, random);
    // Four rows of four tiles, matching SIZE / TILE in both directions.
    std::vector<float> tint(16);
    for (float& t : tint) {
        t = random.Range(0.85f, 1.0f);
    }
    zkDataField height(SIZE, SIZE);
    zkSurfaceMaps maps{zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE)};
    const zkDataColor glaze{0.78f, 0.76f, 0.66f, 1.0f};
    const zkDataColor grout{0.3f, 0.3f, 0.3f, 1.0f};
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            const float edge = EdgeDistance(x, y, TILE, TILE, 0);
            const float g = grain.At(x, y);
            if (edge < GROUT) {
                height.At(x, y) = 0.0f;
                maps.diffuse.Set(x, y, Shade(grout, 0.9f + 0.2f * g));
                maps.specular.Set(x, y, Grey(0.04f));
            } else {
                const float bevel = std::min(edge - GROUT, 3.0f) / 3.0f;
                // The grain adds just 0.1 here against 1.5 on brick, so the glaze stays smooth
                // apart from its bevelled rim.
                height.At(x, y) = 2.5f * bevel + 0.1f * g;
                const float k = tint[CellIndex(x, y, TILE, TILE, 0, SIZE / TILE)] * (0.95f + 0.1f * g);
                maps.diffuse.Set(x, y, Shade(glaze, k));
                maps.specular.Set(x, y, Grey(0.55f + 0.1f * g));
            }
        }
    }
    maps.normal = NormalMapFromHeight(height, 1.0f);
    return maps;
}

zkSurfaceMaps MakeMetal(zkDataRandom& random) {
    constexpr int PANEL = 128, SEAM = 2, RIVET_INSET = 8;
    const zkDataField scratches = ValueNoise(SIZE, 64, random);
    const zkDataField stains = ValueNoise(SIZE, 8, random);
    zkDataField height(SIZE, SIZE);
    zkSurfaceMaps maps{zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE)};
    const zkDataColor steel{0.46f, 0.5f, 0.55f, 1.0f};
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            const float edge = EdgeDistance(x, y, PANEL, PANEL, 0);
            // Brushed along s: the fine noise is stretched across the rows.
            const float brushed = scratches.At(x / 8, y);
            const float stain = stains.At(x, y);
            const int px = x % PANEL, py = y % PANEL;
            // Folding each panel about its middle puts a rivet in all four corners from one
            // formula, centred 8 texels in from the sides.
            const int rx = std::min(px, PANEL - 1 - px), ry = std::min(py, PANEL - 1 - py);
            const float rivetDx = static_cast<float>(rx - RIVET_INSET), rivetDy = static_cast<float>(ry - RIVET_INSET);
            // Falls from 1 at the centre to 0 at a radius of 3; the square root taken below turns
            // that into a round dome 2 high. The max keeps the root's argument from going
            // negative.
            const float rivet = std::max(0.0f, 1.0f - (rivetDx * rivetDx + rivetDy * rivetDy) / 9.0f);
            float h = 1.0f + 0.15f * brushed + 2.0f * std::sqrt(rivet);
            // Applied last so the seam overrides the brushing. Rivets reach no nearer than 5
            // texels to the side and are never cut.
            if (edge < SEAM) {
                h = 0.0f;
            }
            height.At(x, y) = h;
            const float k = 0.75f + 0.2f * brushed + 0.15f * stain;
            maps.diffuse.Set(x, y, edge < SEAM ? Grey(0.12f) : Shade(steel, k));
            maps.specular.Set(x, y, Grey(edge < SEAM ? 0.1f : 0.6f + 0.3f * brushed - 0.2f * stain));
        }
    }
    maps.normal = NormalMapFromHeight(height, 1.0f);
    return maps;
}

zkSurfaceMaps MakePlaster(zkDataRandom& random) {
    const zkDataField lumps = TwoOctaves(8, random);
    const zkDataField pores = ValueNoise(SIZE, 128, random);
    zkDataField height(SIZE, SIZE);
    zkSurfaceMaps maps{zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE)};
    const zkDataColor plaster{0.8f, 0.77f, 0.7f, 1.0f};
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            // Broad lumps carry the relief and also shade the colour, while the fine pores add
            // slight roughness and vary only the shine.
            height.At(x, y) = 3.0f * lumps.At(x, y) + 0.4f * pores.At(x, y);
            maps.diffuse.Set(x, y, Shade(plaster, 0.85f + 0.15f * lumps.At(x, y)));
            maps.specular.Set(x, y, Grey(0.06f + 0.04f * pores.At(x, y)));
        }
    }
    maps.normal = NormalMapFromHeight(height, 1.0f);
    return maps;
}

zkSurfaceMaps MakeLadder() {
    // Once across the ladder's width: a rail down each edge, a rung every 32 rows over a dark backing.
    constexpr int RAIL = 24, RUNG_EVERY = 32, RUNG = 8;
    zkDataField height(SIZE, SIZE);
    zkSurfaceMaps maps{zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE), zkDataImage(SIZE, SIZE)};
    const zkDataColor steel{0.5f, 0.52f, 0.5f, 1.0f};
    for (int y = 0; y < SIZE; y++) {
        for (int x = 0; x < SIZE; x++) {
            const bool rail = x < RAIL || x >= SIZE - RAIL;
            const bool rung = y % RUNG_EVERY < RUNG;
            if (!rail && !rung) {
                height.At(x, y) = 0.0f;
                maps.diffuse.Set(x, y, Grey(0.08f));
                maps.specular.Set(x, y, Grey(0.02f));
                continue;
            }
            // Rounded across: brightest along the middle of a rail or a rung.
            const float across = rail ? static_cast<float>(std::min(x, SIZE - 1 - x)) / (RAIL - 1)
                                      : static_cast<float>(y % RUNG_EVERY) / (RUNG - 1);
            const float round = std::sin(across * PI);
            // Even the rim of a bar stands 2 above the backing, so its outline shows up in the
            // normal map.
            height.At(x, y) = 2.0f + 2.0f * round;
            maps.diffuse.Set(x, y, Shade(steel, 0.7f + 0.3f * round));
            maps.specular.Set(x, y, Grey(0.4f + 0.3f * round));
        }
    }
    maps.normal = NormalMapFromHeight(height, 1.0f);
    return maps;
}
