// The keeper in the AI hall: its shield (always, never, forced down, the
// hits it stops with their sound and rate-limited effect, spirit damage
// passing), the telepathic throw of moveables and what is not thrown, the
// teleport spots, the portal under it with and without a floor, the
// sideways projectile fan, the trigger that uses up a reaction, what it
// saves, and a fight against a shooter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/projectiles/Projectile.h"
#include "game/gamesys/Event.h"
#include "game/physics/Physics.h"
#include "game/specific/hands/BindController.h"
#include "game/specific/monsters/Keeper.h"
#include "game/specific/ai/MonsterEvents.h"
#include "game/specific/props/Moveable.h"
#include "game/specific/reactions/Reaction.h"
#include "tests/game/specific/ai/MonsterClassFixture.h"

namespace {

// Shared by every KeeperSpy in a test, so an entry doesn't tell which keeper made it. SetUp
// empties it; a test that counts the sounds of a single hit must also clear it just before that
// hit.
std::vector<std::string> shieldSounds;

// A keeper that notes the shield-impact sounds it starts.
class KeeperSpy : public wqKeeperSimple {
    // Pairs with the ZK_CLASS_DECLARATION below. The class name has to stay equal to the
    // "spawnclass" value in KEEPER_DEFS, or test_keeper would no longer spawn the spy.
    ZK_CLASS_PROTOTYPE(KeeperSpy)

public:
    // Empty on purpose: the spy has no fields of its own to set up or save, since its record lives
    // outside the object.
    void Spawn() {}
    void Save(zkSaveGame*) const {}
    void Restore(zkRestoreGame*) {}
    // Notes the sound as name@channel, so "snd_shield_impact" on channel 3 becomes
    // "snd_shield_impact@3". It doesn't call the base, so nothing is played; it reports success
    // and leaves the int pointer unwritten.
    bool StartSound(const char* soundName, int channel, int, bool, int*) override {
        shieldSounds.push_back(std::string(soundName) + "@" + std::to_string(channel));
        return true;
    }
};

// The event table is empty, so the keeper_ events sent to a spy are answered by the handlers it
// inherits from wqKeeperSimple.
ZK_CLASS_DECLARATION(wqKeeperSimple, KeeperSpy)
ZK_END_CLASS

constexpr const char* KEEPER_DEFS = R"(
entityDef test_keeper {
    "spawnclass" "KeeperSpy"
    "scriptobject" "keeper"
    "model" "ai_gunner"
    "size" "32 32 72"
    "use_aas" "aas48"
    "health" "100"
    "def_projectile" "ai_shot"
    "fx_shield" "fx/shield"
    "fx_shield_impact" "fx/impact"
    "snd_shield_impact" "keeper_shield"
    "fx_telepathic" "fx/cast"
}
entityDef func_fx { "spawnclass" "zkEntity" }
entityDef keeper_spot { "spawnclass" "zkEntity" }
entityDef keeper_hover { "spawnclass" "wqBindController" }
entityDef keeper_rock { "spawnclass" "wqMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-8 -8 -8" "maxs" "8 8 8" "def_hoverController" "keeper_hover" }
entityDef keeper_crate { "spawnclass" "zkMoveable" "clipmodel" "models/test_box8" "nodrop" "1" "gravity" "0" "mins" "-8 -8 -8" "maxs" "8 8 8" }
entityDef keeper_fakeportal { "spawnclass" "zkEntity" }
entityDef keeper_portal { "spawnclass" "zkEntity" }
entityDef keeper_turned_portal { "spawnclass" "zkEntity" "angle" "90" }
entityDef damage_spiritual { "damage" "11" "spirit_damage" "1" }
)";

// Script fields declared for both script objects below. The noshield object names AI_SHIELD as the
// one to leave out, so that name must stay spelled as it is here.
const std::vector<std::string> KEEPER_FIELDS = {"boolean AI_LANDED", "boolean AI_SHIELD"};
// The throw test compares a state's bare name with "state_ThrowEntity", so a rename here has to be
// made there too.
const std::vector<std::string> KEEPER_STATES = {"state_ThrowEntity", "state_TriggerEntity", "state_TeleportExit",
                                                "state_TeleportEnter", "state_Killed"};

