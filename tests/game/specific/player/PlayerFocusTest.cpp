// Focusing in-world GUIs: hover reach and click reach, the hover focus
// holding 300 ms after the last hit, the inventory (with every "passtogui_"
// key) handed to the GUI, the cursor moved through the engine's mouse
// events, the GUI hand coming up over the lowered weapon, clicks reaching
// the GUI with the hand's press, the hand going when the focus ends, and a
// click on a character ready to talk talking to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/input/KeyNumbers.h"
#include "framework/input/UsercmdGen.h"
#include "game/ai/AI.h"
#include "game/specific/hands/GuiHand.h"
#include "renderer/material/Material.h"
#include "sys/events/SysEvent.h"
#include "tests/game/specific/hands/HandsFixture.h"
#include "tests/game/support/QuietGui.h"
#include "tests/support/TestHost.h"

// Runs the game frame by frame with a player held in the air, then reads the result from the
// player's focus fields and from the record a fake GUI keeps of the calls it gets. The fixture
// swaps this global for a sys whose mouse events carry data, and starts the map on a render world
// that works out GUI hits from plain geometry. Panel places a GUI on the aim line and spends one
// frame, so a test runs another before expecting focus. Press runs one frame with the attack
// button down or up. Tests that loop over cases hide or remove what they spawned and let time
// pass, so that a case does not inherit the focus of the one before.
extern zkSys* sys;

namespace {

using namespace handstest;

// Half the side of the square, so the panel spans 32 units each way. The GUI trace and the clip
// box given in Panel both use it and must agree.
constexpr float PANEL_HALF = 16.0f;

// A GUI that notes what the player sends it.
class FocusGui : public QuietGui {
public:
    bool IsInteractive() const override { return true; }
    // Logs the event as "type:value,value2", so a test can compare whole events as strings. The
    // out flag may be null and is written only when given.
    const char* HandleEvent(const zkSysEvent* event, int, bool* updateVisuals) override {
        events.push_back(std::to_string(event->type) + ":" + std::to_string(event->value) + "," +
                         std::to_string(event->value2));
        if (updateVisuals != nullptr) {
            *updateVisuals = true;
        }
        return "";
    }
    // Keeps the order of switches as "on@time" or "off@time"; tests compare just the prefix, since
    // the time depends on the frame.
    const char* Activate(bool activate, int time) override {
        activations.push_back(std::string(activate ? "on@" : "off@") + std::to_string(time));
        return "";
    }
    // The three setters share one map and store text, so an int 2 reads back as "2" and a bool as
    // "true" or "false". A later value for a key replaces the earlier one.
    void SetStateString(const char* key, const char* value) override { strings[key] = value; }
    void SetStateInt(const char* key, int value) override { strings[key] = std::to_string(value); }
    void SetStateBool(const char* key, bool value) override { strings[key] = value ? "true" : "false"; }

