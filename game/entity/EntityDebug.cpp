// What the entity shows of itself to debugging tools: the key/value listing
// of the entity information display and the drawing of its mass and motion.

#include <utility>

#include "collision/CollisionModel.h"
#include "game/EngineAccess.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/player/Player.h"

namespace {
// Turns an entity's state into text pairs for a debug listing and draws its motion as arrows in
// the world. GetDebugInfo picks one of two listings by kind and hands the physics part to helpers
// that write straight into the caller's dictionary. DrawMassInfo works separately, reading the
// physics object each time it is called. Both cope with an entity that has no physics.
constexpr int DEBUG_INFO_PHYSICS = 2;
constexpr float MASS_AXIS_LENGTH = 30.0f;
constexpr int MASS_AXIS_ARROW_SIZE = 5;
constexpr int VELOCITY_ARROW_SIZE = 10;
constexpr float MASS_TEXT_SCALE = 0.4f;

// The format must hold exactly one integer specifier, as nothing checks it against the value.
zkStr Formatted(const char* fmt, int value) {
    zkStr text;
    zkStr::FormatTo(text, fmt, value);
    return text;
}

// The cast spells out the double that a %f specifier expects.
zkStr FormattedFloat(const char* fmt, float value) {
    zkStr text;
    zkStr::FormatTo(text, fmt, static_cast<double>(value));
    return text;
}

// Components printed with two decimals, separated by blanks.
zkStr TwoDecimals(const float* values, int count) {
    zkStr text;
    for (int i = 0; i < count; i++) {
        zkStr component;
        // Only components after the first get a leading blank, so 1, 2.5 and -3 give "1.00 2.50
        // -3.00" with none at either end.
        zkStr::FormatTo(component, i == 0 ? "%.2f" : " %.2f", static_cast<double>(values[i]));
        text += component;
    }
    return text;
}

// Gives an empty text when there is no collision model manager, so the keys still appear in the
// listing.
const char* ContentsText(int contents) {
    return collisionModelManager != nullptr ? collisionModelManager->ContentsToString(contents) : "";
}

// The names of the set flags, each followed by one blank, in listing order.
zkStr FlagNames(const entityFlags_t& f) {
    // The order of this table is the order of the output. A new flag shows up only once it has a
    // row here.
    const std::pair<bool, const char*> flags[] = {
        {f.noRemoveWhenUnbound, "noRemoveWhenUnbound"}, {f.refreshReactions, "refreshReactions"},
        {f.touchTriggers, "touchTriggers"},             {f.notarget, "notarget"},
        {f.noknockback, "noknockback"},                 {f.takedamage, "takedamage"},
        {f.hidden, "hidden"},                           {f.bindOriented, "bindOriented"},
        {f.solidForTeam, "solidForTeam"},               {f.forcePhysicsUpdate, "forcePhysicsUpdate"},
        {f.selected, "selected"},                       {f.neverDormant, "neverDormant"},
        {f.isDormant, "isDormant"},                     {f.hasAwakened, "hasAwakened"}};
    zkStr names;
    for (const auto& [set, name] : flags) {
        if (set) {
            names += name;
            names += " ";
        }
    }
    return names;
}

void AddClipInfo(zkDict& info, const zkPhysics& phys) {
    const int numClipModels = phys.GetNumClipModels();
    // With no clip model or just one, the plain keys are used. With three, "Bodies" is 3 and the
    // keys run from "Body 0 contents" to "Body 2 clipmask", so a reader has to expect both forms.
    if (numClipModels < 2) {
        info.Set("contents", ContentsText(phys.GetContents()));
        info.Set("clipmask", ContentsText(phys.GetClipMask()));
        return;
    }
    info.Set("Bodies", Formatted("%i", numClipModels).c_str());
    for (int i = 0; i < numClipModels; i++) {
        info.Set(Formatted("Body %d contents", i).c_str(), ContentsText(phys.GetContents(i)));
        info.Set(Formatted("Body %d clipmask", i).c_str(), ContentsText(phys.GetClipMask(i)));
    }
}

// Contents and clip mask are asked for without a body index here, even when there are several clip
// models.
void AddPhysicsState(zkDict& info, const zkPhysics& phys) {
    info.Set("physics", phys.GetClassname());
    info.Set("contents", ContentsText(phys.GetContents()));
    info.Set("clipmask", ContentsText(phys.GetClipMask()));
    info.Set("gravity", TwoDecimals(phys.GetGravity().ToFloatPtr(), 3).c_str());
    info.Set("origin", TwoDecimals(phys.GetOrigin().ToFloatPtr(), 3).c_str());
    // Prints all nine components of the matrix in a row, so it relies on them lying one after
    // another in memory.
    info.Set("axis", TwoDecimals(phys.GetAxis().ToFloatPtr(), 9).c_str());
    info.Set("mass", FormattedFloat("%f", phys.GetMass()).c_str());
    info.Set("speed", FormattedFloat("%f", phys.GetLinearVelocity().Length()).c_str());
}
}  // namespace

