// Dragging with the attack button, pinning and releasing ragdolls, and the
// edit modes' markers and rate-limited selection.

#include <gtest/gtest.h>

#include <cstdio>

#include "framework/input/UsercmdGen.h"
#include "game/world/WorldSpawn.h"
#include "game/GameCVars.h"
#include "game/edit/DragEntity.h"
#include "game/edit/EditEntities.h"
#include "game/actors/AFEntity.h"
#include "game/anim/Animator.h"
#include "game/specific/player/Player.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/commands/CommandFixture.h"
#include "tests/game/physics/CollisionWorldFixture.h"

namespace {

// Dragging traces through the real clip world of the room.
class EditModes : public RealCollision<CommandTest> {
protected:
    // The base sets up first, and the figure assets are then installed into the declarations it
    // provides.
    void SetUp() override {
        RealCollision<CommandTest>::SetUp();
        figures.Install();
    }

    // Undoes SetUp in reverse: the figures go while the fixture they were installed into still
    // stands.
    void TearDown() override {
        figures.Remove();
        RealCollision<CommandTest>::TearDown();
    }

    // Takes the address of the base fixture's declarations, which exist by now because base
    // classes are constructed before members.
    figuretest::FigureAssets figures{&decls};
    // The player drags from its eye, the standing view height above its feet.
    ScopedCVarValue viewHeight{pm_normalviewheight, 68};

    // The room has to be running before client 0 can be spawned into it. The game owns the
    // returned player.
    zkPlayer* StartRoomWithPlayer() {
        StartRoom();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }
};

// A player at the origin looking along +x, and a solid target ahead.
zkEntity* TargetAhead(CommandTest& test, zkPlayer* player, const char* def, const char* name) {
    // With the eye 68 units above the feet, feet at -68 put the eye at height 0, level with the
    // target's origin at 100 0 0, so a ray along +x meets it.
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, -68.0f));
    player->viewAngles.Set(0.0f, 0.0f, 0.0f);
    zkDict args;
    args.Set("classname", def);
    args.Set("name", name);
    args.Set("origin", "100 0 0");
    zkEntity* ent = nullptr;
    gameLocal.SpawnEntityDef(args, &ent);
    // A figure brings its bodies (made solid for the trace); anything else gets a box.
    if (ent->IsType(zkAFEntity_Base::Type)) {
        ent->GetPhysics()->SetContents(1);
    } else {
        // Without solid contents the trace would pass through the entity. The box spans 90 to 110
        // along x.
        GiveBox(ent, zkBounds(zkVec3(-10, -10, -10), zkVec3(10, 10, 10)), 1);
    }
    (void)test;
    return ent;
}

// Overwrites the whole button state of client 0. Nothing happens until the next drag or weapon
// update reads it.
void Attack(bool held) { gameLocal.usercmds[0].buttons = held ? BUTTON_ATTACK : 0; }

