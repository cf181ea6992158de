// Reaction descriptions and instances: which "def_reaction" keys an entity
// reads, how descriptions are shared or made unique, how the prefixes are
// stripped and every key parsed, the warnings for bad keys and volumes,
// loading that waits for the map's other entities, and the handler's and the
// instances' saved state, including hostile counts that must fail the load.

#include <gtest/gtest.h>

#include <string>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/Physics.h"
#include "tests/game/specific/reactions/ReactionFixture.h"

namespace {

using reactiontest::ReactionWorld;

class Reactions : public ReactionWorld {};

// The walk starts at the unnumbered "def_reaction" and goes on through 1, 2 and up. A key that is
// present but empty is stepped over, while an absent key ends the walk, so "def_reaction1" alone
// yields nothing and "def_reaction2" is lost when "def_reaction1" is absent.
TEST_F(Reactions, TheDefinitionKeysAreWalkedUntilOneIsMissingAndEmptyOnesMakeNoInstance) {
    StartHall();
    const struct {
        Keys keys;
        int instances;
    } cases[] = {
        {{{"def_reaction1", "react_touch"}}, 0},
        {{{"def_reaction", "react_touch"}, {"def_reaction1", ""}, {"def_reaction2", "react_cover"}}, 2},
        {{{"def_reaction", "react_touch"}, {"def_reaction2", "react_cover"}}, 1},
        {{{"def_reaction", ""}, {"def_reaction1", "react_cover"}}, 1},
        {{{"def_reaction", "react_touch"}, {"def_reaction15", "react_cover"}}, 1},
    };
    for (const auto& c : cases) {
        const zkEntity* ent = Offer(zkVec3(0, 0, 8), c.keys);
        EXPECT_EQ(ent->reactions.Num(), c.instances) << c.keys.size() << " keys";
        // The refresh flag must follow the number of instances made, so an entity whose walk
        // yields none is left with it off.
        EXPECT_EQ(ent->entityFlags.refreshReactions, c.instances > 0);
        for (int i = 0; i < ent->reactions.Num(); i++) {
            EXPECT_EQ(gameLocal.EntityForHandle(ent->reactions[i]->owner), ent);
            // A new instance starts active, with no user (0) and no spare slot (-1). The save test
            // below changes the user away from this default to prove that the value is carried
            // over.
            EXPECT_TRUE(ent->reactions[i]->active);
            EXPECT_EQ(ent->reactions[i]->user, 0);
            EXPECT_EQ(ent->reactions[i]->spareIndex, -1);
        }
    }
    const zkEntity* both = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_touch"}, {"def_reaction1", ""},
                                                   {"def_reaction2", "react_cover"}});
    // The empty "def_reaction1" leaves no gap in the list: react_cover comes from "def_reaction2"
    // but sits at index 1. An index into reactions is therefore not the number in the key.
    EXPECT_EQ(DescriptionOf(both, 0)->name, "react_touch");
    EXPECT_EQ(DescriptionOf(both, 1)->name, "react_cover");
}

TEST_F(Reactions, ReactionsAreOfferedUnlessTheEnabledKeyIsOff) {
    StartHall();
    // Both rounds offer the same reaction, so the refresh flag can differ only because of the
    // "reaction_enabled" value.
    for (const auto& [value, enabled] : {std::pair{"1", true}, std::pair{"0", false}}) {
        const zkEntity* ent = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_touch"}, {"reaction_enabled", value}});
        EXPECT_EQ(ent->entityFlags.refreshReactions, enabled) << value;
    }
}

// Four offers of one definition end as three descriptions: react_cover for the two plain users,
// then react_cover_1 and react_cover_2. The two overriding entities carry identical keys and still
// don't share, because having own keys is what counts, not what the keys say.
TEST_F(Reactions, PlainUsersShareADescriptionAndOverridesGetUniqueNames) {
    StartHall();
    const zkEntity* first = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}});
    const zkEntity* second = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}});
    const zkEntity* exclusive = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}, {"reaction_exclusive", "1"}});
    const zkEntity* again = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}, {"reaction_exclusive", "1"}});
    // This compares pointers, so both entities must refer to the same object and not to two equal
    // ones.
    EXPECT_EQ(DescriptionOf(first), DescriptionOf(second));
    EXPECT_EQ(DescriptionOf(first)->name, "react_cover");
    EXPECT_FALSE(DescriptionOf(first)->HasFlag(REACTFLAG_EXCLUSIVE));
    EXPECT_EQ(DescriptionOf(exclusive)->name, "react_cover_1");
    EXPECT_TRUE(DescriptionOf(exclusive)->HasFlag(REACTFLAG_EXCLUSIVE));
    EXPECT_EQ(DescriptionOf(again)->name, "react_cover_2");
    EXPECT_NE(DescriptionOf(exclusive), DescriptionOf(again));
    EXPECT_EQ(gameLocal.reactionHandler->NumDescriptions(), 3);
}