// Fixture for the tests below. It adds the keeper's definitions and script objects to the shared
// monster world and starts each test with an empty sound record.
class Keeper : public monstertest::MonsterClassWorld {
protected:
    // The definitions go in after the base has set up its world and before any test body spawns
    // from them.
    void SetUp() override {
        MonsterClassWorld::SetUp();
        decls.AddDefinitions(KEEPER_DEFS);
        shieldSounds.clear();
    }

    // Builds two script objects with the same states. "keeper" has both fields; "keeper_noshield"
    // differs by the missing AI_SHIELD and serves the spawn-error test.
    std::string ExtraScript() const override {
        return monstertest::ScriptObject("keeper", KEEPER_FIELDS, KEEPER_STATES) +
               monstertest::ScriptObject("keeper_noshield", KEEPER_FIELDS, KEEPER_STATES, "AI_SHIELD");
    }

    // Spawns from test_keeper with extra keys laid over the definition. The default place suits
    // one keeper; tests with several pass their own places, at least 150 units apart for bodies 32
    // units wide.
    KeeperSpy* SpawnKeeper(const zkVec3& at = zkVec3(0, 0, 1), const Keys& extra = {}) {
        return SpawnMonster<KeeperSpy>("test_keeper", at, 0.0f, extra);
    }

    // An actor without a current state gives an empty string, so a comparison fails cleanly
    // instead of reading through a null pointer.
    static std::string StateName(const zkActor* actor) {
        // The state's name without its object's.
        const std::string name = actor->CurrentState() != nullptr ? actor->CurrentState()->name.c_str() : "";
        // Cuts after the last colon: "a::b" gives "b", and a name without a colon is returned
        // whole.
        return name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
    }

    // Counts the func_fx entities in the whole world, whoever started them. Tests therefore
    // compare the count before and after a step and don't rely on the total.
    static int Effects() { return CountOfClassName("func_fx"); }
};

// Overrides the definition's script object with the one lacking AI_SHIELD. The spawn must fail
// with this exact text, which names both the field and the object.
TEST_F(Keeper, AMissingShieldFieldNamesItAndTheObject) {
    EXPECT_EQ(SpawnError({{"classname", "test_keeper"}, {"scriptobject", "keeper_noshield"}}),
              "Missing 'AI_SHIELD' field in script object 'keeper_noshield'");
}

// Takes four keepers through the same events. An ordinary disable can't lower an always-on shield
// while a forced one can, and applyDamageEffects is the opposite of the shield's state in both
// checks.
TEST_F(Keeper, TheShieldRulesForAlwaysNeverAndForced) {
    const zkEventDef* disable = zkEventDef::FindEvent("keeper_disableShield");
    const zkEventDef* force = zkEventDef::FindEvent("keeper_forceDisableShield");
    const zkEventDef* enable = zkEventDef::FindEvent("keeper_enableShield");

    KeeperSpy* always = SpawnKeeper(zkVec3(0, 0, 1), {{"always_shield", "1"}});
    EXPECT_TRUE(always->AI_SHIELD.Get()) << "raised at spawn";
    ASSERT_NE(always->ShieldFx(), nullptr);
    EXPECT_FALSE(always->entityFlags.applyDamageEffects);
    // The ordinary disable event leaves an always-on shield up; compare the plain keeper below,
    // whose shield the same event lowers.
    always->ProcessEvent(disable);
    EXPECT_TRUE(always->AI_SHIELD.Get());
    always->Hide();
    EXPECT_TRUE(always->AI_SHIELD.Get()) << "hiding keeps an always-on shield";
    always->ProcessEvent(force);
    EXPECT_FALSE(always->AI_SHIELD.Get());
    EXPECT_TRUE(always->entityFlags.applyDamageEffects);
    always->Show();
    EXPECT_TRUE(always->AI_SHIELD.Get()) << "showing raises it again";

    KeeperSpy* plain = SpawnKeeper(zkVec3(200, 0, 1));
    EXPECT_FALSE(plain->AI_SHIELD.Get());
    plain->ProcessEvent(enable);
    EXPECT_TRUE(plain->AI_SHIELD.Get());
    plain->ProcessEvent(disable);
    EXPECT_FALSE(plain->AI_SHIELD.Get());
    // Raised again first, so the false after Hide can come from nothing but the hiding.
    plain->ProcessEvent(enable);
    plain->Hide();
    EXPECT_FALSE(plain->AI_SHIELD.Get());

    // With both keys set, never_shield wins: the shield is down at spawn and the enable event
    // doesn't raise it.
    KeeperSpy* never = SpawnKeeper(zkVec3(-200, 0, 1), {{"never_shield", "1"}, {"always_shield", "1"}});
    EXPECT_FALSE(never->AI_SHIELD.Get());
    never->ProcessEvent(enable);
    EXPECT_FALSE(never->AI_SHIELD.Get());

    KeeperSpy* hidden = SpawnKeeper(zkVec3(-200, 200, 1), {{"always_shield", "1"}, {"hide", "1"}});
    EXPECT_FALSE(hidden->AI_SHIELD.Get()) << "a keeper spawned hidden waits to be shown";
}

