/*
 * Supplies the do-nothing defaults a cinematic falls back on, the set-up and tear-down of the
 * shared RoQ tables, and the clock ResetTime reads.
 */
#include "renderer/cinematic/Cinematic.h"

#include <climits>

#include "baselib/core/TimeUnits.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/ViewRecords.h"
#include "renderer/cinematic/CinematicLocal.h"
#include "renderer/cinematic/RoQTables.h"

namespace {


}  // namespace

bool zkCinematic::InitFromFile(const char*, bool) {
    return false;
}

int zkCinematic::AnimationLength() {
    return 0;
}

cinematicFrame_t zkCinematic::ImageForTime(int) {
    return {};
}

void zkCinematic::Close() {}

void zkCinematic::ResetTime(int) {}

zkCinematic* zkCinematic::Alloc() {
    // The caller owns the player, which gives empty frames until InitFromFile succeeds.
    return new zkCinematicLocal;
}

void zkCinematic::InitCinematic() {
    RoQ_BuildTables();
}

void zkCinematic::ShutdownCinematic() {
    RoQ_FreeTables();
}

// A time beyond the int range (or not a number) reads as 0 rather than
// overflowing the conversion.
int R_PrimaryViewTimeMs() {
    const frameView_t* view = renderSystemLocal.mainView;
    if (view == nullptr) {
        // ResetTime stores this as its start time, so the next ImageForTime rewinds an open file.
        return -1;
    }
    const double ms = static_cast<double>(view->timeSeconds) * MS_PER_SECOND;
    // Comparisons with NaN are false, so it takes the 0 branch; fractions truncate toward zero.
    return ms > static_cast<double>(INT_MIN) && ms < static_cast<double>(INT_MAX) ? static_cast<int>(ms) : 0;
}
