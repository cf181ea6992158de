/*
 * Shows a sprite over a player who is lagging or chatting, turned to face the local viewer. The
 * joint form of Draw works out the place and passes it to the origin form, which picks the icon
 * type, then creates the icon, moves it or frees it. The handle and the type are kept together
 * between calls, so an unchanged icon is only moved, while a change of type frees the old one
 * before the new one is added.
 */
#include "game/player/PlayerIcon.h"

#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/specific/player/Player.h"
#include "game/specific/spirit/SpiritProxy.h"

namespace {
// Above the head: higher for a player seated in a vehicle.
constexpr float HEIGHT_ON_FOOT = 16.0f;
constexpr float HEIGHT_IN_VEHICLE = 64.0f;
// Without a joint the icon starts this far above the origin.
constexpr float HEIGHT_WITHOUT_JOINT = 70.0f;
// Indexed directly by icon type, so the order has to follow the type numbers from ICON_LAG to
// ICON_TEAM.
const char* const ICON_MATERIAL_KEYS[] = {"mtr_icon_lag", "mtr_icon_chat", "mtr_icon_sameteam"};
}  // namespace

zkPlayerIcon::zkPlayerIcon() = default;

zkPlayerIcon::~zkPlayerIcon() { FreeIcon(); }

void zkPlayerIcon::FreeIcon() {
    if (iconHandle != NO_HANDLE) {
        // With the render world gone there is nothing to free it from, so the handle is just
        // forgotten.
        if (gameRenderWorld != nullptr) {
            RenderWorldFreeEntityDef(gameRenderWorld, iconHandle);
        }
        iconHandle = NO_HANDLE;
    }
    iconType = ICON_NONE;
}

// A spirit proxy stands for its player, so the icon materials come from that player's spawn args.
wqPlayer* zkPlayerIcon::OwnerOf(zkActor* player) {
    if (player == nullptr) {
        return nullptr;
    }
    if (player->IsType(wqPlayer::Type)) {
        return static_cast<wqPlayer*>(player);
    }
    if (player->IsType(wqSpiritProxy::Type)) {
        return static_cast<wqSpiritProxy*>(player)->GetPlayer();
    }
    return nullptr;
}

bool zkPlayerIcon::CreateIcon(zkActor* player, int type, const zkVec3& origin, const zkMat3& axis) {
    const wqPlayer* owner = OwnerOf(player);
    if (owner == nullptr || type < ICON_LAG || type > ICON_TEAM) {
        return false;
    }
    const char* material = owner->spawnArgs.GetString(ICON_MATERIAL_KEYS[type], "_default");
    // False here means the icon is already up, which Draw answers by moving it instead.
    if (type == iconType) {
        return false;
    }
    // Has to come before the new definition is added, or the old handle would be overwritten and
    // its sprite left in the world.
    FreeIcon();
    renderEnt = {};
    renderEnt.origin = origin;
    renderEnt.axis = axis;
    for (int i = 0; i < 4; i++) {
        renderEnt.materialParms[i] = 1.0f;
    }
    renderEnt.materialParms[SHADER_PARM_SPRITE_WIDTH] = SPRITE_SIZE;
    renderEnt.materialParms[SHADER_PARM_SPRITE_HEIGHT] = SPRITE_SIZE;
    renderEnt.hModel = FindRenderModel("_sprite");
    renderEnt.replacementMaterial = declManager->FindMaterial(material, true);
    renderEnt.noSelfShadow = true;
    renderEnt.castsNoShadow = true;
    if (renderEnt.hModel != nullptr) {
        renderEnt.bounds = RenderModelEntityBounds(renderEnt.hModel, &renderEnt);
    }
    if (gameRenderWorld != nullptr) {
        iconHandle = RenderWorldAddEntityDef(gameRenderWorld, &renderEnt);
    }
    iconType = type;
    return true;
}

void zkPlayerIcon::UpdateIcon(const zkVec3& origin, const zkMat3& axis) {
    renderEnt.origin = origin;
    renderEnt.axis = axis;
    if (iconHandle != NO_HANDLE && gameRenderWorld != nullptr) {
        RenderWorldUpdateEntityDef(gameRenderWorld, iconHandle, &renderEnt);
    }
}

// Leaves axis untouched when it returns false, so callers must check the result before using it.
bool zkPlayerIcon::LocalViewAxis(zkMat3& axis) {
    const zkPlayer* local = gameLocal.GetLocalPlayer();
    if (local == nullptr || local->renderView == nullptr) {
        return false;
    }
    axis = local->renderView->viewAxis;
    return true;
}

void zkPlayerIcon::Draw(zkActor* player, const zkVec3& origin) {
    zkMat3 axis;
    const wqPlayer* gamePlayer =
        player != nullptr && player->IsType(wqPlayer::Type) ? static_cast<wqPlayer*>(player) : nullptr;
    // Also the way an icon disappears: once neither state holds, or there is no local view to
    // face, the next call removes it.
    if (!LocalViewAxis(axis) || gamePlayer == nullptr || (!gamePlayer->isLagged && !gamePlayer->isChatting)) {
        FreeIcon();
        return;
    }
    // Lag wins over chat: a player whose packets stop cannot be typing anything others will see.
    const int type = gamePlayer->isLagged ? ICON_LAG : ICON_CHAT;
    if (!CreateIcon(player, type, origin, axis)) {
        UpdateIcon(origin, axis);
    }
}

zkVec3 zkPlayerIcon::OriginAbove(zkActor* player, int joint, float height) {
    zkVec3 origin;
    if (joint == -1) {
        origin = player->GetPhysics()->GetOrigin();
        // Without a joint a player on foot gets 16 + 70 = 86 units above the origin, and one in a
        // vehicle 64 + 70 = 134.
        height += HEIGHT_WITHOUT_JOINT;
    } else {
        zkMat3 jointAxis;
        player->GetJointWorldTransformAt(joint, gameLocal.time, origin, jointAxis);
    }
    // Raised along the player's own up axis, so the icon stays over the head of a tilted player.
    return origin + height * player->GetPhysics()->GetAxis()[2];
}

void zkPlayerIcon::Draw(zkActor* player, int joint) {
    if (player == nullptr) {
        FreeIcon();
        return;
    }
    const float height = player->InVehicle() ? HEIGHT_IN_VEHICLE : HEIGHT_ON_FOOT;
    Draw(player, OriginAbove(player, joint, height));
}