// The order of the offers matters here. If the overriding entity, coming first, registered its
// description as plain react_cover, the two later users would find it by that name and become
// exclusive too.
TEST_F(Reactions, AnEntitysOwnKeysNeverReachTheEntitiesThatShareADescription) {
    StartHall();
    // The first user of the definition brings its own keys.
    const zkEntity* own = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}, {"reaction_exclusive", "1"}});
    const zkEntity* plain = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}});
    const zkEntity* plainToo = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}});
    // The suffix is there although no react_cover has been registered yet, which keeps the bare
    // name free for users without keys of their own.
    EXPECT_EQ(DescriptionOf(own)->name, "react_cover_1");
    EXPECT_EQ(DescriptionOf(plain)->name, "react_cover");
    EXPECT_FALSE(DescriptionOf(plain)->HasFlag(REACTFLAG_EXCLUSIVE));
    EXPECT_EQ(DescriptionOf(plain), DescriptionOf(plainToo));
}

// MakeUniqueName only proposes a name and reserves nothing; CreateDescription is what takes it.
// The first call proposes spot_1, the next CreateDescription("spot") registers under it, and a
// further call then has to pass spot_1 and spot_2 to reach spot_3.
TEST_F(Reactions, UniqueNamesSkipEveryTakenCandidate) {
    StartHall();
    wqReactionHandler& handler = *gameLocal.reactionHandler;
    const zkDict none;
    handler.CreateDescription("spot", none);
    handler.CreateDescription("spot_2", none);
    EXPECT_EQ(handler.MakeUniqueName("spot"), "spot_1");
    handler.CreateDescription("spot", none);
    EXPECT_EQ(handler.MakeUniqueName("spot"), "spot_3") << "spot_2 exists already";
    EXPECT_EQ(handler.MakeUniqueName("Spot"), "Spot") << "names compare with case";
    EXPECT_EQ(handler.FindDescription("SPOT"), nullptr);
    // Proves that the second CreateDescription("spot") was stored under the suffixed name and did
    // not replace or reuse the first.
    ASSERT_NE(handler.FindDescription("spot_1"), nullptr);
}

// "reaction1_effect" in the definition and "reaction_effect" on the entity both reduce to
// "effect". They meet only after stripping, so the entity's Climb can replace the definition's
// Heal, while the cause, which the entity doesn't set, stays None.
TEST_F(Reactions, PrefixesAreStrippedFromTheDefinitionAndTheEntitysOwnKeys) {
    StartHall();
    const zkEntity* ent = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_prefixed"}, {"reaction_effect", "Climb"}});
    const wqReactionDescription* description = DescriptionOf(ent);
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->effect, REACTEFFECT_CLIMB) << "the entity's key overrides the definition's";
    EXPECT_EQ(description->cause, REACTCAUSE_NONE) << "reaction1_cause of the definition is read as cause";

    // Covers each form of key: "reaction3_cause" loses its numbered prefix, "def_reaction" loses
    // only "def_", and "plain" has nothing to lose. "reactionless" begins with the right word but
    // has no underscore after it, so it keeps its name.
    zkDict keys;
    keys.Set("reaction3_cause", "Touch");
    keys.Set("def_reaction", "x");
    keys.Set("reaction_enabled", "0");
    keys.Set("plain", "1");
    keys.Set("reactionless", "2");
    TestHost().common.Clear();
    wqReactionHandler::StripReactionPrefixes(keys);
    EXPECT_STREQ(keys.GetString("cause"), "Touch");
    EXPECT_STREQ(keys.GetString("reaction"), "x");
    EXPECT_STREQ(keys.GetString("enabled"), "0");
    EXPECT_STREQ(keys.GetString("plain"), "1");
    EXPECT_STREQ(keys.GetString("reactionless"), "2");
    // Five keys went in and five must remain: a stripped key takes the place of the prefixed one
    // instead of being added beside it.
    EXPECT_EQ(keys.GetNumPairs(), 5);
    EXPECT_TRUE(Warned("reactionX_ prefix not found."));
}

