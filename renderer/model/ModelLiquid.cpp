/*
 * Simulates water heights on a grid and turns them into a triangle surface for each view. Loading
 * parses the text file, builds the flat vertex template, the indexes and the deform setup, and
 * then Reset points page1 and page2 at the two halves of one height array. InstantiateDynamicModel
 * advances the simulation towards the view's time in whole fixed steps, blends the two pages into
 * the template and copies that into a new snapshot. Clock and heights belong to the model, so
 * views asking for snapshots share them and move them on for each other.
 */
#include "renderer/model/ModelLiquid.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "baselib/core/TimeUnits.h"
#include "baselib/math/Math.h"
#include "baselib/math/Random.h"
#include "baselib/parse/Lexer.h"
#include "baselib/parse/Parser.h"
#include "baselib/parse/Token.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "renderer/RenderCVars.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/geometry/TriSurface.h"

namespace {

constexpr int LIQUID_PARSER_FLAGS = LexFlag_NoStringEscapes | LexFlag_AllowPathNames;
constexpr float MAX_UPDATES_PER_SECOND = 60.0f;
constexpr float BOUNDS_HEIGHT_FACTOR = 10.0f;
// The largest grid a file may ask for. Every vertex is simulated and copied
// into a new surface each frame, and the surface's arrays are sized in int
// bytes: a million vertices is far past any water surface and far inside
// those limits.
constexpr int64_t MAX_LIQUID_VERTS = 1 << 20;
// Times in milliseconds are kept within this size, so a time plus a delay
// or an interval stays an int.
constexpr float MAX_TIME_MS = 1.0e9f;

// The file's seconds as whole milliseconds (truncated), clamped to the time
// range; no number counts as 0.
float ClampedMilliseconds(float seconds) {
    const float ms = seconds * MS_PER_SECOND;
    // Tested before the clamp, because a NaN passes through std::clamp unchanged and its later
    // cast to int would be undefined.
    if (std::isnan(ms)) {
        return 0.0f;
    }
    return std::trunc(std::clamp(ms, -MAX_TIME_MS, MAX_TIME_MS));
}

// The grid column or row of a model coordinate, truncated; anything beyond
// -1 or limit (or no number) clamps to it, which the caller treats as the
// outside value it is.
int GridIndex(float value, int limit) {
    // The negated comparison also catches NaN. Both range tests come before the cast, which is
    // undefined for a float outside int; -0.5 gets past them and truncates to 0.
    if (!(value > -1.0f)) {
        return -1;
    }
    if (value >= static_cast<float>(limit)) {
        return limit;
    }
    return static_cast<int>(value);
}

bool Is(const zkToken& token, const char* key) {
    return zkStr::CompareNoCase(token.text.c_str(), key) == 0;
}

}  // namespace

zkRenderModelLiquid::zkRenderModelLiquid() {
    shader = declManager->FindMaterial(nullptr);
}

zkRenderModelLiquid::~zkRenderModelLiquid() { FreeDeformInfo(); }

// Clearing the pointer makes repeated calls harmless and marks the model as not loaded, which
// InstantiateDynamicModel tests.
void zkRenderModelLiquid::FreeDeformInfo() {
    if (deformInfo != nullptr) {
        R_FreeDeformSetup(deformInfo);
        deformInfo = nullptr;
    }
}

