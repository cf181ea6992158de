// The demo player's HUD as a user sees it: the health bar at the bottom left
// and the held weapon's name with its ammunition bar at the bottom right.
// Firing the bolt gun shortens the ammunition bar, the number key of the
// rifle changes the weapon's name, and the vault's monsters shorten the
// health bar; left among them the player dies, and the restart menu's
// Restart brings it back at full health. Above the health the spirit power,
// which hits taken in spirit walk drain; above the weapon the lighter's heat,
// growing while it burns and gone once it is out; at the left the notice of
// the energy cell picked up. A change of weapon shows a brief notice of it at
// the middle, and a pickup of health flashes the health bar; spirit power
// picked up flashes the spirit bar alone while the bolt gun is held, and
// bolts the ammunition bar. Pictures are waited for, never timed.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/engine/process/RunOutput.h"
#include "tests/engine/process/XKeys.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/GameWindowTest.h"

namespace {

// Limits counted in frames, each of at least one game tic (ten in the death case, CatchUpTics): the gun's
// first shot, the change of the ammunition bar after it, the monsters' first blow, the player's death and
// the restart menu after it.
constexpr int FIRE_FRAMES = 300;
constexpr int HURT_FRAMES = 3600;
constexpr int DEATH_FRAMES = 1200;
constexpr int MENU_FRAMES = 300;
constexpr int RUN_SECONDS = 420;
// What the game prints as it ends the map, as it does for a dead player's restart menu.
const char* const MAP_SHUTDOWN = "Game Map Shutdown";
// A key the shipped bindings leave free, bound to a move into the vault among its monsters.
constexpr boundKey_t INTO_VAULT_KEY = KEY_F9;
// The bars' full length and the row through their middle.
constexpr int BAR_LENGTH = 150;
constexpr int BAR_ROW = 457;
// The health bar in the game's red (its maximum not raised), and lit by the pulse of a pickup of health.
const rgb_t HEALTH_RED = {153, 0, 0};
const rgb_t HEALTH_PULSE = {255, 0, 0};
constexpr int PULSE_TOLERANCE = 40;
const rgb_t AMMO_YELLOW = {242, 191, 25};
constexpr int BAR_TOLERANCE = 40;
// The smoothed letters' pixels counted as text: brighter than the view model's grey metal, and grey.
constexpr int TEXT_SUM = 450;
constexpr int TEXT_SPREAD = 16;
const DataSetWindowTest::region_t HEALTH_BAR{18, BAR_ROW, 18 + BAR_LENGTH, BAR_ROW + 1};
const DataSetWindowTest::region_t AMMO_BAR{446, BAR_ROW, 446 + BAR_LENGTH, BAR_ROW + 1};
// The held weapon's name above the ammunition bar, and the whole HUD strip.
const DataSetWindowTest::region_t WEAPON_NAME{444, 424, 554, 444};
const DataSetWindowTest::region_t HUD_STRIP{0, 420, 640, 470};
// The top left corner, where a GUI's own pointer would rest, and the pointer's light blue.
const DataSetWindowTest::region_t POINTER_CORNER{0, 0, 32, 48};
const rgb_t POINTER_BLUE = {153, 217, 255};
constexpr int POINTER_PIXELS = 20;
// The light top edges of the restart menu's three buttons (Restart, Main Menu, Quit), as drawn.
constexpr int BUTTON_LEFT = 220;
constexpr int BUTTON_RIGHT = 420;
constexpr int RESTART_BUTTON_TOPS[] = {240, 300, 360};
constexpr int RESTART_BUTTON_MIDDLE_Y = 260;
// The spirit power's bar above the health and the lighter's heat above the weapon, each 150 long when full.
constexpr int SMALL_BAR_ROW = 412;
const rgb_t SPIRIT_BLUE = {77, 153, 255};
const rgb_t HEAT_ORANGE = {255, 115, 13};
const DataSetWindowTest::region_t SPIRIT_BAR{18, SMALL_BAR_ROW, 18 + BAR_LENGTH, SMALL_BAR_ROW + 1};
const DataSetWindowTest::region_t HEAT_BAR{446, SMALL_BAR_ROW, 446 + BAR_LENGTH, SMALL_BAR_ROW + 1};
// The first pickup notice's yellow mark at its left edge, 3 wide and 22 high.
const DataSetWindowTest::region_t NOTICE_MARK{16, 100, 19, 122};
const rgb_t NOTICE_YELLOW = {242, 217, 77};
constexpr int NOTICE_MARK_PIXELS = 3 * 22 * 3 / 4;
// Hits taken in spirit walk cost spirit power, not health: at least one point each.
constexpr int SPIRIT_HITS = 20;
// The lighter heats by a fortieth a second (about four pixels of its bar), and the game's heat keeps rising
// while it stays lit; frames for the bar to show its first pixels and grow, and for the hits to drain.
constexpr int HEAT_FRAMES = 1200;
constexpr int SPIRIT_FRAMES = 600;
constexpr int NOTICE_FRAMES = 300;
// Frames a pressed Q has to show the body left behind, and the presses given before that counts as never happening.
constexpr int LEAVE_FRAMES = 120;
constexpr int LEAVE_PRESSES = 3;
// Out of his body he holds the spirit weapon, the player definition's "spirit_weapon".
const std::string SPIRIT_WEAPON_HELD = " weapon 8 ";
// The weapon notice's slot number at the screen's middle, yellow on the notice's dark panel (its smoothed
// pixels told by their hue: bright, as much green as a yellow has, little blue), and the frames for it to show
// after a change and to go once it faded (a second and a half of play).
const DataSetWindowTest::region_t NOTICE_SLOT{224, 296, 248, 320};
constexpr int YELLOW_LEAST_RED = 100;
constexpr int NOTICE_SLOT_PIXELS = 8;
constexpr int WEAPON_NOTICE_FRAMES = 300;
// A hurt player, and a cell of health set down where he is put: frames for the hurt bar, the flash and its end.
constexpr int WOUND = 30;
constexpr int PULSE_FRAMES = 600;
constexpr int PULSE_LENGTH = 40;
// The bolt gun starts with 24 of its 64 bolts.
constexpr int FULL_AMMO_LENGTH = BAR_LENGTH * 24 / 64;
// Spirit power taken down to 40 of 100, then 30 of it picked up in a cell, and a cell of bolts picked up, each where
// the player is put: a flash counts where it lights a bar more than half way from its steady colour to white.
const char* const CELL_PLACE = "288 192";
constexpr int SPIRIT_LEFT = 40;
constexpr int SPIRIT_CELL = 30;
constexpr int BOLT_CELL = 8;
constexpr int FLASH_LENGTH = 30;

class GameProcessHudWindow : public GameWindowTest {
protected:
    void SetUp() override {
        GameWindowTest::SetUp();
        AddToAutoexec(std::string("bind ") + INTO_VAULT_KEY.name + " \"setviewpos 760 200 68 0\"\n");
    }

