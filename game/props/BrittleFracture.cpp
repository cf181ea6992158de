/*
 * Turns a pane into shards at spawn and lets them fall when it is broken. Killed, or activation
 * once the health is gone, marks the pane as broken; a touch, impulse or force can then call
 * Shatter, which drops the shards near the point and after them any group no longer joined to the
 * border. Think moves, fades and deletes dropped shards, and removes the entity when none is left.
 * A shard's index, its piece number in staticPhysics and its clip model id must stay equal,
 * because outside calls name a shard by that id.
 */
#include "game/props/BrittleFracture.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/message/BitMsg.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/entity/EntityFx.h"
#include "game/props/FractureLinks.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/net/NetworkState.h"
#include "game/physics/clip/ClipModel.h"
#include "renderer/material/Material.h"

ZK_CLASS_DECLARATION(zkEntity, zkBrittleFracture)
    ZK_EVENT(EV_Activate, zkBrittleFracture::Event_Activate)
    ZK_EVENT(EV_Touch, zkBrittleFracture::Event_Touch)
ZK_END_CLASS

namespace {
constexpr float SPLIT_EPSILON = 0.1f;
// The clip polygon of a shard is pulled in by this much, while its winding keeps the full size for
// linking and decals.
constexpr float CLIP_SHRINK = 0.25f;
constexpr float PIECE_DENSITY = 1.0f;
// Without CONTENTS_SOLID the broken pane no longer blocks movement; CONTENTS_TRIGGER is what lets
// movers reach Event_Touch.
constexpr int CONTENTS_BROKEN_PANE = CONTENTS_RENDERMODEL | CONTENTS_TRIGGER;
constexpr int CONTENTS_DROPPED_SHARD = CONTENTS_RENDERMODEL;
constexpr int CLIPMASK_DROPPED_SHARD = CONTENTS_SOLID | CONTENTS_MOVEABLECLIP | CONTENTS_FORCEFIELD;
constexpr float SHARD_LINEAR_FRICTION = 0.6f;
constexpr float SHARD_ANGULAR_FRICTION = 0.6f;
constexpr int FLAG_WORD_BYTES = 4;
constexpr int CHEAP_SHARD_PERCENT = 100;
// The simple motion rule works in steps of 1/16 of a millisecond count.
constexpr float SIMPLE_MOTION_TIME_SCALE = 0.0625f;
constexpr float SIMPLE_MOTION_MOVE_SCALE = 0.03f;
constexpr float SIMPLE_MOTION_TURN_SCALE = 0.04f;
constexpr float SIMPLE_MOTION_MIN_DAMPING = 0.1f;
constexpr float SIMPLE_MOTION_MAX_DAMPING = 0.99f;
// Smallest saved sizes, so counts from a save are checked before the loops that read them.
constexpr int SAVED_WINDING_MIN_BYTES = 4;
constexpr int SAVED_SHARD_MIN_BYTES = 4 * SAVED_INT_BYTES + 1;

// Two directions in the plane with normal n, turned by a random angle.
void RandomPlaneAxes(const zkVec3& n, zkVec3& axis0, zkVec3& axis1) {
    const float a = gameLocal.RandomFraction() * zkMath::TWO_PI;
    const float c = std::cos(a);
    const float s = -std::sin(a);
    // Perpendicular to n and level: for n = (0, 1, 0) left is (-1, 0, 0) and down is (0, 0, -1). A
    // normal straight up or down would make left zero, which cannot be normalised, so the x axis
    // stands in.
    zkVec3 left(-n.y, n.x, 0.0f);
    if (n.x == 0.0f && n.y == 0.0f) {
        left.Set(1.0f, 0.0f, 0.0f);
    } else {
        left.Normalize();
    }
    const zkVec3 down = left.Cross(n);
    axis0 = left * c + down * s;
    axis1 = left * s - down * c;
}

// Writes the lowest byte first, so the save does not depend on the machine's byte order. The
// bit_cast compiles only while entityFlags_t is exactly 32 bits; reordering its fields would still
// compile but change what older saves mean.
void WriteFlagWord(zkSaveGame* savefile, const entityFlags_t& flags) {
    const uint32_t word = std::bit_cast<uint32_t>(flags);
    const unsigned char bytes[FLAG_WORD_BYTES] = {
        static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
        static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    savefile->Write(bytes, FLAG_WORD_BYTES);
}

entityFlags_t ReadFlagWord(zkRestoreGame* savefile) {
    unsigned char bytes[FLAG_WORD_BYTES] = {};
    savefile->Read(bytes, FLAG_WORD_BYTES);
    const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return std::bit_cast<entityFlags_t>(word);
}

// Checks a count before the caller allocates or loops by it: first against the smallest size of an
// item, then against the caller's own limit.
int ReadCount(zkRestoreGame* savefile, int minItemBytes, int most, const char* what) {
    int count = 0;
    savefile->ReadInt(count);
    savefile->CheckCount(count, minItemBytes, what);
    if (count > most) {
        savefile->Error("%s", what);
    }
    return count;
}

bool PayloadHolds(const zkBitMsg& msg, int floats) { return msg.GetRemainingReadBits() >= floats * 32; }

zkVec3 ReadVec3Bits(zkBitMsg& msg) {
    zkVec3 v;
    for (int i = 0; i < 3; i++) {
        v[i] = SnapshotFloat(msg.ReadBits(FLOAT_BITS));
    }
    return v;
}
}  // namespace

// --- shards ---

fractureShard_t::fractureShard_t() {
    decals.SetGranularity(zkPhysics_Base::LIST_GROWTH);
    edgeShared.SetGranularity(zkPhysics_Base::LIST_GROWTH);
    neighbours.SetGranularity(zkPhysics_Base::LIST_GROWTH);
}

// A shard owns its decals. Its neighbours are plain pointers to shards the pane owns, and its clip
// model is held by a physics object, so neither is deleted here.
fractureShard_t::~fractureShard_t() { DeleteDecals(); }

void fractureShard_t::DeleteDecals() {
    for (int i = 0; i < decals.Num(); i++) {
        delete decals[i];
    }
    decals.Clear();
}

// --- construction ---

zkBrittleFracture::zkBrittleFracture() {
    entityFlags.networkSync = true;
    shards.SetGranularity(zkPhysics_Base::LIST_GROWTH);
    shardBounds.Clear();
}

// staticPhysics is a member and is destroyed before the base destructor runs, so the entity must
// stop pointing at it here.
zkBrittleFracture::~zkBrittleFracture() {
    DeleteShards();
    FreeModelDef();
    FreeRenderModel();
    if (physics == &staticPhysics) {
        SetPhysicsPointer(nullptr);
    }
}

void zkBrittleFracture::DeleteShards() {
    for (int i = 0; i < shards.Num(); i++) {
        delete shards[i];
    }
    shards.Clear();
}

void zkBrittleFracture::Spawn() {
    ReadSpawnKeys();
    spawnArgs.Set("bleed", "1");
    CreateShards(renderEntity.hModel);
    LinkNeighbours();
    CreateRenderModel();
}

void zkBrittleFracture::ReadSpawnKeys() {
    decalMaterial = declManager->FindMaterial(spawnArgs.GetString("mtr_decal", ""), true);
    decalSize = spawnArgs.GetFloat("decalSize", "40");
    maxShardArea = std::clamp(spawnArgs.GetFloat("maxShardArea", "200"), 100.0f, 10000.0f);
    maxShatterRadius = spawnArgs.GetFloat("maxShatterRadius", "40");
    minShatterRadius = spawnArgs.GetFloat("minShatterRadius", "10");
    linearVelocityScale = spawnArgs.GetFloat("linearVelocityScale", "0.1");
    angularVelocityScale = spawnArgs.GetFloat("angularVelocityScale", "40");
    fractureFx = spawnArgs.GetString("fx", "");
    shardMass = std::clamp(spawnArgs.GetFloat("shardMass", "20"), 0.001f, 1000.0f);
    density = std::clamp(spawnArgs.GetFloat("density", "0.1"), 0.001f, 1000.0f);
    friction = std::clamp(spawnArgs.GetFloat("friction", "0.4"), 0.0f, 1.0f);
    bouncyness = std::clamp(spawnArgs.GetFloat("bouncyness", "0.01"), 0.0f, 1.0f);
    disableFracture = spawnArgs.GetInt("disableFracture", "0") != 0;
    health = spawnArgs.GetInt("health", "40");
    entityFlags.takedamage = true;
    cheapShards = spawnArgs.GetInt("cheapShards", "0");
    lastCheapShardTime = 0;
}

// --- cutting the pane ---

void zkBrittleFracture::SplitShard(zkFixedWinding& winding) {
    // Every split needs one more piece, beside those promised to windings still waiting.
    const auto roomForSplit = [this] { return shards.Num() + reservedPieces + 2 <= zkPhysics_StaticMulti::MAX_PIECES; };
    // Cuts the piece through its centre until it is below the limit; winding keeps the front half
    // and the back half goes through the recursion. A 40 by 20 rectangle, area 800, first becomes
    // two pieces of 400. An area equal to the limit is still split.
    while (winding.GetArea() >= maxShardArea && roomForSplit()) {
        const zkVec3 centre = winding.GetCenter();
        zkPlane windingPlane;
        winding.GetPlane(windingPlane);
        zkVec3 candidates[2];
        RandomPlaneAxes(windingPlane.Normal(), candidates[0], candidates[1]);
        zkVec3 normal = candidates[0];
        // Picks the axis along which a corner lies farthest from the centre as the normal of the
        // cut. The cut then runs across the longer extent, which keeps long slivers from forming.
        float farthest = 0.0f;
        for (const zkVec3& candidate : candidates) {
            for (int i = 0; i < winding.numPoints; i++) {
                const float dist = candidate * (winding.p[i].ToVec3() - centre);
                if (dist > farthest) {
                    farthest = dist;
                    normal = candidate;
                }
            }
        }
        zkFixedWinding back;
        // A split that does not cross leaves nothing behind the plane to cut on.
        if (winding.Split(&back, zkPlane(normal, -(normal * centre)), SPLIT_EPSILON) != PLANESIDE_CROSS) {
            break;
        }
        // Holds a place for the front half while the back half is cut; otherwise the recursion
        // could use up the pieces and leave none for it.
        reservedPieces++;
        SplitShard(back);
        reservedPieces--;
    }
    if (winding.GetArea() >= maxShardArea) {
        WarnPieceLimit();
    }
    CutShard(winding);
}

void zkBrittleFracture::WarnPieceLimit() {
    if (!warnedPieceLimit) {
        warnedPieceLimit = true;
        gameLocal.Warning("zkBrittleFracture '%s': the pane needs more than %d shards; the last ones stay larger",
                          GetName(), zkPhysics_StaticMulti::MAX_PIECES);
    }
}

// Makes a shard and a static piece with the same number from a finished winding. The points become
// relative to the centre, and the piece's origin takes up the offset: a centre at (10, 0, 5) on an
// unrotated entity puts the piece at the entity's origin plus (10, 0, 5).
void zkBrittleFracture::CutShard(zkFixedWinding& winding) {
    if (shards.Num() >= zkPhysics_StaticMulti::MAX_PIECES) {
        WarnPieceLimit();
        return;
    }
    const zkVec3 centre = winding.GetCenter();
    for (int i = 0; i < winding.numPoints; i++) {
        winding.p[i].x -= centre.x;
        winding.p[i].y -= centre.y;
        winding.p[i].z -= centre.z;
    }
    // Points almost on top of each other would give edges with no usable direction, so they go
    // before the clip polygon is built.
    winding.RemoveClosePoints(SPLIT_EPSILON);
    zkTraceModel trm;
    trm.SetupPolygonFromWinding(winding);
    trm.Shrink(CLIP_SHRINK);
    const int number = shards.Num();
    const zkVec3& origin = GetPhysics()->GetOrigin();
    const zkMat3& axis = GetPhysics()->GetAxis();
    staticPhysics.SetClipModel(new zkClipModel(trm), PIECE_DENSITY, number, true);
    staticPhysics.SetOrigin(origin + centre * axis, number);
    staticPhysics.SetAxis(axis, number);
    AddShard(staticPhysics.GetClipModel(number), winding);
}

void zkBrittleFracture::AddShard(zkClipModel* clipModel, const zkFixedWinding& winding) {
    auto* shard = new fractureShard_t;
    shard->clipModel = clipModel;
    shard->winding = winding;
    for (int i = 0; i < winding.numPoints; i++) {
        shard->edgeShared.Append(false);
    }
    shards.Append(shard);
}

// Windings are relative to their own centres, so their points are first brought to world space,
// where the edges of adjoining shards meet. The links come back as indexes but are stored as
// pointers, so they survive the shifts RemoveShard makes in the list. It needs the complete set of
// shards.
void zkBrittleFracture::LinkNeighbours() {
    std::vector<fractureShardPoints_t> points(shards.Num());
    for (int i = 0; i < shards.Num(); i++) {
        const fractureShard_t& shard = *shards[i];
        for (int k = 0; k < shard.winding.numPoints; k++) {
            points[i].push_back(shard.winding.p[k].ToVec3() * shard.clipModel->GetAxis() +
                                shard.clipModel->GetOrigin());
        }
    }
    const fractureLinks_t links = LinkSharedEdges(points);
    for (int i = 0; i < shards.Num(); i++) {
        fractureShard_t& shard = *shards[i];
        for (int j : links.neighbours[i]) {
            shard.neighbours.Append(shards[j]);
        }
        for (int k = 0; k < shard.edgeShared.Num(); k++) {
            shard.edgeShared[k] = links.edgeShared[i][k];
        }
        shard.touchesBorder = links.touchesBorder[i];
    }
}

// --- breaking ---

void zkBrittleFracture::Break() {
    // Marks the pane as broken without dropping anything; the shards stay in place until something
    // touches or pushes them.
    entityFlags.takedamage = false;
    staticPhysics.SetContents(CONTENTS_BROKEN_PANE);
}

// Sends from the server alone, so a client replaying the event through Shatter or ProjectDecal
// does not send it on. The six floats go out as raw 32 bit patterns, in the order
// ClientReceiveEvent reads them.
void zkBrittleFracture::SendPointEvent(int eventId, const zkVec3& point, const zkVec3& vector) {
    if (!gameLocal.isServer) {
        return;
    }
    uint8_t bytes[MAX_EVENT_PARAM_SIZE];
    zkBitMsg msg;
    msg.Init(bytes, sizeof(bytes));
    for (const zkVec3* v : {&point, &vector}) {
        for (int i = 0; i < 3; i++) {
            msg.WriteBits(std::bit_cast<int>((*v)[i]), 32);
        }
    }
    ServerSendEvent(eventId, &msg, true, -1, -1, false);
}

// The time is when the break happened, which on a client may lie in the past. A shatter older than
// a shard's life makes no sound, and the next Think deletes the shards it drops.
void zkBrittleFracture::Shatter(const zkVec3& point, const zkVec3& impulse, int time) {
    SendPointEvent(BRITTLE_EVENT_SHATTER, point, impulse);
    if (time > gameLocal.time - SHARD_LIFE_MS) {
        StartSound("snd_shatter", SOUND_CHANNEL_ANY, 0, false, nullptr);
    }
    if (!IsBroken()) {
        Break();
    }
    if (fractureFx.Length() > 0) {
        zkEntityFx::StartFx(fractureFx.c_str(), &point, &GetPhysics()->GetAxis(), this, true);
    }
    zkVec3 dir = impulse;
    const float magnitude = dir.Normalize();
    // Distances are compared as squares, so a radius of 40 becomes 1600. The islands are looked
    // for after this loop, since support depends on which shards are still attached.
    const float radiusSqr = maxShatterRadius * maxShatterRadius;
    for (int i = 0; i < shards.Num(); i++) {
        fractureShard_t* shard = shards[i];
        if (shard->dropTime == -1 && (shard->clipModel->GetOrigin() - point).LengthSqr() <= radiusSqr) {
            DropShard(shard, point, dir, magnitude, time);
        }
    }
    DropUnsupportedIslands(point, impulse, time);
}

float zkBrittleFracture::SpinFactor(float dist) const {
    if (dist > maxShatterRadius) {
        return 1.0f;
    }
    // Nearer than the smallest radius the root would be of a negative number.
    const float inner = std::max(dist - minShatterRadius, 0.0f);
    const float span = maxShatterRadius - minShatterRadius;
    return span > 0.0f ? std::min(std::sqrt(inner) / std::sqrt(span), 1.0f) : 1.0f;
}

void zkBrittleFracture::DropShard(fractureShard_t* shard, const zkVec3& point, const zkVec3& dir, float impulse,
                                  int time) {
    shard->DeleteDecals();
    // Links are cut on both sides, so no neighbour counts this shard as support or keeps a pointer
    // to it after RemoveShard deletes it.
    for (int i = 0; i < shard->neighbours.Num(); i++) {
        zkList<fractureShard_t*>& theirs = shard->neighbours[i]->neighbours;
        const int at = theirs.FindIndex(shard);
        if (at >= 0) {
            theirs.RemoveIndex(at);
        }
    }
    shard->neighbours.Clear();

    const int number = shard->clipModel->GetId();
    // Takes the clip model out of the static piece without freeing it: its place is read just
    // below, and the shard's own body takes it over.
    staticPhysics.SetClipModel(nullptr, PIECE_DENSITY, number, false);
    const zkVec3 origin = shard->clipModel->GetOrigin();
    const zkMat3 axis = shard->clipModel->GetAxis();
    shard->dropTime = time;

    zkVec3 dir2 = origin - point;
    const float dist = dir2.Normalize();
    const float spin = SpinFactor(dist);

    shard->simpleMotion = false;
    // cheapShards is a percentage: 25 gives about one shard in four the simple motion, and 100 or
    // more gives it to all of them.
    if (cheapShards != 0 && std::rand() % CHEAP_SHARD_PERCENT < cheapShards) {
        shard->simpleMotion = true;
        lastCheapShardTime = gameLocal.time;
    }

    zkPhysics_RigidBody& body = shard->physics;
    body.SetSelf(this);
    body.SetClipModel(shard->clipModel, density, 0, true);
    body.SetMass(shardMass);
    body.SetOrigin(origin);
    body.SetAxis(axis);
    body.SetBouncyness(bouncyness);
    body.SetFriction(SHARD_LINEAR_FRICTION, SHARD_ANGULAR_FRICTION, friction);
    body.SetGravity(gameLocal.GetGravity());
    body.SetContents(CONTENTS_DROPPED_SHARD);
    body.SetClipMask(CLIPMASK_DROPPED_SHARD);
    // With scale 0.1 and mass 20, an impulse of 20000 becomes 2000 and sends the shard off at 100
    // units a second. Shards of an unsupported island come with impulse 0, so they get no push,
    // though the spin below still applies.
    body.ApplyImpulse(0, origin, dir * (impulse * linearVelocityScale));
    // The spin axis is the cross product of the push and the direction from the hit point, so
    // shards beside the blow tumble while one straight along it does not.
    body.SetAngularVelocity(dir.Cross(dir2) * (spin * angularVelocityScale));

    // Comes after the body's set-up, which addresses its single piece as 0, so that the id is the
    // shard's index again for later impulses and forces.
    shard->clipModel->SetId(number);
    BecomeActive(THINK_PHYSICS);
}

// Gathers attached shards into connected groups by a flood fill over the neighbour links; a group
// with no shard on the border falls. With shards 0, 1 and 2 linked in a row and 0 alone on the
// border, dropping 1 leaves 2 cut off, so it falls while 0 stays.
void zkBrittleFracture::DropUnsupportedIslands(const zkVec3& point, const zkVec3& impulse, int time) {
    zkVec3 dir = impulse;
    dir.Normalize();
    for (int i = 0; i < shards.Num(); i++) {
        shards[i]->islandId = 0;
    }
    std::vector<fractureShard_t*> island;
    int islandNumber = 0;
    for (int i = 0; i < shards.Num(); i++) {
        fractureShard_t* seed = shards[i];
        if (seed->dropTime != -1 || seed->islandId != 0) {
            continue;
        }
        islandNumber++;
        seed->islandId = islandNumber;
        island.assign(1, seed);
        bool touchesBorder = false;
        // The list is queue and result in one and grows while it is walked, hence an index:
        // push_back may invalidate iterators.
        for (size_t next = 0; next < island.size(); next++) {
            fractureShard_t* shard = island[next];
            touchesBorder = touchesBorder || shard->touchesBorder;
            for (int j = 0; j < shard->neighbours.Num(); j++) {
                fractureShard_t* neighbour = shard->neighbours[j];
                if (neighbour->dropTime == -1 && neighbour->islandId == 0) {
                    neighbour->islandId = islandNumber;
                    island.push_back(neighbour);
                }
            }
        }
        // Waits until the group is complete, because DropShard empties the neighbour lists that
        // the fill walks along.
        if (!touchesBorder) {
            for (fractureShard_t* shard : island) {
                DropShard(shard, point, dir, 0.0f, time);
            }
        }
    }
}

// Expects a dropped shard, whose links DropShard has already cut. Later shards move down by one:
// after removing 2, the old 3 becomes 2 in both lists and in its clip id. Attached shards are put
// back into their static piece under the new number; dropped ones have just the id changed, since
// their model sits in a body of its own.
void zkBrittleFracture::RemoveShard(int index) {
    delete shards[index];
    shards.RemoveIndex(index);
    staticPhysics.RemoveIndex(index);
    for (int i = index; i < shards.Num(); i++) {
        fractureShard_t& shard = *shards[i];
        if (shard.dropTime == -1) {
            staticPhysics.SetClipModel(shard.clipModel, PIECE_DENSITY, i, false);
        } else {
            shard.clipModel->SetId(i);
        }
    }
}

// --- decals ---

void zkBrittleFracture::ProjectDecal(const zkVec3& point, const zkVec3& dir, int time) {
    (void)time;
    // Texture planes of a square without a size divide by zero: such a pane takes no marks.
    if (!(decalSize > 0.0f)) {
        return;
    }
    SendPointEvent(BRITTLE_EVENT_DECAL, point, dir);
    zkVec3 normal = -dir;
    normal.Normalize();
    zkVec3 axis[2];
    RandomPlaneAxes(normal, axis[0], axis[1]);
    // Texture planes that map a square around the point to the range 0 to 1. With decalSize 40 a
    // corner 10 units along the first axis gets s = 0.5 + 10 / 40 = 0.75, and at 20 units s
    // reaches 1, the edge of the mark.
    zkVec3 texture[2];
    float offset[2];
    for (int i = 0; i < 2; i++) {
        texture[i] = axis[i] / decalSize;
        offset[i] = 0.5f - point * texture[i];
    }
    for (int i = 0; i < shards.Num(); i++) {
        fractureShard_t& shard = *shards[i];
        const zkFixedWinding& winding = shard.winding;
        auto decal = std::make_unique<zkFixedWinding>();
        // A corner sets one bit for each side of the square it lies beyond, and the AND keeps the
        // bits common to all corners. A bit that remains means the whole shard is past that side.
        // Corners beyond opposite sides, 1 and 2, give 0, so a shard that spans the mark still
        // takes it.
        int outside = ~0;
        for (int j = 0; j < winding.numPoints; j++) {
            const zkVec3 p = winding.p[j].ToVec3() * shard.clipModel->GetAxis() + shard.clipModel->GetOrigin();
            const float s = texture[0] * p + offset[0];
            const float t = texture[1] * p + offset[1];
            outside &= (s < 0.0f ? 1 : 0) | (s > 1.0f ? 2 : 0) | (t < 0.0f ? 4 : 0) | (t > 1.0f ? 8 : 0);
            // The copy stays in the shard's own space and gets new texture coordinates alone, so
            // the mark moves with the shard.
            decal->p[j] = winding.p[j];
            decal->p[j].s = s;
            decal->p[j].t = t;
        }
        if (outside == 0) {
            decal->numPoints = winding.numPoints;
            shard.decals.Append(decal.release());
        }
    }
    BecomeActive(THINK_PRESENT);
}

// --- frames ---

float zkBrittleFracture::ShardFade(const fractureShard_t& shard, int time) {
    if (shard.dropTime == -1) {
        return 1.0f;
    }
    // Full strength until the fade starts, then a straight line that reaches 0 after another
    // SHARD_FADE_MS.
    const int fadeMs = time - shard.dropTime - SHARD_FADE_START_MS;
    return fadeMs > 0 ? 1.0f - static_cast<float>(fadeMs) / SHARD_FADE_MS : 1.0f;
}

// Moves a shard without any collision test, so it passes through whatever is in its way. A 16 ms
// frame gives k = 1 and a damping of 0.99; a 32 ms frame gives k = 2 and the lower clamp, 0.1. At
// 16 ms a speed of 100 moves the shard 3 units.
void zkBrittleFracture::MoveSimply(fractureShard_t& shard, int frameMs) {
    zkPhysics_RigidBody& body = shard.physics;
    const float k = static_cast<float>(frameMs) * SIMPLE_MOTION_TIME_SCALE;
    const float damping = std::clamp(2.0f - k, SIMPLE_MOTION_MIN_DAMPING, SIMPLE_MOTION_MAX_DAMPING);
    const zkVec3 velocity = body.GetLinearVelocity();
    const zkVec3 origin = body.GetOrigin() + velocity * (SIMPLE_MOTION_MOVE_SCALE * k);
    const zkVec3 newVelocity = (velocity + body.GetGravity() * SIMPLE_MOTION_MOVE_SCALE) * damping;
    zkAngles angles = body.GetAxis().ToAngles();
    const zkAngles turn = body.GetAngularVelocity().ToAngles();
    angles.pitch += turn.pitch * SIMPLE_MOTION_TURN_SCALE;
    angles.yaw += turn.yaw * SIMPLE_MOTION_TURN_SCALE;
    body.SetOrigin(origin);
    body.SetLinearVelocity(newVelocity);
    body.SetAxis(angles.ToMat3());
}

// Tells whether all dropped shards have come to rest, but steps the later ones even after one is
// found moving. Shards in simple motion have no rest state of their own: they count as still once
// SIMPLE_MOTION_ACTIVE_MS has passed since the last such shard was dropped.
bool zkBrittleFracture::StepDroppedShards() {
    bool atRest = true;
    const int frameMs = gameLocal.time - gameLocal.previousTime;
    for (int i = 0; i < shards.Num(); i++) {
        fractureShard_t& shard = *shards[i];
        if (shard.dropTime == -1) {
            continue;
        }
        if (cheapShards == 0 || !shard.simpleMotion) {
            shard.physics.Evaluate(frameMs, gameLocal.time);
            atRest = atRest && shard.physics.IsAtRest();
        } else {
            MoveSimply(shard, frameMs);
            atRest = atRest && gameLocal.time - lastCheapShardTime >= SIMPLE_MOTION_ACTIVE_MS;
        }
    }
    return atRest;
}

void zkBrittleFracture::RecomputeShardBounds() {
    shardBounds.Clear();
    for (int i = 0; i < shards.Num(); i++) {
        const zkBounds& bounds = shards[i]->clipModel->GetAbsBounds();
        shardBounds.AddPoint(bounds.min);
        shardBounds.AddPoint(bounds.max);
    }
}

void zkBrittleFracture::Think() {
    bool fading = false;
    for (int i = 0; i < shards.Num(); i++) {
        if (shards[i]->dropTime == -1) {
            continue;
        }
        fading = true;
        if (gameLocal.time - shards[i]->dropTime > SHARD_LIFE_MS) {
            RemoveShard(i);
            // The next shard has moved into this slot, so the index steps back to keep it from
            // being skipped.
            i--;
        }
    }
    if (shards.Num() == 0) {
        PostEventMS(&EV_ImmediateRemove, 0);
        return;
    }
    bool atRest = true;
    if ((thinkFlags & THINK_PHYSICS) != 0) {
        atRest = StepDroppedShards();
        if (atRest) {
            BecomeInactive(THINK_PHYSICS);
        } else {
            BecomeActive(THINK_PHYSICS);
        }
    }
    if (!atRest || shardBounds.IsCleared()) {
        RecomputeShardBounds();
    }
    // The fade depends on time alone, so thinking and presenting go on even when the dropped
    // shards lie still.
    if (fading) {
        BecomeActive(THINK_PRESENT | THINK_GENERAL);
    } else {
        BecomeInactive(THINK_GENERAL);
    }
    RunPhysics();
    PresentRenderEntity();
}

// Prediction can run the same frame more than once; stepping the shards on a new frame alone keeps
// them from moving too far.
void zkBrittleFracture::ClientPredictionThink() {
    if (gameLocal.isNewClientFrame) {
        Think();
    }
}

// --- outside calls ---

void zkBrittleFracture::ApplyImpulse(zkEntity* ent, int id, const zkVec3& point, const zkVec3& impulse) {
    (void)ent;
    if (id < 0 || id >= shards.Num()) {
        return;
    }
    // A dropped shard takes the push itself, on its body's single piece. An attached one passes it
    // to the pane as a shatter, provided the health is gone and fracture is allowed; otherwise
    // nothing happens.
    if (shards[id]->dropTime != -1) {
        shards[id]->physics.ApplyImpulse(0, point, impulse);
    } else if (health <= 0 && !disableFracture) {
        Shatter(point, impulse, gameLocal.time);
    }
}

void zkBrittleFracture::AddForce(zkEntity* ent, int id, const zkVec3& point, const zkVec3& force) {
    (void)ent;
    if (id < 0 || id >= shards.Num()) {
        return;
    }
    if (shards[id]->dropTime != -1) {
        shards[id]->physics.AddForce(0, point, force);
    } else if (health <= 0 && !disableFracture) {
        Shatter(point, force, gameLocal.time);
    }
}

void zkBrittleFracture::AddDamageEffect(const traceResult_t& collision, const zkVec3& velocity,
                                        const char* damageDefName, bool broadcast) {
    (void)velocity;
    (void)damageDefName;
    (void)broadcast;
    ProjectDecal(collision.c.point, collision.c.normal, gameLocal.time);
}

void zkBrittleFracture::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir,
                               int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    // With fracture disabled the pane stays whole even without health. Event_Activate lifts the
    // ban and then breaks such a pane.
    if (disableFracture) {
        return;
    }
    ActivateTargets(this);
    Break();
}