// Reads the key/value pairs; false (after the parser's warning) for any
// message that turns the model into the default one.
bool zkRenderModelLiquid::ParseFile(const char* fileName) {
    zkParser parser(LIQUID_PARSER_FLAGS);
    if (!parser.LoadFile(fileName)) {
        return false;
    }
    // Totals used when the file names no size: on a first load 32 vertices * 256 = 8192 units per
    // side.
    float size_x = static_cast<float>(verts_x) * scale_x;
    float size_y = static_cast<float>(verts_y) * scale_y;
    zkToken token;
    while (parser.ReadToken(&token)) {
        if (Is(token, "seed")) {
            seed = parser.ParseInt();
        } else if (Is(token, "size_x")) {
            size_x = parser.ParseFloat();
        } else if (Is(token, "size_y")) {
            size_y = parser.ParseFloat();
        } else if (Is(token, "verts_x") || Is(token, "verts_y")) {
            const float count = parser.ParseFloat();
            // Two is the least because the spacing and the texture coordinates divide by the count
            // minus 1. The negation refuses NaN as well.
            if (!(count >= 2.0f)) {
                parser.Warning("Invalid # of verts.  Using default model.");
                return false;
            }
            // Compared as a float, since casting a value beyond int first would be undefined.
            if (count > static_cast<float>(MAX_LIQUID_VERTS)) {
                parser.Warning("Too many verts (%g).  Using default model.", static_cast<double>(count));
                return false;
            }
            (Is(token, "verts_x") ? verts_x : verts_y) = static_cast<int>(count);
        } else if (Is(token, "liquid_type")) {
            const int type = parser.ParseInt();
            if (type < 1 || type > 3) {
                parser.Warning("Invalid liquid_type.  Using default model.");
                return false;
            }
            // The file numbers the types from 1, the switch in WaveStep from 0.
            liquid_type = type - 1;
        } else if (Is(token, "density")) {
            density = parser.ParseFloat();
        } else if (Is(token, "drop_height")) {
            drop_height = parser.ParseFloat();
        } else if (Is(token, "drop_radius")) {
            drop_radius = parser.ParseInt();
        } else if (Is(token, "drop_delay")) {
            drop_delay = ClampedMilliseconds(parser.ParseFloat());
        } else if (Is(token, "shader")) {
            parser.ReadToken(&token);
            shader = declManager->FindMaterial(token.text.c_str());
        } else if (Is(token, "update_rate")) {
            const float rate = parser.ParseFloat();
            if (rate <= 0.0f || rate > MAX_UPDATES_PER_SECOND) {
                parser.Warning("Invalid update_rate.  Must be between 0 and 60.  Using default model.");
                return false;
            }
            // The step length in whole milliseconds: 60 updates per second give 16, 30 give 33.
            // Very small rates are cut off so that the result fits an int.
            update_rate = static_cast<int>(std::min(MS_PER_SECOND / rate, MAX_TIME_MS));
        } else {
            parser.Warning("Unknown parameter '%s'.  Using default model.", token.text.c_str());
            return false;
        }
    }
    // Each side may pass its own check while the product does not: 2048 x 1024 is twice the limit.
    // The product is taken in 64 bits because two sides at the limit would overflow an int.
    if (static_cast<int64_t>(verts_x) * verts_y > MAX_LIQUID_VERTS) {
        parser.Warning("Grid of %i x %i verts is larger than %i.  Using default model.", verts_x, verts_y,
                       static_cast<int>(MAX_LIQUID_VERTS));
        return false;
    }
    // A side of n vertices has n - 1 gaps, so 512 units over 33 vertices give a spacing of 16.
    // This waits until the whole file is read, so sizes and counts may come in either order.
    scale_x = size_x / static_cast<float>(verts_x - 1);
    scale_y = size_y / static_cast<float>(verts_y - 1);
    return true;
}

void zkRenderModelLiquid::BuildGrid() {
    const size_t count = static_cast<size_t>(verts_x) * static_cast<size_t>(verts_y);
    // Both pages share this array. Assigning may move it, so page pointers from an earlier load
    // must not be used until Reset has set them again.
    heights.assign(2 * count, 0.0f);
    verts.assign(count, zkDrawVert{});
    for (int y = 0; y < verts_y; y++) {
        for (int x = 0; x < verts_x; x++) {
            zkDrawVert& v = verts[static_cast<size_t>(y * verts_x + x)];
            std::memset(static_cast<void*>(&v), 0, sizeof(v));
            v.xyz.Set(static_cast<float>(x) * scale_x, static_cast<float>(y) * scale_y, 0.0f);
            v.st.Set(static_cast<float>(x) / static_cast<float>(verts_x - 1),
                     -static_cast<float>(y) / static_cast<float>(verts_y - 1));
        }
    }
    indexes.clear();
    indexes.reserve(static_cast<size_t>(verts_y - 1) * static_cast<size_t>(6 * verts_x - 6));
    for (int y = 0; y < verts_y - 1; y++) {
        for (int x = 1; x < verts_x; x++) {
            // Two triangles per cell that share the edge a-c and wind the same way. With verts_x =
            // 4, the first cell has a = 1, b = 0, c = 4, d = 5 and gives 1, 0, 4 and 4, 5, 1.
            const int a = y * verts_x + x;
            const int b = a - 1;
            const int c = b + verts_x;
            const int d = a + verts_x;
            indexes.insert(indexes.end(), {a, b, c, c, d, a});
        }
    }
    // Releases the setup of an earlier load before its pointer is overwritten.
    FreeDeformInfo();
    deformInfo = R_BuildDeformSetup(static_cast<int>(verts.size()), verts.data(), static_cast<int>(indexes.size()),
                                    indexes.data(), true);
    // A fixed allowance around the rest level, not measured from the simulation: a drop_height of
    // 4 gives -40 to 40. Snapshots carry their own measured bounds.
    const float reach = BOUNDS_HEIGHT_FACTOR * std::fabs(drop_height);
    bounds.Clear();
    bounds.AddPoint(zkVec3(0.0f, 0.0f, -reach));
    bounds.AddPoint(zkVec3(static_cast<float>(verts_x - 1) * scale_x, static_cast<float>(verts_y - 1) * scale_y,
                           reach));
}