    static int BarLength(const xPicture_t& picture, region_t bar, rgb_t colour) {
        return picture.Empty() ? -1 : CountNear(picture, bar.x0, bar.y0, bar.x1, bar.y1, colour, BAR_TOLERANCE);
    }
    // The light grey pixels of the weapon's name (its letters are smoothed): each name has its own count.
    static int NameTextPixels(const xPicture_t& picture) {
        if (picture.Empty()) {
            return -1;
        }
        int count = 0;
        for (int y = WEAPON_NAME.y0; y < WEAPON_NAME.y1; y++) {
            for (int x = WEAPON_NAME.x0; x < WEAPON_NAME.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r + p.g + p.b > TEXT_SUM && Near(p, {p.r, p.r, p.r}, TEXT_SPREAD);
            }
        }
        return count;
    }
    // Leaves the body with Q and waits for the player's listing to show the spirit weapon in his hand: a press taken just before the
    // console opens can be lost, and the next command must find the player out of his body. A press only counts
    // as lost once its frames are over, so a late one is never undone by the next.
    bool LeaveBody(unsigned long window) {
        for (int press = 0; press < LEAVE_PRESSES; press++) {
            screen.TapKey(window, KEYSYM_Q, CENTRE_X, CENTRE_Y);
            WaitForNewFrames(window, 2);
            const bool left = WaitFramesFor(window, LEAVE_FRAMES, [&] {
                const size_t before = engine.OutputSize();
                ConsoleCommand(window, "entityState player1");
                return WaitForLineWithinFrames(window, "player1: ", 2, before).find(SPIRIT_WEAPON_HELD) !=
                       std::string::npos;
            });
            if (left) {
                return true;
            }
        }
        return false;
    }
    static bool ShowsRestartMenu(const xPicture_t& picture) {
        if (picture.width != 640 || picture.height != 480) {
            return false;
        }
        const int most = (BUTTON_RIGHT - BUTTON_LEFT) * 7 / 10;
        for (const int top : RESTART_BUTTON_TOPS) {
            if (CountNear(picture, BUTTON_LEFT, top, BUTTON_RIGHT, top + 1, MENU_BUTTON_EDGE, 30) < most) {
                return false;
            }
        }
        return true;
    }
    static int HealthLength(const xPicture_t& picture) { return BarLength(picture, HEALTH_BAR, HEALTH_RED); }
    static int SpiritLength(const xPicture_t& picture) { return BarLength(picture, SPIRIT_BAR, SPIRIT_BLUE); }
    static int HeatLength(const xPicture_t& picture) { return BarLength(picture, HEAT_BAR, HEAT_ORANGE); }
    static int NoticeMark(const xPicture_t& picture) {
        const region_t m = NOTICE_MARK;
        return picture.Empty() ? -1 : CountNear(picture, m.x0, m.y0, m.x1, m.y1, NOTICE_YELLOW, BAR_TOLERANCE);
    }
    static int AmmoLength(const xPicture_t& picture) { return BarLength(picture, AMMO_BAR, AMMO_YELLOW); }
    static int PulseLength(const xPicture_t& picture) {
        return picture.Empty() ? -1
                               : CountNear(picture, HEALTH_BAR.x0, HEALTH_BAR.y0, HEALTH_BAR.x1, HEALTH_BAR.y1,
                                           HEALTH_PULSE, PULSE_TOLERANCE);
    }
    // The pixels of a bar lit by its flash: each channel more than half way from the bar's least one to white.
    static int FlashLength(const xPicture_t& picture, region_t bar, rgb_t colour) {
        if (picture.Empty()) {
            return -1;
        }
        const int least = std::min({colour.r, colour.g, colour.b});
        const int lit = least + (255 - least) / 2;
        int count = 0;
        for (int y = bar.y0; y < bar.y1; y++) {
            for (int x = bar.x0; x < bar.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += std::min({p.r, p.g, p.b}) > lit;
            }
        }
        return count;
    }
    static int SpiritFlash(const xPicture_t& picture) { return FlashLength(picture, SPIRIT_BAR, SPIRIT_BLUE); }
    static int AmmoFlash(const xPicture_t& picture) { return FlashLength(picture, AMMO_BAR, AMMO_YELLOW); }
    // A cell giving what the keys say, set down where the player is then put; it never comes back.
    static std::string CellAt(const std::string& gives) {
        return std::string("spawn item_energy_cell origin \"") + CELL_PLACE + " 8\" no_respawn 1 " + gives +
               "\nwait 5\nsetviewpos " + CELL_PLACE + " 68 0\n";
    }
    static int NoticeSlotPixels(const xPicture_t& picture) {
        if (picture.Empty()) {
            return -1;
        }
        int count = 0;
        for (int y = NOTICE_SLOT.y0; y < NOTICE_SLOT.y1; y++) {
            for (int x = NOTICE_SLOT.x0; x < NOTICE_SLOT.x1; x++) {
                const rgb_t p = Pixel(picture, x, y);
                count += p.r >= YELLOW_LEAST_RED && p.g * 10 >= p.r * 7 && p.b * 20 <= p.r * 9;
            }
        }
        return count;
    }

};

TEST_F(GameProcessHudWindow, TheHudShowsHealthWeaponAndAmmunitionAndFollowsThem) {
    xPicture_t start, fired, noticed, noticeGone, switched, hurt;
    std::string fire;
    // With the mouse on, as a player has it, and the shipped bindings.
    const EngineRun run = RunOnDemoMap(
        {"+set", "in_mouse", "1", "+set", "g_debugWeapon", "1"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            start = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p) && AmmoLength(p) > 0; }, HUD_STRIP);
            screen.PressButton(window, CENTRE_X, CENTRE_Y);
            fire = WaitForLineWithinFrames(window, "weapon state : Fire", FIRE_FRAMES);
            screen.ReleaseButton();
            const int ammoBefore = AmmoLength(start);
            fired = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return AmmoLength(p) > 0 && AmmoLength(p) < ammoBefore; },
                FIRE_FRAMES);
            screen.TapKey(window, KEYSYM_2, CENTRE_X, CENTRE_Y);
            noticed = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return NoticeSlotPixels(p) >= NOTICE_SLOT_PIXELS; },
                WEAPON_NOTICE_FRAMES);
            noticeGone = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return NoticeSlotPixels(p) == 0; }, WEAPON_NOTICE_FRAMES);
            switched = WaitForStillPicture(
                window, [&](const xPicture_t& p) { return NameTextPixels(p) != NameTextPixels(fired); },
                WEAPON_NAME);
            screen.TapKey(window, INTO_VAULT_KEY.keysym, CENTRE_X, CENTRE_Y);
            const int healthBefore = HealthLength(start);
            hurt = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return HealthLength(p) > 0 && HealthLength(p) < healthBefore; },
                HURT_FRAMES);
            ConsoleCommand(window, "quit");
        },
        RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    // Full health fills the bar; 24 of 64 bolts fill three eighths of the other.
    EXPECT_GE(HealthLength(start), BAR_LENGTH - 4) << Keep(start, "hud-start");
    EXPECT_NEAR(AmmoLength(start), FULL_AMMO_LENGTH, 4) << Keep(start, "hud-start");
    const region_t c = POINTER_CORNER;
    EXPECT_LT(CountNear(start, c.x0, c.y0, c.x1, c.y1, POINTER_BLUE, 30), POINTER_PIXELS)
        << "a pointer rests in the corner during play: " << Keep(start, "hud-start");
    ASSERT_NE(fire, "") << "the gun never fired\n" << run.output.substr(0, 20000);
    const std::string afterFire = run.output.substr(run.output.find(fire));
    EXPECT_LT(AmmoLength(fired), AmmoLength(start)) << "the shots left the ammunition bar as it was: "
                                                     << Keep(fired, "hud-fired");
    EXPECT_GT(NameTextPixels(fired), 0) << "no weapon's name shows: " << Keep(fired, "hud-fired");
    EXPECT_GT(NameTextPixels(switched), 0) << Keep(switched, "hud-switched");
    EXPECT_NE(NameTextPixels(switched), NameTextPixels(fired))
        << "the weapon's name stayed: " << Keep(switched, "hud-switched") << "\n" << afterFire.substr(0, 20000);
    EXPECT_GT(HealthLength(hurt), 0) << Keep(hurt, "hud-hurt");
    EXPECT_LT(HealthLength(hurt), HealthLength(start)) << "the monsters' blows left the health bar full: "
                                                       << Keep(hurt, "hud-hurt");
    EXPECT_GE(NoticeSlotPixels(noticed), NOTICE_SLOT_PIXELS)
        << "the change to the rifle showed no notice: " << Keep(noticed, "hud-weapon-notice");
    EXPECT_EQ(NoticeSlotPixels(noticeGone), 0) << "the notice stayed: " << Keep(noticeGone, "hud-notice-stayed");
}

