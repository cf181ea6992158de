// The entity's save record: every field comes back into a fresh game, the
// flag word bit for bit, binds and teams as references, signal functions by
// name and the render definition made again; a save taken after a load is
// the same save; damaged records fail the load itself.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"
#include "game/entity/Entity.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/anim/AnimDoubles.h"

namespace {

constexpr int MAGIC_SEQUENCE = 0x5A5A1234;
constexpr int MAGIC_BIT_COUNT = 0x5A5A5678;
constexpr int MAGIC_GUI_STATE = 0x6B6B0001;
constexpr int MAGIC_MAX_HEALTH = 0x6B6B0002;

// The flag word is saved as it lies in memory, so each flag's bit position is
// part of the save format.
TEST(EntityFlagWord, EachFlagAloneSetsItsOwnBitOfTheSavedWord) {
    const struct {
        const char* name;
        void (*set)(entityFlags_t&);
        int bit;
    } flags[] = {
        {"noRemoveWhenUnbound", [](entityFlags_t& f) { f.noRemoveWhenUnbound = true; }, 0},
        {"refreshReactions", [](entityFlags_t& f) { f.refreshReactions = true; }, 1},
        {"touchTriggers", [](entityFlags_t& f) { f.touchTriggers = true; }, 2},
        {"tractorTether", [](entityFlags_t& f) { f.tractorTether = true; }, 3},
        {"shuttleAttachable", [](entityFlags_t& f) { f.shuttleAttachable = true; }, 4},
        {"tooHeavyForTractor", [](entityFlags_t& f) { f.tooHeavyForTractor = true; }, 5},
        {"tractorHeld", [](entityFlags_t& f) { f.tractorHeld = true; }, 6},
        {"onlySpiritWalkTouch", [](entityFlags_t& f) { f.onlySpiritWalkTouch = true; }, 7},
        {"allowSpiritWalkTouch", [](entityFlags_t& f) { f.allowSpiritWalkTouch = true; }, 8},
        {"applyDamageEffects", [](entityFlags_t& f) { f.applyDamageEffects = true; }, 9},
        {"clientSpawned", [](entityFlags_t& f) { f.clientSpawned = true; }, 10},
        {"clientEvents", [](entityFlags_t& f) { f.clientEvents = true; }, 11},
        {"networkHidden", [](entityFlags_t& f) { f.networkHidden = true; }, 12},
        {"disposed", [](entityFlags_t& f) { f.disposed = true; }, 13},
        {"ignoreGravityZones", [](entityFlags_t& f) { f.ignoreGravityZones = true; }, 14},
        {"noPortal", [](entityFlags_t& f) { f.noPortal = true; }, 15},
        {"noJawFlap", [](entityFlags_t& f) { f.noJawFlap = true; }, 16},
        {"acceptsWounds", [](entityFlags_t& f) { f.acceptsWounds = true; }, 17},
        {"accurateGuiTrace", [](entityFlags_t& f) { f.accurateGuiTrace = true; }, 18},
        {"forcePusherSort", [](entityFlags_t& f) { f.forcePusherSort = true; }, 19},
        {"notarget", [](entityFlags_t& f) { f.notarget = true; }, 20},
        {"noknockback", [](entityFlags_t& f) { f.noknockback = true; }, 21},
        {"takedamage", [](entityFlags_t& f) { f.takedamage = true; }, 22},
        {"hidden", [](entityFlags_t& f) { f.hidden = true; }, 23},
        {"bindOriented", [](entityFlags_t& f) { f.bindOriented = true; }, 24},
        {"solidForTeam", [](entityFlags_t& f) { f.solidForTeam = true; }, 25},
        {"forcePhysicsUpdate", [](entityFlags_t& f) { f.forcePhysicsUpdate = true; }, 26},
        {"selected", [](entityFlags_t& f) { f.selected = true; }, 27},
        {"neverDormant", [](entityFlags_t& f) { f.neverDormant = true; }, 28},
        {"isDormant", [](entityFlags_t& f) { f.isDormant = true; }, 29},
        {"hasAwakened", [](entityFlags_t& f) { f.hasAwakened = true; }, 30},
        {"networkSync", [](entityFlags_t& f) { f.networkSync = true; }, 31},
    };
    for (const auto& flag : flags) {
        entityFlags_t one{};
        flag.set(one);
        EXPECT_EQ(std::bit_cast<uint32_t>(one), 1u << flag.bit) << flag.name;
    }
}

class EntityPersistenceTest : public GameWorldTest {
protected:
    // A load points the save streams at this fixture's worlds; later tests must not reach them.
    void TearDown() override {
        saveGameWorld = {};
        GameWorldTest::TearDown();
        if (savedModels != nullptr) {
            renderModelManager = savedModels;
        }
    }