TEST_F(Keeper, TheShieldStopsHitsWithASoundEachTimeAndAnEffectAtMostEveryInterval) {
    KeeperSpy* keeper = SpawnKeeper(zkVec3(0, 0, 1), {{"always_shield", "1"}});
    // Times are offsets from the start, not steps. The effect at 0 blocks the next until 400, so
    // 100 and 399 show none and 400 does, which fixes the limit as inclusive. The one at 400
    // blocks until 800, so 500 shows none and 900 does.
    const struct {
        int atMs;
        bool effect;
    } hits[] = {{0, true}, {100, false}, {399, false}, {400, true}, {500, false}, {900, true}};
    const int start = gameLocal.time;
    int effects = Effects();
    for (const auto& hit : hits) {
        // Sets the clock directly instead of running frames, so nothing moves or thinks between
        // hits and each hit lands at the exact millisecond.
        gameLocal.time = start + hit.atMs;
        // A new shot for each hit, because the shield queues the removal of the one it stops.
        // Checking for exactly one queued event needs a shot with no history.
        zkEntity* shot = SpawnPlain("ai_shot", zkVec3(-100, 0, 40));
        // Emptied before each hit so the comparison below proves one sound per hit, including the
        // hits that show no effect.
        shieldSounds.clear();
        keeper->Damage(shot, shot, zkVec3(1, 0, 0), "damage_7", 1.0f, -1);
        EXPECT_EQ(keeper->health, 100) << hit.atMs;
        EXPECT_EQ(shieldSounds, std::vector<std::string>{"snd_shield_impact@3"}) << hit.atMs;
        EXPECT_EQ(Effects() - effects, hit.effect ? 1 : 0) << hit.atMs;
        // Moves the baseline on, so the next pass counts the effects of its own hit alone.
        effects = Effects();
        EXPECT_EQ(zkEvent::NumQueuedEvents(shot, &EV_ImmediateRemove), 1) << "the shot is removed";
    }
    // The shield is still up here. damage_spiritual deals 11, so health goes from 100 to 89;
    // neither an inflictor nor an attacker is needed.
    keeper->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_spiritual", 1.0f, -1);
    EXPECT_EQ(keeper->health, 89) << "spirit damage passes the shield";
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_forceDisableShield"));
    // The same damage that left health untouched above now counts, once the shield is forced down:
    // 89 - 7 = 82.
    keeper->Damage(nullptr, nullptr, zkVec3(1, 0, 0), "damage_7", 1.0f, -1);
    EXPECT_EQ(keeper->health, 82);
}

