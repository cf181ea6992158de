// Radius damage and radius push on stand-in entities: the damage
// definition's keys and floors, the fall-off with distance, the attacker's
// share, dead multiplayer players, and who is pushed how hard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/standins/Player.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// What happened to the targets, in order.
std::vector<std::string>& Hits() {
    static std::vector<std::string> hits;
    return hits;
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

ZK_CLASS_DECLARATION(zkEntity, RadiusTarget)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkPlayer, RadiusPlayer)
ZK_END_CLASS

class GameRadius : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        // Class tests need the class registry, which game start builds.
        StartGame();
        Hits().clear();
        decls.AddDefinitions(R"(
            entityDef damage_blast { "damage" "100" "radius" "10" "push" "0" }
            entityDef damage_pinpoint { "damage" "100" "radius" "0" "push" "0" }
            entityDef damage_quiet { "damage" "0" }
            entityDef damage_shove { "damage" "0" "push" "500" "push_radius" "20" }
            entityDef damage_nudge { "damage" "0" "push" "500" "push_radius" "0.2" }
            entityDef damage_nopush { "damage" "0" "push" "500" "nopush" "1" }
        )");
    }
    void TearDown() override {
        // Each leaves its slot and the spawned list as it goes.
        for (zkEntity* ent : made) {
            delete ent;
        }
        GameWorldTest::TearDown();
    }

    // A target with a 2-unit cube around its origin, in a slot and the spawned list.
    template <class T>
    T* Place(const char* name, const zkVec3& origin, int number) {
        T* ent = new T;
        ent->name = name;
        ent->entityNumber = number;
        ent->takeDamage = true;
        ent->health = 100;
        ent->physics.origin = origin;
        ent->physics.bounds = zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1));
        gameLocal.entities[number] = ent;
        ent->spawnNode.AddToEnd(gameLocal.spawnedList);
        made.push_back(ent);
        return ent;
    }

    std::vector<zkEntity*> made;
};

TEST_F(GameRadius, AnUnknownDefinitionWarnsAndHurtsNothing) {
    Place<RadiusTarget>("near", zkVec3(0, 0, 0), 40);
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_none", 1.0f);
    EXPECT_TRUE(Hits().empty());
    EXPECT_NE(Output().find("Unknown damageDef 'damage_none'"), std::string::npos);
}

TEST_F(GameRadius, DamageFallsOffWithTheSquaredDistanceToTheBounds) {
    RadiusTarget* attacker = Place<RadiusTarget>("inside", zkVec3(0, 0, 0), 40);
    Place<RadiusTarget>("five", zkVec3(6, 0, 0), 41);       // nearest face 5 away: 1 - 25/100
    Place<RadiusTarget>("edge", zkVec3(0, 11, 0), 42);      // exactly at the radius
    Place<RadiusTarget>("ignored", zkVec3(0, 0, 2), 43);
    RadiusTarget* sleeper = Place<RadiusTarget>("sleeper", zkVec3(0, 2, 0), 44);
    sleeper->takeDamage = false;
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, attacker, gameLocal.entities[43], nullptr, "damage_blast", 2.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"inside damage damage_blast 1.0000 -1",
                                                "five damage damage_blast 1.5000 -1"}));
}

TEST_F(GameRadius, ARadiusOfZeroWorksAsOne) {
    Place<RadiusTarget>("touching", zkVec3(1.5f, 0, 0), 40);  // face 0.5 away
    Place<RadiusTarget>("beyond", zkVec3(3, 0, 0), 41);
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_pinpoint", 1.0f);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"touching damage damage_pinpoint 0.7500 -1"}));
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
    // Distance 10 of 20: (1, 0, 1) * (0.6 - 0.15) * 500 * 4.
    const Case cases[] = {
        {"damage_quiet", {}},
        {"damage_nopush", {}},
        {"damage_shove", {"crate push 900.000 0.000 900.000"}},
        {"damage_nudge", {}},
    };
    for (const Case& c : cases) {
        Hits().clear();
        gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, c.def, 1.0f);
        EXPECT_EQ(Hits(), c.hits) << c.def;
    }
    // The push radius 0.2 became 1: only what touches the unit box around the origin moves.
    Place<RadiusTarget>("close", zkVec3(0, 0, 1.5f), 41);
    Hits().clear();
    gameLocal.RadiusDamage(zkVec3(0, 0, 0), nullptr, nullptr, nullptr, nullptr, "damage_nudge", 1.0f);
    ASSERT_EQ(Hits().size(), 1u);
    EXPECT_EQ(Hits()[0].rfind("close push", 0), 0u) << Hits()[0];

    Hits().clear();
    gameLocal.RadiusPush(zkVec3(0, 0, 0), 20.0f, 100.0f, gameLocal.entities[40], nullptr, 0.5f, true);
    EXPECT_EQ(Hits(), (std::vector<std::string>{"crate push 0.000 0.000 50.000", "player push 400.000",
                                                "close push 0.000 0.000 400.000"}));
}

}  // namespace