    std::vector<std::string> events;
    std::vector<std::string> activations;
    std::map<std::string, std::string> strings;
};

// Mouse events carrying their motion and buttons, numbered as the engine's are (button 1 is MOUSE1).
class MouseSys : public zkTestSys {
public:
    zkSysEvent* MakeMouseButtonEvent(zkSysEvent* out, int button, bool down) override {
        out->type = SE_KEY;
        // Buttons count from 1, hence the minus one: button 1 gives K_MOUSE1 and button 2 gives
        // K_MOUSE1 + 1.
        out->value = K_MOUSE1 - 1 + button;
        out->value2 = down ? 1 : 0;
        return out;
    }
    zkSysEvent* MakeMouseMoveEvent(zkSysEvent* out, int dx, int dy) override {
        out->type = SE_MOUSE;
        out->value = dx;
        out->value2 = dy;
        return out;
    }
};

// Each render entity's GUI is a square panel through its origin, facing along its first axis row.
class PanelWorld : public FakeRenderWorld {
public:
    // Intersects the segment with the panel's plane, then measures the hit point along the other
    // two axis rows. It does not ask the collision manager, so a solid wall alone never stops it.
    // A miss has -1 for both coordinates and a fraction of 1.
    guiHit_t GuiTraceCompat(int handle, zkVec3 start, zkVec3 end, int guiMask) const override {
        guiHit_t miss{-1.0f, -1.0f, 1.0f, 0};
        const auto found = entityDefs.find(handle);
        // Bit 0 of the mask selects the first GUI slot, the one Panel fills. A handle not yet in
        // the render world is a miss too.
        if (found == entityDefs.end() || (guiMask & 1) == 0) {
            return miss;
        }
        const zkVec3& origin = found->second.origin;
        const zkMat3& axis = found->second.axis;
        const float along = (end - start) * axis[0];
        // A segment parallel to the plane would divide by zero below.
        if (along == 0.0f) {
            return miss;
        }
        // Outside 0 to 1 the plane lies behind the start or past the end. A trace of 80 units
        // straight at a panel 60 away gives 0.75.
        const float fraction = ((origin - start) * axis[0]) / along;
        if (fraction < 0.0f || fraction > 1.0f) {
            return miss;
        }
        const zkVec3 local = start + (end - start) * fraction - origin;
        const float side = local * axis[1];
        const float up = local * axis[2];
        if (side > PANEL_HALF || side < -PANEL_HALF || up > PANEL_HALF || up < -PANEL_HALF) {
            return miss;
        }
        // Maps -16..16 on each axis to 1..0, so the centre gives 0.5, 0.5 and a point 8 units
        // along axis[1] gives 0.5 - 8/32 = 0.25.
        return guiHit_t{0.5f - side / (2 * PANEL_HALF), 0.5f - up / (2 * PANEL_HALF), fraction, 1};
    }
};

// A solid wall across the world: every solid sweep that crosses its plane stops there, as the world's
// brushes stop the engine's traces.
class WallCollision : public FakeCollisionModelManager {
public:
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel* trm,
                     const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& origin,
                     const zkMat3& axis) override {
        // The base fills in the whole result first; what follows overwrites it only when the wall
        // is struck.
        FakeCollisionModelManager::Translation(results, start, end, trm, trmAxis, contentMask, model, origin, axis);
        const float before = (start - point) * normal;
        const float after = (end - point) * normal;
        // One-sided: the sweep must start strictly in front of the plane and end on it or behind
        // it. That also keeps before - after above zero for the division.
        if ((contentMask & CONTENTS_SOLID) == 0 || before <= 0.0f || after > 0.0f) {
            return;
        }
        // With the eye 30 units before the wall and the sweep ending 30 units behind it, this is
        // 30 / (30 + 30) = 0.5.
        results->fraction = before / (before - after);
        results->endpos = start + (end - start) * results->fraction;
        results->c.contents = CONTENTS_SOLID;
        results->c.normal = normal;
        results->c.entityNum = WORLD_ENTITY_NUMBER;
    }

    zkVec3 point;
    zkVec3 normal;
};

// The clip models placed at the listed centres are cubes of BODY_HALF that a point trace stops at, as the
// engine's box models stop it; nothing else stops it.
constexpr float BODY_HALF = 8.0f;
// Models are told apart by the origin they are swept at, so a body must sit exactly at a listed
// centre to block the trace.
class BodyBoxCollision : public FakeCollisionModelManager {
public:
    void Translation(traceResult_t* results, const zkVec3& start, const zkVec3& end, const zkTraceModel* trm,
                     const zkMat3& trmAxis, int contentMask, zkCollisionModel* model, const zkVec3& origin,
                     const zkMat3& axis) override {
        FakeCollisionModelManager::Translation(results, start, end, trm, trmAxis, contentMask, model, origin, axis);
        // A sweep with a trace model keeps the base result, so only point traces are stopped here.
        if (trm != nullptr || std::find(centres.begin(), centres.end(), origin) == centres.end()) {
            return;
        }
        // The part of the trace inside the box, narrowed one axis at a time. Starting from 0 and 1
        // rules out a box behind the start or past the end, and a trace that begins inside the box
        // hits at 0.
        float enter = 0.0f;
        float leave = 1.0f;
        for (int i = 0; i < 3; i++) {
            const float delta = end[i] - start[i];
            const float low = origin[i] - BODY_HALF - start[i];
            const float high = origin[i] + BODY_HALF - start[i];
            // No motion on this axis: the trace is either outside the slab throughout, which is a
            // miss, or inside it throughout, which narrows nothing. The division below would fail
            // here.
            if (delta == 0.0f) {
                if (low > 0.0f || high < 0.0f) {
                    return;
                }
                continue;
            }
            // Moving in the negative direction swaps which face is met first, so the two are
            // sorted.
            const float a = std::min(low / delta, high / delta);
            const float b = std::max(low / delta, high / delta);
            enter = std::max(enter, a);
            leave = std::min(leave, b);
        }
        // The spans on the three axes do not overlap, so the line passes beside the box. For a
        // body 40 units ahead along one axis and a trace of 80, enter is 32/80 = 0.4 and leave
        // 48/80 = 0.6, a hit.
        if (enter > leave) {
            return;
        }
        results->fraction = enter;
        results->endpos = start + (end - start) * enter;
        // Reports whatever contents the caller asked for, so the hit does not depend on the mask
        // the player traces with.
        results->c.contents = contentMask;
    }