    // Lends the game a model manager that knows "models/crate".
    void UseCrateModel() {
        models.models["models/crate"] =
            std::make_unique<animtest::SkeletonModel>("models/crate", std::vector<animtest::JointSpec>{});
        savedModels = renderModelManager;
        renderModelManager = &models;
    }

    animtest::SkeletonModels models;
    zkRenderModelManager* savedModels = nullptr;




    // Two lights, "rider" bound (oriented) to "mount", with every saved field given a value of its own.
    zkEntity* SpawnMarkedRider() {
        zkEntity* mount = SpawnNamed("mount");
        zkEntity* rider = SpawnNamed("rider");
        rider->Bind(mount, true);
        rider->health = 37;
        rider->maxHealth = 90;
        rider->pushes = true;
        rider->pushCosine = 0.25f;
        rider->cinematic = true;
        rider->cameraTarget = mount;
        rider->dormantSince = 1234;
        rider->targets.Append(gameLocal.GetSpawnId(mount));
        rider->lastSnapshotSequence = MAGIC_SEQUENCE;
        rider->snapshotBitCount = MAGIC_BIT_COUNT;
        rider->guiNetworkState = MAGIC_GUI_STATE;
        rider->maxHealth = MAGIC_MAX_HEALTH;
        rider->entityFlags.isDormant = true;
        rider->entityFlags.hasAwakened = true;
        rider->entityFlags.networkSync = true;
        rider->entityFlags.noJawFlap = true;
        return rider;
    }

    static size_t Find(const std::string& bytes, int first, int second) {
        char pattern[8];
        std::memcpy(pattern, &first, 4);
        std::memcpy(pattern + 4, &second, 4);
        const size_t at = bytes.find(std::string(pattern, 8));
        EXPECT_NE(at, std::string::npos);
        return at;
    }

    static std::string WithInt(std::string bytes, size_t at, int value) {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    }
};

TEST_F(EntityPersistenceTest, AnEntityComesBackIntoAFreshGameWithEveryField) {
    StartTinyMap();
    Frame();
    zkEntity* rider = SpawnMarkedRider();
    const uint32_t flags = std::bit_cast<uint32_t>(rider->entityFlags);
    const int number = rider->entityNumber;
    const int defIndex = rider->entityDefIndex;
    const std::string saved = Save();

    ASSERT_EQ(LoadError(saved), "");
    zkEntity* back = gameLocal.FindEntity("rider");
    zkEntity* mount = gameLocal.FindEntity("mount");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(mount, nullptr);
    EXPECT_EQ(back->entityNumber, number);
    EXPECT_EQ(back->entityDefIndex, defIndex);
    EXPECT_EQ(std::bit_cast<uint32_t>(back->entityFlags), flags) << "the flag word bit for bit";
    EXPECT_EQ(back->health, 37);
    EXPECT_EQ(back->maxHealth, MAGIC_MAX_HEALTH);
    EXPECT_TRUE(back->pushes);
    EXPECT_EQ(back->pushCosine, 0.25f);
    EXPECT_TRUE(back->cinematic);
    EXPECT_EQ(back->cameraTarget, mount);
    EXPECT_EQ(back->dormantSince, 1234);
    ASSERT_EQ(back->targets.Num(), 1);
    EXPECT_EQ(gameLocal.EntityForHandle(back->targets[0]), mount);
    EXPECT_EQ(back->lastSnapshotSequence, MAGIC_SEQUENCE);
    EXPECT_EQ(back->guiNetworkState, MAGIC_GUI_STATE);
    EXPECT_EQ(back->GetBindMaster(), mount);
    EXPECT_EQ(back->GetBindJoint(), -1);
    EXPECT_EQ(back->GetTeamMaster(), mount);
    EXPECT_EQ(mount->GetNextTeamEntity(), back);
    EXPECT_EQ(back->GetPhysics(), &back->defaultPhysics);
    EXPECT_EQ(back->lastDamageTime, -1);
    EXPECT_EQ(back->soundRepeatTimes, nullptr);

    EXPECT_EQ(Save(), Save()) << "saving a loaded game changes nothing";
    const std::string again = Save();
    ASSERT_EQ(LoadError(again), "");
    EXPECT_EQ(Save(), again) << "a loaded save writes itself again";
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("rider")->GetBindMaster(), gameLocal.FindEntity("mount"));
}

