/*
 * Simulates a group of articulated bodies that have no skeleton, drawing each body that has a
 * model through a render entity of its own, and builds a string of jointed links on that basis. A
 * body's id in the physics object is also its index in the parallel model and render handle lists.
 * Spawning and restoring both read the spawn arguments, lay out the links and file a model per
 * link. After that, thinking runs the physics and then presents the bodies if presenting was asked
 * for.
 */
#include "game/actors/AFChain.h"

#include "baselib/geometry/TraceModel.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/af/AF_BallAndSocket.h"
#include "game/physics/af/AF_Universal.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(zkEntity, zkMultiModelAF)
ZK_END_CLASS

zkMultiModelAF::zkMultiModelAF() {
    modelHandles.SetGranularity(LIST_DEFAULT_GRANULARITY);
    modelDefHandles.SetGranularity(LIST_DEFAULT_GRANULARITY);
}

zkMultiModelAF::~zkMultiModelAF() {
    // The handle list must still be full here, since it is the record of which render entities
    // have to be freed.
    FreeBodyModelDefs();
    modelHandles.Clear();
    modelDefHandles.Clear();
}

void zkMultiModelAF::FreeBodyModelDefs() {
    for (int i = 0; i < modelDefHandles.Num(); i++) {
        // A handle of -1 means the body has no render entity, so resetting it makes a second call
        // do nothing.
        if (modelDefHandles[i] != -1) {
            if (gameRenderWorld != nullptr) {
                RenderWorldFreeEntityDef(gameRenderWorld, modelDefHandles[i]);
            }
            modelDefHandles[i] = -1;
        }
    }
}

void zkMultiModelAF::Spawn() { physicsObj.SetSelf(this); }

zkRenderModel* zkMultiModelAF::SetModelForId(int id, const char* modelName) {
    // Both lists grow together up to the id. Setting id 2 on empty lists makes three entries, with
    // 0 and 1 left at no model and no render entity.
    while (modelHandles.Num() <= id) {
        modelHandles.Append(nullptr);
        modelDefHandles.Append(-1);
    }
    modelHandles[id] = modelName != nullptr && modelName[0] != '\0' ? FindRenderModel(modelName) : nullptr;
    return modelHandles[id];
}

void zkMultiModelAF::Think() {
    RunPhysics();
    PresentRenderEntity();
}