    std::vector<zkVec3> centres;
};

// Owns the fake world, the fake sys and the GUIs. Entities hold bare pointers to those GUIs, which
// stay valid through TearDown because fixture members are destroyed after it.
class PlayerFocus : public HandsTest {
protected:
    void SetUp() override {
        HandsTest::SetUp();
        savedSys = sys;
        // Swapped before the game starts and put back first in TearDown, so the base fixture tears
        // down with the sys it set up.
        sys = &mouse;
        StartGame();
        gameLocal.InitFromMap("maps/tiny", &panels, &soundWorld, false, false, 0);
        player = playertest::SpawnedPlayer(0);
        ASSERT_NE(player, nullptr);
        weapon = SpawnHandsWeapon(2);
        player->weapon = gameLocal.HandleOf(weapon);
        // Current and ideal weapon are equal, so no weapon switch is pending to mix with the
        // lowering and raising under test.
        player->currentWeapon = player->idealWeapon = 1;
        // Held still in the air: the eye and the look stay put while frames run.
        player->noclip = true;
        player->spawnArgs.Set("def_guihand", "hand_gui");
        Frame();
    }

    void TearDown() override {
        sys = savedSys;
        HandsTest::TearDown();
    }

    // A GUI panel straight ahead at the distance, facing the player.
    zkEntity* Panel(float distance, const std::vector<std::pair<const char*, const char*>>& keys = {}) {
        zkDict args;
        args.Set("model", "hand");
        args.Set("neverDormant", "1");
        for (const auto& [key, value] : keys) {
            args.Set(key, value);
        }
        zkEntity* panel = gameLocal.SpawnEntityType(wqAnimatedEntity::Type, &args);
        const zkVec3 forward = player->FocusForward();
        panel->SetOrigin(player->GetEyePosition() + forward * distance);
        zkMat3 axis = (player->GetLocalViewAngles().ToMat3() * player->GetOrientation());
        // Only the first row is turned to face the player; the other two stay the player's own, so
        // the aim line meets the panel at its centre.
        axis[0] = -forward;
        panel->SetAxis(axis);
        GiveBox(panel, zkBounds(zkVec3(-2, -PANEL_HALF, -PANEL_HALF), zkVec3(2, PANEL_HALF, PANEL_HALF)));
        auto gui = std::make_unique<FocusGui>();
        panel->GetRenderEntity()->gui[0] = gui.get();
        guis[panel] = std::move(gui);
        panel->UpdateVisuals();
        // The panel's render entity reaches the render world when it presents, after the player's think.
        Frame();
        return panel;
    }
    // Meant for panels made by Panel: another pointer would add an empty entry and give null.
    FocusGui* GuiOf(zkEntity* panel) { return guis[panel].get(); }

    // Runs exactly one frame with the button in the given state for client 0 and empty commands
    // for the others. A full click is Press(true) followed by Press(false).
    void Press(bool attack) {
        userCommand_t cmds[MAX_CLIENTS] = {};
        cmds[0].buttons = attack ? BUTTON_ATTACK : 0;
        gameLocal.RunFrame(cmds);
    }

    // Null when the player's hand handle resolves to nothing or to a hand of another type.
    wqGuiHand* GuiHand() const {
        zkEntity* ent = gameLocal.EntityForHandle(player->hand);
        return ent != nullptr && ent->IsType(wqGuiHand::Type) ? static_cast<wqGuiHand*>(ent) : nullptr;
    }

    PanelWorld panels;
    MouseSys mouse;
    zkSys* savedSys = nullptr;
    std::map<zkEntity*, std::unique_ptr<FocusGui>> guis;
};

