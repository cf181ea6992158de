/*
 * Holds an effect's spawn description: three optional vectors with a set flag each, option flags,
 * and a bind target kept as a handle and a joint name. Copying and assignment both go through
 * CopyFrom, which picks what to carry over, and GetVector hands out a vector only while its flag
 * is set. Saves store the flags, vectors and binding, while snapshots send just the normal, its
 * flag and removeWhenDone. Each reader must take fields in its writer's order.
 */
#include "game/specific/entity/FxInfo.h"

#include <array>
#include <bit>
#include <cstdint>

#include "baselib/message/BitMsgDelta.h"
#include "game/entity/Entity.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"

ZK_CLASS_DECLARATION(zkClass, wqFxInfo)
ZK_END_CLASS

namespace {

// Routed through the running script thread when there is one.
void DebugWarning(const char* text) {
    if (!g_debugFX.GetBool()) {
        return;
    }
    if (zkThread* thread = zkThread::CurrentThread(); thread != nullptr) {
        thread->Warning("%s", text);
    } else {
        gameLocal.Warning("%s", text);
    }
}

bool CopyVectorOut(bool isSet, const zkVec3& vec, zkVec3& out, const char* missing) {
    if (!isSet) {
        // On failure out is left untouched, so the caller keeps whatever it held before.
        DebugWarning(missing);
        return false;
    }
    out = vec;
    return true;
}
}  // namespace

wqFxInfo::wqFxInfo(const wqFxInfo* source) { CopyFrom(source); }

wqFxInfo& wqFxInfo::operator=(const wqFxInfo& source) {
    // Without this test a self-assignment would reset the source before copying from it.
    if (this != &source) {
        // CopyFrom skips unset vectors and an empty joint, so without the reset old ones would
        // survive. Assigning a source without a normal must leave normalSet false here.
        ResetToDefaults();
        CopyFrom(&source);
    }
    return *this;
}

void wqFxInfo::ResetToDefaults() {
    for (bool* flag : FlagsInSaveOrder()) {
        *flag = false;
    }
    // These two default to true and so must follow the loop that clears every flag. Construction
    // uses the header's initialisers and assignment uses this method, so both sets of defaults
    // have to agree.
    start = true;
    removeWhenDone = true;
    normal = vec3Zero;
    incoming = vec3Zero;
    bounce = vec3Zero;
    bindJoint = "";
    bindEntityHandle = 0;
}

void wqFxInfo::CopyFrom(const wqFxInfo* source) {
    if (source == nullptr) {
        return;
    }
    if (source->normalSet) {
        SetNormal(source->normal);
    }
    if (source->incomingSet) {
        SetIncomingVector(source->incoming);
    }
    if (source->bounceSet) {
        SetBounceVector(source->bounce);
    }
    // Going through the entity instead of copying the handle turns the handle of an entity that is
    // gone into 0.
    SetBindEntity(source->GetBindEntity());
    if (source->HasBindJoint()) {
        bindJoint = source->bindJoint;
    }
    start = source->start;
    removeWhenDone = source->removeWhenDone;
    toggle = source->toggle;
    onlyVisibleInSpirit = source->onlyVisibleInSpirit;
    onlyInvisibleInSpirit = source->onlyInvisibleInSpirit;
    useWeaponDepthHack = source->useWeaponDepthHack;
    // The triggered flag is not carried over: a copy starts with it false, and assignment clears
    // it in the reset.
    noRemoveWhenUnbound = source->noRemoveWhenUnbound;
}

void wqFxInfo::SetNormal(const zkVec3& vec) {
    normal = vec;
    normalSet = true;
}

void wqFxInfo::SetIncomingVector(const zkVec3& vec) {
    incoming = vec;
    incomingSet = true;
}

void wqFxInfo::SetBounceVector(const zkVec3& vec) {
    bounce = vec;
    bounceSet = true;
}

