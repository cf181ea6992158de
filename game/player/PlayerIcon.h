#ifndef GAME_PLAYERICON_H
#define GAME_PLAYERICON_H

// A small camera-facing sprite over a player in multiplayer: the lag icon
// while the player's connection lags, else the chat icon while it types.
// The sprite lives in the game's render world from the first frame it is
// needed until its condition ends; a change of icon frees the old sprite.

#include "baselib/math/Matrix.h"
#include "baselib/math/Vector.h"
#include "renderer/RenderWorldRecords.h"

class zkActor;
class wqPlayer;

class zkPlayerIcon {
public:
    enum iconType_t { ICON_LAG = 0, ICON_CHAT = 1, ICON_TEAM = 2, ICON_NONE = 3 };
    static constexpr int NO_HANDLE = -1;
    static constexpr float SPRITE_SIZE = 16.0f;
    // The icon sprite material reads its size from these parameters.
    static constexpr int SHADER_PARM_SPRITE_WIDTH = 8;
    static constexpr int SHADER_PARM_SPRITE_HEIGHT = 9;

    zkPlayerIcon();
    virtual ~zkPlayerIcon();
    zkPlayerIcon(const zkPlayerIcon&) = delete;
    zkPlayerIcon& operator=(const zkPlayerIcon&) = delete;

    // Creates, updates or frees the icon at the origin, facing the local viewer.
    virtual void Draw(zkActor* player, const zkVec3& origin);
    // Places the icon above the joint (above the origin without one) and draws it there.
    virtual void Draw(zkActor* player, int joint);

    void FreeIcon();
    // A new sprite of the type; false when the type already shows (the caller updates it) or the
    // entity has no game player behind it.
    bool CreateIcon(zkActor* player, int type, const zkVec3& origin, const zkMat3& axis);
    void UpdateIcon(const zkVec3& origin, const zkMat3& axis);

    int GetIconType() const { return iconType; }
    int GetIconHandle() const { return iconHandle; }
    const renderEntity_t& GetRenderEntity() const { return renderEnt; }

protected:
    // The game player the icon speaks of: the player itself or a spirit body's owner.
    static wqPlayer* OwnerOf(zkActor* player);
    // The local viewer's view axis; false without a local player or its view.
    static bool LocalViewAxis(zkMat3& axis);
    // Above the joint, or the origin raised by 70 without one, then up along the player by the height.
    static zkVec3 OriginAbove(zkActor* player, int joint, float height);

    int iconType = ICON_NONE;
    renderEntity_t renderEnt = {};
    int iconHandle = NO_HANDLE;
};

#endif
