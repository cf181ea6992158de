// Radius damage and radius push in the room of the real clip world: the damage
// definition's keys and floors, the fall-off with distance, the attacker's
// share, dead multiplayer players, attachments, ragdolls without gore, and
// who is pushed how hard. Kill boxes and the notice to nearby monsters.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/actors/Actor.h"
#include "renderer/material/ContentsFlags.h"
#include "game/GameCVars.h"
#include "game/projectiles/Projectile.h"
#include "game/gamesys/Event.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/specific/props/Moveable.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// What happened to the targets, in order.
std::vector<std::string>& Hits() {
    static std::vector<std::string> hits;
    return hits;
}

// Clip models come in the grid's order, newest link first: compared as sets.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string Format(const char* fmt, float value) {
    char text[64];
    std::snprintf(text, sizeof(text), fmt, value);
    return text;
}

class RadiusTarget : public zkEntity {
    ZK_CLASS_PROTOTYPE(RadiusTarget)
public:
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char* def, float scale, int location) override {
        Hits().push_back(name.c_str() + std::string(" damage ") + def + Format(" %.4f", scale) +
                         " " + std::to_string(location));
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3& impulse) override {
        Hits().push_back(name.c_str() + std::string(" push") + Format(" %.3f", impulse.x) +
                         Format(" %.3f", impulse.y) + Format(" %.3f", impulse.z));
    }
};

class RadiusPlayer : public zkPlayer {
    ZK_CLASS_PROTOTYPE(RadiusPlayer)
public:
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float scale, int) override {
        Hits().push_back(name.c_str() + Format(" damage %.4f", scale));
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3& impulse) override {
        Hits().push_back(name.c_str() + Format(" push %.3f", impulse.z));
    }
};

class RadiusActor : public zkActor {
    ZK_CLASS_PROTOTYPE(RadiusActor)
public:
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float scale, int) override {
        Hits().push_back(name.c_str() + Format(" damage %.4f", scale));
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3& impulse) override {
        Hits().push_back(name.c_str() + Format(" push %.3f", impulse.z));
    }
};

class RadiusMoveable : public wqMoveable {
    ZK_CLASS_PROTOTYPE(RadiusMoveable)
public:
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3& impulse) override {
        Hits().push_back(name.c_str() + Format(" push %.3f", impulse.z));
    }
};

class RadiusProjectile : public zkProjectile {
    ZK_CLASS_PROTOTYPE(RadiusProjectile)
public:
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3&) override { Hits().push_back("projectile push"); }
};

class RadiusAttachment : public zkAFAttachment {
    ZK_CLASS_PROTOTYPE(RadiusAttachment)
public:
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float, int) override {
        Hits().push_back(name.c_str() + std::string(" damage"));
    }
    void ApplyImpulse(zkEntity*, int, const zkVec3&, const zkVec3&) override {
        Hits().push_back(name.c_str() + std::string(" push"));
    }
};

const zkEventDef EV_RadiusNotice("<radiusnotice>", "e");

// A monster that notes who told it of what, in the order it was told.
class RadiusMonster : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(RadiusMonster)
public:
    void Event_Notice(zkEntity* source) {
        Hits().push_back(name.c_str() + std::string(" told by ") + (source != nullptr ? source->GetName() : "none"));
    }
};

ZK_CLASS_DECLARATION(zkEntity, RadiusTarget)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkPlayer, RadiusPlayer)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkActor, RadiusActor)
ZK_END_CLASS
ZK_CLASS_DECLARATION(wqMoveable, RadiusMoveable)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkProjectile, RadiusProjectile)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkAFAttachment, RadiusAttachment)
ZK_END_CLASS
ZK_CLASS_DECLARATION(wqMonsterAI, RadiusMonster)
    ZK_EVENT(EV_RadiusNotice, RadiusMonster::Event_Notice)
ZK_END_CLASS

