#ifndef GAME_SPECIFIC_DOORS_AIRLOCKTEAM_H
#define GAME_SPECIFIC_DOORS_AIRLOCKTEAM_H

// Doors that share an "airlockTeam" name never stand open together. Both
// kinds of door (the brush door and the animated model door) join one kind
// of team node, so a team may mix them: a node per class would let a door
// link itself into a list whose head is of the other class. The first door
// of a name to spawn heads the list; the others follow in joining order.

#include "baselib/containers/LinkList.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkSaveGame;
class zkRestoreGame;

class wqAirlockMember {
public:
    // The airlock cycle's sound plays here, and the buddies' airlock lights read this shader parameter.
    static constexpr int AIRLOCK_SOUND_CHANNEL = 3;
    static constexpr int AIRLOCK_PARM = 6;

    wqAirlockMember();
    virtual ~wqAirlockMember();
    wqAirlockMember(const wqAirlockMember&) = delete;
    wqAirlockMember& operator=(const wqAirlockMember&) = delete;

    // The door is open or moving.
    virtual bool AirlockBusy() const = 0;
    // Asked by a team member that wants to open: start closing when open.
    virtual void AirlockClose() = 0;
    virtual bool AirlockLocked() const = 0;
    // Shader parameter to the value on every buddy, the last named first.
    virtual void SetBuddiesShaderParm(int parm, float value) = 0;
    virtual zkEntity* AirlockEntity() = 0;

    // The door's own buddy names ("buddy" and "buddy" followed by an integer).
    const zkList<zkStr>& GetBuddyNames() const { return buddyNames; }
    bool HasBuddy(const char* name) const;
    const zkStr& GetAirlockTeam() const { return airlockTeam; }
    zkEntity* GetAirlockMaster() const { return airlockMaster; }
    bool IsAirlockMaster() const;
    // Team members in order: master first, then in joining order; empty without a team.
    void GetTeam(zkList<wqAirlockMember*>& members) const;

    // The member behind an entity: a brush door or a model door, else null.
    static wqAirlockMember* FromEntity(zkEntity* ent);

protected:
    // Reads the buddy keys of the dictionary into the door's own list.
    void ReadBuddyNames(const class zkDict& args);
    // Finds the team's master among the spawned doors and joins its list.
    void JoinAirlockTeam(const char* teamName);
    // After a restore: the master's list again, from the restored master.
    void RejoinAirlockTeam();
    // Whether the other member moves with this door (the brush door's activation chain).
    virtual bool MovesWith(const wqAirlockMember* other) const { return other == this; }
    // The warning for doors starting open, once for every other busy member.
    void WarnOthersStartingOpen() const;
    // Buddy shader parameter 6: 1 on every other unlocked member that is not one of our buddies, or 0.
    void MarkOtherMembers(float value) const;

    zkLinkList<wqAirlockMember> airlockNode;
    zkStr airlockTeam;
    zkEntity* airlockMaster = nullptr;
    zkList<zkStr> buddyNames;
};

#endif