TEST_F(Keeper, TheShieldFadesInAndOutAndIsNotSaved) {
    KeeperSpy* keeper = SpawnKeeper(zkVec3(0, 0, 1), {{"always_shield", "1"}, {"shield_delta", "0.25"}});
    // Each Think adds shield_delta: 0.25, 0.5, 0.75, 1.0. The fifth pass shows that the fade stops
    // at 1.0. The same value must reach material parameter 7 of the effect's render entity.
    for (const float expected : {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}) {
        gameLocal.time += 16;
        keeper->Think();
        EXPECT_FLOAT_EQ(keeper->ShieldFade(), expected);
        EXPECT_FLOAT_EQ(keeper->ShieldFx()->GetRenderEntity()->materialParms[7], expected);
    }
    // The copy is taken while the source's fade is 1.0, so a 0 in the copy shows that the fade was
    // left out. The effect entity and the next impact time are carried over, and both keepers then
    // refer to one effect.
    KeeperSpy* copy = SpawnKeeper(zkVec3(200, 0, 1));
    EXPECT_EQ(monstertest::CarryOwnSave<wqKeeperSimple>(keeper, copy), 0);
    EXPECT_EQ(copy->ShieldFade(), 0.0f);
    EXPECT_EQ(copy->ShieldFx(), keeper->ShieldFx());
    EXPECT_EQ(copy->NextShieldImpactTime(), keeper->NextShieldImpactTime());
    // The fade runs down by the same step: one Think after the shield drops takes it from 1.0 to
    // 0.75, not straight to 0.
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_forceDisableShield"));
    gameLocal.time += 16;
    keeper->Think();
    EXPECT_FLOAT_EQ(keeper->ShieldFade(), 0.75f);
}

TEST_F(Keeper, OnlyMoveablesAreTakenAndOnlyTheGamesPropsAreLifted) {
    KeeperSpy* keeper = SpawnKeeper();
    const zkEventDef* take = zkEventDef::FindEvent("keeper_ThrowEntity");
    const zkEventDef* lift = zkEventDef::FindEvent("keeper_UpdateTelepathicThrow");
    const zkEventDef* get = zkEventDef::FindEvent("keeper_GetThrowEntity");

    // Kept to show that a refused entity leaves the script state exactly as it was, instead of
    // merely avoiding the throw state.
    const zkScriptFunction* before = keeper->CurrentState();
    keeper->ProcessEvent(take, SpawnPlain("keeper_spot", zkVec3(100, 0, 50)));
    EXPECT_EQ(keeper->CurrentState(), before) << "not a moveable";
    // The event's answer is read from the script's return slot, where 0 stands for no throw
    // entity.
    keeper->ProcessEvent(get);
    EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.intPtr, 0);

    // Taking and lifting have separate conditions. A zkMoveable is accepted as the target and
    // switches the state, but the lift then refuses it and queues no further update.
    zkEntity* crate = SpawnPlain("keeper_crate", zkVec3(100, 0, 50));
    keeper->ProcessEvent(take, crate);
    EXPECT_EQ(StateName(keeper), "state_ThrowEntity");
    EXPECT_EQ(keeper->ThrowTarget(), crate);
    keeper->ProcessEvent(lift);
    EXPECT_FALSE(keeper->ThrowInProgress()) << "a plain moveable is not lifted";
    EXPECT_EQ(zkEvent::NumQueuedEvents(keeper, lift), 0);

    // A wqMoveable whose definition names a hover controller can be lifted. Taking it replaces the
    // crate as the target.
    auto* rock = static_cast<wqMoveable*>(SpawnPlain("keeper_rock", zkVec3(-100, 0, 50)));
    // The cast passes a plain entity pointer, the same type the crate was passed as.
    keeper->ProcessEvent(take, static_cast<zkEntity*>(rock));
    keeper->ProcessEvent(lift);
    EXPECT_TRUE(keeper->ThrowInProgress());
    ASSERT_NE(rock->GetHoverController(), nullptr);
    // Without an enemy the hover point is the rock's own origin raised by 128 units.
    EXPECT_TRUE(rock->GetHoverPosition().Compare(rock->GetPhysics()->GetOrigin() + zkVec3(0, 0, 128), 0.5f))
        << "without an enemy it hovers above itself";
    EXPECT_STREQ(rock->GetDamageDefName().c_str(), "damage_movable20");
    // The lift event queues itself again while a throw is in progress, so exactly one must be
    // pending; two would mean doubled updates.
    EXPECT_EQ(zkEvent::NumQueuedEvents(keeper, lift), 1) << "the lift goes on every 100 ms";
}