// Static physics with a clip mask, as the moving physics that call kill boxes have.
class MaskedStaticPhysics : public zkPhysics_Static {
public:
    void SetClipMask(int mask, int) override { clipMask = mask; }
    int GetClipMask(int) const override { return clipMask; }
    int clipMask = 0;
};

class GameRadius : public CollisionWorldTest {
protected:
    void SetUp() override {
        CollisionWorldTest::SetUp();
        // Class tests need the class registry, which game start builds.
        StartRoom();
        Hits().clear();
        decls.AddDefinitions(R"(
            entityDef damage_blast { "damage" "100" "radius" "10" "push" "0" }
            entityDef damage_pinpoint { "damage" "100" "radius" "0" "push" "0" }
            entityDef damage_quiet { "damage" "0" }
            entityDef damage_shove { "damage" "0" "push" "500" "push_radius" "20" }
            entityDef damage_nudge { "damage" "0" "push" "500" "push_radius" "0.2" }
            entityDef damage_nudge_nan { "damage" "0" "push" "500" "push_radius" "nan" }
            entityDef damage_shove_far { "damage" "0" "push" "500" "push_radius" "1e30" }
            entityDef damage_nopush { "damage" "0" "push" "500" "nopush" "1" }
            entityDef damage_vast { "damage" "100" "radius" "70000" "push" "0" }
            entityDef damage_huge { "damage" "30000000" "radius" "10" }
            entityDef damage_hugest_push { "damage" "30000000" "radius" "10" "push" "2147483647" }
        )");
    }
    void TearDown() override {
        // Each leaves its slot and the spawned list as it goes.
        for (MaskedStaticPhysics* physics : masked) {
            delete physics;
        }
        for (zkEntity* ent : made) {
            delete ent;
        }
        CollisionWorldTest::TearDown();
    }

    // A monster in the game's monster list, active and alive.
    RadiusMonster* PlaceMonster(const char* name, const zkVec3& origin, int number, bool active = true) {
        RadiusMonster* monster = Place<RadiusMonster>(name, origin, number);
        monster->Spawn();
        if (active) {
            monster->BecomeActive(THINK_GENERAL);
        }
        return monster;
    }

    // A target with a 2-unit cube around its origin, in a slot and the spawned list.
    template <class T>
    T* Place(const char* name, const zkVec3& origin, int number) {
        T* ent = new T;
        ent->name = name;
        ent->entityNumber = number;
        ent->entityFlags.takedamage = true;
        ent->health = 100;
        ent->GetPhysics()->SetOrigin(origin);
        GiveBox(ent, Cube());
        gameLocal.entities[number] = ent;
        ent->spawnedNode.AddToEnd(gameLocal.spawnedList);
        made.push_back(ent);
        return ent;
    }

    // Moves the entity onto static physics with the clip mask, the same cube and the contents.
    void GiveMask(zkEntity* ent, int mask, int contents) {
        auto* physics = new MaskedStaticPhysics;
        masked.push_back(physics);
        const zkVec3 origin = ent->GetPhysics()->GetOrigin();
        ent->SetPhysics(physics);
        physics->SetClipMask(mask, -1);
        physics->SetOrigin(origin);
        GiveBox(ent, Cube(), contents);
    }
    static zkBounds Cube() { return zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)); }

    // An actor shown again before its model is drawn: its combat model is linked with no shape yet.
    RadiusActor* PlaceShownActor(const char* name, const zkVec3& origin, int number) {
        RadiusActor* actor = Place<RadiusActor>(name, origin, number);
        actor->SetCombatModel();
        actor->Hide();
        actor->Show();
        const zkClipModel* combat = actor->GetCombatModel();
        EXPECT_TRUE(combat != nullptr && combat->IsLinked() && !combat->HasShape());
        return actor;
    }

    std::vector<zkEntity*> made;
    std::vector<MaskedStaticPhysics*> masked;
};

