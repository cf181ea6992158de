#include "game/specific/reactions/ReactionVolume.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

ZK_CLASS_DECLARATION(zkEntity, wqReactionVolume)
ZK_END_CLASS

void wqReactionVolume::Spawn() {
    // A marker that monsters and their enemies stand inside: it blocks nobody, and the reactions read
    // only its bounds.
    GetPhysics()->SetContents(0);
    targets = 0;
    if (spawnArgs.GetInt("players", "1") != 0) {
        targets |= TARGETS_PLAYERS;
    }
    if (spawnArgs.GetInt("monsters", "1") != 0) {
        targets |= TARGETS_MONSTERS;
    }
    if (targets == 0) {
        gameLocal.Warning("Reaction volume %s is not targetting players or monsters - Why even have this volume?",
                          GetName());
    }
}

void wqReactionVolume::Save(zkSaveGame* savefile) const { savefile->WriteInt(targets); }

void wqReactionVolume::Restore(zkRestoreGame* savefile) { savefile->ReadInt(targets); }
