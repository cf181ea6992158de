/*
 * Turns the glyph table into a white sheet with ink in its alpha, plus a binary table of metrics.
 * BuildFontSize reads every glyph, has Pack place them, then draws each one and writes its record.
 * Packing must come first: it sets the glyph positions and the used height, which fixes the sheet
 * height that the vertical texture coordinates are divided by.
 */
#include "data/generator/FontSheets.h"

#include <algorithm>
#include <cstring>

#include "data/generator/Glyphs.h"

namespace {

constexpr int SHEET_WIDTH = 256;
constexpr int MAX_SHEET_HEIGHT = 256;
constexpr int PADDING = 1;
constexpr int SPACE_ADVANCE = 3;

// The first and last values start inverted, so the first inked cell sets all four through min and
// max. Until then lastColumn stays -1, which is what Empty tests.
struct glyphInk_t {
    int code = 0;
    bool rows[GLYPH_ROWS][GLYPH_COLUMNS] = {};
    int firstColumn = GLYPH_COLUMNS, lastColumn = -1;
    int firstRow = GLYPH_ROWS, lastRow = -1;
    int x = 0, y = 0;  // place on the sheet, in pixels

    bool Empty() const { return lastColumn < 0; }
    int Columns() const { return Empty() ? 0 : lastColumn - firstColumn + 1; }
    int Rows() const { return Empty() ? 0 : lastRow - firstRow + 1; }
};

// A '/' starts the next row, '#' is ink and any other character a blank cell. "..#/.##" gives
// columns 1 to 2 and rows 0 to 1. A null or empty text leaves the glyph empty, and cells beyond
// the grid are dropped.
glyphInk_t ReadGlyph(int code) {
    glyphInk_t g;
    g.code = code;
    const char* p = GlyphRows(code);
    for (int row = 0, column = 0; p != nullptr && *p != '\0' && row < GLYPH_ROWS; p++) {
        if (*p == '/') {
            row++;
            column = 0;
            continue;
        }
        if (*p == '#' && column < GLYPH_COLUMNS) {
            g.rows[row][column] = true;
            g.firstColumn = std::min(g.firstColumn, column);
            g.lastColumn = std::max(g.lastColumn, column);
            g.firstRow = std::min(g.firstRow, row);
            g.lastRow = std::max(g.lastRow, row);
        }
        column++;
    }
    return g;
}

// Stores the low byte first whatever the host's byte order. The vector must already reach offset +
// 4.
void PutFloat(std::vector<uint8_t>& out, size_t offset, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    for (int i = 0; i < 4; i++) {
        out[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// Shelf packing, tallest first; returns the height used or -1 when it overflows.
int Pack(std::vector<glyphInk_t>& glyphs, int scale) {
    // Pointers into the caller's vector: sorting them leaves the glyphs in code order while the
    // positions still land in the originals.
    std::vector<glyphInk_t*> order;
    for (glyphInk_t& g : glyphs) {
        if (!g.Empty()) {
            order.push_back(&g);
        }
    }
    // The stable sort keeps glyphs of equal height in code order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(),
                     [](const glyphInk_t* a, const glyphInk_t* b) { return a->Rows() > b->Rows(); });
    int x = 0, y = 0, shelfHeight = 0;
    for (glyphInk_t* g : order) {
        const int w = g->Columns() * scale + 2 * PADDING;
        const int h = g->Rows() * scale + 2 * PADDING;
        // A glyph that ends exactly at the sheet's width still fits; at x 250 a width of 8 would
        // reach 258 and opens a new shelf.
        if (x + w > SHEET_WIDTH) {
            x = 0;
            y += shelfHeight;
            shelfHeight = 0;
        }
        g->x = x + PADDING;
        g->y = y + PADDING;
        x += w;
        shelfHeight = std::max(shelfHeight, h);
    }
    const int used = y + shelfHeight;
    return used <= MAX_SHEET_HEIGHT ? used : -1;
}

int PowerOfTwoAtLeast(int v) {
    int p = 1;
    while (p < v) {
        p *= 2;
    }
    return p;
}

}  // namespace

bool BuildFontSize(int pointSize, zkFontSize& out) {
    const int scale = pointSize == 12 ? 1 : pointSize == 24 ? 2 : 4;
    std::vector<glyphInk_t> glyphs;
    for (int code = GLYPH_FIRST; code <= GLYPH_LAST; code++) {
        glyphs.push_back(ReadGlyph(code));
    }
    const int used = Pack(glyphs, scale);
    // Leaves before `out` is touched, so a failure keeps its former contents.
    if (used < 0) {
        return false;
    }
    const int sheetHeight = PowerOfTwoAtLeast(used);
    out.pointSize = pointSize;
    out.sheet = zkDataImage(SHEET_WIDTH, sheetHeight);
    // Transparent white rather than black, so filtering at a glyph's edge does not darken it.
    out.sheet.Fill({1.0f, 1.0f, 1.0f, 0.0f});
    out.table.assign(FONTDAT_BYTES, 0);
    for (const glyphInk_t& g : glyphs) {
        // Records are indexed by character code; codes without a glyph keep their zeros.
        const size_t record = static_cast<size_t>(g.code) * FONTDAT_RECORD_BYTES;
        if (g.Empty()) {
            PutFloat(out.table, record + 8, static_cast<float>(SPACE_ADVANCE * scale));
            continue;
        }
        for (int row = g.firstRow; row <= g.lastRow; row++) {
            for (int column = g.firstColumn; column <= g.lastColumn; column++) {
                if (g.rows[row][column]) {
                    const int px = g.x + (column - g.firstColumn) * scale;
                    const int py = g.y + (row - g.firstRow) * scale;
                    out.sheet.BlendRect(px, py, px + scale, py + scale, {1.0f, 1.0f, 1.0f, 1.0f});
                }
            }
        }
        // Sizes and advance are in sheet pixels, the advance with one blank glyph column added: 5
        // columns at scale 2 give a width of 10 and an advance of 12.
        const int w = g.Columns() * scale, h = g.Rows() * scale;
        PutFloat(out.table, record + 0, static_cast<float>(w));
        PutFloat(out.table, record + 4, static_cast<float>(h));
        PutFloat(out.table, record + 8, static_cast<float>(w + scale));
        // Distance from the baseline up to the top of the ink, as the blank rows above it were
        // cropped.
        PutFloat(out.table, record + 16, static_cast<float>((GLYPH_BASELINE - g.firstRow) * scale));
        PutFloat(out.table, record + 20, static_cast<float>(g.x) / SHEET_WIDTH);
        PutFloat(out.table, record + 24, static_cast<float>(g.y) / sheetHeight);
        PutFloat(out.table, record + 28, static_cast<float>(g.x + w) / SHEET_WIDTH);
        PutFloat(out.table, record + 32, static_cast<float>(g.y + h) / sheetHeight);
    }
    return true;
}