// The keys are written without a "reaction_" prefix because CreateDescription is called directly
// here and reads the stripped names.
TEST_F(Reactions, EveryKeyOfTheTableIsParsed) {
    StartHall();
    zkDict keys;
    const char* const pairs[][2] = {
        {"cause", "touch"},          {"effect", "passageway"},       {"effect_radius", "300"},
        {"effect_min_radius", "20"}, {"snap_to_point", "1"},         {"effect_all_players", "1"},
        {"effect_all_monsters", "1"}, {"req_novehicle", "1"},        {"exclusive", "1"},
        {"effect_listener", "1"},    {"anim_face_cause_dir", "1"},   {"anim_trigger_cause", "1"},
        {"req_key", "team blue"},    {"finish_key", "done yes"},     {"req_anim", "hold"},
        {"req_rangeattack", "1"},    {"req_meleeattack", "1"},       {"req_can_see", "1"},
        {"listener_radius", "500"},  {"listener_min_radius", "40"},  {"touchdir", "direct"},
        {"touchoffset_all", "1 2 3"}, {"safebound_min_test_reactor", "-4 -4 0"},
    };
    for (const auto& pair : pairs) {
        keys.Set(pair[0], pair[1]);
    }
    const wqReactionDescription* d = gameLocal.reactionHandler->CreateDescription("full", keys);
    EXPECT_EQ(d->cause, REACTCAUSE_TOUCH);
    EXPECT_EQ(d->effect, REACTEFFECT_PASSAGEWAY);
    // The whole flag word is compared, not single bits. The sum is 0x3f7f, so a flag that no key
    // asked for, such as the unlisted 0x80, fails the test just as a missing one does.
    EXPECT_EQ(d->flags, 0x1 | 0x2 | 0x4 | 0x8 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200 | 0x400 | 0x800 | 0x1000 | 0x2000);
    // The names differ between key and field: the effect radii fill the enemy distances, and the
    // listener radii further down fill the plain maxDistance and minDistance.
    EXPECT_FLOAT_EQ(d->maxEnemyDistance, 300.0f);
    EXPECT_FLOAT_EQ(d->minEnemyDistance, 20.0f);
    EXPECT_EQ(d->keyMatchKey, "team");
    EXPECT_EQ(d->keyMatchValue, "blue");
    EXPECT_EQ(d->finishKey, "done");
    EXPECT_EQ(d->finishValue, "yes");
    EXPECT_EQ(d->anim, "hold");
    EXPECT_FLOAT_EQ(d->maxDistance, 500.0f);
    EXPECT_FLOAT_EQ(d->minDistance, 40.0f);
    EXPECT_EQ(d->positionKind, "direct");
    // Touch offsets and safe bounds share one dictionary, keyed by what follows their prefix:
    // "touchoffset_all" becomes "all" and "safebound_min_test_reactor" becomes "min_test_reactor".
    EXPECT_STREQ(d->offsets.GetString("all"), "1 2 3");
    EXPECT_STREQ(d->offsets.GetString("min_test_reactor"), "-4 -4 0");
    EXPECT_EQ(d->offsets.GetNumPairs(), 2);

    // With no keys at all, cause and effect stay at -1, the same value an unknown name gives. Of
    // the distances only minEnemyDistance defaults to 0; the other three use -1.
    const wqReactionDescription* bare = gameLocal.reactionHandler->CreateDescription("bare", zkDict());
    EXPECT_EQ(bare->cause, -1);
    EXPECT_EQ(bare->effect, -1);
    EXPECT_EQ(bare->flags, 0);
    EXPECT_FLOAT_EQ(bare->maxEnemyDistance, -1.0f);
    EXPECT_FLOAT_EQ(bare->minEnemyDistance, 0.0f);
    EXPECT_FLOAT_EQ(bare->maxDistance, -1.0f);
    EXPECT_FLOAT_EQ(bare->minDistance, -1.0f);
}

