// A network client's debugging aids: the lagometer, a scrolling graph of
// how far prediction runs ahead of the server and how many user commands
// the server had to repeat, and the display of what the last snapshot
// carried around the local player.

#include <cmath>
#include <cstring>

#include "baselib/math/Angles.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"

namespace {
// The bars share these rows without touching: lead fills rows 0 to 9, lag at most 10 to 29, and
// repeated commands at most 32 to 43. Raising a maximum or moving a start row must keep them apart
// and within 44.
constexpr int LAGO_PAINTED_ROWS = 44;
constexpr int LAGO_ROW_BYTES = zkGameLocal::LAGO_SIZE * 4;
constexpr int LAGO_NEWEST = zkGameLocal::LAGO_SIZE - 1;
constexpr int LEAD_BAR_END = 9;        // the green lead bar ends here and grows upward
constexpr int LAG_BAR_START = 10;      // the yellow lag bar starts here and grows downward
constexpr int MAX_LAG_FRAMES = 10;
constexpr int MAX_DUPE_ROWS = 6;

// A false flag leaves its channel as it was, so the colour is only right on a pixel cleared
// beforehand. Red with green gives yellow, and blue is never written.
void Paint(unsigned char* pixel, bool red, bool green) {
    pixel[0] = red ? 255 : pixel[0];
    pixel[1] = green ? 255 : pixel[1];
    pixel[3] = 255;
}
// Boxes that merely touch count as overlapping.
bool Overlap(const zkBounds& a, const zkBounds& b) {
    return a.min.x <= b.max.x && a.min.y <= b.max.y && a.min.z <= b.max.z && a.max.x >= b.min.x &&
           a.max.y >= b.min.y && a.max.z >= b.min.z;
}
}  // namespace

// Each call shifts the graph one pixel left and draws one new column at the right edge.
void zkGameLocal::ScrollLagometer(int aheadOfServer, int dupeUsercmds) {
    for (int row = 0; row < LAGO_PAINTED_ROWS; row++) {
        unsigned char* line = lagometer[row][0];
        // Source and destination overlap, which memmove allows and memcpy does not.
        std::memmove(line, line + 4, LAGO_ROW_BYTES - 4);
        std::memset(lagometer[row][LAGO_NEWEST], 0, 4);
    }
    // Rounds to the nearest 16 ms step. The floor matters for negative values: -30 gives -1.375
    // and so -2, where the cast alone would give -1.
    const int ahead = static_cast<int>(std::floor(aheadOfServer / 16.0f + 0.5f));
    if (ahead >= 0) {
        const int lead = ahead < 5 ? ahead : 5;
        // Two rows per step: a lead of 3 paints rows 4 to 9, and a lead of 0 starts at row 10 and
        // paints nothing.
        for (int row = 2 * (5 - lead); row <= LEAD_BAR_END; row++) {
            Paint(lagometer[row][LAGO_NEWEST], false, true);
        }
    } else {
        const int lag = -ahead < MAX_LAG_FRAMES ? -ahead : MAX_LAG_FRAMES;
        for (int row = LAG_BAR_START; row < LAG_BAR_START + 2 * lag; row++) {
            Paint(lagometer[row][LAGO_NEWEST], true, true);
        }
    }
    const int dupes = dupeUsercmds < MAX_DUPE_ROWS ? dupeUsercmds : MAX_DUPE_ROWS;
    // Two repeated commands paint rows 40 to 43 in yellow; three paint rows 38 to 43 in red.
    for (int row = LAGO_PAINTED_ROWS - 2 * dupes; dupes > 0 && row < LAGO_PAINTED_ROWS; row++) {
        Paint(lagometer[row][LAGO_NEWEST], true, dupeUsercmds <= 2);
    }
}

// Relies on snapshotList as ClientReadSnapshot has just filled it, so entities outside the
// snapshot are not drawn.
void zkGameLocal::DrawSnapshotDebug(int clientNum) {
    const int mode = net_clientShowSnapshot.GetInteger();
    if (mode == 0 || clientNum < 0 || clientNum >= MAX_CLIENTS || entities[clientNum] == nullptr ||
        gameRenderWorld == nullptr) {
        return;
    }
    zkEntity* self = entities[clientNum];
    const zkMat3 viewAxis =
        self->IsType(zkPlayer::Type) ? static_cast<const zkPlayer*>(self)->viewAngles.ToMat3() : self->GetPhysics()->GetAxis();
    zkBounds viewBounds = self->GetPhysics()->GetAbsBounds();
    const float radius = net_clientShowSnapshotRadius.GetFloat();
    viewBounds.min -= zkVec3(radius, radius, radius);
    viewBounds.max += zkVec3(radius, radius, radius);
    for (zkEntity* ent = snapshotList.Next(); ent != nullptr; ent = ent->snapshotListNode.Next()) {
        // Mode 1 shows only entities whose data came in this snapshot; those read again from their
        // acknowledged state have a bit count of 0.
        if (mode == 1 && ent->snapshotBitCount == 0) {
            continue;
        }
        const zkBounds entBounds = ent->GetPhysics()->GetAbsBounds();
        if (!Overlap(entBounds, viewBounds)) {
            continue;
        }
        const entityNetState_t* base = clientEntityStates[clientNum][ent->entityNumber];
        const int baseBits = base != nullptr ? base->state.GetNumBitsWritten() : 0;
        // Mode 2 shows only entities that have an acknowledged state to delta against.
        if (mode == 2 && baseBits == 0) {
            continue;
        }
        const zkVec4 green(0.0f, 1.0f, 0.0f, 1.0f);
        RenderWorldDebugBounds(gameRenderWorld, green, entBounds);
        // Sizes print as whole bytes and leftover bits, so 37 bits appear as 4,5.
        RenderWorldDebugText(gameRenderWorld,
                             FormatTemp("%d: %s (%d,%d bytes of %d,%d)\n", ent->entityNumber, ent->GetName(),
                                        ent->snapshotBitCount >> 3, ent->snapshotBitCount & 7, baseBits >> 3, baseBits & 7),
                             (entBounds.min + entBounds.max) * 0.5f, 0.1f, zkVec4(1.0f, 1.0f, 1.0f, 1.0f), viewAxis);
    }
}
