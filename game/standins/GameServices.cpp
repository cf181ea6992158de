/*
 * Writes a reaction count of zero and, on restore, accepts no other count.
 */
#include "game/standins/GameServices.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

void wqReactionHandler::Save(zkSaveGame* savefile) const { savefile->WriteInt(0); }

void wqReactionHandler::Restore(zkRestoreGame* savefile) {
    int count = 0;
    savefile->ReadInt(count);
    // A nonzero count means the save holds descriptions that this class cannot read.
    if (count != 0) {
        savefile->Error("wqReactionHandler::Restore: reaction descriptions are not built yet (%d in the save)", count);
    }
}