void zkRenderModelLiquid::InitFromFile(const char* fileName) {
    name = fileName;
    if (!ParseFile(fileName)) {
        DropGrid();
        BuildDefaultBox();
        return;
    }
    BuildGrid();
    long long stamp = 0;
    fileSystem->ReadFile(fileName, nullptr, &stamp);
    timestamp = stamp;
    // Has to follow BuildGrid, whose new array the page pointers are set into.
    Reset();
}

// A refused file may have changed the grid size before its error: the grid
// of an earlier load no longer fits it, and no water is drawn.
void zkRenderModelLiquid::DropGrid() {
    FreeDeformInfo();
    heights.clear();
    verts.clear();
    indexes.clear();
    // DisplaceSurfaceUnderBounds tests page1 before writing; left alone, it would still point into
    // the discarded heights.
    page1 = nullptr;
    page2 = nullptr;
}

void zkRenderModelLiquid::Reset() {
    const size_t count = static_cast<size_t>(verts_x) * static_cast<size_t>(verts_y);
    // Without a grid the array is empty whatever the counts say, so the pages stay null.
    if (heights.size() < 2 * count) {
        return;
    }
    // Restarting from the seed makes a reset model repeat the same sequence of drops.
    randomState = seed;
    nextDropTime = 0;
    time = 0;
    page1 = heights.data();
    page2 = heights.data() + count;
    std::fill(heights.begin(), heights.end(), 0.0f);
    for (zkDrawVert& v : verts) {
        v.xyz.z = 0.0f;
    }
}

int zkRenderModelLiquid::NextRandom(int below) {
    // The multiplication is unsigned because overflow of a signed int is undefined. Seed 0 gives
    // state 1 on the first call.
    randomState = static_cast<int>(static_cast<unsigned>(randomState) * zkRandom::MULTIPLIER + 1u);
    return (randomState & zkRandom::MAX_RAND) % below;
}

// In 64 bits: the radius is the file's, any int. Random values stay below
// 0x8000, so a span clamped to the int range draws the same numbers.
int64_t zkRenderModelLiquid::RandomDropCoordinate(int vertexCount) {
    const int64_t r = drop_radius;
    const int64_t span = vertexCount - 2 * r - 1;
    // Keeps the whole drop on the grid when it fits: 32 vertices and radius 4 give a span of 23
    // and centres 5 to 27. When it does not fit, the centre is r + 1 and no random number is used
    // up.
    return span > 0 ? r + 1 + NextRandom(static_cast<int>(std::min<int64_t>(span, INT_MAX))) : r + 1;
}