TEST_F(GameRadius, AnUnknownDefinitionWarnsAndHurtsNothing) {
    Place<RadiusTarget>("near", zkVec3(0, 0, 0), 40);
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_none", 1.0f);
    EXPECT_TRUE(Hits().empty());
    EXPECT_NE(Output().find("Unknown damageDef 'damage_none'"), std::string::npos);
}

TEST_F(GameRadius, DamageFallsOffWithTheSquaredDistanceToTheBounds) {
    RadiusTarget* attacker = Place<RadiusTarget>("inside", zkVec3(0, 0, 0), 40);
    // Linked boxes reach one unit past each 2-unit cube.
    Place<RadiusTarget>("five", zkVec3(7, 0, 0), 41);       // nearest face 5 away: 1 - 25/100
    Place<RadiusTarget>("edge", zkVec3(0, 12, 0), 42);      // exactly at the radius
    Place<RadiusTarget>("ignored", zkVec3(0, 0, 2), 43);
    RadiusTarget* sleeper = Place<RadiusTarget>("sleeper", zkVec3(0, 2, 0), 44);
    sleeper->entityFlags.takedamage = false;
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, attacker, gameLocal.entities[43], nullptr, "damage_blast", 2.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"inside damage damage_blast 1.0000 -1",
                                                "five damage damage_blast 1.5000 -1"}));
}

TEST_F(GameRadius, ARadiusOfZeroWorksAsOne) {
    Place<RadiusTarget>("touching", zkVec3(2.5f, 0, 0), 40);  // linked face 0.5 away
    Place<RadiusTarget>("beyond", zkVec3(4, 0, 0), 41);
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_pinpoint", 1.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"touching damage damage_pinpoint 0.7500 -1"}));
}

// A definition's radius squared and its damage times 100 (the push it defaults to) pass the int range: the blast
// still falls off over the whole radius and the push stops at the largest int.
TEST_F(GameRadius, AVastRadiusOrDamageOfTheDefinitionHoldsPastTheIntRange) {
    Place<RadiusTarget>("five", zkVec3(7, 0, 0), 41);  // nearest face 5 away
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_vast", 1.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"five damage damage_vast 1.0000 -1"}));

    Hits().clear();
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_huge", 1.0f);
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_hugest_push", 1.0f);
    ASSERT_EQ(Hits().size(), 4u);
    EXPECT_EQ(Hits()[0], "five damage damage_huge 0.7500 -1");
    EXPECT_EQ(Hits()[1].rfind("five push ", 0), 0u) << Hits()[1];
    EXPECT_EQ(Hits()[1], Hits()[3]) << "the default push is the largest int";
}

// Behind a low wall the blast still finds the point 15 above the target's
// centre, the sixth it tries; a wall over that too leaves nothing to hit and
// the damage point as it was.
TEST_F(GameRadius, TheDamagePointIsTheFirstProbeThatNothingElseBlocks) {
    RadiusTarget* target = Place<RadiusTarget>("target", zkVec3(40, 0, 0), 40);
    RadiusTarget* wall = Place<RadiusTarget>("wall", zkVec3(0, 0, 0), 41);
    const zkVec3 blast(-40, 0, 15);
    const zkVec3 untouched(1, 2, 3);
    const struct {
        float wallTop;
        bool reached;
        zkVec3 point;
    } cases[] = {
        {12.0f, true, zkVec3(40, 0, 15)},
        {30.0f, false, untouched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wallTop);
        GiveBox(wall, zkBounds(zkVec3(-2, -40, -60), zkVec3(2, 40, c.wallTop)), CONTENTS_SOLID);
        zkVec3 point = untouched;
        EXPECT_EQ(target->CanBeDamagedFrom(blast, point), c.reached);
        EXPECT_NEAR((point - c.point).Length(), 0.0f, 0.01f) << point.ToString();
    }
}