TEST_F(EditModes, HoldingAttackGrabsTheEntityAheadAndReleasingStopsTheDrag) {
    zkPlayer* player = StartRoomWithPlayer();
    zkEntity* body = TargetAhead(*this, player, "ragdoll_body", "corpse");
    // The selection box is drawn under this setting, which goes back to its old value when the
    // object leaves scope.
    const ScopedCVarValue showSelection(g_dragShowSelection, 1);
    zkDragEntity& drag = player->dragEntity;
    Attack(true);
    // The first update with the button held does the grab; the second one below carries on the
    // drag and draws the selection.
    drag.Update(player);
    EXPECT_EQ(drag.GetDragged(), body);
    EXPECT_EQ(drag.GetSelected(), body);
    EXPECT_STREQ(drag.GetBodyName(), "pelvis") << "the figure's body at eye height";
    ASSERT_NE(drag.GetCursor(), nullptr);
    EXPECT_NE(drag.GetCursor()->thinkFlags & THINK_GENERAL, 0) << "a figure's drag force thinks";

    renderWorld.drawn.clear();
    drag.Update(player);
    // The render entity's bounds, placed by the render entity.
    const renderEntity_t* shown = body->GetRenderEntity();
    // The middle of the bounds is in the model's own space, so it is turned by the axis first and
    // then moved by the origin.
    const zkVec3 centre = shown->origin + (shown->bounds.min + shown->bounds.max) * 0.5f * shown->axis;
    const zkVec3 extents = (shown->bounds.max - shown->bounds.min) * 0.5f;
    // The line reads as the colour 1 1 0 1, then centre, then half sizes, printed as the recording
    // render world writes them.
    char expected[160];
    std::snprintf(expected, sizeof(expected), "box 1 1 0 1 %g %g %g %g %g %g", centre.x, centre.y, centre.z,
                  extents.x, extents.y, extents.z);
    ASSERT_FALSE(renderWorld.drawn.empty());
    EXPECT_EQ(renderWorld.drawn.back(), expected);
    EXPECT_GT(extents.x, 0.0f) << "the figure's model has bounds";
    // Emptied again, so that anything found below was drawn by the update that ends the drag.
    renderWorld.drawn.clear();
    Attack(false);
    drag.Update(player);
    EXPECT_EQ(drag.GetDragged(), nullptr);
    EXPECT_EQ(drag.GetSelected(), body) << "the selection outlives the drag";
    EXPECT_TRUE(renderWorld.drawn.empty()) << "no selection box in the frame that ends the drag";
}

// A grab on a limb holds the point that was hit: the drag force finds it in the limb's own frame.
TEST_F(EditModes, GrabbingARagdollsHeadPullsThePointThatWasHit) {
    zkPlayer* player = StartRoomWithPlayer();
    zkEntity* body = TargetAhead(*this, player, "ragdoll_body", "corpse");
    // Lowered so that the eye's ray meets the head box (6 units, 40 above the figure's origin) alone.
    body->GetPhysics()->Translate(zkVec3(0.0f, 0.0f, -40.0f));
    zkDragEntity& drag = player->dragEntity;
    Attack(true);
    drag.Update(player);
    ASSERT_EQ(drag.GetDragged(), body);
    ASSERT_STREQ(drag.GetBodyName(), "head");
    // Id 0 would also be the result of a body id that got lost on the way, so the test insists on
    // another one.
    ASSERT_NE(drag.GetBody(), 0) << "a body other than the first";
    const zkForce_Drag& force = drag.GetCursor()->drag;
    const zkPhysics* physics = force.GetPhysics();
    ASSERT_NE(physics, nullptr);
    // Turns the stored point from the body's frame into world space: rotate by the body's axis,
    // then add its origin.
    const zkVec3 held = physics->GetOrigin(force.GetBodyId()) + force.GetPoint() * physics->GetAxis(force.GetBodyId());
    // The head box is 6 units wide and centred at x = 100, so the face towards the eye lies at 100
    // - 3 = 97.
    EXPECT_TRUE(held.Compare(zkVec3(97.0f, 0.0f, 0.0f), 0.5f)) << held.ToString() << ": the head's near face";
}

// With dragging on, the attack button drags through the player's own weapon update instead of firing.
TEST_F(EditModes, WithDraggingOnThePlayersWeaponUpdateGrabsAndReleasesWithTheAttackButton) {
    zkPlayer* player = StartRoomWithPlayer();
    ASSERT_TRUE(player->IsType(wqPlayer::Type));
    auto* gamePlayer = static_cast<wqPlayer*>(player);
    zkEntity* body = TargetAhead(*this, player, "ragdoll_body", "corpse");
    // This setting sends the attack button to the drag instead of the weapon.
    const ScopedCVarValue dragging(g_dragEntity, 1);
    Attack(true);
    gamePlayer->UpdateWeapon();
    EXPECT_EQ(player->dragEntity.GetDragged(), body);
    // A second update with the button still down must keep the same entity and not grab afresh or
    // let go.
    gamePlayer->UpdateWeapon();
    EXPECT_EQ(player->dragEntity.GetDragged(), body) << "held on, the drag goes on";
    Attack(false);
    gamePlayer->UpdateWeapon();
    EXPECT_EQ(player->dragEntity.GetDragged(), nullptr);
    EXPECT_EQ(player->dragEntity.GetSelected(), body);
}

