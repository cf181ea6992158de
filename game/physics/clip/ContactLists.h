#ifndef GAME_PHYSICS_CLIP_CONTACTLISTS_H
#define GAME_PHYSICS_CLIP_CONTACTLISTS_H

// The two lists a contact-keeping physics object holds: the contacts of its
// last evaluation, and the handles of the entities that registered as
// touching it. Kept as free functions because the physics base and the
// force field (a static object that keeps contacts) hold the same lists
// without sharing a base class.
//
// Handles rather than pointers: an entity removed from the game leaves a
// handle that no longer resolves, and every walk over the list drops such
// entries on the spot (the later ones move down, keeping their order).

#include "baselib/containers/List.h"
#include "framework/TraceResult.h"

class zkEntity;
class zkRestoreGame;
class zkSaveGame;

// The entity in a contact's entity slot; null for an empty slot or a number out of range.
zkEntity* ContactSlotEntity(int entityNum);

// Asks each entity in a contact slot to forget the owner, then empties the list keeping its storage.
void ClearContactList(zkList<contactPoint_t>& contacts, zkEntity* owner);
// Registers the owner with every other entity in a contact slot.
void RegisterWithContactEntities(const zkList<contactPoint_t>& contacts, zkEntity* owner);
// Appends up to count contacts.
void AppendContacts(zkList<contactPoint_t>& contacts, const contactPoint_t* found, int count);

// Walks the whole list; appends e's handle unless an entry resolves to e.
void AddContactEntityHandle(zkList<int>& handles, zkEntity* e);
// Walks until the first entry resolving to e and removes it.
void RemoveContactEntityHandle(zkList<int>& handles, const zkEntity* e);
// Asks every live entry's entity to wake its physics.
void ActivateContactEntityHandles(zkList<int>& handles, zkEntity* activator);

// Count and contacts, then count and handles.
void SaveContactLists(zkSaveGame* savefile, const zkList<contactPoint_t>& contacts, const zkList<int>& handles);
// A count of 0 or less gives an empty list; a count the stream cannot hold, or more handles than entity slots,
// is refused.
void RestoreContactLists(zkRestoreGame* savefile, zkList<contactPoint_t>& contacts, zkList<int>& handles);

#endif
