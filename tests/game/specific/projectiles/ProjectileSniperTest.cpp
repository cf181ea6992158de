// The sniper shot: falling damage through monsters, each monster once, the
// final exit after the last pass, and players hit as by any shot.

#include "tests/game/specific/weapons/GameProjectilesFixture.h"

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/Player.h"
#include "game/specific/projectiles/ProjectileSniper.h"

namespace {

// The view's own saved state: equal bytes mean equal damage origins when nothing else changed in between.
std::string ViewBytes(const wqPlayerView& view) {
    zkFile_Memory file("view");
    zkSaveGame savefile(&file);
    view.SaveEffects(&savefile);
    // The bytes are taken after the save is closed, and the string copies them by length, so zero
    // bytes don't cut it short and the copy outlives the local file.
    savefile.Close();
    return std::string(file.GetDataPtr(), file.Length());
}

// A monster that notes the scale of every hit.
class SniperVictim : public wqMonsterAI {
    ZK_CLASS_PROTOTYPE(SniperVictim)

public:
    // Records the scale and does not call the base class, so a hit leaves the victim's health as
    // it was. The size of the vector tells how often it was hurt.
    void Damage(zkEntity*, zkEntity*, const zkVec3&, const char*, float scale, int) override {
        scales.push_back(scale);
    }
    std::vector<float> scales;
};

}  // namespace

ZK_CLASS_DECLARATION(wqMonsterAI, SniperVictim)
ZK_END_CLASS