TEST_F(GameRadius, ADeadPlayerIsSparedOnlyInMultiplayer) {
    RadiusPlayer* player = Place<RadiusPlayer>("player", zkVec3(0, 0, 0), 0);
    player->health = -5;
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_blast", 1.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"player damage 1.0000"}));
    Hits().clear();
    gameLocal.isMultiplayer = true;
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_blast", 1.0f);
    EXPECT_TRUE(Hits().empty());
}

TEST_F(GameRadius, PushFollowsTheDefinitionAndSparesPlayersUnlessStraightUp) {
    Place<RadiusTarget>("crate", zkVec3(10, 0, 0), 40);
    Place<RadiusPlayer>("player", zkVec3(-10, 0, 0), 0);
    struct Case {
        const char* def;
        std::vector<std::string> hits;
    };
    // Distance 10 of 20: (1, 0, 1) * (0.6 - 0.15) * 500 * 4; a push radius past the int range is held at its end.
    const Case cases[] = {
        {"damage_quiet", {}},
        {"damage_nopush", {}},
        {"damage_shove", {"crate push 900.000 0.000 900.000"}},
        {"damage_nudge", {}},
        {"damage_nudge_nan", {}},
        {"damage_shove_far", {"crate push 1200.000 0.000 1200.000"}},
    };
    for (const Case& c : cases) {
        Hits().clear();
        gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, c.def, 1.0f);
        EXPECT_EQ(Hits(), c.hits) << c.def;
    }
    // The push radius 0.2, or not a number, became 1: only what touches the unit box around the origin moves.
    Place<RadiusTarget>("close", zkVec3(0, 0, 1.5f), 41);
    for (const char* def : {"damage_nudge", "damage_nudge_nan"}) {
        Hits().clear();
        gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, def, 1.0f);
        ASSERT_EQ(Hits().size(), 1u) << def;
        EXPECT_EQ(Hits()[0].rfind("close push", 0), 0u) << def << ": " << Hits()[0];
    }

    Hits().clear();
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 20.0f, 100.0f, gameLocal.entities[40], nullptr, 0.5f, true);
    EXPECT_EQ(Sorted(Hits()), Sorted({"crate push 0.000 0.000 50.000", "player push 100.000",
                                                "close push 0.000 0.000 400.000"}))
        << "the inflictor by its own scale, a player as an actor, anything else four times as hard";
}

TEST_F(GameRadius, PushScalesByKindAndSkipsProjectilesAndRenderModels) {
    Place<RadiusActor>("actor", zkVec3(0, 0, 0), 40);
    Place<RadiusTarget>("plain", zkVec3(0, 0, 0), 41);
    Place<RadiusMoveable>("still", zkVec3(0, 0, 0), 42)->spawnArgs.Set("radiusPush", "0");
    Place<RadiusMoveable>("light", zkVec3(0, 0, 0), 43)->spawnArgs.Set("radiusPush", "2.5");
    Place<RadiusMoveable>("plainmoveable", zkVec3(0, 0, 0), 44);
    Place<RadiusProjectile>("projectile", zkVec3(0, 0, 0), 45);
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 10.0f, 10.0f, nullptr, nullptr, 1.0f, true);
    EXPECT_EQ(Sorted(Hits()), Sorted({"actor push 10.000", "plain push 0.000 0.000 40.000",
                                                "still push 0.000", "light push 25.000",
                                                "plainmoveable push 40.000"}));

    Hits().clear();
    gameLocal.entities[41]->GetPhysics()->GetClipModel()->LoadModel(3);
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 10.0f, 10.0f, nullptr, nullptr, 1.0f, true);
    EXPECT_EQ(std::count(Hits().begin(), Hits().end(), "plain push 0.000 0.000 40.000"), 0)
        << "a clip model of a render model is not pushed";
}

// The combat model an actor links before its model is drawn is neither a render model nor a shape: a radius push
// moves the actor once, by its body.
TEST_F(GameRadius, PushPassesByACombatModelThatHasNoShapeYet) {
    PlaceShownActor("actor", zkVec3(0, 0, 0), 40);
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 10.0f, 10.0f, nullptr, nullptr, 1.0f, true);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"actor push 10.000"}));
}