bool wqFxInfo::GetVector(int kind, zkVec3& out) const {
    switch (kind) {
        case VECTOR_NORMAL:
            return CopyVectorOut(normalSet, normal, out, "Tried to get fxInfo Normal when it isn't set");
        case VECTOR_BOUNCE:
            return CopyVectorOut(bounceSet, bounce, out, "Tried to get fxInfo Bounce Vector when it isn't set");
        case VECTOR_INCOMING:
            return CopyVectorOut(incomingSet, incoming, out, "Tried to get fxInfo Incoming Vector when it isn't set");
        case VECTOR_CUSTOMLOCAL:
            // No vector is stored for this kind, so the request fails whatever has been set. Kinds
            // outside the enum fail without a warning.
            DebugWarning("Using customlocal without axis");
            return false;
        default:
            return false;
    }
}

void wqFxInfo::SetBindEntity(const zkEntity* ent) { bindEntityHandle = ent != nullptr ? gameLocal.HandleOf(ent) : 0; }

zkEntity* wqFxInfo::GetBindEntity() const {
    return bindEntityHandle != 0 ? gameLocal.EntityForHandle(bindEntityHandle) : nullptr;
}

// The position in this list is the byte position in the save, for example 5 for toggle, so
// reordering changes the format. FLAG_COUNT must match the number of pointers: a larger count
// would leave null entries that the loops dereference.
std::array<bool*, wqFxInfo::FLAG_COUNT> wqFxInfo::FlagsInSaveOrder() {
    return {&normalSet, &incomingSet, &bounceSet, &start, &removeWhenDone, &toggle, &onlyVisibleInSpirit,
            &onlyInvisibleInSpirit, &useWeaponDepthHack, &noRemoveWhenUnbound, &triggered};
}

void wqFxInfo::Save(zkSaveGame* savefile) const {
    std::array<uint8_t, FLAG_COUNT> block{};
    // The list hands out writable pointers, hence the cast; Save only reads through them.
    const auto flags = const_cast<wqFxInfo*>(this)->FlagsInSaveOrder();
    for (int i = 0; i < FLAG_COUNT; i++) {
        block[i] = *flags[i] ? 1 : 0;
    }
    savefile->Write(block.data(), FLAG_COUNT);
    savefile->WriteVec3(normal);
    savefile->WriteVec3(incoming);
    savefile->WriteVec3(bounce);
    savefile->WriteString(bindJoint.c_str());
    savefile->WriteInt(bindEntityHandle);
}

void wqFxInfo::Restore(zkRestoreGame* savefile) {
    std::array<uint8_t, FLAG_COUNT> block{};
    savefile->Read(block.data(), FLAG_COUNT);
    const auto flags = FlagsInSaveOrder();
    for (int i = 0; i < FLAG_COUNT; i++) {
        *flags[i] = block[i] != 0;
    }
    savefile->ReadVec3(normal);
    savefile->ReadVec3(incoming);
    savefile->ReadVec3(bounce);
    savefile->ReadString(bindJoint);
    savefile->ReadInt(bindEntityHandle);
}

void wqFxInfo::WriteToSnapshot(zkBitMsgDelta& msg) const {
    msg.WriteBits(normalSet ? 1 : 0, 1);
    msg.WriteBits(removeWhenDone ? 1 : 0, 1);
    // The components are sent even when normalSet is false, so the layout is fixed and the reader
    // needs no branch. Each float travels as its bit pattern, without rounding.
    for (int i = 0; i < 3; i++) {
        msg.WriteBits(std::bit_cast<int>(normal[i]), FLOAT_BITS);
    }
}

// Fields outside the snapshot, such as the other vectors and the binding, keep the values the
// receiver already has.
void wqFxInfo::ReadFromSnapshot(zkBitMsgDelta& msg) {
    normalSet = msg.ReadBits(1) != 0;
    removeWhenDone = msg.ReadBits(1) != 0;
    for (int i = 0; i < 3; i++) {
        normal[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
}