bool zkBrittleFracture::ClientReceiveEvent(int event, int time, zkBitMsg& msg) {
    if (event != BRITTLE_EVENT_DECAL && event != BRITTLE_EVENT_SHATTER) {
        return zkEntity::ClientReceiveEvent(event, time, msg);
    }
    if (!PayloadHolds(msg, 6)) {
        common->DeveloperWarning("ent 0x%x: event %d dropped: short payload\n", entityNumber, event);
        return true;
    }
    const zkVec3 point = ReadVec3Bits(msg);
    const zkVec3 vector = ReadVec3Bits(msg);
    if (event == BRITTLE_EVENT_DECAL) {
        ProjectDecal(point, vector, time);
    } else {
        Shatter(point, vector, time);
    }
    return true;
}

void zkBrittleFracture::Event_Activate(zkEntity* activator) {
    (void)activator;
    disableFracture = false;
    if (health <= 0) {
        Break();
    }
}

void zkBrittleFracture::Event_Touch(zkEntity* other, traceResult_t* trace) {
    if (!IsBroken() || other == nullptr || trace == nullptr) {
        return;
    }
    // A toucher gathers the triggers it overlaps once a frame: a shard an earlier touch of that list dropped
    // is no part of the pane any more, and shattering again for it would repeat the sound, effect and event.
    const int id = trace->c.contactId;
    if (id < 0 || id >= shards.Num() || shards[id]->dropTime != -1) {
        return;
    }
    // The push is the toucher's momentum. The point is the touched shard's own centre, so that
    // shard is at distance 0 and drops whatever the radius.
    const zkVec3 impulse = other->GetPhysics()->GetLinearVelocity() * other->GetPhysics()->GetMass();
    Shatter(shards[id]->clipModel->GetOrigin(), impulse, gameLocal.time);
}

