// Cinematic camera, the escape key and menus, the sound
// world's modes, and the entity listing.

#include <gtest/gtest.h>

#include "game/GameCVars.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// The tests drive gameLocal directly on the tiny map and read the results from its fields and from
// what the fakes recorded. Most begin with StartWithPlayer, because a camera needs a living local
// player. The SpawnNamed here takes a class name as well and hides the fixture's version with one
// argument.
class GameView : public GameWorldTest {
protected:
    zkPlayer* StartWithPlayer() {
        StartTinyMap();
        gameLocal.SpawnPlayer(0);
        return gameLocal.GetLocalPlayer();
    }
    zkEntity* SpawnNamed(const char* classname, const char* name) {
        zkDict args;
        args.Set("classname", classname);
        args.Set("name", name);
        zkEntity* ent = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }
};

TEST_F(GameView, EscapeGoesToTheMenuWithoutACinematicAndToTheStartMenuInMultiplayer) {
    StartTinyMap();
    // A non-null pointer to nothing useful, its own address, so that a null written by
    // HandleEscape can be told from an untouched variable. It must not be dereferenced.
    zkUserInterface* gui = reinterpret_cast<zkUserInterface*>(&gui);
    EXPECT_EQ(gameLocal.HandleEscape(&gui), 1) << "no local player";
    gameLocal.SpawnPlayer(0);
    EXPECT_EQ(gameLocal.HandleEscape(&gui), 1) << "no cinematic";
    gameLocal.isMultiplayer = true;
    EXPECT_EQ(gameLocal.HandleEscape(&gui), 2);
    EXPECT_EQ(gui, nullptr) << "no main menu GUI was found, so there is no start menu";
    EXPECT_STREQ(gameLocal.HandleGuiCommands("ready"), "continue") << "an unknown menu word is skipped";
}

TEST_F(GameView, ADeadPlayerGetsNoCameraAndCinematicsBackToBackKeepTheirSkipDelay) {
    zkPlayer* player = StartWithPlayer();
    zkEntity* camera = SpawnNamed("light", "camera");
    player->health = 0;
    gameLocal.SetCamera(camera);
    EXPECT_EQ(gameLocal.GetCamera(), nullptr);
    EXPECT_FALSE(gameLocal.cinematicActive);

    // Health is restored first, so that the script flag alone causes the next refusal.
    player->health = 100;
    player->SetScriptFlag(zkPlayer::AI_DEAD, 1.0f);
    gameLocal.SetCamera(camera);
    EXPECT_EQ(gameLocal.GetCamera(), nullptr) << "the script's dead flag counts as dead";
    player->SetScriptFlag(zkPlayer::AI_DEAD, 0.0f);

    gameLocal.time = 1000;
    gameLocal.SetCamera(camera);
    EXPECT_EQ(gameLocal.cinematicSkipAllowedTime, 1000 + CINEMATIC_SKIP_DELAY);
    EXPECT_STREQ(TestHost().cvarSystem.GetString("r_znear"), "1.000000");
    gameLocal.SetCamera(nullptr);
    // Ending a cinematic at time 1000 puts its end time 16 ms later, at 1016.
    EXPECT_EQ(gameLocal.cinematicEndTime, 1016);
    // A camera set exactly at the end time still continues the previous cinematic, so the skip
    // time stays counted from 1000.
    gameLocal.time = 1016;
    gameLocal.SetCamera(camera);
    EXPECT_EQ(gameLocal.cinematicSkipAllowedTime, 1000 + CINEMATIC_SKIP_DELAY) << "within 16 ms: not re-armed";
    gameLocal.SetCamera(nullptr);
    // The second cinematic ended at 1016, which makes its end time 1032. At 1033 that has passed,
    // so a new skip delay is counted from 1033.
    gameLocal.time = 1033;
    gameLocal.SetCamera(camera);
    EXPECT_EQ(gameLocal.cinematicSkipAllowedTime, 1033 + CINEMATIC_SKIP_DELAY);
}

TEST_F(GameView, SkippingADisconnectingCameraQueuesADisconnect) {
    StartWithPlayer();
    zkEntity* camera = SpawnNamed("light", "camera");
    camera->spawnArgs.Set("disconnect", "1");
    // With the request already pending, SetCamera performs the skip itself, so the near plane is
    // back at 3 and the request is cleared by the time it returns.
    gameLocal.cinematicSkipRequested = true;
    gameLocal.SetCamera(camera);
    // The key is turned off as the disconnect is queued, so it has to be set again below before a
    // direct SkipCinematic queues a second one.
    EXPECT_STREQ(camera->spawnArgs.GetString("disconnect"), "0");
    EXPECT_STREQ(TestHost().cvarSystem.GetString("r_znear"), "3.000000");
    EXPECT_EQ(commands.buffered, std::vector<std::string>{"disconnect\n"});
    EXPECT_FALSE(gameLocal.cinematicSkipRequested);

    camera->spawnArgs.Set("disconnect", "1");
    EXPECT_FALSE(gameLocal.SkipCinematic());
    EXPECT_EQ(commands.buffered.size(), 2u);
}