TEST_F(EditModes, PinningARagdollNumbersItsConstraintAfterTheLargestAndReplacesOneOnTheSameBody) {
    zkPlayer* player = StartRoomWithPlayer();
    zkEntity* body = TargetAhead(*this, player, "ragdoll_body", "corpse");
    // The two pins leave a gap at bind2. The new pin must be numbered after the largest, 3, and so
    // becomes bind4. PELVIS is in capitals to show that body names match regardless of case.
    body->spawnArgs.Set("bindConstraint bind1", "ballAndSocket head joint1");
    body->spawnArgs.Set("bindConstraint bind3", "ballAndSocket PELVIS joint2");
    Attack(true);
    // The grab selects the pelvis, the body at eye height, and bindRagdoll then pins that
    // selection.
    player->dragEntity.Update(player);
    // The fixture's figure has neither named joint: both pins anchor at their bodies.
    EXPECT_EQ(Run("bindRagdoll"),
              "^3WARNING: ^1zkAF::AddBindConstraints: joint 'joint1' not found\n"
              "^3WARNING: ^1zkAF::AddBindConstraints: joint '' not found\n");
    EXPECT_EQ(body->spawnArgs.FindKey("bindConstraint bind3"), nullptr) << "the old pin on the body goes";
    EXPECT_STREQ(body->spawnArgs.GetString("bindConstraint bind1"), "ballAndSocket head joint1");
    // The grab was on a body and not a joint, so the joint name is empty and the value ends in a
    // blank. That is also where the warning about joint '' comes from.
    EXPECT_STREQ(body->spawnArgs.GetString("bindConstraint bind4"), "ballAndSocket pelvis ");
    EXPECT_STREQ(body->spawnArgs.GetString("bind"), "worldspawn");
    EXPECT_EQ(body->GetBindMaster(), nullptr) << "bound to the world it stays unbound: its figure's constraints pin it";
    ASSERT_TRUE(body->IsType(zkAFEntity_Base::Type));
    zkPhysics_AF* physics = static_cast<zkAFEntity_Base*>(body)->GetAF()->GetPhysics();
    EXPECT_NE(physics->FindConstraint("bind1"), nullptr);
    EXPECT_NE(physics->FindConstraint("bind4"), nullptr);

    Attack(false);
    player->dragEntity.Update(player);
    // Still finds the figure after the button is up, because the selection remains when a drag
    // ends.
    EXPECT_EQ(Run("unbindRagdoll"), "");
    EXPECT_EQ(body->GetBindMaster(), nullptr);
    EXPECT_EQ(body->spawnArgs.MatchPrefix("bindConstraint "), nullptr);
    EXPECT_EQ(body->spawnArgs.FindKey("bind"), nullptr);
    // The spawn arguments and the physics both hold the pins, so both are checked; clearing one
    // alone would leave the figure pinned or bring the pins back later.
    EXPECT_EQ(physics->FindConstraint("bind1"), nullptr);
    EXPECT_EQ(physics->FindConstraint("bind4"), nullptr);
}