// Names are matched without regard to case, as "HAVEFUN" shows. An unknown one gives -1 silently,
// and a telepathic cause sets the telepathic flag by itself, with no separate key for it.
TEST_F(Reactions, TelepathicCausesAndUnknownNamesAreNoErrors) {
    StartHall();
    const struct {
        const char* cause;
        const char* effect;
        int causeValue;
        int effectValue;
        bool telepathic;
    } cases[] = {
        {"TelepathicTrigger", "Heal", 5, 4, true}, {"telepathicthrow", "HAVEFUN", 6, 5, true},
        {"Sneeze", "Teleport", -1, -1, false},     {"PlayAnim", "CallBackup", 4, 10, false},
    };
    for (const auto& c : cases) {
        zkDict keys;
        keys.Set("cause", c.cause);
        keys.Set("effect", c.effect);
        TestHost().common.Clear();
        // The name "kind" is used in every round, so the test works on the returned pointer;
        // looking the name up again would give the first round's description.
        const wqReactionDescription* d = gameLocal.reactionHandler->CreateDescription("kind", keys);
        EXPECT_EQ(d->cause, c.causeValue) << c.cause;
        EXPECT_EQ(d->effect, c.effectValue) << c.effect;
        EXPECT_EQ(d->HasFlag(REACTFLAG_REQ_TELEPATHIC), c.telepathic) << c.cause;
        EXPECT_TRUE(TestHost().common.warnings.empty()) << c.cause;
    }
    // CallBackup is 10, so 11 is the first index past the names and -1 the last one before them.
    // Both must give the placeholder text and not read outside the table.
    EXPECT_STREQ(wqReactionDescription::EffectName(11), "!!UNDEFINED!!");
    EXPECT_STREQ(wqReactionDescription::EffectName(-1), "!!UNDEFINED!!");
    EXPECT_STREQ(wqReactionDescription::EffectName(9), "Passageway");
    // The round trip ties the name table to the enum: a name that is misplaced, repeated or
    // missing would come back as a different number.
    for (int effect = 0; effect < REACTEFFECT_COUNT; effect++) {
        EXPECT_EQ(wqReactionDescription::EffectFromName(wqReactionDescription::EffectName(effect)), effect);
    }
}

// A one-character value is refused with a warning and sets no flag. "team" is long enough to set
// the flag but has no blank, so key and value both stay empty, without a warning. "a b c" splits
// at the first blank only, into "a" and "b c".
TEST_F(Reactions, AKeyMatchNeedsTwoCharactersAndABlankToSplit) {
    StartHall();
    const struct {
        const char* value;
        bool flag;
        const char* key;
        const char* expected;
        bool warns;
    } cases[] = {
        {"team blue", true, "team", "blue", false},
        {"x", false, "", "", true},
        {"team", true, "", "", false},
        {"a b c", true, "a", "b c", false},
    };
    for (const auto& c : cases) {
        zkDict keys;
        keys.Set("req_key", c.value);
        TestHost().common.Clear();
        const wqReactionDescription* d = gameLocal.reactionHandler->CreateDescription("keyed", keys);
        EXPECT_EQ(d->HasFlag(REACTFLAG_REQ_KEY), c.flag) << c.value;
        EXPECT_EQ(d->keyMatchKey, c.key) << c.value;
        EXPECT_EQ(d->keyMatchValue, c.expected) << c.value;
        EXPECT_EQ(Warned(std::string("Invalide key for 'reaction_req_ley' value: ") + c.value), c.warns) << c.value;
    }
}

TEST_F(Reactions, VolumesAreFoundByNameWarnedAboutAndListedOnce) {
    StartHall();
    zkEntity* volume = SpawnNamed("test_volume", "vol_a", zkVec3(100, 0, 32));
    // This entity exists but has the wrong class, which separates the type warning from the one
    // for a name that finds nothing.
    zkEntity* stranger = SpawnNamed("test_offer", "not_a_volume", zkVec3(200, 0, 8));
    zkDict keys;
    keys.Set("effect_volume1", "vol_a");
    keys.Set("effect_volume2", "vol_a");
    keys.Set("effect_volume3", "missing_volume");
    keys.Set("effect_volume4", "");
    keys.Set("listener_volume", "not_a_volume");
    TestHost().common.Clear();
    const wqReactionDescription* d = gameLocal.reactionHandler->CreateDescription("volumes", keys);
    // Four effect keys leave one entry: vol_a is named twice but listed once, and the missing and
    // the empty name add nothing.
    ASSERT_EQ(d->enemyTouchEntities.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(d->enemyTouchEntities[0]), volume);
    ASSERT_EQ(d->monsterTouchEntities.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(d->monsterTouchEntities[0]), stranger) << "used despite its class";
    EXPECT_TRUE(Warned("Failed to find effect_volume named missing_volume"));
    EXPECT_TRUE(Warned("listener_volume named not_a_volume was of incorrect spawn type. Must be wqReactionVolume"));
    // Exactly two warnings means that the repeated volume and the empty name were passed over
    // silently.
    EXPECT_EQ(TestHost().common.warnings.size(), 2u);
}