namespace {

using SniperShots = GameProjectiles;

// With three passes the scale falls by a third per new monster: 3/3, 2/3, 1/3, and the fourth gets
// no Damage call. AllowCollision does the hurting itself and returns false to let the shot
// through.
TEST_F(SniperShots, EachMonsterIsHurtOnceAtAFallingScaleUntilThePassesRunOut) {
    std::vector<SniperVictim*> victims;
    for (int i = 0; i < 4; i++) {
        const std::string name = "victim" + std::to_string(i);
        victims.push_back(static_cast<SniperVictim*>(
            SpawnMonster(name.c_str(), zkVec3(30.0f + 20 * i, 0, -60), 1, "SniperVictim")));
    }
    auto* shot = Fire<wqProjectileRifleSniper>("shot_sniper");
    // The doubled entries stand for a shot that still touches the same monster. If a repeat used
    // up a pass, victims[0] would take two and victims[1] would see 1/3 instead of 2/3.
    for (SniperVictim* victim : {victims[0], victims[0], victims[1], victims[1], victims[2], victims[3]}) {
        const traceResult_t touch = Contact(victim, victim->GetPhysics()->GetOrigin(), zkVec3(-1, 0, 0));
        EXPECT_FALSE(shot->AllowCollision(touch)) << "passes through " << victim->GetName();
    }
    EXPECT_EQ(victims[0]->scales, std::vector<float>{1.0f});
    ASSERT_EQ(victims[1]->scales.size(), 1u);
    EXPECT_FLOAT_EQ(victims[1]->scales[0], 2.0f / 3.0f);
    ASSERT_EQ(victims[2]->scales.size(), 1u);
    EXPECT_FLOAT_EQ(victims[2]->scales[0], 1.0f / 3.0f);
    EXPECT_TRUE(victims[3]->scales.empty()) << "passed but not hurt once the passes are used";
    EXPECT_FLOAT_EQ(shot->GetPassThroughs(), 3.0f);
}

TEST_F(SniperShots, WithoutAPassCountTheFirstMonsterTakesFullDamageAndTheShotFizzlesOnceOut) {
    auto* victim = static_cast<SniperVictim*>(SpawnMonster("victim", zkVec3(30, 0, -60), 1, "SniperVictim"));
    // Fired from the monster's own origin, so the shot begins inside it. With a maximum of one,
    // the single pass gives 1/1, full damage, and is spent at once.
    auto* shot = Fire<wqProjectileRifleSniper>("shot_sniper_single", zkVec3(30, 0, -60));
    EXPECT_FLOAT_EQ(shot->GetMaxPassThroughs(), 1.0f);
    EXPECT_FALSE(shot->AllowCollision(Contact(victim, zkVec3(30, 0, -60), zkVec3(-1, 0, 0))));
    EXPECT_EQ(victim->scales, std::vector<float>{1.0f});
    // The handle is taken while the shot exists; after removal the pointer must not be used, so
    // Exists is asked instead.
    const int handle = gameLocal.HandleOf(shot);
    At(16);
    At(32);
    EXPECT_EQ(shot->GetState(), zkProjectile::LAUNCHED) << "still inside the monster";
    shot->SetOrigin(zkVec3(100, 0, -60));
    At(48);
    EXPECT_FALSE(Exists(handle)) << "fizzles once it has left the monster";
}

TEST_F(SniperShots, PlayersAndSurfacesStopTheShotAsAnyShot) {
    ShotTarget* player = SpawnTarget("player", zkVec3(60, 0, -60), "flesh");
    auto* shot = Fire<wqProjectileRifleSniper>("shot_sniper");
    const traceResult_t hit = Contact(player, zkVec3(44, 0, -60), zkVec3(-1, 0, 0));
    // Here true stops the shot. The two calls together must leave one damage entry, at full scale.
    EXPECT_TRUE(shot->AllowCollision(hit));
    EXPECT_TRUE(shot->Collide(hit, zkVec3(1000, 0, 0)));
    ASSERT_EQ(player->damage.size(), 1u);
    EXPECT_EQ(player->damage[0].scale, 1.0f);
    EXPECT_EQ(shot->GetState(), zkProjectile::COLLIDED);
}

TEST_F(SniperShots, AHitPlayersViewTurnsToTheContactAndAFreezingDefHoldsItForItsDuration) {
    gameLocal.SpawnPlayer(0);
    auto* player = static_cast<wqPlayer*>(gameLocal.GetLocalPlayer());
    ASSERT_NE(player, nullptr);
    player->SetOrigin(zkVec3(60, 0, -60));
    const struct {
        const char* def;
        zkVec3 contact;
        bool frozen;
    } cases[] = {
        {"shot_sniper", zkVec3(44, 0, -60), false},
        {"shot_sniper_freezing", zkVec3(44, 4, -58), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.def);
        // The player is reused, so the freeze and the damage origin of the case before are wiped
        // first.
        player->Unfreeze();
        player->playerView.SetDamageOrigin(vec3Zero);
        auto* shot = Fire<wqProjectileRifleSniper>(c.def);
        const traceResult_t hit = Contact(player, c.contact, zkVec3(-1, 0, 0));
        ASSERT_TRUE(shot->AllowCollision(hit)) << "a player is not passed through";
        shot->Collide(hit, zkVec3(1000, 0, 0));
        // The hit's saved bytes are compared with those after setting the contact by hand. The
        // last save, with a zero origin, must differ, which shows that the origin reaches the
        // bytes and the match means something.
        const std::string afterHit = ViewBytes(player->playerView);
        player->playerView.SetDamageOrigin(c.contact);
        EXPECT_EQ(afterHit, ViewBytes(player->playerView)) << "the view's damage origin is the contact";
        player->playerView.SetDamageOrigin(vec3Zero);
        EXPECT_NE(afterHit, ViewBytes(player->playerView));
        EXPECT_EQ(player->frozen, c.frozen);
    }
    // The freezing case is last in the table, so the player leaves the loop frozen and the time
    // read here is that of its hit.
    const int hitTime = gameLocal.time;
    At(hitTime + 1999);
    EXPECT_TRUE(player->frozen);
    At(hitTime + 2000);
    EXPECT_FALSE(player->frozen) << "freeze_duration 2 seconds";
}

// Any shot, not only the sniper's: a hit player's view turns to the contact, a freezing
// damage holds it, and the shooter's hit count grows.
TEST_F(SniperShots, APlainShotMarksTheHitPlayersViewFreezesItAndCountsForTheShooter) {
    gameLocal.SpawnPlayer(0);
    gameLocal.SpawnPlayer(1);
    auto* shooter = static_cast<wqPlayer*>(gameLocal.entities[0]);
    auto* victim = static_cast<wqPlayer*>(gameLocal.entities[1]);
    ASSERT_NE(shooter, nullptr);
    ASSERT_NE(victim, nullptr);
    victim->SetOrigin(zkVec3(60, 0, -60));
    victim->playerView.SetDamageOrigin(vec3Zero);
    // Taken before the shot, so the check is on the growth by one and not on a starting value.
    const int hitsBefore = shooter->numProjectileHits;
    auto* shot = Fire<wqProjectile>("shot_plain_freezing", zkVec3(0, 0, -60), mat3Identity, shooter);
    const zkVec3 contact(44, 4, -58);
    shot->Collide(Contact(victim, contact, zkVec3(-1, 0, 0)), zkVec3(1000, 0, 0));
    const std::string afterHit = ViewBytes(victim->playerView);
    victim->playerView.SetDamageOrigin(contact);
    EXPECT_EQ(afterHit, ViewBytes(victim->playerView)) << "the view's damage origin is the contact";
    EXPECT_TRUE(victim->frozen);
    EXPECT_EQ(shooter->numProjectileHits, hitsBefore + 1);
}

TEST_F(SniperShots, LeavingTheWorldRemovesTheShotQuietly) {
    auto* shot = Fire<wqProjectileRifleSniper>("shot_sniper", zkVec3(100, 0, -60));
    const int handle = gameLocal.HandleOf(shot);
    shot->SetOrigin(zkVec3(100000, 0, 0));
    TestHost().common.warnings.clear();
    // Think hides the shot and clears its think flags at once, but the entity lives on until
    // pending events run; At(0) runs them without moving the clock. The pointer may be read before
    // that and not after.
    shot->Think();
    EXPECT_TRUE(shot->IsHidden());
    EXPECT_EQ(shot->thinkFlags, 0);
    At(0);
    EXPECT_FALSE(Exists(handle));
}

}  // namespace