// Runs the same lift and release twice, without and then with an enemy, at y -300 and y 300 so the
// two keepers and rocks stay apart.
TEST_F(Keeper, TheThrowFliesAtTheEnemyOrJustDrops) {
    for (const bool withEnemy : {false, true}) {
        KeeperSpy* keeper = SpawnKeeper(zkVec3(0, withEnemy ? 300.0f : -300.0f, 1),
                                        {{"telepathic_throw_velocity", "1500"}});
        zkActor* foe = withEnemy ? SpawnVictim(zkVec3(400, 300, 1)) : nullptr;
        if (foe != nullptr) {
            keeper->SetEnemy(foe);
        }
        auto* rock = static_cast<wqMoveable*>(SpawnPlain("keeper_rock", keeper->GetPhysics()->GetOrigin() + zkVec3(60, 0, 40)));
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_ThrowEntity"), static_cast<zkEntity*>(rock));
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_UpdateTelepathicThrow"));
        ASSERT_TRUE(keeper->ThrowInProgress());
        if (foe != nullptr) {
            const zkVec3& origin = keeper->GetPhysics()->GetOrigin();
            // The foe shares the keeper's y and z, so the 100-unit sideways offset falls on x
            // alone. From (0, 300, 1) the hover point is (100, 300, 201 plus the eye height).
            const zkVec3 expected(origin.x + 100.0f, origin.y, origin.z + keeper->GetEyeHeight() + 200.0f);
            EXPECT_TRUE(rock->GetHoverPosition().Compare(expected, 1.0f)) << rock->GetHoverPosition().ToString();
        }
        // Clears any speed the lift gave the rock, so the velocity read afterwards comes from the
        // release alone.
        rock->GetPhysics()->SetLinearVelocity(vec3Zero);
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_TelepathicThrow"));
        EXPECT_FALSE(keeper->ThrowInProgress());
        EXPECT_EQ(rock->GetHoverController(), nullptr);
        // The pending lift update must be cancelled with the throw, or it could take hold of the
        // released rock again.
        EXPECT_EQ(zkEvent::NumQueuedEvents(keeper, zkEventDef::FindEvent("keeper_UpdateTelepathicThrow")), 0);
        const zkVec3 velocity = rock->GetPhysics()->GetLinearVelocity();
        if (foe == nullptr) {
            EXPECT_EQ(velocity, vec3Zero) << "it drops where it hovers";
            continue;
        }
        zkVec3 aim;
        foe->GetAimPosition(aim);
        // Measured from where the rock is, not from the keeper, and scaled by the 1500 given in
        // telepathic_throw_velocity.
        zkVec3 dir = aim - rock->GetPhysics()->GetOrigin();
        dir.Normalize();
        EXPECT_TRUE(velocity.Compare(dir * 1500.0f, 1.0f)) << velocity.ToString();
    }
}

TEST_F(Keeper, TeleportsToOneOfItsSpotsOrWarnsAndStays) {
    // The spot is an ordinary entity; the keeper finds it because its teleport_info1 key holds the
    // spot's name.
    zkEntity* spot = SpawnPlain("keeper_spot", zkVec3(300, 300, 1), {{"name", "spot_a"}});
    ASSERT_NE(spot, nullptr);
    KeeperSpy* keeper = SpawnKeeper(zkVec3(0, 0, 1), {{"teleport_info1", "spot_a"}});
    // From the spot at (300, 300) the enemy at (300, 500) lies straight along +y, which is yaw 90.
    // From the starting place it would be about 59 degrees, so the check proves that the facing is
    // worked out after the move.
    keeper->SetEnemy(SpawnVictim(zkVec3(300, 500, 1)));
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_StartTeleport"));
    EXPECT_TRUE(keeper->IsHidden());
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_EndTeleport"));
    EXPECT_TRUE(keeper->GetPhysics()->GetOrigin().Compare(zkVec3(300, 300, 1), 0.5f));
    EXPECT_NEAR(keeper->currentYaw, 90.0f, 0.5f) << "it faces the enemy at once";
    EXPECT_TRUE(keeper->IsHidden()) << "the script shows it";

    // This keeper has no teleport_info key. Ending a teleport then gives a warning with its name
    // and leaves its origin alone.
    KeeperSpy* lost = SpawnKeeper(zkVec3(-200, 0, 1));
    lost->ProcessEvent(zkEventDef::FindEvent("keeper_EndTeleport"));
    EXPECT_TRUE(Warned(std::string(lost->GetName()) + " doesn't have any teleport infos"));
    EXPECT_TRUE(lost->GetPhysics()->GetOrigin().Compare(zkVec3(-200, 0, 1), 0.5f));
}