// A hurt player who picks up a cell of health: his bar, shortened by the wound, flashes in the game's pulse colour
// and then shows his health in its steady red again, longer than before. One tic a frame, so that the
// flash's half second of play spans its frames.
TEST_F(GameProcessHudWindow, TheHealthBarFlashesWhenAHurtPlayerPicksUpHealth) {
    engine.WriteFile("base/healthcell.cfg", "spawn item_energy_cell origin \"288 192 8\" inv_health " +
                                                std::to_string(WOUND) + "\nwait 5\nsetviewpos 288 192 68 0\n");
    xPicture_t start, hurt, pulsed, healed;
    const EngineRun run = RunOnDemoMap(
        {"+set", "com_fixedTic", "1"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            start = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p) && HealthLength(p) > 0; }, HUD_STRIP);
            ConsoleCommand(window, "damage player1 " + std::to_string(WOUND));
            const int full = HealthLength(start);
            hurt = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return HealthLength(p) > 0 && HealthLength(p) < full - 20; },
                PULSE_FRAMES);
            ConsoleCommand(window, "exec healthcell.cfg");
            pulsed = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return PulseLength(p) >= PULSE_LENGTH; }, PULSE_FRAMES);
            const int wounded = HealthLength(hurt);
            healed = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return PulseLength(p) == 0 && HealthLength(p) > wounded + 20; },
                PULSE_FRAMES);
            ConsoleCommand(window, "quit");
        },
        RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(PulseLength(start), 0) << "the bar flashed before anything was picked up: " << Keep(start, "pulse-start");
    EXPECT_EQ(PulseLength(hurt), 0) << "a wound flashed the bar: " << Keep(hurt, "pulse-hurt");
    EXPECT_LT(HealthLength(hurt), HealthLength(start) - 20) << Keep(hurt, "pulse-hurt");
    EXPECT_GE(PulseLength(pulsed), PULSE_LENGTH) << "the health picked up never flashed the bar: "
                                                 << Keep(pulsed, "pulse-flash");
    EXPECT_EQ(PulseLength(healed), 0) << "the flash stayed: " << Keep(healed, "pulse-healed");
    EXPECT_GT(HealthLength(healed), HealthLength(hurt) + 20) << "the health picked up left the bar short: "
                                                             << Keep(healed, "pulse-healed");
}