TEST_F(EntityPersistenceTest, AJointBindKeepsItsJointAndBodyNumbers) {
    StartTinyMap();
    zkEntity* rider = SpawnMarkedRider();
    rider->bindJoint = 300;
    rider->bindBody = 7;
    ASSERT_EQ(LoadError(Save()), "");
    const zkEntity* back = gameLocal.FindEntity("rider");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetBindJoint(), 300);
    EXPECT_EQ(back->GetBindBody(), 7);
    EXPECT_EQ(back->GetBindMaster(), gameLocal.FindEntity("mount"));
}

TEST_F(EntityPersistenceTest, ARenderDefinitionIsMadeAgainOnLoad) {
    UseCrateModel();
    StartTinyMap();
    zkEntity* rider = SpawnMarkedRider();
    rider->SetModel("models/crate");
    Frame();
    ASSERT_NE(rider->modelDefHandle, -1);
    // A handle saved for a record without a model cannot be made again.
    zkEntity* mount = gameLocal.FindEntity("mount");
    mount->renderEntity.hModel = nullptr;
    mount->modelDefHandle = 5;
    renderWorld.entityDefs.clear();
    const std::string saved = Save();
    EXPECT_EQ(LoadError(saved), "");
    const zkEntity* back = gameLocal.FindEntity("rider");
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->modelDefHandle, -1);
    EXPECT_EQ(renderWorld.entityDefs.count(back->modelDefHandle), 1u) << "the handle names a live definition";
    EXPECT_EQ(gameLocal.FindEntity("mount")->modelDefHandle, -1);
}

TEST_F(EntityPersistenceTest, SignalFunctionsAreFoundByNameAndAnUnknownNameFailsTheLoad) {
    StartTinyMap();
    zkEntity* rider = SpawnMarkedRider();
    const zkScriptFunction* func = gameLocal.program.FindFunction("spawn_test");
    ASSERT_NE(func, nullptr);
    rider->signals = new zkEntity::signalList_t;
    rider->signals->signal[4].Append({7, func});
    const std::string saved = Save();

    ASSERT_EQ(LoadError(saved), "");
    const zkEntity* back = gameLocal.FindEntity("rider");
    ASSERT_NE(back->signals, nullptr);
    ASSERT_EQ(back->signals->signal[4].Num(), 1);
    EXPECT_EQ(back->signals->signal[4][0].threadNum, 7);
    EXPECT_EQ(back->signals->signal[4][0].function, gameLocal.program.FindFunction("spawn_test"));
    EXPECT_EQ(back->signals->signal[3].Num(), 0);

    std::string renamed = saved;
    const size_t at = renamed.find("spawn_test");
    ASSERT_NE(at, std::string::npos);
    renamed[at] = 'x';
    EXPECT_NE(LoadError(renamed).find("Function 'xpawn_test' not found"), std::string::npos);
    EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr);
}