TEST_F(EditModes, GrabbingAnEntityBoundToAJointGrabsItsMasterAtThatJoint) {
    zkPlayer* player = StartRoomWithPlayer();
    zkEntity* helmet = TargetAhead(*this, player, "plain", "helmet");
    // Placed 500 units away, well behind the helmet at 100, so the ray meets the helmet and the
    // master is reached through the binding.
    zkEntity* body = Spawn("ragdoll_body", "wearer", "500 0 0");
    helmet->BindToJointNumber(body, 1, true);
    Attack(true);
    player->dragEntity.Update(player);
    EXPECT_EQ(player->dragEntity.GetDragged(), body);
    EXPECT_EQ(player->dragEntity.GetJoint(), 1);

    // Held on: the cursor's arrow ends at the joint, in the world.
    player->dragEntity.Update(player);
    zkAnimator* animator = body->GetAnimator();
    ASSERT_NE(animator, nullptr);
    zkVec3 jointOrigin;
    zkMat3 jointAxis;
    ASSERT_TRUE(animator->GetJointTransform(1, gameLocal.time, jointOrigin, jointAxis));
    const renderEntity_t* shown = body->GetRenderEntity();
    // The animator gives the joint in model space; the render entity's axis and origin carry it
    // into the world.
    const zkVec3 expected = shown->origin + jointOrigin * shown->axis;
    EXPECT_TRUE(player->dragEntity.GetCursor()->draggedPosition.Compare(expected, 0.01f))
        << player->dragEntity.GetCursor()->draggedPosition.ToString() << " / " << expected.ToString();
    // Shows that the two points differ, as the check above would otherwise pass for an arrow of no
    // length.
    EXPECT_GT((expected - player->dragEntity.GetCursor()->GetPhysics()->GetOrigin()).Length(), 1.0f)
        << "the joint, not the cursor";

    // A pin made at a joint names it.
    Run("bindRagdoll");
    const zkDictPair* pin = body->spawnArgs.MatchPrefix("bindConstraint ");
    ASSERT_NE(pin, nullptr);
    const std::string value = pin->GetValue();
    // The joint name is the last word of the value, so it starts just after the final blank.
    EXPECT_EQ(value.substr(value.rfind(' ') + 1), animator->GetJointName(1)) << value;
    Run("unbindRagdoll");
    // Frees the helmet before its master is deleted.
    helmet->Unbind();
    EXPECT_EQ(Run("deleteSelected"), "");
    EXPECT_EQ(gameLocal.FindEntity("wearer"), nullptr);
}

TEST_F(EditModes, MarkersColourEachClassAndMissingSoundsAreMagenta) {
    zkPlayer* player = StartWithPlayer();
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, 0.0f));
    // The key is changed on the spawned entity, so the marker has to look at the current spawn
    // arguments.
    Spawn("speaker", "hum", "10 0 0")->spawnArgs.Set("s_shader", "no_such_sound");
    const ScopedCVarValue mode(g_editEntityMode, 2);
    renderWorld.drawn.clear();
    gameLocal.editEntities->DisplayEntities();
    // The lamp (light, index 1) is yellow; the speaker's shader is missing.
    EXPECT_NE(std::find(renderWorld.drawn.begin(), renderWorld.drawn.end(), "bounds 1 1 0 1 52 -8 24 68 8 40"),
              renderWorld.drawn.end());
    // The colour 1 0 1 is magenta. The box reaches 8 units either way from the origin, so x = 10
    // gives 2 to 18.
    EXPECT_NE(std::find(renderWorld.drawn.begin(), renderWorld.drawn.end(), "bounds 1 0 1 1 2 -8 -8 18 8 8"),
              renderWorld.drawn.end());
}