TEST_F(PlayerFocus, LookingAtAPanelWithinHoverReachFocusesItAndMovesItsCursor) {
    zkEntity* panel = Panel(60.0f);
    // The first frame in which the player's scan can meet the panel, since the one inside Panel
    // presented it after the player had thought.
    Frame();
    EXPECT_EQ(player->focusGuiEntity, panel);
    EXPECT_EQ(player->GetFocusGui(), GuiOf(panel));
    EXPECT_EQ(player->focusExpireTime, gameLocal.time + 300);
    const std::string move = std::to_string(SE_MOUSE) + ":";
    // The large negative move drives the cursor into the top left corner, so the next move counts
    // from a known place. The centre hit 0.5, 0.5 on a 640 by 480 screen is then 320, 240.
    const std::vector<std::string> expected = {move + "-2000,-2000", move + "320,240"};
    ASSERT_GE(GuiOf(panel)->events.size(), 2u);
    // Only the first two events are compared, as further frames may add more.
    EXPECT_EQ(std::vector<std::string>(GuiOf(panel)->events.begin(), GuiOf(panel)->events.begin() + 2), expected)
        << "home, then the hit point in GUI pixels";
    ASSERT_FALSE(GuiOf(panel)->activations.empty());
    EXPECT_EQ(GuiOf(panel)->activations.front().substr(0, 3), "on@");
}

// A GUI about to be freed takes the focus off the players on it, so that
// no player later calls into it; a focus on another GUI stays.
TEST_F(PlayerFocus, FreeingAGuiClearsTheFocusOfThePlayersOnIt) {
    zkEntity* panel = Panel(60.0f);
    Frame();
    ASSERT_EQ(player->GetFocusGui(), GuiOf(panel));
    // Never focused, so clearing it must change nothing.
    FocusGui other;
    gameLocal.ClearPlayerGuiFocus(&other);
    EXPECT_EQ(player->GetFocusGui(), GuiOf(panel));
    gameLocal.ClearPlayerGuiFocus(GuiOf(panel));
    EXPECT_EQ(player->GetFocusGui(), nullptr);
    EXPECT_EQ(player->focusGuiEntity, nullptr);
}