TEST_F(EntityPersistenceTest, DamagedRecordsFailTheLoadAndAGoodOnePlaysAfterwards) {
    StartTinyMap();
    SpawnMarkedRider();
    const std::string saved = Save();
    const size_t sequence = Find(saved, MAGIC_SEQUENCE, MAGIC_BIT_COUNT);
    const size_t guiState = Find(saved, MAGIC_GUI_STATE, MAGIC_MAX_HEALTH);
    // After the maximum health: pushes (1 byte), the push cosine, then the reaction count.
    const size_t reactions = guiState + 4 + 4 + 1 + 4;
    // Before the GUI state: the signals' presence byte, then four areas after their count.
    const size_t areaCount = guiState - 1 - 16 - 4;
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;
    };
    const Case cases[] = {
        {"another slot's number", WithInt(saved, sequence - 8, 3), "entity number 3 saved"},
        {"an entity def past the declarations", WithInt(saved, sequence - 4, 100000), "invalid entity def index"},
        {"five PVS areas", WithInt(saved, areaCount, 5), "invalid PVS area count 5"},
        {"an area outside the map", WithInt(WithInt(saved, areaCount, 1), areaCount + 4, 100000),
         "invalid PVS area 100000"},
        {"a negative reaction count", WithInt(saved, reactions, -1), "invalid reaction count"},
        {"more reaction records than bytes", WithInt(saved, reactions, 0x7FFFFFFF), "invalid reaction count"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(LoadError(c.bytes).find(c.error), std::string::npos) << c.what;
        EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr) << c.what;
    }
    ASSERT_EQ(LoadError(saved), "");
    Frame();
    EXPECT_NE(gameLocal.FindEntity("rider"), nullptr);
}

TEST_F(EntityPersistenceTest, BindsOrATeamThatComeRoundFailTheLoad) {
    StartTinyMap();
    zkEntity* mount = SpawnNamed("mount");
    zkEntity* rider = SpawnNamed("rider");
    rider->Bind(mount, false);
    const std::string saved = Save();
    // Bind master, bind joint, bind body, team master, next in the team: the
    // rider's links as object numbers (0 for none), and the mount's.
    size_t riderLinks = std::string::npos;
    size_t mountLinks = std::string::npos;
    int mountObject = 0;
    int riderObject = 0;
    for (int m = 1; m < 64; m++) {
        const int riderPattern[] = {m, -1, -1, m, 0};
        const int mountPrefix[] = {0, -1, -1, m};
        const size_t riderAt = saved.find(std::string(reinterpret_cast<const char*>(riderPattern), 20));
        const size_t mountAt = saved.find(std::string(reinterpret_cast<const char*>(mountPrefix), 16));
        if (riderAt == std::string::npos || mountAt == std::string::npos) {
            continue;
        }
        ASSERT_EQ(riderLinks, std::string::npos) << "the links are found once";
        riderLinks = riderAt;
        mountLinks = mountAt;
        mountObject = m;
        std::memcpy(&riderObject, &saved[mountAt + 16], sizeof(int));
    }
    ASSERT_NE(riderLinks, std::string::npos);
    ASSERT_GT(riderObject, 0);
    ASSERT_NE(riderObject, mountObject);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"the rider's next team member is the mount", WithInt(saved, riderLinks + 16, mountObject)},
        {"the mount is bound to its rider", WithInt(saved, mountLinks, riderObject)},
        {"the rider is its own next team member", WithInt(saved, riderLinks + 16, riderObject)},
    };
    for (const Case& c : cases) {
        EXPECT_NE(LoadError(c.bytes).find("come round to it"), std::string::npos) << c.what;
        EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr) << c.what;
    }
    ASSERT_EQ(LoadError(saved), "");
    Frame();
    ASSERT_NE(gameLocal.FindEntity("rider"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("rider")->GetBindMaster(), gameLocal.FindEntity("mount"));
}