TEST_F(GameRadius, AttachmentsCountAsTheirBodies) {
    RadiusActor* body = Place<RadiusActor>("body", zkVec3(0, 0, 0), 40);
    RadiusAttachment* head = Place<RadiusAttachment>("head", zkVec3(0, 0, 1), 41);
    head->SetBody(body, "", 0);
    Place<RadiusTarget>("bystander", zkVec3(0, 3, 0), 42);  // linked face 1 away
    // The attachment as inflictor stands for the body, which is then spared;
    // the attachment itself is never hurt by radius damage.
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), head, nullptr, nullptr, nullptr, "damage_blast", 1.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"bystander damage damage_blast 0.9900 -1"}));

    // Ignoring the body also ignores what hangs from it.
    Hits().clear();
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 10.0f, 10.0f, nullptr, body, 1.0f, true);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"bystander push 0.000 0.000 40.000"}));

    // An attachment whose body is the inflictor is pushed at the inflictor's scale.
    Hits().clear();
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 10.0f, 10.0f, body, nullptr, 0.5f, true);
    EXPECT_EQ(Sorted(Hits()), Sorted({"body push 5.000", "head push", "bystander push 0.000 0.000 40.000"}));
}

TEST_F(GameRadius, WithoutGoreARagdollIsSparedUnlessNeverGory) {
    RadiusActor* ragdoll = Place<RadiusActor>("ragdoll", zkVec3(0, 0, 0), 40);
    // Gone limp: its figure drives it (a figure without bodies is enough for the test).
    ragdoll->GetAF()->owner = ragdoll;
    ragdoll->GetAF()->loaded = true;
    ragdoll->GetAF()->active = true;
    RadiusActor* standing = Place<RadiusActor>("standing", zkVec3(0, 0, 1), 41);
    ScopedCVarValue noGore(g_nogore, 1);
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_blast", 1.0f);
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 10.0f, 10.0f, nullptr, nullptr, 1.0f, true);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"standing damage 1.0000", "standing push 10.000"}));

    Hits().clear();
    ragdoll->spawnArgs.Set("not_gory", "1");
    standing->entityFlags.takedamage = false;
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_blast", 1.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"ragdoll damage 1.0000"}));
}

TEST_F(GameRadius, KillBoxTelefragsWhatTakesDamageAndTellsTheRestTheyBlock) {
    RadiusTarget* mover = Place<RadiusTarget>("mover", zkVec3(0, 0, 0), 40);
    GiveMask(mover, 1, 1);
    RadiusTarget* victim = Place<RadiusTarget>("victim", zkVec3(1, 0, 0), 41);
    victim->GetPhysics()->SetContents(1);
    RadiusTarget* wall = Place<RadiusTarget>("wall", zkVec3(0, 1, 0), 42);
    wall->GetPhysics()->SetContents(1);
    wall->entityFlags.takedamage = false;
    RadiusTarget* ghost = Place<RadiusTarget>("ghost", zkVec3(0, 0, 1), 43);
    ghost->GetPhysics()->SetContents(4);  // outside the mover's clip mask
    Place<RadiusTarget>("far", zkVec3(20, 0, 0), 44)->GetPhysics()->SetContents(1);

    gameLocal.KillBox(mover, false);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"victim damage damage_telefrag 1.0000 -1"}));
    EXPECT_EQ(mover->blockedBy, mover) << "the mover itself is among what it touches";
    EXPECT_EQ(wall->blockedBy, mover);
    EXPECT_EQ(victim->blockedBy, nullptr);
    EXPECT_NE(Output().find("'mover' telefragged 'victim'"), std::string::npos);
    EXPECT_EQ(Output().find("telefragged 'wall'"), std::string::npos);

    // A caller's mask reaches what the clip mask leaves out; catching the
    // teleport spares the damage but still names the victim.
    Hits().clear();
    TestHost().common.Clear();
    gameLocal.KillBox(mover, 4, true);
    EXPECT_TRUE(Hits().empty());
    EXPECT_NE(Output().find("'mover' telefragged 'ghost'"), std::string::npos);
    EXPECT_EQ(Output().find("'victim'"), std::string::npos);

    // Without clip models nothing happens; in multiplayer nothing is printed.
    Hits().clear();
    TestHost().common.Clear();
    mover->GetPhysics()->SetClipModel(nullptr, 1.0f);
    gameLocal.KillBox(mover, false);
    EXPECT_TRUE(Hits().empty());
    GiveBox(mover, Cube(), 1);
    gameLocal.isMultiplayer = true;
    gameLocal.KillBox(mover, false);
    EXPECT_EQ(Hits().size(), 1u);
    EXPECT_EQ(Output().find("telefragged"), std::string::npos);
}

