// The energy node: what its energy definition gives it when it lights up,
// going dark when drained and lighting up again only when it may, its one
// effect at a time, the dark bit on network clients, the targets the
// leeching weapon has it activate, and what it keeps in a save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/world/EnergyNode.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/entity/FxFixture.h"
#include "tests/game/support/CarrySnapshot.h"
#include "tests/game/support/EffectEntities.h"

namespace {

// An energy node that records the sounds it starts and stops instead of playing them.
class SpyNode : public wqEnergyNode {
    ZK_CLASS_PROTOTYPE(SpyNode)

public:
    // Notes the sound as name and channel, so "snd_idle" on channel 3 becomes "snd_idle@3". The
    // length is optional and is set to zero when asked for, because nothing is played.
    bool StartSound(const char* soundName, int channel, int, bool, int* length) override {
        if (length != nullptr) {
            *length = 0;
        }
        sounds.push_back(std::string(soundName) + "@" + std::to_string(channel));
        return true;
    }
    void StopSound(int channel, bool) override { stops.push_back(channel); }

    std::vector<std::string> sounds;
    std::vector<int> stops;
};

// An entity that records who activated it.
class ActivationSpy : public zkEntity {
    ZK_CLASS_PROTOTYPE(ActivationSpy)

public:
    void Event_Activate(zkEntity* activator) { activators.push_back(activator); }
    std::vector<zkEntity*> activators;
};

}  // namespace

ZK_CLASS_DECLARATION(wqEnergyNode, SpyNode)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkEntity, ActivationSpy)
    ZK_EVENT(EV_Activate, ActivationSpy::Event_Activate)
ZK_END_CLASS

namespace {

const char* const GLOW_FX = "fx fx/glow { { name \"glow\" duration 100 light \"lights/round\", 1, 0.5, 0.25, 64 } }";

// Works with a node definition that has sounds but no energy; the energy comes from each test's
// own "def_energy" key. That separates what the node brings from what its energy gives it.
class EnergyNodes : public FxWorldTest {
protected:
    void SetUp() override {
        FxWorldTest::SetUp();
        fxDecls.AddFx("fx/glow", GLOW_FX);
        fxDecls.AddDefinitions(
            "entityDef energy_node { \"spawnclass\" \"SpyNode\" \"snd_activate\" \"node_on\" \"snd_idle\" \"node_hum\" }\n"
            "entityDef energy_fire { \"fx_node\" \"fx/glow\" \"nodeColor\" \"0.25 0.5 1\" }\n"
            "entityDef activation_spy { \"spawnclass\" \"ActivationSpy\" }\n");
        Frame();
    }
    // The multiplayer flag is global and some tests leave it on, so it is cleared before the base
    // class takes the world down.
    void TearDown() override {
        gameLocal.isMultiplayer = false;
        FxWorldTest::TearDown();
    }