TEST_F(EditModes, InModeSixEveryNearEntityIsBoxedAndOnlyCloseOnesNamed) {
    zkPlayer* player = StartWithPlayer();
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 0.0f, 0.0f));
    // The three distances fall in different zones: 100 is boxed and named, 300 is boxed without a
    // name, and 600 is left out.
    Spawn("plain", "near", "100 0 0");
    Spawn("plain", "middle", "300 0 0");
    Spawn("plain", "far", "600 0 0");
    const ScopedCVarValue mode(g_editEntityMode, 6);
    renderWorld.drawn.clear();
    gameLocal.editEntities->DisplayEntities();
    const auto has = [this](const std::string& line) {
        return std::find(renderWorld.drawn.begin(), renderWorld.drawn.end(), line) != renderWorld.drawn.end();
    };
    // The box around x = 100 runs from 92 to 108.
    EXPECT_TRUE(has("bounds 0 1 0 1 92 -8 -8 108 8 8"));
    EXPECT_TRUE(has("bounds 0 1 0 1 292 -8 -8 308 8 8"));
    EXPECT_FALSE(has("bounds 0 1 0 1 592 -8 -8 608 8 8"));
    // The name is drawn 12 units above the origin, clear of the box that ends at 8.
    EXPECT_TRUE(has("text near at 100 0 12"));
    EXPECT_FALSE(has("text middle at 300 0 12"));
}

TEST_F(EditModes, SelectionIsRateLimitedToOnceIn300Milliseconds) {
    zkPlayer* player = StartWithPlayer();
    // A row of its own, away from the map's entities.
    zkEntity* box = Spawn("plain", "box", "100 500 0");
    const zkVec3 start(0.0f, 500.0f, 0.0f);
    const ScopedCVarValue mode(g_editEntityMode, 6);
    zkEditEntities& edit = *gameLocal.editEntities;
    edit.DisplayEntities();
    // The first selection starts the 300 millisecond wait at time 1000.
    gameLocal.time = 1000;
    EXPECT_TRUE(edit.SelectEntity(start, zkVec3(1, 0, 0), player));
    EXPECT_TRUE(box->entityFlags.selected);
    EXPECT_TRUE(box->editorOpened);
    EXPECT_NE(Output().find(FormatTemp("entity #%d: zkEntity 'box'\n", box->entityNumber)), std::string::npos);

    // Clears the flag so that the next checks can tell a fresh selection from the old one.
    edit.ClearSelectedEntities();
    // Only 200 milliseconds have passed, so the call is turned down but still returns true; the
    // result alone does not prove a selection.
    gameLocal.time = 1200;
    EXPECT_TRUE(edit.SelectEntity(start, zkVec3(1, 0, 0), player)) << "true, without selecting";
    EXPECT_FALSE(box->entityFlags.selected);
    // Exactly 300 milliseconds after the first selection is enough. It also shows that the refused
    // call at 1200 did not restart the wait, since that would make this just 100.
    gameLocal.time = 1300;
    EXPECT_TRUE(edit.SelectEntity(start, zkVec3(1, 0, 0), player));
    EXPECT_TRUE(box->entityFlags.selected);
    // Well past the wait, so the false below comes from the ray hitting nothing and not from the
    // rate limit.
    gameLocal.time = 2000;
    EXPECT_FALSE(edit.SelectEntity(start + zkVec3(0, 0, 300), zkVec3(0, 0, 1), player)) << "nothing above";
}

TEST_F(EditModes, TheGamePlayersAttackSelectsAlongItsViewInsteadOfFiring) {
    zkPlayer* player = StartWithPlayer();
    ASSERT_TRUE(player->IsType(wqPlayer::Type));
    player->GetPhysics()->SetOrigin(zkVec3(0.0f, 500.0f, 0.0f));
    player->viewAngles.Set(0.0f, 0.0f, 0.0f);
    // Measured from the eye and not the feet, so the box lies on the line of sight whatever the
    // view height.
    const zkVec3 ahead = player->GetEyePosition() + zkVec3(100.0f, 0.0f, 0.0f);
    zkEntity* box = Spawn("plain", "box", ahead.ToString());
    const ScopedCVarValue mode(g_editEntityMode, 6);
    gameLocal.editEntities->DisplayEntities();
    // FireWeapon is called directly and stands for the attack; while an edit mode is on, it
    // selects what the player looks at.
    static_cast<wqPlayer*>(player)->FireWeapon();
    EXPECT_TRUE(box->entityFlags.selected);
    EXPECT_TRUE(box->editorOpened);
}

}  // namespace