TEST_F(PlayerFocus, HoverReachesSeventyUnitsAndAClickReachesEighty) {
    const struct {
        float distance;
        bool hovered;
        bool clicked;
    } cases[] = {{65.0f, true, true}, {75.0f, false, true}, {85.0f, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        zkEntity* panel = Panel(c.distance);
        Frame();
        EXPECT_EQ(player->focusGuiEntity == panel, c.hovered);
        Press(true);
        EXPECT_EQ(player->focusGuiEntity == panel, c.clicked);
        Press(false);
        panel->Hide();
        // Longer than the 300 ms hold, so the next distance starts without focus.
        RunFor(400);
        ASSERT_EQ(player->GetFocusGui(), nullptr);
    }
}

TEST_F(PlayerFocus, TheHoverFocusHoldsThreeHundredMillisecondsAfterTheLastHit) {
    zkEntity* panel = Panel(60.0f);
    Frame();
    const int lastHit = gameLocal.time;
    panel->Hide();
    // Stops one frame short of expiry. With 16 ms frames the last pass ends at 288 ms, still
    // focused, because 288 + 16 is not below 300; the frame after the loop reaches 304 ms and
    // drops the focus.
    while (gameLocal.time + 16 < lastHit + 300) {
        Frame();
        ASSERT_EQ(player->focusGuiEntity, panel) << "at " << gameLocal.time - lastHit << " ms after the last hit";
    }
    Frame();
    EXPECT_EQ(player->focusGuiEntity, nullptr);
    EXPECT_EQ(GuiOf(panel)->activations.back().substr(0, 4), "off@");
}

TEST_F(PlayerFocus, TheInventoryReachesTheGuiWithEveryPassToGuiKeyInBothScans) {
    zkDict key;
    key.Set("inv_name", "brass key");
    key.Set("inv_icon", "icon_key");
    // The GUI gets this under the item's index, as inv_id_0, with only the value kept from a key
    // that starts with "inv_id_".
    key.Set("inv_id_door", "7");
    key.Set("passtogui_color", "red");
    key.Set("passtogui_size", "2");
    zkDict note;
    note.Set("inv_name", "note");
    note.Set("passtogui_text", "hello");
    player->inventory.items.Append(new zkDict(key));
    player->inventory.items.Append(new zkDict(note));

    // 60 is taken by the hover scan. 75 is out of its reach, so there the state can only come from
    // the click's scan.
    for (float distance : {60.0f, 75.0f}) {
        SCOPED_TRACE(distance);
        zkEntity* panel = Panel(distance, {{"gui_parm1", "alpha"}, {"gui_parm7", "beta"}});
        Frame();
        if (distance > 70.0f) {
            Press(true);
            Press(false);
        }
        const auto& s = GuiOf(panel)->strings;
        ASSERT_EQ(player->focusGuiEntity, panel);
        EXPECT_EQ(s.at("inv_count"), "2");
        EXPECT_EQ(s.at("inv_name_0"), "brass key");
        EXPECT_EQ(s.at("inv_icon_0"), "icon_key");
        // The item has no inv_text, and the GUI still gets the key with an empty value. The id
        // differs: the note has none, so inv_id_1 is never set.
        EXPECT_EQ(s.at("inv_text_0"), "");
        EXPECT_EQ(s.at("inv_id_0"), "7");
        EXPECT_EQ(s.count("inv_id_1"), 0u);
        EXPECT_EQ(s.at("passtogui_color"), "red");
        EXPECT_EQ(s.at("passtogui_size"), "2");
        EXPECT_EQ(s.at("passtogui_text"), "hello");
        // Each item's name is also a state key of its own, set to "1".
        EXPECT_EQ(s.at("brass key"), "1");
        EXPECT_EQ(s.at("note"), "1");
        EXPECT_EQ(s.at("player_health"), std::to_string(player->health));
        EXPECT_EQ(s.at("player_spiritwalking"), "false");
        EXPECT_EQ(s.at("gui_parm1"), "alpha");
        EXPECT_EQ(s.at("gui_parm7"), "beta");
        panel->Hide();
        RunFor(400);
    }
}

TEST_F(PlayerFocus, TheGuiHandComesUpOverTheLoweredWeaponPressesAndGoesWhenTheFocusEnds) {
    zkEntity* panel = Panel(60.0f, {{"pressAnim", "press"}});
    Frame();
    Frame();
    wqGuiHand* hand = GuiHand();
    ASSERT_NE(hand, nullptr) << "a focused GUI raises the player's GUI hand";
    EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_LOWERWEAPON"));
    // The raise time plus two 16 ms frames of slack.
    RunFor(RAISE_MS + 32);
    EXPECT_EQ(hand->GetState(), wqHand::STATE_READY);

    // Drops the cursor moves so far, so the check that something arrived speaks for this press
    // alone.
    GuiOf(panel)->events.clear();
    Press(true);
    // The animation comes from the panel's own pressAnim key.
    EXPECT_EQ(CurrentAnim(hand), Anim(hand, "press"));
    ASSERT_FALSE(GuiOf(panel)->events.empty());
    EXPECT_EQ(GuiOf(panel)->events.back(), std::to_string(SE_KEY) + ":" + std::to_string(K_MOUSE1) + ",1") << "left button down";
    Press(false);
    EXPECT_EQ(GuiOf(panel)->events.back(), std::to_string(SE_KEY) + ":" + std::to_string(K_MOUSE1) + ",0") << "and up";

    // Cleared so that finding it set at the end proves the weapon was raised by the focus ending
    // and not earlier.
    ClearWeaponFlag(weapon, "WEAPON_RAISEWEAPON");
    // Taken while the hand still exists; the pointer may not be used once the hand is gone, but
    // the handle can be looked up.
    const int handHandle = Handle(hand);
    panel->Hide();
    // The hold of 300 ms must run out before the hand starts to leave, so the two times add up; 64
    // ms is slack.
    RunFor(300 + PUTAWAY_MS + 64);
    EXPECT_EQ(player->GetFocusGui(), nullptr);
    EXPECT_FALSE(Exists(handHandle)) << "turning away puts the GUI hand away";
    EXPECT_TRUE(WeaponFlag(weapon, "WEAPON_RAISEWEAPON")) << "and the weapon comes back";
}

TEST_F(PlayerFocus, AWallBeforeThePanelHidesItOnlyWhenThePanelAsksForTheOcclusionTest) {
    const struct {
        const char* accurate;
        bool focused;
    } cases[] = {{"1", false}, {"0", true}};
    WallCollision wall;
    wall.point = player->GetEyePosition() + player->FocusForward() * 30.0f;
    // Faces the player, since the wall stops only sweeps that start on the side its normal points
    // to. It stands halfway to the panel at 60.
    wall.normal = -player->FocusForward();
    zkCollisionModelManager* const saved = collisionModelManager;
    collisionModelManager = &wall;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accurate);
        zkEntity* panel = Panel(60.0f, {{"accurateguitrace", c.accurate}});
        Frame();
        EXPECT_EQ(player->focusGuiEntity == panel, c.focused) << "hover";
        Press(true);
        EXPECT_EQ(player->focusGuiEntity == panel, c.focused) << "click";
        Press(false);
        panel->Hide();
        RunFor(400);
        EXPECT_EQ(player->GetFocusGui(), nullptr);
    }
    // Put back before the wall goes out of scope, or the global would point at a dead object.
    collisionModelManager = saved;
}

