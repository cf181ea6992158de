// Hits on force fields in a room with real collision: every hit flares the
// field, the collision effect follows a trace that meets the field and is
// left at most once every 200 ms; a shuttle field's hit also triggers its
// "triggerCollide" targets.

#include <gtest/gtest.h>

#include "game/GameCVars.h"
#include "game/commands/SpawnCommands.h"
#include "game/props/Moveable.h"
#include "game/specific/doors/GameForceField.h"
#include "tests/game/MapLogicFixture.h"
#include "tests/game/physics/MoverFixture.h"

namespace {

// The effect itself is not spawned: these maps have no effect entity to spawn.
class ForceFieldHits : public MoverWorld {
protected:
    ScopedCVarValue skipEffects{g_skipFX, 1};
    static float Parm(zkEntity* ent, int parm) { return ent->GetRenderEntity()->materialParms[parm]; }
};

TEST_F(ForceFieldHits, EveryHitFlaresAndEffectsAreSpacedByTwoHundredMilliseconds) {
    auto* field = Spawn<wqForceField>({{"name", "field"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"},
                                       {"undamageFadeRate", "2"}, {"fx_collide", "fx/none"}, {"neverDormant", "1"}});
    Frame();
    const zkVec3 point(0, 0, 32);
    const zkVec3 push(0, 50, 0);
    field->ApplyImpulse(nullptr, 0, point, push);
    EXPECT_TRUE(field->IsFlaring());
    EXPECT_EQ(Parm(field, 7), 1.0f);
    const int first = field->GetNextCollisionFxTime();
    EXPECT_EQ(first, gameLocal.time + wqForceField::COLLISION_FX_INTERVAL_MS) << "the trace met the field";
    Frame();
    EXPECT_NEAR(Parm(field, 7), 1.0f - 0.032f, 1e-5f);
    field->ApplyImpulse(nullptr, 0, point, push);
    EXPECT_EQ(Parm(field, 7), 1.0f) << "a second hit flares again";
    EXPECT_EQ(field->GetNextCollisionFxTime(), first) << "but leaves no second effect yet";
    for (int i = 0; i < 13; i++) {
        Frame();
    }
    field->ApplyImpulse(nullptr, 0, point, push);
    EXPECT_EQ(field->GetNextCollisionFxTime(), gameLocal.time + wqForceField::COLLISION_FX_INTERVAL_MS);
    const int second = field->GetNextCollisionFxTime();
    for (int i = 0; i < 13; i++) {
        Frame();
    }
    field->ApplyImpulse(nullptr, 0, point, vec3Zero);
    field->ApplyImpulse(nullptr, 0, field->GetPhysics()->GetOrigin(), push);
    EXPECT_EQ(field->GetNextCollisionFxTime(), second) << "no direction, or a hit at the origin, leaves no effect";
    for (int i = 0; i < 70; i++) {
        Frame();
    }
    EXPECT_FALSE(field->IsFlaring());
    EXPECT_EQ(Parm(field, 7), 0.0f);
}

TEST_F(ForceFieldHits, AShuttleFieldHitTriggersItsCollideTargetsOncePerEffect) {
    Spawn<RecordingTarget>({{"name", "alarm"}});
    auto* field = Spawn<wqShuttleForceField>({{"name", "shuttle"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"},
                                              {"fx_collide", "fx/none"}, {"triggerCollide", "alarm"},
                                              {"triggerCollide2", "alarm"}});
    Frame();
    mapLogicActivations.clear();
    field->ApplyImpulse(nullptr, 0, zkVec3(0, 0, 32), zkVec3(0, 50, 0));
    field->ApplyImpulse(nullptr, 0, zkVec3(0, 0, 32), zkVec3(0, 50, 0));
    ASSERT_EQ(mapLogicActivations.size(), 2u) << "both keys, once: the second hit came within 200 ms";
    EXPECT_EQ(mapLogicActivations[0], "alarm by shuttle");
}

// Switching off wakes the bodies resting on the field or within a tenth of its
// radius of it, and leaves those farther away asleep.
TEST_F(ForceFieldHits, SwitchingOffWakesTheBodiesRestingOnOrJustBesideTheField) {
    auto* field = Spawn<wqForceField>({{"name", "field"}, {"mins", "-32 -4 0"}, {"maxs", "32 4 64"},
                                       {"deactivationRate", "100"}, {"neverDormant", "1"}});
    const auto crate = [](const char* name, const char* origin) {
        return Spawn<zkMoveable>({{"name", name}, {"clipmodel", "models/test_box8"}, {"nodrop", "1"},
                                  {"origin", origin}, {"neverDormant", "1"}});
    };
    // The field's radius is 71.7: its bounds grow by 7.2 on every side.
    zkMoveable* onTop = crate("on_top", "0 0 72");
    zkMoveable* beside = crate("beside", "0 15 72");
    zkMoveable* away = crate("away", "0 60 72");
    Frame();
    for (zkMoveable* body : {onTop, beside, away}) {
        ASSERT_TRUE(body->GetPhysics()->IsAtRest()) << body->GetName();
    }
    field->ProcessEvent(&EV_Activate, static_cast<zkEntity*>(nullptr));
    for (int i = 0; i < 5 && field->GetState() != wqForceField::OFF; i++) {
        Frame();
    }
    ASSERT_EQ(field->GetState(), wqForceField::OFF);
    EXPECT_FALSE(onTop->GetPhysics()->IsAtRest());
    EXPECT_FALSE(beside->GetPhysics()->IsAtRest()) << "within the grown bounds";
    EXPECT_TRUE(away->GetPhysics()->IsAtRest());
}

}  // namespace

