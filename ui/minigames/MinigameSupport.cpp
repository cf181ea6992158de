/*
 * Looks up GUI materials, plays sounds and moves save data between typed values and a file for the
 * arcade minigames. The writers hand each value on to zkFile. The reader takes its bytes through
 * ReadRaw, which turns the first short read into a lasting failure, so callers can read a whole
 * record and test Ok() once at its end.
 */
#include "ui/minigames/MinigameSupport.h"

#include <cstring>

#include "baselib/file/File.h"
#include "framework/DeclManager.h"
#include "framework/standins/GameSoundWorldStandin.h"
#include "renderer/material/Material.h"
#include "sound/SoundWorld.h"

namespace {


}  // namespace

const zkMaterial* MinigameMaterial(const char* name) {
    const zkMaterial* material = declManager->FindMaterial(name, true);
    if (material != nullptr && (material->GetMaterialFlags() & MF_DEFAULTED) == 0) {
        // The cast is needed because the sort is written into the manager's own material, not into
        // a copy.
        const_cast<zkMaterial*>(material)->sort = zkMaterial::SORT_GUI;
    }
    return material;
}

void MinigameSound(const char* shader, int channel) {
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->PlayShaderDirectly(shader, channel);
    }
}

void MinigameWriteInt(zkFile* f, int32_t value) {
    f->WriteInt(value);
}

void MinigameWriteFloat(zkFile* f, float value) {
    f->WriteFloat(value);
}

void MinigameWriteBool(zkFile* f, bool value) {
    f->WriteUnsignedChar(value ? 1 : 0);
}

void MinigameWriteString(zkFile* f, const char* text) {
    // The terminator is not counted or written: "ab" takes 4 + 2 bytes, and String() puts the
    // terminator back.
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    f->WriteInt(length);
    f->Write(text, length);
}

void MinigameWriteVec2(zkFile* f, const zkVec2& v) {
    f->WriteVec2(v);
}

void MinigameWriteVec3(zkFile* f, const zkVec3& v) {
    f->WriteVec3(v);
}

void MinigameWriteVec4(zkFile* f, const zkVec4& v) {
    f->WriteVec4(v);
}

// --- reading ---

int zkMinigameSaveReader::BytesLeft() const {
    return f->Length() - f->Tell();
}

bool zkMinigameSaveReader::ReadRaw(void* out, int length) {
    if (!ok || f->Read(out, length) != length) {
        ok = false;
        // Clears what a partial read left behind, so callers get zeros and never half a value.
        std::memset(out, 0, static_cast<size_t>(length));
        return false;
    }
    return true;
}

int32_t zkMinigameSaveReader::Int() {
    uint8_t b[4];
    if (!ReadRaw(b, 4)) {
        return 0;
    }
    // Put together from unsigned bytes, so the machine's byte order does not matter: 2C 01 00 00
    // gives 300.
    const uint32_t value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return static_cast<int32_t>(value);
}

float zkMinigameSaveReader::Float() {
    const uint32_t bits = static_cast<uint32_t>(Int());
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

bool zkMinigameSaveReader::Bool() {
    uint8_t b = 0;
    ReadRaw(&b, 1);
    return b != 0;
}

zkStr zkMinigameSaveReader::String() {
    const int length = Int();
    // Checked before the allocation, so a broken length cannot ask for more memory than the file
    // has bytes left.
    if (!ok || length < 0 || length > BytesLeft()) {
        ok = false;
        return zkStr();
    }
    zkStr text;
    if (length > 0) {
        char* chars = new char[static_cast<size_t>(length) + 1];
        ReadRaw(chars, length);
        chars[length] = '\0';
        text = chars;
        delete[] chars;
    }
    return text;
}

zkVec2 zkMinigameSaveReader::Vec2() {
    const float x = Float();
    const float y = Float();
    return zkVec2(x, y);
}

zkVec3 zkMinigameSaveReader::Vec3() {
    const float x = Float();
    const float y = Float();
    const float z = Float();
    return zkVec3(x, y, z);
}

zkVec4 zkMinigameSaveReader::Vec4() {
    const float x = Float();
    const float y = Float();
    const float z = Float();
    const float w = Float();
    return zkVec4(x, y, z, w);
}

int zkMinigameSaveReader::Count(int minBytes) {
    const int count = Int();
    // Dividing avoids the overflow a product could have: with 250 bytes left and minBytes 100, a
    // count of 2 passes and 3 fails.
    if (!ok || count < 0 || (minBytes > 0 && count > BytesLeft() / minBytes)) {
        ok = false;
        return 0;
    }
    return count;
}

int zkMinigameSaveReader::Index(int count, bool allowMissing) {
    const int index = Int();
    // With allowMissing, -1 can mean missing or failed; only Ok() tells them apart.
    if (!ok) {
        return -1;
    }
    if (index == -1 && allowMissing) {
        return -1;
    }
    if (index < 0 || index >= count) {
        ok = false;
        return -1;
    }
    return index;
}