// Only the grid's interior rows and columns change, so the loops run over
// those alone, whatever the radius.
void zkRenderModelLiquid::AddDrop(int64_t x, int64_t y, float* page) {
    const int64_t r = drop_radius;
    const float radiusSqr = static_cast<float>(r * r);
    // Offsets from the centre, cut so that y + i stays within 1 to verts_y - 2. Radius 40 on 32
    // rows has its centre at 41 and runs from -40 to -11, which is rows 1 to 30. A negative radius
    // leaves the range empty.
    const int64_t firstRow = std::max(-r, 1 - y);
    const int64_t lastRow = std::min(r, verts_y - 2 - y);
    const int64_t firstColumn = std::max(-r, 1 - x);
    const int64_t lastColumn = std::min(r, verts_x - 2 - x);
    for (int64_t i = firstRow; i <= lastRow; i++) {
        const int64_t row = y + i;
        for (int64_t j = firstColumn; j <= lastColumn; j++) {
            const int64_t column = x + j;
            const int64_t distSqr = i * i + j * j;
            // Also skips the centre when the radius is 0, so the division below never has a zero
            // divisor.
            if (static_cast<float>(distSqr) >= radiusSqr) {
                continue;
            }
            // A quarter cosine, 1 at the centre and 0 at the rim. At distance 2 of radius 4 it is
            // cos(45 degrees) = 0.71, which adds about 2.83 for a drop_height of 4.
            const float falloff = std::cos(std::sqrt(static_cast<float>(distSqr) / radiusSqr) * zkMath::PI * 0.5f);
            page[row * verts_x + column] += falloff * drop_height;
        }
    }
}

// Interior vertices of page1 from the 3 x 3 neighbourhoods of page2; the
// border never changes.
void zkRenderModelLiquid::WaveStep() {
    for (int y = 1; y < verts_y - 1; y++) {
        for (int x = 1; x < verts_x - 1; x++) {
            float ring = 0.0f;
            for (int i = -1; i <= 1; i++) {
                for (int j = -1; j <= 1; j++) {
                    if (i != 0 || j != 0) {
                        ring += page2[(y + i) * verts_x + x + j];
                    }
                }
            }
            const float centre = page2[y * verts_x + x];
            // Until it is overwritten, this holds the height one step older than page2. Types 0
            // and 1 subtract it, which is what keeps a wave moving.
            float& out = page1[y * verts_x + x];
            // Apart from density, each formula keeps a level area of height h level: 9h * 2/9 - h,
            // 8h / 4 - h and 9h / 9 all equal h. A density below 1 therefore damps the water
            // towards rest.
            switch (liquid_type) {
            case 0:
                out = ((ring + centre) * (2.0f / 9.0f) - out) * density;
                break;
            case 1:
                out = (ring * 0.25f - out) * density;
                break;
            // A plain average of the nine cells that ignores the older page, so bumps spread and
            // fade instead of oscillating.
            default:
                out = (ring + centre) * (1.0f / 9.0f) * density;
                break;
            }
        }
    }
}

void zkRenderModelLiquid::Update() {
    time += update_rate;
    // The newest heights become the source page2, and the older page becomes the one WaveStep
    // reads once more and overwrites.
    std::swap(page1, page2);
    // Reset leaves nextDropTime at 0, so the first step makes a drop. With the default times that
    // is at 33, and the next comes at 1056, the first step past 1033.
    if (nextDropTime < time) {
        const int64_t x = RandomDropCoordinate(verts_x);
        const int64_t y = RandomDropCoordinate(verts_y);
        // Added to the source page after the swap, so this same step already spreads it.
        AddDrop(x, y, page2);
        nextDropTime = time + static_cast<int>(drop_delay);
    } else if (static_cast<float>(nextDropTime) - drop_delay > static_cast<float>(time)) {
        // Keeps the next drop no further than one delay ahead of the clock.
        nextDropTime = time + static_cast<int>(drop_delay);
    }
    WaveStep();
}