    // The given keys are added to the node's definition. The class is checked after the cast,
    // since the tests rely on the recording members of the subclass.
    SpyNode* SpawnNode(std::initializer_list<std::pair<const char*, const char*>> keys) {
        auto* node = static_cast<SpyNode*>(Spawn("energy_node", keys));
        EXPECT_TRUE(node != nullptr && node->IsType(SpyNode::Type));
        return node;
    }
    static zkVec3 Color(zkEntity* ent) {
        const float* parms = ent->GetRenderEntity()->materialParms;
        return zkVec3(parms[0], parms[1], parms[2]);
    }
    // Counts the effects in the whole world, including those of nodes from earlier rows, so tests
    // compare the count before and after a step.
    static int LiveEffects() { return static_cast<int>(EffectEntities().size()); }
};

// A node lights itself shortly after spawning and not during it, so the effect is absent until a
// frame has run. With an energy name that is blank or unknown it stays enabled but keeps its spawn
// colour and makes no sound.
TEST_F(EnergyNodes, TheEnergyDefinitionGivesEffectColourAndSoundsAndNothingWithoutIt) {
    const struct {
        const char* energy;
        bool lit;
    } cases[] = {{"energy_fire", true}, {"", false}, {"no_such_energy", false}};
    for (const auto& c : cases) {
        const int effectsBefore = LiveEffects();
        SpyNode* node = SpawnNode({{"def_energy", c.energy}});
        EXPECT_EQ(node->GetNodeFx(), nullptr) << "lights up 1 ms after its spawn";
        const zkVec3 spawnColor = Color(node);
        Frame();
        EXPECT_FALSE(node->IsDisabled()) << c.energy;
        EXPECT_EQ(node->GetNodeFx() != nullptr, c.lit) << c.energy;
        EXPECT_EQ(LiveEffects() - effectsBefore, c.lit ? 1 : 0) << c.energy;
        EXPECT_EQ(Color(node), c.lit ? zkVec3(0.25f, 0.5f, 1.0f) : spawnColor) << c.energy;
        const std::vector<std::string> sounds =
            c.lit ? std::vector<std::string>{"snd_activate@0", "snd_idle@3"} : std::vector<std::string>{};
        EXPECT_EQ(node->sounds, sounds) << c.energy;
    }
}

TEST_F(EnergyNodes, TheEffectShowsAtTheLeechPointInTheNodesFrame) {
    SpyNode* node = SpawnNode({{"def_energy", "energy_fire"}, {"origin", "100 0 0"}, {"angle", "90"},
                               {"leechPoint", "10 0 4"}});
    Frame();
    // The leech point is given in the node's own frame. Turned by 90 degrees, (10, 0, 4) becomes
    // (0, 10, 4), and adding the origin gives (100, 10, 4).
    const zkVec3 expected(100.0f, 10.0f, 4.0f);
    EXPECT_TRUE(node->GetLeechPoint().Compare(expected, 0.001f)) << node->GetLeechPoint().ToString();
    ASSERT_NE(node->GetNodeFx(), nullptr);
    EXPECT_TRUE(node->GetNodeFx()->GetPhysics()->GetOrigin().Compare(expected, 0.001f));
}

TEST_F(EnergyNodes, ADrainedNodeGoesDarkAndLightsUpAgainOnlyWhenInfiniteOrInMultiplayer) {
    const struct {
        const char* infinite;
        bool multiplayer;
        bool comesBack;
    } cases[] = {{"0", false, false}, {"1", false, true}, {"0", true, true}};
    for (const auto& c : cases) {
        gameLocal.isMultiplayer = c.multiplayer;
        SpyNode* node = SpawnNode({{"def_energy", "energy_fire"}, {"infinite", c.infinite}, {"reenableDelay", "0.5"}});
        Frame();
        // Holds a handle and not a pointer, because the effect is about to be removed and a handle
        // can still be asked whether its entity lives.
        const int fx = gameLocal.HandleOf(node->GetNodeFx());
        node->sounds.clear();
        node->Leeched();
        EXPECT_TRUE(node->IsDisabled());
        EXPECT_EQ(node->GetNodeFx(), nullptr);
        EXPECT_EQ(Color(node), vec3Zero);
        EXPECT_EQ(node->stops, std::vector<int>{SOUND_CHANNEL_BODY});
        Frame();
        EXPECT_FALSE(Alive(fx)) << "the effect is removed";
        // The delay is 0.5 s. This run stops just short of it, and the next 40 ms carry the clock
        // past 500 ms. The node that may not return is still dark after that.
        RunUntil(gameLocal.time + 480);
        EXPECT_TRUE(node->IsDisabled()) << "not before the delay";
        RunUntil(gameLocal.time + 40);
        EXPECT_EQ(!node->IsDisabled(), c.comesBack) << "infinite " << c.infinite << " mp " << c.multiplayer;
        EXPECT_EQ(node->GetNodeFx() != nullptr, c.comesBack);
        gameLocal.isMultiplayer = false;
    }
}

TEST_F(EnergyNodes, EnablingALitNodeReplacesItsEffectInsteadOfLeavingTheOldOneRunning) {
    SpyNode* node = SpawnNode({{"def_energy", "energy_fire"}});
    Frame();
    const int first = gameLocal.HandleOf(node->GetNodeFx());
    const int effectsBefore = LiveEffects();
    // Enabling a node that is already lit is the case where an effect could be leaked. The node
    // must drop the old one before it takes the new one, which leaves the world's count as it was.
    node->ProcessEvent(&EV_WqEnableNode);
    Frame();
    EXPECT_FALSE(Alive(first));
    ASSERT_NE(node->GetNodeFx(), nullptr);
    EXPECT_NE(gameLocal.HandleOf(node->GetNodeFx()), first);
    EXPECT_EQ(LiveEffects(), effectsBefore);
}

TEST_F(EnergyNodes, ClientsFollowTheDarkBitAndIgnoreARepeat) {
    SpyNode* server = SpawnNode({{"def_energy", "energy_fire"}});
    SpyNode* client = SpawnNode({{"def_energy", "energy_fire"}});
    Frame();
    server->Leeched();
    CarrySnapshot<wqEnergyNode>(*server, *client);
    EXPECT_TRUE(client->IsDisabled());
    EXPECT_EQ(client->stops.size(), 1u);
    // A snapshot repeats the current state, so the client has to compare it with its own. Acting
    // on each arrival would stop or start the sounds again every time.
    CarrySnapshot<wqEnergyNode>(*server, *client);
    EXPECT_EQ(client->stops.size(), 1u) << "the same bit again changes nothing";
    server->ProcessEvent(&EV_WqEnableNode);
    // Forgets the sounds from the client's own spawn, so that those found below come from the
    // snapshot's change back to lit.
    client->sounds.clear();
    CarrySnapshot<wqEnergyNode>(*server, *client);
    EXPECT_FALSE(client->IsDisabled());
    EXPECT_EQ(client->sounds, (std::vector<std::string>{"snd_activate@0", "snd_idle@3"}));
}

// The enabled state, not the effect, travels to clients: a server effect that synced
// would reach a client beside the one its own enabling lights.
TEST_F(EnergyNodes, EachMachineLightsAnEffectOfItsOwnThatIsNeverSent) {
    gameLocal.isMultiplayer = true;
    SpyNode* server = SpawnNode({{"def_energy", "energy_fire"}});
    Frame();
    ASSERT_NE(server->GetNodeFx(), nullptr);
    EXPECT_FALSE(server->GetNodeFx()->entityFlags.networkSync);
    EXPECT_FALSE(server->GetNodeFx()->entityFlags.clientSpawned);

    SpyNode* client = SpawnNode({{"def_energy", "energy_fire"}});
    Frame();
    // The client's node lit itself when it spawned. It is darkened first so that the server's lit
    // state is a real change; a repeat would be ignored and no effect would be made under the
    // client flag.
    client->ProcessEvent(&EV_WqDisableNode);
    // Set just while the snapshot is read, since the new effect is marked as client-spawned
    // according to this flag at the moment it is made.
    gameLocal.isClient = true;
    CarrySnapshot<wqEnergyNode>(*server, *client);
    gameLocal.isClient = false;
    EXPECT_FALSE(client->IsDisabled());
    ASSERT_NE(client->GetNodeFx(), nullptr);
    EXPECT_TRUE(client->GetNodeFx()->entityFlags.clientSpawned);
    EXPECT_FALSE(client->GetNodeFx()->entityFlags.networkSync);
}

TEST_F(EnergyNodes, TheWeaponsKeysActivateTheirTargetsAndNamesOfNothingDoNothing) {
    auto* spy = static_cast<ActivationSpy*>(Spawn("activation_spy", {{"name", "door_spy"}}));
    // Covers three cases: a key that names a living entity, one that names nothing in the world,
    // and one that the node lacks altogether. The spy ends up with a single activation, credited
    // to the entity passed in and not to the node.
    SpyNode* node = SpawnNode({{"leech_start", "door_spy"}, {"leech_end", "nobody"}});
    zkEntity* activator = Spawn("info_plain", {{"name", "leecher"}});
    node->ActivateKeyTarget(activator, "leech_start");
    node->ActivateKeyTarget(activator, "leech_end");
    node->ActivateKeyTarget(activator, "leech_success");
    EXPECT_EQ(spy->activators, std::vector<zkEntity*>{activator});
}

TEST_F(EnergyNodes, TheSaveKeepsTheDarkFlagTheLeechPointAndTheEffect) {
    SpyNode* node = SpawnNode({{"def_energy", "energy_fire"}, {"origin", "0 50 0"}, {"leechPoint", "0 0 8"}});
    Frame();
    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        node->Save(&savefile);
        savefile.Close();
    }
    SpyNode* restored = SpawnNode({});
    // Put into the opposite state first, so that the lit flag found after the restore must have
    // come from the save.
    restored->Event_DisableNode();
    // Reads straight from the first file's buffer, so that file has to stay alive until the
    // restore is done.
    zkFile_Memory reading("save", file.GetDataPtr(), file.Length());
    zkRestoreGame restoring(&reading);
    restored->Restore(&restoring);
    // Nothing may be left over: Restore has to read the same fields, in the same order and sizes,
    // as Save wrote them.
    EXPECT_EQ(restoring.BytesLeft(), 0);
    EXPECT_FALSE(restored->IsDisabled());
    EXPECT_TRUE(restored->GetLeechPoint().Compare(zkVec3(0, 50, 8), 0.001f));
    // Both nodes live in one world, so the saved reference leads back to the very effect that the
    // first node still shows.
    EXPECT_EQ(restored->GetNodeFx(), node->GetNodeFx());
    EXPECT_NE(restored->GetNodeFx(), nullptr);
}

TEST_F(EnergyNodes, ARemovedNodeTakesItsEffectAlong) {
    SpyNode* node = SpawnNode({{"def_energy", "energy_fire"}});
    Frame();
    const int fx = gameLocal.HandleOf(node->GetNodeFx());
    // Without this check the test could pass on a node that never had an effect to lose.
    ASSERT_NE(fx, 0);
    node->PostEventMS(&EV_Remove, 0);
    // The first frame carries out the node's own removal. The effect is let go in the course of
    // that and gets the second frame for its removal.
    Frame();
    Frame();
    EXPECT_FALSE(Alive(fx));
}

}  // namespace
