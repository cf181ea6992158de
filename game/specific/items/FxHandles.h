#ifndef GAME_SPECIFIC_ITEMS_FXHANDLES_H
#define GAME_SPECIFIC_ITEMS_FXHANDLES_H

// The effect entities a prop keeps by entity handle (its idle effects):
// removed together, and kept in its save record as a count and the handles.

#include "baselib/containers/List.h"

class zkRestoreGame;
class zkSaveGame;

// The order in which the removals are posted; events posted for the same
// time run in that order, so each owner keeps the one it has always used.
enum class fxRemovalOrder_t { OLDEST_FIRST, NEWEST_FIRST };

// Posts an immediate removal to every live entity the handles name, then empties the list.
void RemoveFxEntities(zkList<int>& handles, fxRemovalOrder_t order);
// The count, then each handle.
void SaveFxHandles(zkSaveGame* savefile, const zkList<int>& handles);
// The handles after the count the caller has read and checked; they replace the list's.
void RestoreFxHandles(zkRestoreGame* savefile, int count, zkList<int>& handles);

#endif