void zkRenderModelLiquid::DisplaceSurfaceUnderBounds(const zkBounds& b, float) {
    if (page1 == nullptr) {
        return;
    }
    int x0 = GridIndex(b.min.x / scale_x, verts_x);
    int x1 = GridIndex(b.max.x / scale_x, verts_x);
    int y0 = GridIndex(b.min.y / scale_y, verts_y);
    int y1 = GridIndex(b.max.y / scale_y, verts_y);
    // Leaves when the box misses the interior on either axis; an upper edge that is NaN arrives
    // here as -1.
    if (x1 < 1 || x0 >= verts_x || y1 < 1 || y0 >= verts_y) {
        return;
    }
    // The border must stay at rest, so the cells touched run from 1 to at most verts_x - 2 and
    // verts_y - 2; the upper ends are exclusive.
    x0 = std::max(x0, 1);
    y0 = std::max(y0, 1);
    x1 = std::min(x1, verts_x - 1);
    y1 = std::min(y1, verts_y - 1);
    const float bottom = b.min.z;
    for (int y = y0; y < y1; y++) {
        for (int x = x0; x < x1; x++) {
            float& h = page1[y * verts_x + x];
            // Water above the underside of the box is pushed down to it, and lower water is not
            // raised. The next Update takes page1 as its source, so the dent spreads as a wave.
            if (h > bottom) {
                h = bottom;
            }
        }
    }
}

void zkRenderModelLiquid::SetTemplateHeights(float lerp) {
    for (size_t i = 0; i < verts.size(); i++) {
        // A lerp of 0 shows the previous step and 1 the newest, so the drawn water trails the
        // simulation by up to one step.
        verts[i].xyz.z = (1.0f - lerp) * page2[i] + lerp * page1[i];
    }
}

triSurface_t* zkRenderModelLiquid::BuildGeometry(float lerp) {
    frameCounters_t& counters = renderSystemLocal.frameCounters;
    counters.modelCounter++;  // the deformed surfaces of the frame
    counters.deformedVerts += deformInfo->numVerts;
    counters.deformedIndexes += deformInfo->numIndexes;
    SetTemplateHeights(lerp);

    // The topology is the model's: the geometry borrows it.
    triSurface_t* tri = R_AllocStaticTriSurf();
    // Comes before the allocation and the copies below, which read the vertex count and the mirror
    // table from tri.
    R_BorrowDeformTopology(tri, deformInfo);
    R_AllocStaticTriSurfVerts(tri, tri->numVerts);
    const int templateVerts = std::min(tri->numVerts, static_cast<int>(verts.size()));
    std::memcpy(static_cast<void*>(tri->verts), verts.data(), sizeof(zkDrawVert) * static_cast<size_t>(templateVerts));
    // Mirror copies sit at the end of the array: with 1034 vertices and 10 copies the first is
    // 1024. They are filled after the template is copied, so they take this frame's heights from
    // their sources.
    const int firstMirror = tri->numVerts - tri->numMirrorCopies;
    for (int i = 0; i < tri->numMirrorCopies; i++) {
        tri->verts[firstMirror + i] = tri->verts[tri->mirrorSourceVerts[i]];
    }
    // Measured from the displaced vertices; the snapshot takes over these bounds.
    R_BoundTriSurf(tri);
    if (!r_useDeferredTangents.GetBool()) {
        R_DeriveTriSurfTangents(tri, true);
    }
    return tri;
}

zkRenderModel* zkRenderModelLiquid::InstantiateDynamicModel(const renderEntity_t*, const renderViewDef_t* view,
                                                            zkRenderModel* cachedModel) {
    // The old snapshot is never reused and is freed even when null is returned, so the caller must
    // not keep its pointer.
    delete cachedModel;
    if (deformInfo == nullptr) {
        return nullptr;
    }
    const int viewTime = view != nullptr ? view->renderView.viewTimeMs : 0;
    int steps = (viewTime - time) / update_rate;
    // After a long gap the clock jumps and only the last steps are simulated. With time 0, a view
    // at 1000 and a step of 33, 30 steps are due: time skips to 825, five steps bring it to 990,
    // and lerp becomes 10 / 33, about 0.30.
    if (steps > MAX_STEPS_PER_SNAPSHOT) {
        time += update_rate * (steps - MAX_STEPS_PER_SNAPSHOT);
        steps = MAX_STEPS_PER_SNAPSHOT;
    }
    for (int i = 0; i < steps; i++) {
        Update();
    }
    const float lerp = static_cast<float>(viewTime - time) / static_cast<float>(update_rate);

    auto* snapshot = new zkRenderModelStatic;
    snapshot->InitEmpty("<undefined>");
    triSurface_t* tri = BuildGeometry(lerp);
    snapshot->AddSurface({0, shader, tri});
    snapshot->bounds = tri->bounds;
    return snapshot;
}