// A bad name does not drop the reaction. The entity still gets an instance with a description
// whose effect is -1, so code that walks reactions must cope with an undefined effect.
TEST_F(Reactions, AMissingDefinitionWarnsAndGivesAnEmptyDescription) {
    StartHall();
    const zkEntity* ent = Offer(zkVec3(0, 0, 8), {{"def_reaction", "no_such_reaction"}});
    ASSERT_EQ(ent->reactions.Num(), 1);
    EXPECT_TRUE(Warned("Failed to find reaction dict named no_such_reaction"));
    EXPECT_EQ(DescriptionOf(ent)->effect, -1);
    EXPECT_EQ(gameLocal.reactionHandler->GetDescription("", nullptr), nullptr);
}

// Loading the reactions while "early" itself spawns would look for late_volume too soon and leave
// the listener list empty.
TEST_F(Reactions, MapEntitiesLoadTheirReactionsOnceEveryVolumeExists) {
    // The offering entity comes before the volume it names.
    StartHallWith({
        "\"classname\" \"test_offer\"\n\"name\" \"early\"\n\"origin\" \"0 0 8\"\n"
        "\"def_reaction\" \"react_touch\"\n\"reaction_listener_volume\" \"late_volume\"\n",
        "\"classname\" \"test_volume\"\n\"name\" \"late_volume\"\n\"origin\" \"0 0 32\"\n",
    });
    zkEntity* early = gameLocal.FindEntity("early");
    ASSERT_NE(early, nullptr);
    ASSERT_EQ(early->reactions.Num(), 1);
    const wqReactionDescription* d = DescriptionOf(early);
    ASSERT_EQ(d->monsterTouchEntities.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(d->monsterTouchEntities[0]), gameLocal.FindEntity("late_volume"));
    EXPECT_EQ(d->name, "react_touch_1") << "its own keys give it its own description";
}

TEST_F(Reactions, EachMapGetsAFreshHandler) {
    StartHall();
    Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}, {"reaction_exclusive", "1"}});
    Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}, {"reaction_exclusive", "1"}});
    // Only react_cover_1 and react_cover_2 exist, since no plain user has asked for react_cover
    // itself.
    EXPECT_EQ(gameLocal.reactionHandler->NumDescriptions(), 2);
    // Only the map is started again, not the game, so the empty handler must come from the map
    // change.
    StartMap("maps/hall");
    EXPECT_EQ(gameLocal.reactionHandler->NumDescriptions(), 0);
    const zkEntity* again = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}, {"reaction_exclusive", "1"}});
    EXPECT_EQ(DescriptionOf(again)->name, "react_cover_1") << "no name survives the map change";
}

class ReactionSaves : public ReactionWorld {
protected:
    // The length is passed explicitly because a save is binary: building the string from the
    // pointer alone would stop at the first zero byte.
    std::string SaveGame() {
        zkFile_Memory file("save");
        gameLocal.WriteSaveGame(&file);
        return std::string(file.GetDataPtr(), file.Length());
    }

    bool LoadGame(const std::string& bytes) {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        return gameLocal.InitFromSaveGame("maps/hall", &renderWorld, &soundWorld, &file);
    }

    // Folds both ways a load can fail into one string: a false return becomes "load refused" and a
    // game error gives its own text. An empty result means the load succeeded.
    std::string LoadError(const std::string& bytes) {
        try {
            return LoadGame(bytes) ? "" : "load refused";
        } catch (const zkException& error) {
            return error.error;
        }
    }
};