// An entity's physics is part of it: a save naming another entity as the one
// the physics belongs to fails the load. Taken, it left the physics pointing
// at an entity the map's end could delete first, and its destructor then
// reached the deleted one.
TEST_F(EntityPersistenceTest, PhysicsNamingAnotherEntityAsItsOwnFailsTheLoad) {
    StartTinyMap();
    zkEntity* mount = SpawnNamed("mount");
    zkEntity* rider = SpawnNamed("rider");
    rider->GetPhysics()->SetSelf(mount);
    const std::string foreign = Save();
    rider->GetPhysics()->SetSelf(rider);
    const std::string saved = Save();
    EXPECT_NE(LoadError(foreign).find("names 'mount' as its entity"), std::string::npos);
    EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr);
    ASSERT_EQ(LoadError(saved), "");
    Frame();
    zkEntity* loaded = gameLocal.FindEntity("rider");
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->GetPhysics()->IsType(zkPhysics_Static::Type));
    EXPECT_EQ(static_cast<zkPhysics_Static*>(loaded->GetPhysics())->GetSelf(), loaded);
}

// A bound physics object follows its entity's master every step, so one that
// names no entity fails the load; taken, the first frame after the load
// asked a null entity for its master.
TEST_F(EntityPersistenceTest, BoundPhysicsNamingNoEntityFailsTheLoad) {
    StartTinyMap();
    zkEntity* mount = SpawnNamed("mount");
    zkEntity* rider = SpawnNamed("rider");
    rider->Bind(mount, true);
    rider->GetPhysics()->SetSelf(nullptr);
    const std::string orphan = Save();
    rider->GetPhysics()->SetSelf(rider);
    const std::string saved = Save();
    EXPECT_NE(LoadError(orphan).find("bound to a master with no entity"), std::string::npos);
    EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr);
    ASSERT_EQ(LoadError(saved), "");
    gameLocal.FindEntity("mount")->GetPhysics()->SetOrigin(zkVec3(5, 0, 0));
    Frame();
    zkEntity* loaded = gameLocal.FindEntity("rider");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPhysics()->GetOrigin().x, 5.0f) << "the rider follows its master";
}

// An entity's clip model is linked for that entity. A save whose model names
// another one fails the load: taken, the clip world handed out that other
// entity after it was removed.
TEST_F(EntityPersistenceTest, AClipModelLinkedForAnotherEntityFailsTheLoad) {
    StartTinyMap();
    zkEntity* mount = SpawnNamed("mount");
    zkEntity* rider = SpawnNamed("rider");
    rider->GetPhysics()->SetSelf(mount);
    GiveBox(rider, zkBounds(zkVec3(-8, -8, -8), zkVec3(8, 8, 8)));
    rider->GetPhysics()->SetSelf(rider);
    ASSERT_EQ(rider->GetPhysics()->GetClipModel()->GetEntity(), mount);
    const std::string foreign = Save();
    rider->GetPhysics()->LinkClip();
    ASSERT_EQ(rider->GetPhysics()->GetClipModel()->GetEntity(), rider);
    const std::string saved = Save();

    EXPECT_NE(LoadError(foreign).find("belongs to another entity"), std::string::npos);
    ASSERT_EQ(LoadError(saved), "");
    delete gameLocal.FindEntity("mount");
    Frame();
    zkEntity* loaded = gameLocal.FindEntity("rider");
    ASSERT_NE(loaded, nullptr);
    const zkVec3 at = loaded->GetPhysics()->GetOrigin();
    zkEntity* touching[4] = {};
    EXPECT_EQ(gameLocal.clip.EntitiesTouchingBounds(zkBounds(at, at), -1, touching, 4), 1);
    EXPECT_EQ(touching[0], loaded);
}

