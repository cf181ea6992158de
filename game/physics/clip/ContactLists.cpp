#include "game/physics/clip/ContactLists.h"

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/entity/Entity.h"

namespace {
// Bytes a saved contact takes at least: nine ints and floats, two vectors and an empty material name.
constexpr int MIN_SAVED_CONTACT_BYTES = 4 * 9 + 12 * 2;

// Visits the live entries in order, dropping those that no longer resolve; visit(entity) answers false to
// stop the walk there. The list closes up in one pass, however many dead entries a restored list holds.
template <class Visit>
void WalkLiveHandles(zkList<int>& handles, Visit&& visit) {
    int kept = 0;
    int next = 0;
    bool going = true;
    while (going && next < handles.Num()) {
        const int handle = handles[next++];
        zkEntity* listed = gameLocal.EntityForHandle(handle);
        if (listed == nullptr) {
            continue;
        }
        handles[kept++] = handle;
        going = visit(listed);
    }
    // The entries after a stop are not visited: they move down as they are.
    while (next < handles.Num()) {
        handles[kept++] = handles[next++];
    }
    while (handles.Num() > kept) {
        handles.RemoveIndex(handles.Num() - 1);
    }
}

// Index of the first entry resolving to e (-1 when none), dropping dead entries met on the way.
int WalkHandles(zkList<int>& handles, const zkEntity* e, bool wholeList) {
    int found = -1;
    int position = 0;
    WalkLiveHandles(handles, [&](const zkEntity* listed) {
        if (listed == e && found < 0) {
            found = position;
            if (!wholeList) {
                return false;
            }
        }
        position++;
        return true;
    });
    return found;
}
}  // namespace

zkEntity* ContactSlotEntity(int entityNum) {
    if (entityNum < 0 || entityNum >= ENTITY_SLOT_COUNT) {
        return nullptr;
    }
    return gameLocal.entities[entityNum];
}

void ClearContactList(zkList<contactPoint_t>& contacts, zkEntity* owner) {
    for (int i = 0; i < contacts.Num(); i++) {
        zkEntity* ent = ContactSlotEntity(contacts[i].entityNum);
        if (ent != nullptr) {
            ent->RemoveContactEntity(owner);
        }
    }
    // Removing from the end keeps the storage for the next evaluation.
    while (contacts.Num() > 0) {
        contacts.RemoveIndex(contacts.Num() - 1);
    }
}

void RegisterWithContactEntities(const zkList<contactPoint_t>& contacts, zkEntity* owner) {
    for (int i = 0; i < contacts.Num(); i++) {
        zkEntity* ent = ContactSlotEntity(contacts[i].entityNum);
        if (ent != nullptr && ent != owner) {
            ent->AddContactEntity(owner);
        }
    }
}

void AppendContacts(zkList<contactPoint_t>& contacts, const contactPoint_t* found, int count) {
    if (contacts.Allocated() < contacts.Num() + count) {
        contacts.Resize(contacts.Num() + count);
    }
    for (int i = 0; i < count; i++) {
        contacts.Append(found[i]);
    }
}

void AddContactEntityHandle(zkList<int>& handles, zkEntity* e) {
    if (WalkHandles(handles, e, true) < 0 && e != nullptr) {
        handles.Append(gameLocal.GetSpawnId(e));
    }
}

void RemoveContactEntityHandle(zkList<int>& handles, const zkEntity* e) {
    const int index = WalkHandles(handles, e, false);
    if (index >= 0) {
        handles.RemoveIndex(index);
    }
}

void ActivateContactEntityHandles(zkList<int>& handles, zkEntity* activator) {
    WalkLiveHandles(handles, [activator](zkEntity* listed) {
        listed->ActivatePhysics(activator);
        return true;
    });
}

void SaveContactLists(zkSaveGame* savefile, const zkList<contactPoint_t>& contacts, const zkList<int>& handles) {
    savefile->WriteInt(contacts.Num());
    for (int i = 0; i < contacts.Num(); i++) {
        savefile->WriteContactInfo(contacts[i]);
    }
    savefile->WriteInt(handles.Num());
    for (int i = 0; i < handles.Num(); i++) {
        savefile->WriteInt(handles[i]);
    }
}

void RestoreContactLists(zkRestoreGame* savefile, zkList<contactPoint_t>& contacts, zkList<int>& handles) {
    contacts.Clear();
    int num = 0;
    savefile->ReadInt(num);
    if (num > 0) {
        savefile->CheckCount(num, MIN_SAVED_CONTACT_BYTES, "physics restore: bad contact count");
        contacts.Resize(num);
        for (int i = 0; i < num; i++) {
            contactPoint_t contact{};  // no material type: it is not saved
            savefile->ReadContactInfo(contact);
            contacts.Append(contact);
        }
    }

    handles.Clear();
    savefile->ReadInt(num);
    if (num > 0) {
        // Every entry was a distinct live entity when it was added, so there are never more than entity slots;
        // a longer list would make every walk over it, once per contact of each entity touching the owner, long.
        if (num > ENTITY_SLOT_COUNT) {
            savefile->Error("physics restore: bad contact entity count %d", num);
        }
        savefile->CheckCount(num, SAVED_INT_BYTES, "physics restore: bad contact entity count");
        handles.Resize(num);
        for (int i = 0; i < num; i++) {
            int handle = 0;
            savefile->ReadInt(handle);
            handles.Append(handle);
        }
    }
}