TEST_F(ReactionSaves, DescriptionsAndInstancesComeBackBeforeTheEntitiesNeedThem) {
    StartHall();
    SpawnNamed("test_volume", "vol_saved", zkVec3(300, 0, 32));
    Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_cover"}});
    zkEntity* custom = Offer(zkVec3(64, 0, 8), {{"def_reaction", "react_cover"},
                                                 {"reaction_exclusive", "1"},
                                                 {"reaction_req_key", "team blue"},
                                                 {"reaction_effect_volume", "vol_saved"},
                                                 {"reaction_touchoffset_test_reactor", "8 0 0"}});
    // Any value other than the default 0 would do; it shows that the user is read back and not
    // just initialised again.
    custom->reactions[0]->user = 0x4321;
    // The name is copied before the load because the entity is looked up afresh afterwards; the
    // old pointer must not be used once the game has been restored.
    const std::string customName = custom->name.c_str();
    const std::string bytes = SaveGame();

    ASSERT_TRUE(LoadGame(bytes));
    zkEntity* restored = gameLocal.FindEntity(customName.c_str());
    ASSERT_NE(restored, nullptr);
    ASSERT_EQ(restored->reactions.Num(), 1);
    const wqReactionInstance* instance = restored->reactions[0];
    EXPECT_EQ(instance->user, 0x4321);
    EXPECT_EQ(gameLocal.EntityForHandle(instance->owner), restored);
    const wqReactionDescription* d = instance->description;
    ASSERT_NE(d, nullptr);
    // Pointer equality again: the restored instance must be linked to the handler's own
    // description, not to a private copy with the same contents.
    EXPECT_EQ(d, gameLocal.reactionHandler->FindDescription("react_cover_1"));
    EXPECT_EQ(d->keyMatchKey, "team");
    EXPECT_EQ(d->keyMatchValue, "blue");
    EXPECT_TRUE(d->HasFlag(REACTFLAG_EXCLUSIVE | REACTFLAG_REQ_KEY));
    EXPECT_STREQ(d->offsets.GetString("test_reactor"), "8 0 0");
    ASSERT_EQ(d->enemyTouchEntities.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(d->enemyTouchEntities[0]), gameLocal.FindEntity("vol_saved"));
    EXPECT_EQ(gameLocal.reactionHandler->NumDescriptions(), 2);
    // Comparing all bytes also covers fields that have no check of their own. It has to come
    // before the monster is spawned, as that changes the state being saved.
    EXPECT_EQ(SaveGame(), bytes) << "a second save writes the same state";

    // The restored offers are searched: a monster finds the cover again after the load.
    wqMonsterAI* monster = Reactor(zkVec3(-200, 0, 1));
    Frame();
    EXPECT_NE(monster->FindReaction("ProvideCover"), nullptr);
}

TEST_F(ReactionSaves, HostileCountsFailTheLoadNotALaterFrame) {
    StartHall();
    zkEntity* ent = Offer(zkVec3(0, 0, 8), {{"def_reaction", "react_touch"}});
    // One pair here plus MAX_SPARE_WEIGHTS from the loop puts the list one over its limit. The
    // save writes it as it stands, so it is the load that has to refuse it.
    ent->reactions[0]->spareWeights.Append({0, 0.5f});
    for (int i = 0; i < wqReactionInstance::MAX_SPARE_WEIGHTS; i++) {
        ent->reactions[0]->spareWeights.Append({i, 1.0f});
    }
    const std::string tooMany = SaveGame();
    EXPECT_NE(LoadError(tooMany), "") << "nine weight pairs where the list holds eight";

    // The two values probe both ends of the count check: -1 passes a test that looks only for too
    // large, and 0x7fffffff, the largest signed 32-bit value, passes one that looks only for
    // negative.
    for (const int count : {-1, 0x7fffffff}) {
        zkFile_Memory file("save");
        file.WriteInt(count);
        // The file to read is built on the bytes of the one just written, so the first must stay
        // in scope until Restore is done.
        zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
        zkRestoreGame restoring(&reading);
        // A local handler keeps the failed restore away from the one the running game uses.
        wqReactionHandler handler;
        EXPECT_NE(GameError([&] { handler.Restore(&restoring); }), "") << count;
        // The error alone is not enough: no description may be left in the handler by a restore
        // that failed.
        EXPECT_EQ(handler.NumDescriptions(), 0) << count;
    }
}

}  // namespace