// An actor shown before its model is drawn links a combat model that has no shape yet: a kill box whose mask holds
// the combat-model bit passes that model by and still clears the actor's body away.
TEST_F(GameRadius, KillBoxPassesByACombatModelThatHasNoShapeYet) {
    RadiusTarget* mover = Place<RadiusTarget>("mover", zkVec3(0, 0, 0), 40);
    GiveMask(mover, 1, 1);
    PlaceShownActor("actor", zkVec3(0.5f, 0, 0), 41)->GetPhysics()->SetContents(1);

    gameLocal.KillBox(mover, 1 | CONTENTS_RENDERMODEL, false);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"actor damage 1.0000"}));
    EXPECT_NE(Output().find("'mover' telefragged 'actor'"), std::string::npos);
}

TEST_F(GameRadius, KillBoxLeavesAPlayerMidTeleportToItsTeleport) {
    RadiusTarget* mover = Place<RadiusTarget>("mover", zkVec3(0, 0, 0), 40);
    GiveMask(mover, 1, 1);
    RadiusPlayer* player = Place<RadiusPlayer>("player", zkVec3(1, 0, 0), 0);
    player->GetPhysics()->SetContents(1);
    RadiusTarget* teleporter = Place<RadiusTarget>("teleporter", zkVec3(100, 0, 0), 41);
    gameLocal.entitySpawnCounts[41] = 7;
    player->teleportEntity = gameLocal.HandleOf(teleporter);
    gameLocal.KillBox(mover, false);
    EXPECT_TRUE(Hits().empty());
    EXPECT_EQ(player->teleportKiller, 40);

    // Once the teleport is gone the player is hurt at once.
    player->teleportEntity = 0;
    gameLocal.KillBox(mover, false);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"player damage 1.0000"}));
}

TEST_F(GameRadius, NearbyMonstersAreToldLastSpawnedFirstWhenAliveActiveAndShown) {
    RadiusTarget* source = Place<RadiusTarget>("grenade", zkVec3(0, 0, 0), 40);
    PlaceMonster("first", zkVec3(5, 0, 0), 41);
    PlaceMonster("second", zkVec3(0, 5, 0), 42);
    PlaceMonster("dead", zkVec3(0, 0, 5), 43)->health = 0;
    PlaceMonster("hidden", zkVec3(-5, 0, 0), 44)->Hide();
    PlaceMonster("asleep", zkVec3(0, -5, 0), 45, false);
    PlaceMonster("distant", zkVec3(50, 0, 0), 46);

    gameLocal.NotifyEntitiesNear(source, zkVec3(0, 0, 0), 10.0f, &EV_RadiusNotice);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"second told by grenade", "first told by grenade"}));

    Hits().clear();
    gameLocal.NotifyEntitiesNear(source, zkVec3(0, 0, 0), 0.0005f, &EV_RadiusNotice);
    gameLocal.isClient = true;
    gameLocal.NotifyEntitiesNear(source, zkVec3(0, 0, 0), 10.0f, &EV_RadiusNotice);
    EXPECT_TRUE(Hits().empty());
}

}  // namespace