// What a click within its reach hits: the character itself, bound to a mover or not, or its head, which stands
// for the body it belongs to; a prop the character carries is no character and is not talked to.
TEST_F(PlayerFocus, AClickTalksToTheCharacterItHitsOrWhoseHeadItHits) {
    enum class Hit { TALKER, TALKER_ON_MOVER, HEAD, CARRIED_PROP };
    const struct {
        const char* what;
        Hit hit;
        bool talked;
    } cases[] = {{"the character", Hit::TALKER, true},
                 {"the character riding a mover", Hit::TALKER_ON_MOVER, true},
                 {"its head", Hit::HEAD, true},
                 {"a prop it carries", Hit::CARRIED_PROP, false}};
    ScopedCVarValue monstersOn{g_monsters, 1};
    BodyBoxCollision bodies;
    zkCollisionModelManager* const saved = collisionModelManager;
    collisionModelManager = &bodies;
    const zkBounds box(zkVec3(-BODY_HALF, -BODY_HALF, -BODY_HALF), zkVec3(BODY_HALF, BODY_HALF, BODY_HALF));
    const zkVec3 inLine = player->GetEyePosition() + player->FocusForward() * 40.0f;
    // A box here reaches from 56 to 72 units off the aim line, so the talker cannot be hit
    // directly when its head or prop is the target.
    const zkVec3 aside = inLine + player->GetOrientation()[1] * 64.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zkDict args;
        args.Set("scriptobject", "creature");
        args.Set("npc_name", "Mira");
        args.Set("talks", "1");
        auto* talker = static_cast<zkAI*>(gameLocal.SpawnEntityType(zkAI::Type, &args));
        ASSERT_NE(talker, nullptr);
        ASSERT_EQ(talker->EffectiveTalkState(), 2) << "ready to talk";
        const bool talkerInLine = c.hit == Hit::TALKER || c.hit == Hit::TALKER_ON_MOVER;
        // The box first: placing the body links it where it is put.
        GiveBox(talker, box, CONTENTS_RENDERMODEL);
        talker->SetOrigin(talkerInLine ? inLine : aside);
        // The body's own place and the aim point; they coincide when the talker stands in line.
        bodies.centres = {talker->GetPhysics()->GetOrigin(), inLine};
        std::vector<zkEntity*> spawned = {talker};
        if (c.hit == Hit::TALKER_ON_MOVER) {
            zkEntity* mover = SpawnPlain("talk_mover");
            // Placed 64 units below, at no listed centre, so the mover does not stop the trace
            // itself.
            mover->SetOrigin(inLine - zkVec3(0, 0, 64));
            talker->Bind(mover, true);
            spawned.push_back(mover);
        } else if (!talkerInLine) {
            zkEntity* part = c.hit == Hit::HEAD ? gameLocal.SpawnEntityType(zkAFAttachment::Type)
                                                : SpawnPlain("talk_prop");
            if (c.hit == Hit::HEAD) {
                // Tells the head whose body it belongs to.
                static_cast<zkAFAttachment*>(part)->SetBody(talker, "hand", 0);
            }
            GiveBox(part, box, CONTENTS_RENDERMODEL);
            part->SetOrigin(inLine);
            // Head and prop are both bound to the talker, so the prop case shows that being bound
            // is not enough to start the talk.
            part->Bind(talker, true);
            spawned.push_back(part);
        }
        Press(true);
        // The talker holds the player's handle once talked to, and 0 otherwise.
        EXPECT_EQ(talker->talkTarget, c.talked ? Handle(player) : 0);
        Press(false);
        for (zkEntity* ent : spawned) {
            // Removal is a posted event, so the frame after the loop lets it run before the next
            // case puts a body in the same place.
            ent->PostEventMS(&EV_Remove, 0);
        }
        Frame();
    }
    collisionModelManager = saved;
}

}  // namespace
