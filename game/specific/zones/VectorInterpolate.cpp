/*
 * Saves and restores a vector ramp as its four defining values, so a blend under way can continue
 * after loading.
 */
#include "game/specific/zones/VectorInterpolate.h"

#include "game/gamesys/SaveGame.h"

void WriteInterpolate(zkSaveGame* savefile, const zkInterpolate<zkVec3>& ramp) {
    savefile->WriteFloat(ramp.startTime);
    savefile->WriteFloat(ramp.duration);
    savefile->WriteVec3(ramp.startValue);
    savefile->WriteVec3(ramp.endValue);
}

void ReadInterpolate(zkRestoreGame* savefile, zkInterpolate<zkVec3>& ramp) {
    float startTime = 0.0f;
    float duration = 0.0f;
    zkVec3 start;
    zkVec3 end;
    savefile->ReadFloat(startTime);
    savefile->ReadFloat(duration);
    savefile->ReadVec3(start);
    savefile->ReadVec3(end);
    // Init takes the values in the order they were written: start time, duration, start and end.
    ramp.Init(startTime, duration, start, end);
}