// --- save games ---

void zkBrittleFracture::Save(zkSaveGame* savefile) const {
    // Restore reads these fields back in the same order and widths, so the two functions must
    // change together.
    savefile->WriteInt(health);
    WriteFlagWord(savefile, entityFlags);
    savefile->WriteMaterial(material);
    savefile->WriteMaterial(decalMaterial);
    for (float value : {decalSize, maxShardArea, maxShatterRadius, minShatterRadius, linearVelocityScale,
                        angularVelocityScale, shardMass, density, friction, bouncyness}) {
        savefile->WriteFloat(value);
    }
    savefile->WriteString(fractureFx.c_str());
    savefile->WriteBounds(shardBounds);
    savefile->WriteBool(disableFracture);
    savefile->WriteInt(lastModelUpdateTime);
    savefile->WriteBool(modelChanged);
    savefile->WriteEmbeddedObject(staticPhysics);
    savefile->WriteInt(shards.Num());
    for (int i = 0; i < shards.Num(); i++) {
        const fractureShard_t& shard = *shards[i];
        savefile->WriteWinding(shard.winding);
        savefile->WriteInt(shard.decals.Num());
        for (int j = 0; j < shard.decals.Num(); j++) {
            savefile->WriteWinding(*shard.decals[j]);
        }
        savefile->WriteInt(shard.neighbours.Num());
        // Pointers mean nothing in a save, so the links go out as indexes. A shard's clip model is
        // not written here; FindRestoredClipModel fetches it from the physics objects.
        for (int j = 0; j < shard.neighbours.Num(); j++) {
            savefile->WriteInt(shards.FindIndex(shard.neighbours[j]));
        }
        savefile->WriteInt(shard.edgeShared.Num());
        for (int j = 0; j < shard.edgeShared.Num(); j++) {
            savefile->WriteBool(shard.edgeShared[j]);
        }
        savefile->WriteInt(shard.dropTime);
        savefile->WriteInt(shard.islandId);
        savefile->WriteBool(shard.touchesBorder);
        savefile->WriteEmbeddedObject(shard.physics);
    }
    savefile->WriteInt(cheapShards);
    savefile->WriteInt(lastCheapShardTime);
}

