// The entity's side of reactions: building its instances from the
// "def_reaction" keys and owning them.

#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/specific/reactions/ReactionHandler.h"

namespace {
// "def_reaction", then "def_reaction1" to "def_reaction15".
constexpr int MAX_REACTIONS = 16;
}  // namespace

// Pairs each def key with its own prefix: "def_reaction" goes with "reaction_", "def_reaction2"
// with "reaction2_". The first missing key ends the scan, so "def_reaction3" is not read when
// "def_reaction2" is absent. An empty value only skips its number, so list positions can differ
// from key numbers.
void zkEntity::LoadReactions() {
    // A second load rebuilds the list rather than doubling it.
    ClearReactions();
    wqReactionHandler* handler = gameLocal.reactionHandler;
    if (handler != nullptr) {
        for (int n = 0; n < MAX_REACTIONS; n++) {
            const zkStr defKey = n == 0 ? zkStr("def_reaction") : FormatTemp("def_reaction%d", n);
            const zkStr prefix = n == 0 ? zkStr("reaction_") : FormatTemp("reaction%d_", n);
            const zkDictPair* def = spawnArgs.FindKey(defKey.c_str());
            if (def == nullptr) {
                break;
            }
            if (def->GetValue()[0] == '\0') {
                continue;
            }
            zkDict keys;
            for (const zkDictPair* kv = spawnArgs.MatchPrefix(prefix.c_str()); kv != nullptr;
                 kv = spawnArgs.MatchPrefix(prefix.c_str(), kv)) {
                // The keys keep their full names, prefix included, when they reach the handler.
                keys.Set(kv->GetKey(), kv->GetValue());
            }
            auto* instance = new wqReactionInstance;
            instance->description = handler->GetDescription(def->GetValue(), keys.GetNumPairs() > 0 ? &keys : nullptr);
            instance->owner = gameLocal.HandleOf(this);
            reactions.Append(instance);
        }
        // Offers are registered once, after the list is complete.
        handler->RegisterOffers(this);
    }
    entityFlags.refreshReactions = false;
    if (reactions.Num() > 0) {
        entityFlags.refreshReactions = spawnArgs.GetInt("reaction_enabled", "1") != 0;
    }
}

void zkEntity::ClearReactions() {
    if (reactions.Num() > 0 && gameLocal.reactionHandler != nullptr) {
        // Offers are withdrawn while the instances still exist; the loop below deletes them. The
        // descriptions they point to are left alone.
        gameLocal.reactionHandler->UnregisterOffers(this);
    }
    for (int i = 0; i < reactions.Num(); i++) {
        delete reactions[i];
    }
    reactions.Clear();
}
