#include "game/physics/Physics_StaticForceField.h"


#include "game/GameLocal.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ContactLists.h"
#include "renderer/material/ContentsFlags.h"

ZK_CLASS_DECLARATION(zkPhysics_Static, wqPhysics_StaticForceField)
ZK_END_CLASS

namespace {
constexpr int LIST_GROWTH = 16;
constexpr int CONTACT_MASK = CONTENTS_MASK_SOLID_AND_FORCEFIELD;
}  // namespace

wqPhysics_StaticForceField::wqPhysics_StaticForceField() {
    contacts.SetGranularity(LIST_GROWTH);
    contactEntities.SetGranularity(LIST_GROWTH);
}

bool wqPhysics_StaticForceField::Evaluate(int timeStepMSec, int endTimeMSec) {
    const bool moved = zkPhysics_Static::Evaluate(timeStepMSec, endTimeMSec);
    EvaluateContacts();
    return moved;
}

bool wqPhysics_StaticForceField::EvaluateContacts() {
    ClearContacts();
    // Without a clip model (none installed yet, or none in a save) nothing touches the field.
    if (clipModel == nullptr) {
        return false;
    }
    // A contact query that does not move is answered by a position test,
    // which reports no contacts; so the field probes a short way along each
    // axis direction in turn, which finds whatever touches any of its faces.
    static const zkVec6 probes[] = {
        zkVec6(1, 0, 0, 0, 0, 0), zkVec6(-1, 0, 0, 0, 0, 0), zkVec6(0, 1, 0, 0, 0, 0),
        zkVec6(0, -1, 0, 0, 0, 0), zkVec6(0, 0, 1, 0, 0, 0), zkVec6(0, 0, -1, 0, 0, 0),
    };
    contactPoint_t found[MAX_CONTACTS];
    for (const zkVec6& probe : probes) {
        const int room = MAX_CONTACTS - contacts.Num();
        if (room <= 0) {
            break;
        }
        const int count = gameLocal.clip.Contacts(found, room, clipModel->GetOrigin(), probe, CONTACT_DEPTH, clipModel,
                                                  clipModel->GetAxis(), CONTACT_MASK, self);
        AppendContacts(contacts, found, count);
    }
    AddContactEntitiesForContacts();
    return contacts.Num() > 0;
}

void wqPhysics_StaticForceField::ClearContacts() { ClearContactList(contacts, self); }

void wqPhysics_StaticForceField::AddContactEntity(zkEntity* e) { AddContactEntityHandle(contactEntities, e); }

void wqPhysics_StaticForceField::RemoveContactEntity(zkEntity* e) { RemoveContactEntityHandle(contactEntities, e); }

void wqPhysics_StaticForceField::ActivateContactEntities() { ActivateContactEntityHandles(contactEntities, self); }

void wqPhysics_StaticForceField::AddContactEntitiesForContacts() { RegisterWithContactEntities(contacts, self); }

void wqPhysics_StaticForceField::Save(zkSaveGame* savefile) const {
    SaveContactLists(savefile, contacts, contactEntities);
}

void wqPhysics_StaticForceField::Restore(zkRestoreGame* savefile) {
    RestoreContactLists(savefile, contacts, contactEntities);
}