void zkBrittleFracture::Restore(zkRestoreGame* savefile) {
    CreateRenderModel();
    savefile->ReadInt(health);
    entityFlags = ReadFlagWord(savefile);
    savefile->ReadMaterial(material);
    savefile->ReadMaterial(decalMaterial);
    for (float* value : {&decalSize, &maxShardArea, &maxShatterRadius, &minShatterRadius, &linearVelocityScale,
                         &angularVelocityScale, &shardMass, &density, &friction, &bouncyness}) {
        savefile->ReadFloat(*value);
    }
    zkStr fx;
    savefile->ReadString(fx);
    fractureFx = fx;
    savefile->ReadBounds(shardBounds);
    savefile->ReadBool(disableFracture);
    savefile->ReadInt(lastModelUpdateTime);
    savefile->ReadBool(modelChanged);
    // The static pieces must be back before the shards are finished, because attached shards take
    // their clip models from them.
    savefile->ReadEmbeddedObject(staticPhysics);
    SetPhysicsPointer(&staticPhysics);

    DeleteShards();
    const int count = ReadCount(savefile, SAVED_SHARD_MIN_BYTES, zkPhysics_StaticMulti::MAX_PIECES,
                                "zkBrittleFracture::Restore: bad shard count");
    std::vector<std::vector<int>> neighbourIndexes(count);
    // The shards are made before the first is read, so a link may point ahead: shard 0 can name
    // shard 5.
    for (int i = 0; i < count; i++) {
        shards.Append(new fractureShard_t);
    }
    for (int i = 0; i < count; i++) {
        RestoreShard(savefile, *shards[i], neighbourIndexes[i]);
    }
    for (int i = 0; i < count; i++) {
        for (int index : neighbourIndexes[i]) {
            if (index < 0 || index >= count) {
                savefile->Error("zkBrittleFracture::Restore: neighbour %d outside %d shards", index, count);
            }
            shards[i]->neighbours.Append(shards[index]);
        }
        FindRestoredClipModel(savefile, i);
    }
    savefile->ReadInt(cheapShards);
    savefile->ReadInt(lastCheapShardTime);
    // The definition made from the saved entity holds no model of ours yet.
    BecomeActive(THINK_PRESENT);
}