TEST_F(Keeper, APortalStandsOnTheFloorOrIsLiftedWithoutOne) {
    const struct {
        float height;
        Keys keys;
        const char* classname;
        float portalZ;
    } cases[] = {
        {1.0f, {{"def_fakeportal", "keeper_fakeportal"}, {"portal_sound", "whoosh"}}, "keeper_fakeportal", 2.0f},
        {1.0f, {{"def_portal", "keeper_portal"}, {"portal_cameraTarget", "nowhere"}}, "keeper_portal", 2.0f},
    };
    float x = -300.0f;
    for (const auto& c : cases) {
        KeeperSpy* keeper = SpawnKeeper(zkVec3(x, 0, c.height), c.keys);
        keeper->SetOrigin(zkVec3(x, 0, c.height));
        x += 200.0f;
        // The count before the event shows that exactly one portal is made, whichever of the two
        // keys, def_fakeportal or def_portal, names it.
        const int before = CountOfClassName(c.classname);
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_createPortal"));
        ASSERT_EQ(CountOfClassName(c.classname), before + 1) << c.classname;
        zkEntity* portal = nullptr;
        // Walks the whole list and keeps the last entity of the wanted class.
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            portal = std::string(ent->spawnArgs.GetString("classname", "")) == c.classname ? ent : portal;
        }
        ASSERT_NE(portal, nullptr);
        EXPECT_NEAR(portal->GetPhysics()->GetOrigin().z, c.portalZ, 0.5f) << c.height;
        EXPECT_STREQ(portal->spawnArgs.GetString("remove_on_close", ""), "1");
        // Looks at the second key by position, so each case needs at least two keys and
        // portal_sound has to stay in second place.
        if (c.keys[1].first == "portal_sound") {
            EXPECT_STREQ(portal->spawnArgs.GetString("sound", ""), "whoosh") << "the prefix is dropped";
        }
    }
}

// Up under the roof, more than 200 units above the floor: no floor is found and only the key lifts it.
TEST_F(Keeper, APortalWithoutAFloorIsLiftedOnlyByItsOffset) {
    // Collects one portal height per offset, so the test can compare the two without knowing the
    // exact height of an unlifted portal.
    std::vector<float> heights;
    for (const char* offset : {"0", "24"}) {
        KeeperSpy* keeper = SpawnKeeper(zkVec3(heights.empty() ? -200.0f : 200.0f, 0, 1),
                                        {{"def_fakeportal", "keeper_fakeportal"}, {"offset_portal", offset}});
        // Spawned near the floor and then moved up to 230, out of reach of the floor search,
        // before the portal is made.
        keeper->SetOrigin(zkVec3(keeper->GetPhysics()->GetOrigin().x, 0, 230));
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_createPortal"));
        zkEntity* portal = nullptr;
        // On the second pass the first portal has not been removed by the test. Keeping the last
        // match relies on newly spawned entities standing later in the list.
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            portal = std::string(ent->spawnArgs.GetString("classname", "")) == "keeper_fakeportal" ? ent : portal;
        }
        ASSERT_NE(portal, nullptr);
        heights.push_back(portal->GetPhysics()->GetOrigin().z);
    }
    // Rules out a portal set on the floor; the next check isolates the key's share, 24 - 0 = 24.
    EXPECT_GT(heights[0], 100.0f) << "not put down on the floor";
    EXPECT_NEAR(heights[1] - heights[0], 24.0f, 0.01f);
}