// Spirit power picked up with the bolt gun in hand flashes the spirit bar and leaves the ammunition bar steady: the
// game pulses it as ammunition too, but the bar shows the bolts. A cell of bolts then flashes the ammunition bar and
// leaves the spirit bar steady. One tic a frame, so that a flash's fade spans its frames; both flashes of a pickup
// would start together and fade alike.
TEST_F(GameProcessHudWindow, SpiritPowerPickedUpFlashesTheSpiritBarAndBoltsTheAmmunitionBar) {
    engine.WriteFile("base/lowspirit.cfg", "script \"$player1.setSpiritPower(" + std::to_string(SPIRIT_LEFT) + ")\"\n");
    engine.WriteFile("base/spiritcell.cfg", CellAt("inv_ammo_spiritpower " + std::to_string(SPIRIT_CELL)));
    engine.WriteFile("base/boltcell.cfg", CellAt("inv_ammo_bolts " + std::to_string(BOLT_CELL)));
    xPicture_t start, lowered, spiritFlash, calm, boltFlash;
    const EngineRun run = RunOnDemoMap(
        {"+set", "com_fixedTic", "1"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            start = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p) && SpiritLength(p) > 0 && AmmoLength(p) > 0; },
                HUD_STRIP);
            ConsoleCommand(window, "exec lowspirit.cfg");
            const int full = SpiritLength(start);
            lowered = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return SpiritLength(p) > 0 && SpiritLength(p) < full - 40; },
                PULSE_FRAMES);
            ConsoleCommand(window, "exec spiritcell.cfg");
            spiritFlash = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return SpiritFlash(p) >= FLASH_LENGTH; }, PULSE_FRAMES);
            calm = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return SpiritFlash(p) == 0 && AmmoFlash(p) == 0; }, PULSE_FRAMES);
            ConsoleCommand(window, "exec boltcell.cfg");
            boltFlash = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return AmmoFlash(p) >= FLASH_LENGTH; }, PULSE_FRAMES);
            ConsoleCommand(window, "quit");
        },
        RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_EQ(SpiritFlash(start), 0) << Keep(start, "spirit-pickup-start");
    EXPECT_EQ(AmmoFlash(start), 0) << Keep(start, "spirit-pickup-start");
    ASSERT_LT(SpiritLength(lowered), SpiritLength(start) - 40) << "the spirit power stayed: "
                                                               << Keep(lowered, "spirit-pickup-lowered");
    ASSERT_GE(SpiritFlash(spiritFlash), FLASH_LENGTH) << "the spirit power picked up never flashed its bar: "
                                                      << Keep(spiritFlash, "spirit-pickup-flash");
    EXPECT_EQ(AmmoFlash(spiritFlash), 0) << "the spirit power picked up flashed the bolts' bar: "
                                         << Keep(spiritFlash, "spirit-pickup-flash");
    ASSERT_EQ(SpiritFlash(calm), 0) << "the spirit bar's flash stayed: " << Keep(calm, "spirit-pickup-calm");
    ASSERT_GE(AmmoFlash(boltFlash), FLASH_LENGTH) << "the bolts picked up never flashed their bar: "
                                                  << Keep(boltFlash, "bolt-pickup-flash");
    EXPECT_EQ(SpiritFlash(boltFlash), 0) << "the bolts picked up flashed the spirit bar: "
                                         << Keep(boltFlash, "bolt-pickup-flash");
}