// A bind master outside the bound entity's team (here the master of another pair, or no team at
// all) would leave the slave pointing at a master whose deletion never unbinds it: the map's end
// then reached the deleted master through the slave's physics.
TEST_F(EntityPersistenceTest, ABindMasterOutsideTheTeamFailsTheLoad) {
    StartTinyMap();
    zkEntity* mount = SpawnNamed("mount");
    SpawnNamed("rider")->Bind(mount, false);
    zkEntity* pole = SpawnNamed("pole");
    SpawnNamed("flag")->Bind(pole, false);
    const std::string saved = Save();
    // A slave's links: bind master, bind joint, bind body, team master, next in the team.
    std::vector<std::pair<size_t, int>> slaves;
    for (int m = 1; m < 64; m++) {
        const int slavePattern[] = {m, -1, -1, m, 0};
        const size_t at = saved.find(std::string(reinterpret_cast<const char*>(slavePattern), 20));
        if (at != std::string::npos) {
            slaves.emplace_back(at, m);
        }
    }
    ASSERT_EQ(slaves.size(), 2u) << "the rider's and the flag's links";
    const auto [firstLinks, firstMaster] = slaves[0];
    const int otherMaster = slaves[1].second;
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"bound to the other pair's master", WithInt(saved, firstLinks, otherMaster)},
        {"bound, in no team", WithInt(saved, firstLinks + 12, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_NE(LoadError(c.bytes).find("is bound to a master outside its team"), std::string::npos) << c.what;
        EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr) << c.what;
    }
    ASSERT_EQ(LoadError(saved), "");
    Frame();
    ASSERT_NE(gameLocal.FindEntity("flag"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("flag")->GetBindMaster(), gameLocal.FindEntity("pole"));
    EXPECT_EQ(gameLocal.FindEntity("rider")->GetBindMaster(), gameLocal.FindEntity("mount"));
}

// A team's chain holds only members of that team: an entity in no team that
// names a team's member as its next one fails the load. Taken, the link
// outlived what it named: the map's end deleted the member and then walked on
// to it from the entity.
TEST_F(EntityPersistenceTest, ANextTeamMemberOutsideTheTeamFailsTheLoad) {
    StartTinyMap();
    zkEntity* mount = SpawnNamed("mount");
    SpawnNamed("rider")->Bind(mount, false);
    SpawnNamed("post");
    const std::string saved = Save();
    // The links: bind master, bind joint, bind body, team master, next in the team.
    size_t riderLinks = std::string::npos;
    int mountObject = 0;
    for (int m = 1; m < 64 && riderLinks == std::string::npos; m++) {
        const int riderPattern[] = {m, -1, -1, m, 0};
        riderLinks = saved.find(std::string(reinterpret_cast<const char*>(riderPattern), 20));
        mountObject = m;
    }
    ASSERT_NE(riderLinks, std::string::npos);
    const int masterPattern[] = {0, -1, -1, mountObject};
    const size_t mountLinks = saved.find(std::string(reinterpret_cast<const char*>(masterPattern), 16));
    ASSERT_NE(mountLinks, std::string::npos);
    int riderObject = 0;
    std::memcpy(&riderObject, &saved[mountLinks + 16], sizeof(int));
    const int lonePattern[] = {0, -1, -1, 0, 0};
    // The post's record follows the rider's.
    const size_t loneLinks = saved.find(std::string(reinterpret_cast<const char*>(lonePattern), 20), riderLinks + 20);
    ASSERT_NE(loneLinks, std::string::npos);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"an entity in no team names the rider as its next member", WithInt(saved, loneLinks + 16, riderObject)},
        {"an entity in no team names the mount as its next member", WithInt(saved, loneLinks + 16, mountObject)},
    };
    for (const Case& c : cases) {
        EXPECT_NE(LoadError(c.bytes).find("is outside its team"), std::string::npos) << c.what;
        EXPECT_EQ(gameLocal.FindEntity("rider"), nullptr) << c.what;
    }
    ASSERT_EQ(LoadError(saved), "");
    Frame();
    ASSERT_NE(gameLocal.FindEntity("rider"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("rider")->GetBindMaster(), gameLocal.FindEntity("mount"));
}

}  // namespace