// The portal is turned as the keeper's "rotation" says, an empty one included: its definition's own turn
// never shows.
TEST_F(Keeper, APortalTakesTheKeepersRotationEvenAnEmptyOne) {
    // The portal definition's own angle of 90 would face it along (0, 1, 0). Neither expected
    // direction equals that, so a leftover angle would fail both cases. In the second, the first
    // row of the rotation, "0 -1 0", is the forward direction.
    const struct {
        const char* rotation;
        zkVec3 forward;
    } cases[] = {
        {nullptr, zkVec3(1, 0, 0)},
        {"0 -1 0 1 0 0 0 0 1", zkVec3(0, -1, 0)},
    };
    float x = -200.0f;
    for (const auto& c : cases) {
        Keys keys = {{"def_fakeportal", "keeper_turned_portal"}};
        // Without a rotation the key is left off the keeper entirely, which is different from
        // giving it an empty value.
        if (c.rotation != nullptr) {
            keys.push_back({"rotation", c.rotation});
        }
        KeeperSpy* keeper = SpawnKeeper(zkVec3(x, 0, 1), keys);
        x += 400.0f;
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_createPortal"));
        zkEntity* portal = nullptr;
        for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
            portal = std::string(ent->spawnArgs.GetString("classname", "")) == "keeper_turned_portal" ? ent : portal;
        }
        ASSERT_NE(portal, nullptr);
        // The default "absent" tells a missing key from an empty one: even a keeper without a
        // rotation must write the key to the portal, with an empty value.
        EXPECT_STREQ(portal->spawnArgs.GetString("rotation", "absent"), c.rotation != nullptr ? c.rotation : "");
        const zkVec3 forward = portal->GetPhysics()->GetAxis()[0];
        EXPECT_NEAR((forward - c.forward).Length(), 0.0f, 0.001f) << (c.rotation != nullptr ? c.rotation : "none");
    }
}

TEST_F(Keeper, TheProjectileFanLiesInTheAimsHorizontalPlane) {
    // Six shots with a spread of 30 give enough directions to test for a common plane; two alone
    // would fit one trivially.
    KeeperSpy* keeper = SpawnKeeper(zkVec3(0, 0, 1), {{"projectile_spread", "30"}, {"num_projectiles", "6"},
                                                      {"attack_accuracy", "0"}});
    // Placed to the side and higher up, so the aim runs along no axis and a fan held level would
    // not contain it.
    zkActor* foe = SpawnVictim(zkVec3(400, 150, 60));
    Frames(1);
    // New shots are expected after the existing ones, so this count is also the index of the first
    // shot of the fan.
    const size_t before = LiveProjectiles().size();
    // A fixed random state makes the spread the same on every run.
    gameLocal.random = 99;
    ASSERT_NE(keeper->LaunchProjectile("eye", foe, false, nullptr), nullptr);
    const std::vector<zkProjectile*> shots = LiveProjectiles();
    ASSERT_EQ(shots.size(), before + 6);
    std::vector<zkVec3> dirs;
    for (size_t i = before; i < shots.size(); i++) {
        dirs.push_back(Direction(shots[i]->GetPhysics()->GetLinearVelocity()));
    }
    // Two different directions span the plane. Nearly parallel ones would give a cross product
    // close to zero and a meaningless normal, hence the check before normalizing.
    zkVec3 normal = dirs[0].Cross(dirs[1]);
    ASSERT_GT(normal.Length(), 1e-3f) << "the spread separates the shots";
    normal.Normalize();
    float widest = 0.0f;
    for (const zkVec3& dir : dirs) {
        // A direction lies in the plane when its dot product with the normal is zero.
        EXPECT_NEAR(dir * normal, 0.0f, 1e-3f) << dir.ToString();
        widest = std::max(widest, std::fabs(dirs[0] * dir));
    }
    // A level fan would have the normal (0, 0, 1) or its opposite; below 0.999 the plane is tilted
    // by more than about 2.5 degrees.
    EXPECT_LT(std::fabs(normal.z), 0.999f) << "the plane is not the floor's: it holds the aim";
}

TEST_F(Keeper, KilledItDropsWhatItLiftsAndLosesItsLegs) {
    KeeperSpy* keeper = SpawnKeeper();
    auto* rock = static_cast<wqMoveable*>(SpawnPlain("keeper_rock", zkVec3(60, 0, 40)));
    // Sets the target handle directly and skips the take event; the lift event works from this
    // handle.
    keeper->reactionEntity = gameLocal.HandleOf(rock);
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_UpdateTelepathicThrow"));
    ASSERT_NE(rock->GetHoverController(), nullptr);
    // Registered before the kill so that the skin lookup made on death can find it.
    combatDecls.skins["skins/monsters/keeper_nolegs"] = 1;
    keeper->Killed(nullptr, nullptr, 100, zkVec3(1, 0, 0), -1);
    EXPECT_EQ(rock->GetHoverController(), nullptr);
    // The handle must be cleared as well as the hover ended, so the dead keeper no longer refers
    // to the rock.
    EXPECT_EQ(keeper->reactionEntity, 0);
    EXPECT_EQ(keeper->GetSkin(), declManager->FindSkin("skins/monsters/keeper_nolegs", false));
}