TEST_F(GameProcessHudWindow, ThePlayerKilledByTheVaultMonstersRestartsAtFullHealth) {
    xPicture_t start, died, restarted;
    const EngineRun run = RunOnDemoMap(
        CatchUpTics(), MAP_LIT_SUM,
        [&](unsigned long window) {
            start = WaitForPicture(window, [](const xPicture_t& p) { return ShowsMap(p) && HealthLength(p) > 0; });
            // The monsters' blows and the dead player's wait for the menu take game time: every frame runs
            // the most tics it may, small until the map ends, whole for the menu.
            const size_t before = engine.OutputSize();
            DrawSmallFrames(window);
            screen.TapKey(window, INTO_VAULT_KEY.keysym, CENTRE_X, CENTRE_Y);
            const bool mapEnded = !WaitForLineWithinFrames(window, MAP_SHUTDOWN, DEATH_FRAMES, before).empty();
            DrawWholeFrames(window);
            EXPECT_TRUE(mapEnded) << "the map did not end for the player's death within " << DEATH_FRAMES
                                  << " frames";
            died = WaitForPictureWithinFrames(window, ShowsRestartMenu, MENU_FRAMES);
            if (!ShowsRestartMenu(died)) {
                ConsoleCommand(window, "quit");
                return;
            }
            PlaceMenuCursor(window, CENTRE_X, RESTART_BUTTON_MIDDLE_Y);
            screen.Click();
            restarted = WaitForPicture(window, [](const xPicture_t& p) {
                return ShowsMap(p) && !ShowsRestartMenu(p) && HealthLength(p) >= BAR_LENGTH - 4;
            });
            ConsoleCommand(window, "quit");
        },
        RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    EXPECT_GE(HealthLength(start), BAR_LENGTH - 4) << Keep(start, "death-start");
    ASSERT_TRUE(ShowsRestartMenu(died)) << "the player never died among the monsters: " << Keep(died, "death");
    EXPECT_TRUE(ShowsMap(restarted) && !ShowsRestartMenu(restarted))
        << "Restart did not bring the game back: " << Keep(restarted, "death-restarted");
    EXPECT_GE(HealthLength(restarted), BAR_LENGTH - 4) << Keep(restarted, "death-restarted");
}

TEST_F(GameProcessHudWindow, TheHudShowsTheSpiritPowerTheLightersHeatAndAPickupsNotice) {
    const datasetvalues::mapPoint_t cell = datasetvalues::MapOrigin("demo", "energy_cell_1");
    ASSERT_NE(cell.x, 0.0f) << "the demo map has no energy cell";
    std::string hits;
    for (int i = 0; i < SPIRIT_HITS; i++) {
        hits += "damage player1 1\nwait 2\n";
    }
    engine.WriteFile("base/spirithits.cfg", hits);
    xPicture_t start, heated, hotter, unlit, drained, noticed;
    bool outOfBody = false;
    const EngineRun run = RunOnDemoMap(
        {"+set", "in_mouse", "0"}, MAP_LIT_SUM,
        [&](unsigned long window) {
            start = WaitForStillPicture(
                window, [](const xPicture_t& p) { return ShowsMap(p) && SpiritLength(p) > 0; }, HUD_STRIP);
            ConsoleCommand(window, "setviewpos " + std::to_string(cell.x) + " " + std::to_string(cell.y) + " 68 0");
            noticed = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return NoticeMark(p) >= NOTICE_MARK_PIXELS; }, NOTICE_FRAMES);
            screen.TapKey(window, KEYSYM_F, CENTRE_X, CENTRE_Y);
            heated = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return HeatLength(p) >= 3; }, HEAT_FRAMES);
            hotter = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return HeatLength(p) > HeatLength(heated) + 2; }, HEAT_FRAMES);
            screen.TapKey(window, KEYSYM_F, CENTRE_X, CENTRE_Y);
            unlit = WaitForPictureWithinFrames(
                window, [](const xPicture_t& p) { return HeatLength(p) == 0; }, HEAT_FRAMES);
            // Out of his body, the hits cost spirit power, not health.
            outOfBody = LeaveBody(window);
            ConsoleCommand(window, "exec spirithits.cfg");
            const int full = SpiritLength(start);
            drained = WaitForPictureWithinFrames(
                window, [&](const xPicture_t& p) { return SpiritLength(p) > 0 && SpiritLength(p) < full - 10; },
                SPIRIT_FRAMES);
            ConsoleCommand(window, "quit");
        },
        RUN_SECONDS);
    ASSERT_TRUE(processoutput::EndedCleanly(run));
    // The player starts with all of his spirit power, and his lighter out.
    EXPECT_GE(SpiritLength(start), BAR_LENGTH - 4) << Keep(start, "spirit-start");
    EXPECT_EQ(HeatLength(start), 0) << Keep(start, "spirit-start");
    EXPECT_EQ(NoticeMark(start), 0) << "a notice before anything was picked up: " << Keep(start, "spirit-start");
    EXPECT_GE(HeatLength(heated), 3) << "the lit lighter's heat never showed: " << Keep(heated, "lighter-lit");
    EXPECT_GT(HeatLength(hotter), HeatLength(heated)) << "the heat did not grow: " << Keep(hotter, "lighter-hot");
    EXPECT_EQ(HeatLength(unlit), 0) << "the heat stayed once the lighter was out: " << Keep(unlit, "lighter-out");
    ASSERT_TRUE(outOfBody) << "Q never took him out of his body";
    EXPECT_LT(SpiritLength(drained), SpiritLength(start) - 10)
        << "hits in spirit walk left the spirit power as it was: " << Keep(drained, "spirit-drained");
    EXPECT_GT(SpiritLength(drained), 0) << Keep(drained, "spirit-drained");
    EXPECT_GE(NoticeMark(noticed), NOTICE_MARK_PIXELS)
        << "the energy cell picked up showed no notice: " << Keep(noticed, "pickup-notice");
}

}  // namespace
