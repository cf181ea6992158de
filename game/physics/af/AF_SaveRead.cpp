/*
 * Reads a float, vector or matrix from a save into the caller's variable, then checks its
 * components, so that a NaN or an infinity raises the restore error.
 */
#include "game/physics/af/AF_SaveRead.h"

#include "baselib/math/Math.h"
#include "game/gamesys/SaveGame.h"

namespace {

// The value is already stored when this runs. The count has to match the floats of the type, such
// as 9 for a 3x3 matrix.
void RequireFinite(zkRestoreGame* savefile, const float* values, int count) {
    if (!AllFinite(values, count)) {
        savefile->Error("zkPhysics_AF::Restore : a saved value is not finite");
    }
}

}  // namespace

void AFReadFinite(zkRestoreGame* savefile, float& value) {
    savefile->ReadFloat(value);
    RequireFinite(savefile, &value, 1);
}

void AFReadFinite(zkRestoreGame* savefile, zkVec2& value) {
    savefile->ReadVec2(value);
    RequireFinite(savefile, value.ToFloatPtr(), 2);
}

void AFReadFinite(zkRestoreGame* savefile, zkVec3& value) {
    savefile->ReadVec3(value);
    RequireFinite(savefile, value.ToFloatPtr(), 3);
}

void AFReadFinite(zkRestoreGame* savefile, zkVec6& value) {
    savefile->ReadVec6(value);
    RequireFinite(savefile, value.ToFloatPtr(), 6);
}

void AFReadFinite(zkRestoreGame* savefile, zkMat3& value) {
    savefile->ReadMat3(value);
    RequireFinite(savefile, value.ToFloatPtr(), 9);
}