void zkMultiModelAF::PresentRenderEntity() {
    if ((thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    // Cleared before drawing, so the bodies are not presented again until something sets the flag
    // anew.
    BecomeInactive(THINK_PRESENT);
    PresentBodies();
}

void zkMultiModelAF::PresentBodies() {
    for (int i = 0; i < modelHandles.Num(); i++) {
        if (modelHandles[i] == nullptr) {
            continue;
        }
        // The entity's single renderEntity is refilled for each drawn body, so after the loop it
        // describes the last one and not the chain as a whole.
        renderEntity.origin = physicsObj.GetOrigin(i);
        renderEntity.axis = physicsObj.GetAxis(i);
        renderEntity.hModel = modelHandles[i];
        renderEntity.gameTag = i;  // the body number
        if (gameRenderWorld == nullptr) {
            continue;
        }
        if (modelDefHandles[i] == -1) {
            modelDefHandles[i] = RenderWorldAddEntityDef(gameRenderWorld, &renderEntity);
        } else {
            RenderWorldUpdateEntityDef(gameRenderWorld, modelDefHandles[i], &renderEntity);
        }
    }
}

// ---- chain ----

ZK_CLASS_DECLARATION(zkMultiModelAF, zkChain)
ZK_END_CLASS

zkStr zkChain::DefaultLengthText(int links) {
    zkStr text = FormatTemp("%f", static_cast<float>(links) * DEFAULT_LINK_LENGTH);
    int end = text.Length();
    // "%f" prints six decimals, so 10 links give "320.000000". The loop stops at the point, which
    // keeps the zero that belongs to 320, and the point itself is then dropped.
    while (end > 0 && text[end - 1] == '0') {
        end--;
    }
    if (end > 0 && text[end - 1] == '.') {
        end--;
    }
    return text.Left(end);
}

void zkChain::Spawn() { BuildFromSpawnArgs(); }

void zkChain::Restore(zkRestoreGame* /*savefile*/) {
    // The rebuilt figure wakes; a chain saved at rest stays at rest, so the restored game
    // thinks (and saves) as the saved one did. Its links show at once.
    const int savedFlags = thinkFlags;
    BuildFromSpawnArgs();
    if ((savedFlags & THINK_PHYSICS) == 0) {
        physicsObj.PutToRest();
    }
    PresentBodies();
}

void zkChain::BuildFromSpawnArgs() {
    bool drop = false;
    spawnArgs.GetBool("drop", "0", drop);
    const int links = spawnArgs.GetInt("links", "3");
    const float length = spawnArgs.GetFloat("length", DefaultLengthText(links).c_str());
    const float width = spawnArgs.GetFloat("width", "8");
    const float density = spawnArgs.GetFloat("density", "0.2");
    // The "length" key is the length of the whole chain: 96 over 3 links makes each 32 long.
    const float linkLength = length / static_cast<float>(links);
    // Read before SetPhysics below hands the entity over to physicsObj, which on a first spawn has
    // no bodies to give a position.
    const zkVec3 origin = GetPhysics()->GetOrigin(0);

    physicsObj.SetSelf(this);
    physicsObj.SetGravity(gameLocal.GetGravity());
    physicsObj.SetClipMask(CHAIN_CLIP_MASK);
    SetPhysics(&physicsObj);

    BuildChain(zkStr("link"), origin, linkLength, width, density, links, !drop);
}

// Lays the links straight down from the origin. With the origin at z 100 and links 32 long, the
// centres are at 84, 52 and 20, and the joints at 100, 68 and 36, which is the top end of each
// link.
void zkChain::BuildChain(const zkStr& name, const zkVec3& origin, float linkLength, float linkWidth, float density,
                         int numLinks, bool bindToWorld) {
    const float half = linkLength * 0.5f;
    zkTraceModel trm;
    trm.SetupBone(linkLength, linkWidth);
    trm.Translate(-trm.offset);

    zkVec3 point = origin - zkVec3(0.0f, 0.0f, half);
    zkAFBody* previous = nullptr;
    const char* modelName = spawnArgs.GetString("model", "");
    for (int i = 0; i < numLinks; i++) {
        auto* clipModel = new zkClipModel(trm);
        clipModel->SetContents(CONTENTS_SOLID);
        clipModel->Link(gameLocal.clip, this, 0, point, mat3Identity);
        auto* body = new zkAFBody(name + FormatTemp("%d", i), clipModel, density);
        physicsObj.AddBody(body);
        // Filed under the id the physics gave the body, because PresentBodies uses the list index
        // to ask for that body's origin and axis.
        SetModelForId(physicsObj.GetBodyId(body), modelName);

        const zkVec3 anchor = point + zkVec3(0.0f, 0.0f, half);
        if (bindToWorld) {
            zkAFConstraint_UniversalJoint* joint = nullptr;
            // The first link has no link above it, so its joint takes no second body and holds it
            // to the world. Each shaft points from the anchor towards its own side: down to this
            // link, up to the fixed point. For later links the first body is the one above, so the
            // two directions swap.
            if (previous == nullptr) {
                joint = new zkAFConstraint_UniversalJoint(name + FormatTemp("%d", i), body, nullptr);
                joint->SetShafts(zkVec3(0, 0, -1), zkVec3(0, 0, 1));
            } else {
                joint = new zkAFConstraint_UniversalJoint(name + FormatTemp("%d", i), previous, body);
                joint->SetShafts(zkVec3(0, 0, 1), zkVec3(0, 0, -1));
            }
            joint->SetAnchor(anchor);
            joint->SetFriction(JOINT_FRICTION);
            physicsObj.AddConstraint(joint);
        } else if (previous != nullptr) {
            auto* joint = new zkAFConstraint_BallAndSocketJoint(zkStr("joint") + FormatTemp("%d", i), previous, body);
            joint->SetAnchor(anchor);
            joint->SetConeLimit(zkVec3(0, 0, 1), CONE_LIMIT_DEGREES, zkVec3(0, 0, 1));
            physicsObj.AddConstraint(joint);
        }
        point.z -= linkLength;
        previous = body;
    }
}