// A kind that matches neither branch leaves the dictionary untouched.
void zkEntity::GetDebugInfo(zkDict& info, int kind) {
    if (kind == DEBUG_INFO_GENERAL) {
        info.Set("class", GetClassname());
        info.Set("name", GetName());
        info.Set("modelHandle", Formatted("%i", modelDefHandle).c_str());
        info.Set("bindMaster", bindMaster != nullptr ? bindMaster->GetName() : "none");
        info.Set("health", Formatted("%i", health).c_str());
        info.Set("physics", physics != nullptr ? physics->GetClassname() : "none");
        // The "physics" key has already been set to "none" in that case; the clip keys are left
        // out because there is no object to ask.
        if (physics != nullptr) {
            AddClipInfo(info, *physics);
        }
        info.Set("dormant", Formatted("%i", entityFlags.isDormant ? 1 : 0).c_str());
        info.Set("flags", FlagNames(entityFlags).c_str());
    } else if (kind == DEBUG_INFO_PHYSICS) {
        // Here "none" is the whole listing, since everything else comes from the physics object.
        if (physics == nullptr) {
            info.Set("physics", "none");
            return;
        }
        AddPhysicsState(info, *physics);
    }
}

// The mass text faces the local player's view; without a local player (a
// dedicated server) there is no view to face and only the arrows are drawn.
void zkEntity::DrawMassInfo() {
    // Checked up front because every arrow needs both the object and a world to draw in.
    if (physics == nullptr || gameRenderWorld == nullptr) {
        return;
    }
    const zkVec3& origin = physics->GetOrigin();
    const zkMat3& axis = physics->GetAxis();
    const zkVec4 axisColours[3] = {zkVec4(1.0f, 0.0f, 0.0f, 1.0f), zkVec4(0.0f, 1.0f, 0.0f, 1.0f),
                                   zkVec4(0.0f, 0.0f, 1.0f, 1.0f)};
    for (int i = 0; i < 3; i++) {
        // The three axes are red, green and blue in order, each drawn 30 units long whatever the
        // mass.
        RenderWorldDebugArrow(gameRenderWorld, axisColours[i], origin, origin + axis[i] * MASS_AXIS_LENGTH,
                              MASS_AXIS_ARROW_SIZE);
    }
    // Shares green with the second axis and differs by its larger head. Its length is the velocity
    // itself, unscaled: a speed of 100 draws 100 units, and an entity at rest gives an arrow of no
    // length.
    RenderWorldDebugArrow(gameRenderWorld, axisColours[1], origin, origin + physics->GetLinearVelocity(),
                          VELOCITY_ARROW_SIZE);
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    const zkStr text = FormattedFloat("Mass=%.2f", physics->GetMass());
    // Placed at the entity's origin, while the arrows start from the physics origin.
    RenderWorldDebugText(gameRenderWorld, text.c_str(), GetOrigin(), MASS_TEXT_SCALE, axisColours[0],
                         player->viewAngles.ToMat3());
}