void zkBrittleFracture::RestoreShard(zkRestoreGame* savefile, fractureShard_t& shard, std::vector<int>& neighbours) {
    savefile->ReadWinding(shard.winding);
    const int numDecals = ReadCount(savefile, SAVED_WINDING_MIN_BYTES, INT32_MAX,
                                    "zkBrittleFracture::Restore: bad decal count");
    for (int j = 0; j < numDecals; j++) {
        auto decal = std::make_unique<zkFixedWinding>();
        savefile->ReadWinding(*decal);
        shard.decals.Append(decal.release());
    }
    const int numNeighbours = ReadCount(savefile, SAVED_INT_BYTES, zkPhysics_StaticMulti::MAX_PIECES,
                                        "zkBrittleFracture::Restore: bad neighbour count");
    neighbours.resize(numNeighbours);
    for (int& index : neighbours) {
        savefile->ReadInt(index);
    }
    const int numEdges = ReadCount(savefile, 1, MAX_POINTS_ON_WINDING, "zkBrittleFracture::Restore: bad edge count");
    for (int j = 0; j < numEdges; j++) {
        bool shared = false;
        savefile->ReadBool(shared);
        shard.edgeShared.Append(shared);
    }
    savefile->ReadInt(shard.dropTime);
    // -1 means attached. FindRestoredClipModel tests for a time below 0 while other code tests for
    // exactly -1, so a value of -2 would count as attached in one place and dropped in another.
    if (shard.dropTime < -1) {
        savefile->Error("zkBrittleFracture::Restore: drop time %d", shard.dropTime);
    }
    savefile->ReadInt(shard.islandId);
    savefile->ReadBool(shard.touchesBorder);
    savefile->ReadEmbeddedObject(shard.physics);
}

// Gets the clip model back from whichever object holds it: the static piece at the shard's index
// while attached, the shard's own body once dropped. It must run after both have been restored.
void zkBrittleFracture::FindRestoredClipModel(zkRestoreGame* savefile, int index) {
    fractureShard_t& shard = *shards[index];
    if (shard.dropTime < 0) {
        // A missing piece reads back as the shared default model, which no shard may own.
        zkClipModel* piece = staticPhysics.GetClipModel(index);
        if (index >= staticPhysics.GetNumClipModels() || piece == gameLocal.clip.DefaultClipModel()) {
            savefile->Error("zkBrittleFracture::Restore: attached shard %d has no clip model", index);
        }
        shard.clipModel = piece;
    } else {
        shard.clipModel = shard.physics.GetClipModel();
        if (shard.clipModel == nullptr) {
            savefile->Error("zkBrittleFracture::Restore: dropped shard %d has no clip model", index);
        }
    }
}
