#ifndef TESTS_GAME_SPECIFIC_MONSTERS_CARRYSAVE_H
#define TESTS_GAME_SPECIFIC_MONSTERS_CARRYSAVE_H

// A class's own saved fields carried from one entity to another through a
// save file in memory, without the base classes' fields.

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"

namespace monstertest {

// The class's own save written from one entity and read into another; the bytes left unread.
template <class T>
int CarryOwnSave(const T* from, T* to) {
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        from->T::Save(&savefile);
        savefile.Close();
    }
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    to->T::Restore(&restoring);
    return restoring.BytesLeft();
}

}  // namespace monstertest

#endif