// The reaction's entity (here a second keeper) is activated and that reaction alone is used up; without a
// reaction index it is only activated, and without a live entity nothing happens.
TEST_F(Keeper, TriggeringActivatesTheReactionsEntityAndUsesUpItsReaction) {
    KeeperSpy* keeper = SpawnKeeper();
    // The list holds two reactions, so index 1 uses up the second, while -1 and 2 lie just outside
    // either end and use up none. The last case has a valid index but no entity, and must change
    // nothing.
    const struct {
        const char* what;
        bool live;
        int index;
        bool firstActive;
        bool secondActive;
    } cases[] = {
        {"second reaction", true, 1, true, false},
        {"no reaction index", true, -1, true, true},
        {"index past the list", true, 2, true, true},
        {"entity gone", false, 1, true, true},
    };
    float y = -300.0f;
    for (const auto& c : cases) {
        // A new keeper for each case, because activation and used-up reactions would carry over
        // into the next one.
        KeeperSpy* offering = SpawnKeeper(zkVec3(300, y, 1));
        y += 150.0f;
        auto* first = new wqReactionInstance;
        auto* second = new wqReactionInstance;
        offering->reactions.Append(first);
        offering->reactions.Append(second);
        // Makes sure that activation seen afterwards was caused by the trigger event.
        ASSERT_FALSE(offering->AI_ACTIVATED.Get()) << c.what;
        keeper->reactionEntity = c.live ? gameLocal.HandleOf(offering) : 0;
        keeper->reactionIndex = c.index;
        keeper->ProcessEvent(zkEventDef::FindEvent("keeper_Trigger"));
        EXPECT_EQ(offering->AI_ACTIVATED.Get(), c.live) << c.what;
        EXPECT_EQ(first->active, c.firstActive) << c.what;
        EXPECT_EQ(second->active, c.secondActive) << c.what;
    }
}

TEST_F(Keeper, TheHeadEffectComesAndGoes) {
    KeeperSpy* keeper = SpawnKeeper();
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_StartHeadFx"));
    // Kept before the effect is ended, since HeadFx() gives null afterwards. Removal is queued,
    // not immediate, so the entity can still be asked about its events.
    zkEntity* fx = keeper->HeadFx();
    ASSERT_NE(fx, nullptr);
    keeper->ProcessEvent(zkEventDef::FindEvent("keeper_EndHeadFx"));
    EXPECT_EQ(keeper->HeadFx(), nullptr);
    EXPECT_EQ(zkEvent::NumQueuedEvents(fx, &EV_ImmediateRemove), 1);
}

// A fight: a shooter fires at a shielded keeper; the shots die on the shield and it stays whole.
TEST_F(Keeper, AShooterCannotHurtAShieldedKeeper) {
    // Without the shield, the three direct hits of 7 would already leave health at 79.
    KeeperSpy* keeper = SpawnKeeper(zkVec3(0, 0, 1), {{"always_shield", "1"}});
    AIProbe* shooter = SpawnFighter(zkVec3(-200, 0, 1), 0.0f, {{"def_projectile", "ai_hurting_shot"}});
    keeper->SetEnemy(shooter);
    for (int volley = 0; volley < 3; volley++) {
        zkProjectile* shot = shooter->LaunchProjectile("eye", keeper, false, nullptr);
        ASSERT_NE(shot, nullptr);
        // The hit is dealt by hand with the shot just fired, so each volley counts even if the
        // shot itself misses.
        keeper->Damage(shot, shooter, zkVec3(1, 0, 0), "damage_7", 1.0f, -1);
        Frames(5);
    }
    EXPECT_EQ(keeper->health, 100);
    // At least three, not exactly three: each volley's direct hit gives one sound, and shots still
    // in flight during the frames may add more.
    EXPECT_GE(shieldSounds.size(), 3u) << "a shot that flies on and hits rings the shield again";
}

}  // namespace