TEST_F(GameView, ACinematicRemovesTheEntitiesMarkedForItUnlessTheCameraIgnoresThem) {
    StartWithPlayer();
    zkEntity* camera = SpawnNamed("light", "camera");
    zkEntity* marked = SpawnNamed("light", "marked");
    marked->spawnArgs.Set("cinematic_remove", "1");
    zkEntity* actor = SpawnNamed("light", "actor");
    // Carries the same mark as the other light, but its cinematic flag outweighs it.
    actor->spawnArgs.Set("cinematic_remove", "1");
    actor->cinematic = true;
    camera->spawnArgs.Set("ignore_enemies", "1");
    gameLocal.SetCamera(camera);
    // Removal goes through the event queue, so events must be serviced before looking; otherwise
    // the entity would still be found even when it was due to go.
    zkEvent::ServiceEvents();
    EXPECT_NE(gameLocal.FindEntity("marked"), nullptr);

    // The running cinematic is ended first, so that setting the same camera again starts a new one
    // that reads the changed key.
    gameLocal.SetCamera(nullptr);
    camera->spawnArgs.Set("ignore_enemies", "0");
    gameLocal.SetCamera(camera);
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.FindEntity("marked"), nullptr);
    EXPECT_NE(gameLocal.FindEntity("actor"), nullptr) << "cinematic entities stay";
}

TEST_F(GameView, ACinematicRemovesProjectilesInFlight) {
    StartWithPlayer();
    zkEntity* camera = SpawnNamed("light", "camera");
    zkEntity* projectile = gameLocal.SpawnEntityType(wqProjectile::Type);
    ASSERT_NE(projectile, nullptr);
    // The slot number is kept because the pointer must not be used once the projectile has been
    // removed.
    const int number = projectile->entityNumber;
    zkEntity* kept = gameLocal.SpawnEntityType(wqProjectile::Type);
    // Neither projectile has a "cinematic_remove" key; this flag is the only difference between
    // them.
    kept->cinematic = true;
    gameLocal.SetCamera(camera);
    zkEvent::ServiceEvents();
    EXPECT_EQ(gameLocal.entities[number], nullptr);
    EXPECT_EQ(gameLocal.entities[kept->entityNumber], kept) << "a projectile of the cinematic stays";
}

TEST_F(GameView, TheSoundWorldsModesFadeAndSwitch) {
    StartTinyMap();
    // Drops what starting the map recorded, so the comparison sees only the three calls below.
    soundWorld.calls.clear();
    gameLocal.SetSoundWorldMode(true);
    gameLocal.SetSoundWorldMode(false);
    gameLocal.SetSoundWorldFlag(true);
    // In both directions the fade comes before the mode switch, and leaving passes 0 and 0.5 where
    // entering passed -8 and 1.0. SetSoundWorldFlag switches the dialog mode without a fade.
    EXPECT_EQ(soundWorld.calls,
              (std::vector<std::string>{"FadeSoundClasses 0 -8 1.0", "SetSpiritWalkMode 1", "FadeSoundClasses 0 0 0.5",
                                        "SetSpiritWalkMode 0", "SetDialogMode 1"}));
}

TEST_F(GameView, DrawingRendersThePlayersViewOrPlacesTheListener) {
    StartWithPlayer();
    // The player builds the view it draws as it thinks.
    Frame();
    EXPECT_TRUE(gameLocal.Draw(0));
    EXPECT_EQ(renderWorld.scenes, 1);
    EXPECT_FALSE(gameLocal.Draw(3)) << "an empty slot draws nothing";
    soundWorld.calls.clear();
    // With no player to draw for, the call still moves the sound listener, but returns false
    // because nothing was rendered.
    EXPECT_FALSE(gameLocal.Draw(-1));
    EXPECT_EQ(soundWorld.calls, std::vector<std::string>{"PlaceListener -1"});
}

TEST_F(GameView, TheEntityListShowsTheNamesMatchingItsJoinedWords) {
    StartTinyMap();
    SpawnNamed("light", "light_a");
    SpawnNamed("light", "light_b");
    TestHost().common.Clear();
    // The command line splits the pattern into two words, which the command joins into "light*"
    // before it compares names.
    ASSERT_TRUE(commands.Run("listEntities light *"));
    const std::string output = Output();
    EXPECT_NE(output.find(": light                zkLight              light_a\n"), std::string::npos) << output;
    EXPECT_NE(output.find("light_b\n"), std::string::npos);
    EXPECT_EQ(output.find("lamp"), std::string::npos);
    const zkEntity* a = gameLocal.FindEntity("light_a");
    const zkEntity* b = gameLocal.FindEntity("light_b");
    // The totals cover the listed entities alone: two lights, and the sum of the memory their
    // spawn arguments use. It is computed here because the size depends on the dictionary's
    // layout.
    const int bytes = a->spawnArgs.GetMemoryUsed() + b->spawnArgs.GetMemoryUsed();
    EXPECT_NE(output.find("...2 entities\n..." + std::to_string(bytes) + " bytes of spawnargs\n"), std::string::npos)
        << output;
}

}  // namespace
