// Entity sounds. Interim form: no sound starts and there is no emitter to
// move or free.

#include "game/Entity.h"

// Answers sound requests without playing anything: both start methods return false and set the
// length to 0 when the caller passes a pointer for it, so it is never left unset.
bool zkEntity::StartSound(const char* soundName, int channel, int soundShaderFlags, bool broadcast, int* length) {
    (void)soundName;
    (void)channel;
    (void)soundShaderFlags;
    (void)broadcast;
    if (length != nullptr) {
        *length = 0;
    }
    return false;
}

bool zkEntity::StartSoundShader(const zkSoundShader* shader, int channel, int soundShaderFlags, bool broadcast,
                                int* length) {
    (void)shader;
    (void)channel;
    (void)soundShaderFlags;
    (void)broadcast;
    if (length != nullptr) {
        *length = 0;
    }
    return false;
}

void zkEntity::StopSound(int channel, bool broadcast) {
    (void)channel;
    (void)broadcast;
}

// False tells the caller that origin and axis were not written, so they must not be used.
bool zkEntity::GetSoundOrigin(zkVec3& origin, zkMat3& axis) {
    (void)origin;
    (void)axis;
    return false;
}

void zkEntity::UpdateSoundOrigin() {}

void zkEntity::FreeSoundEmitter(bool immediate) { (void)immediate; }
