#ifndef GAME_SPECIFIC_REACTIONS_REACTION_H
#define GAME_SPECIFIC_REACTIONS_REACTION_H

// What an entity offers to monsters. A description is the parsed, shared
// half (effect, cause, requirements, volumes, per-monster offsets), owned by
// the game's one reaction handler; an instance is the per-entity half, kept
// in the carrying entity's reaction list and pointing at its description.
//
// The touch volumes are kept as entity handles rather than pointers, so a
// volume removed during play simply stops counting instead of leaving a
// dangling pointer in a description that outlives it.

#include "baselib/containers/Dict.h"
#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

class zkEntity;
class zkRestoreGame;
class zkSaveGame;

// What makes the reaction happen once the monster has arrived.
enum wqReactionCause {
    REACTCAUSE_UNKNOWN = -1,
    REACTCAUSE_DAMAGE = 0,
    REACTCAUSE_TOUCH = 1,              // arriving finishes it
    REACTCAUSE_USE = 2,                // the monster uses a console or boards a vehicle
    REACTCAUSE_NONE = 3,
    REACTCAUSE_PLAYANIM = 4,           // the description's anim plays on the torso
    REACTCAUSE_TELEPATHIC_TRIGGER = 5,
    REACTCAUSE_TELEPATHIC_THROW = 6,
    REACTCAUSE_COUNT
};

// What the reaction does for the monster that asks for it.
enum wqReactionEffect {
    REACTEFFECT_UNKNOWN = -1,
    REACTEFFECT_DAMAGE = 0,            // offered by consoles only
    REACTEFFECT_DAMAGE_ENEMY = 1,      // limited by the enemy's distance
    REACTEFFECT_VEHICLE_DOCK = 2,
    REACTEFFECT_VEHICLE = 3,
    REACTEFFECT_HEAL = 4,
    REACTEFFECT_HAVE_FUN = 5,
    REACTEFFECT_PROVIDE_COVER = 6,
    REACTEFFECT_BROADCAST_TARGET_MSGS = 7,  // not supported by the monsters
    REACTEFFECT_CLIMB = 8,
    REACTEFFECT_PASSAGEWAY = 9,
    REACTEFFECT_CALL_BACKUP = 10,      // not supported by the monsters
    REACTEFFECT_COUNT
};

// Bits of a description's flags; each is read from one spawn key.
enum wqReactionFlag {
    REACTFLAG_EFFECT_ALL_PLAYERS = 0x1,    // kept and saved only
    REACTFLAG_EFFECT_ALL_MONSTERS = 0x2,   // kept and saved only
    REACTFLAG_EXCLUSIVE = 0x4,             // one monster at a time
    REACTFLAG_EFFECT_LISTENER = 0x8,       // kept and saved only
    REACTFLAG_FACE_CAUSE_DIR = 0x10,       // the monster turns toward the entity
    REACTFLAG_TRIGGER_CAUSE = 0x20,        // kept and saved only
    REACTFLAG_SNAP_TO_POINT = 0x40,        // the monster is put exactly on the position
    REACTFLAG_REQ_MELEE = 0x100,           // monsters with a melee attack only
    REACTFLAG_REQ_RANGE = 0x200,           // monsters with a range attack only
    REACTFLAG_REQ_ANIM = 0x400,            // monsters whose model has the anim only
    REACTFLAG_REQ_KEY = 0x800,             // a monster spawn key must match
    REACTFLAG_REQ_NOVEHICLE = 0x1000,      // not while in a vehicle
    REACTFLAG_REQ_CAN_SEE = 0x2000,        // the monster must see the entity
    REACTFLAG_REQ_TELEPATHIC = 0x4000,     // kept and saved only
};

class wqReactionDescription {
public:
    // Fills every field from the stripped keys; the name is left alone.
    void Parse(const zkDict& keys);
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
    // Turns the volume references read by Restore into handles, once every entity is back.
    void ResolveRestoredVolumes();

    // "!!UNDEFINED!!" outside the effect table.
    static const char* EffectName(int effect);
    // -1 when no name matches (ignoring case).
    static int EffectFromName(const char* name);
    static int CauseFromName(const char* name);

    bool HasFlag(int flag) const { return (flags & flag) != 0; }

    zkStr name = "<undefined>";
    int effect = REACTEFFECT_UNKNOWN;
    int cause = REACTCAUSE_UNKNOWN;
    int flags = 0;
    float maxEnemyDistance = -1.0f;  // "DamageEnemy": not above 0 = no limit
    float minEnemyDistance = -1.0f;  // kept and saved only
    zkList<int> enemyTouchEntities;  // entity handles of volumes the enemy must touch
    zkStr keyMatchKey;
    zkStr keyMatchValue;
    zkStr anim;
    float maxDistance = -1.0f;         // not above 0 = no limit
    float minDistance = -1.0f;         // not above 0 = no limit
    zkList<int> monsterTouchEntities;  // entity handles of volumes the monster must touch
    zkDict offsets;                    // "all" / def name -> offset; "min_"/"max_" + def name -> box corner
    zkStr positionKind;                // "cover", "direct", "object" or anything else
    zkStr finishKey;
    zkStr finishValue;

private:
    void ParseVolumes(const zkDict& keys, const char* prefix, zkList<int>& out);
    static void SaveVolumes(zkSaveGame* savefile, const zkList<int>& volumes);
    static void RestoreVolumes(zkRestoreGame* savefile, zkList<zkEntity*>& restored);

    // Volumes read by Restore while the entities are not registered yet.
    zkList<zkEntity*> restoredEnemyTouch;
    zkList<zkEntity*> restoredMonsterTouch;
};

class wqReactionInstance {
public:
    static constexpr int MAX_SPARE_WEIGHTS = 8;

    struct spareWeight_t {
        int entity;  // handle
        float weight;
    };

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    bool active = true;
    int user = 0;        // handle of the monster using an exclusive reaction; 0 = free
    int spareIndex = -1;  // kept for the save format
    wqReactionDescription* description = nullptr;  // owned by the handler
    int owner = 0;       // handle of the carrying entity
    zkList<spareWeight_t> spareWeights;  // kept for the save format; always empty
};

#endif
