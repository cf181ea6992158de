// The animation-driven carrier: its per-axis scale drawn between
// "delta_scale_min" and 1, its passenger carried along the anim's root
// motion, a second passenger refused, the collision its passenger may
// refuse, the carriers that remove themselves (passenger gone, a second
// without one), which hits count, and a loaded save.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/projectiles/Projectile.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/anim/AnimBlend.h"
#include "game/specific/anim/AnimCarrier.h"
#include "game/specific/projectiles/Projectile.h"
#include "tests/game/specific/world/WorldPiecesFixture.h"

namespace {

// A passenger that accepts or refuses the hits offered to it and counts them.
class CarrierRider : public zkEntity {
    ZK_CLASS_PROTOTYPE(CarrierRider)

public:
    // Counts each hit offered, refused ones included, so a test can tell "asked and refused" from
    // "never asked".
    bool Collide(const traceResult_t&, const zkVec3&) override {
        offered++;
        return accepts;
    }
    bool accepts = true;
    int offered = 0;
};

}  // namespace

// Stands at file scope, which is why the unnamed namespace closes before it and reopens after it.
// The class adds no event handlers of its own, so nothing comes between the two macros.
ZK_CLASS_DECLARATION(zkEntity, CarrierRider)
ZK_END_CLASS

namespace {

using namespace worldpieces;

// Carriers and riders start at the same origin by default, the rider's 6-unit box around the
// carrier's 4-unit one, so a passenger is taken on where it stands.
class AnimCarriers : public WorldPiecesTest {
protected:
    void SetUp() override {
        WorldPiecesTest::SetUp();
        // Two move variants for the rotation test, both from the same anim file, so a switch
        // between them changes the anim's name but not its motion. The model has to be known
        // before Begin().
        pieceDecls.AddModelDef("blob_moves", "{ mesh models/blob.md5mesh\n"
                                             "  anim initial models/blob_initial.md5anim\n"
                                             "  anim move models/blob_move.md5anim\n"
                                             "  anim move2 models/blob_move.md5anim\n}");
        Begin();
    }

    wqAnimDriven* Carrier(const Keys& extra = {}) {
        Keys keys = {{"model", "blob"}, {"origin", "60 30 20"}, {"mins", "-2 -2 -2"}, {"maxs", "2 2 2"}};
        // Extra keys go after the defaults, so a repeated key such as "model" in the move-cycle
        // test relies on the later entry winning.
        keys.insert(keys.end(), extra.begin(), extra.end());
        return Spawn<wqAnimDriven>(keys);
    }
    CarrierRider* SpawnRider(const char* name, const char* origin = "60 30 20") {
        return Spawn<CarrierRider>({{"name", name}, {"origin", origin}, {"mins", "-3 -3 -3"}, {"maxs", "3 3 3"}});
    }
    // A zeroed trace with just the two fields these tests need: a fraction under 1, which marks a
    // hit, and the number of the entity that was hit.
    static traceResult_t HitOn(int entityNum) {
        traceResult_t trace{};
        trace.fraction = 0.5f;
        trace.c.entityNum = entityNum;
        return trace;
    }
};

TEST_F(AnimCarriers, EachAxisScaleIsADrawClampedToTheMinimumAndNeverAboveOne) {
    // The last two columns are the bounds each axis must keep. A maximum of 2 still has to give
    // values below 1, hence 0.99999; a maximum of 0.6 is kept as it is; and 1 to 3 leaves nothing
    // but 1.
    const struct {
        const char* min;
        const char* max;
        float low;
        float high;
    } ranges[] = {
        {"1.0", "1.0", 1.0f, 1.0f},
        {"0.5", "2", 0.5f, 0.99999f},
        {"0.2", "0.6", 0.2f, 0.6f},
        {"1", "3", 1.0f, 1.0f},
    };
    for (const auto& range : ranges) {
        bool sawInside = false;
        // Twenty carriers with three axes each give 60 draws per range, enough for at least one to
        // land strictly between the bounds. No frame runs in the loop, so the removal of carriers
        // without a passenger plays no part.
        for (int i = 0; i < 20; i++) {
            wqAnimDriven* carrier = Carrier({{"delta_scale_min", range.min}, {"delta_scale_max", range.max}});
            const zkVec3& scale = carrier->GetDeltaScale();
            for (int axis = 0; axis < 3; axis++) {
                EXPECT_GE(scale[axis], range.low) << range.min << ".." << range.max;
                EXPECT_LE(scale[axis], range.high) << range.min << ".." << range.max;
                sawInside = sawInside || (scale[axis] > range.low && scale[axis] < range.high);
            }
            delete carrier;
        }
        // Works both ways: a real range must show a value strictly inside it, while 1 to 1 has no
        // inside, so there the flag must stay false.
        EXPECT_EQ(sawInside, range.low < range.high) << "draws, not a constant: " << range.min;
    }
    // Never spawned, so no key has been read: the scale checked here can only come from the
    // constructor.
    wqAnimDriven unspawned;
    EXPECT_EQ(unspawned.GetDeltaScale(), zkVec3(1, 1, 1)) << "defined from construction";
}

TEST_F(AnimCarriers, ASolidCarrierKeepsItsShapesContentsAndANonSolidOneIsEmpty) {
    const struct {
        const char* solid;
        bool takesDamage;
        int contents;
    } cases[] = {
        {"1", true, zkClipModel::CONTENTS_DEFAULT},
        {"0", false, 0},
    };
    for (const auto& c : cases) {
        wqAnimDriven* carrier = Carrier({{"solid", c.solid}});
        EXPECT_EQ(carrier->entityFlags.takedamage, c.takesDamage) << c.solid;
        // The carrier must move by the delta physics object it owns, hence a comparison of
        // addresses and not of values.
        EXPECT_EQ(carrier->GetPhysics(), &carrier->GetDeltaPhysics()) << c.solid;
        EXPECT_EQ(carrier->GetDeltaPhysics().GetContents(), c.contents) << "solid " << c.solid;
        delete carrier;
    }
    // Without a box of its own (as the data set's carrier is placed) it takes the clip world's default box, which
    // stays empty too: it is no invisible solid block.
    wqAnimDriven* boxless = Spawn<wqAnimDriven>({{"model", "blob"}, {"origin", "60 30 20"}});
    // Spawned directly because Carrier() would add a box. It has no "solid" key either, so this
    // also shows that a carrier is non-solid by default.
    EXPECT_EQ(boxless->GetDeltaPhysics().GetContents(), 0);
    delete boxless;
}

TEST_F(AnimCarriers, AfterTheInitialAnimTheMoveCycleRotatesAmongItsVariants) {
    const struct {
        const char* model;
        bool rotates;
    } cases[] = {{"blob", false}, {"blob_moves", true}};
    for (const auto& c : cases) {
        wqAnimDriven* carrier = Carrier({{"model", c.model}});
        // Two 16 ms frames past the end of the initial anim, by when the move cycle must have
        // taken over.
        RunFor(INITIAL_MS + 32);
        const auto& blend = static_cast<const wqAnimBlend&>(*carrier->animator.CurrentAnim(ANIMCHANNEL_ALL));
        EXPECT_STREQ(blend.AnimName(), "move") << c.model;
        // A rotate time in the future means another switch is due. With its single move anim
        // "blob" has nothing to switch to, so its time must not lie ahead.
        EXPECT_EQ(blend.cycleRotateTime > gameLocal.time, c.rotates) << c.model;
        delete carrier;
    }
}

TEST_F(AnimCarriers, ThePassengerRidesTheAnimsRootMotionTurnedIntoTheCarriersFacing) {
    // At yaw 0 forward is +x and at 90 it is +y, so root motion applied without turning it would
    // pass the first round and fail the second.
    for (float yaw : {0.0f, 90.0f}) {
        SCOPED_TRACE(yaw);
        const std::string angle = std::to_string(yaw);
        wqAnimDriven* carrier = Carrier();
        // The angle is given to the rider and not to the carrier, so any turn the carrier shows
        // must have come from its passenger.
        CarrierRider* rider = Spawn<CarrierRider>({{"name", yaw == 0.0f ? "rider0" : "rider90"}, {"origin", "60 30 20"},
                                                   {"angle", angle.c_str()}, {"mins", "-3 -3 -3"}, {"maxs", "3 3 3"}});
        carrier->SetPassenger(rider, true);
        EXPECT_TRUE(carrier->GetPhysics()->GetAxis()[0].Compare(rider->GetPhysics()->GetAxis()[0], 1e-5f))
            << "the carrier takes its passenger's pose";
        EXPECT_EQ(rider->GetBindMaster(), carrier);
        EXPECT_TRUE(carrier->entityFlags.takedamage);
        // Runs past the initial anim before the start positions are taken, so that only the move
        // cycle is measured.
        RunFor(INITIAL_MS + 48);
        const zkVec3 start = carrier->GetPhysics()->GetOrigin();
        const zkVec3 riderStart = rider->GetPhysics()->GetOrigin();
        RunFor(500);
        const zkVec3 moved = carrier->GetPhysics()->GetOrigin() - start;
        const zkVec3 forward = zkAngles(0.0f, yaw, 0.0f).ToForward();
        // The dot product is the distance along the facing; half of MOVE_TRAVEL is expected for
        // the 500 ms run. The next check takes that part away, and what is left, sideways or
        // vertical drift, must be near zero.
        EXPECT_NEAR(moved * forward, MOVE_TRAVEL * 0.5f, 3.0f) << moved.ToString(2);
        EXPECT_NEAR((moved - forward * (moved * forward)).Length(), 0.0f, 0.5f) << moved.ToString(2);
        EXPECT_TRUE((rider->GetPhysics()->GetOrigin() - riderStart).Compare(moved, 0.5f)) << "carried along";
        // Copied now because the carrier is about to remove itself; after that its pointer must
        // not be used and only a lookup by name can tell that it is gone.
        const std::string carrierName = carrier->GetName();
        delete rider;
        Frame();
        Frame();
        EXPECT_EQ(gameLocal.FindEntity(carrierName.c_str()), nullptr) << "a carrier that lost its passenger goes";
    }
}

TEST_F(AnimCarriers, ASecondPassengerIsRefusedWithAWarningAndTheFirstStays) {
    wqAnimDriven* carrier = Carrier({{"name", "carrier"}});
    CarrierRider* first = SpawnRider("first");
    CarrierRider* second = SpawnRider("second", "90 30 20");
    carrier->SetPassenger(first, true);
    // Counted after the first passenger was accepted, so exactly one more warning has to come from
    // the second.
    const size_t warnings = Warnings().size();
    carrier->SetPassenger(second, true);
    ASSERT_EQ(Warnings().size(), warnings + 1);
    EXPECT_NE(Warnings().back().find("tried to add passenger second but already had first"), std::string::npos)
        << Warnings().back();
    // Null does not release the passenger: it is refused like any other second passenger and
    // reported as "NULL".
    carrier->SetPassenger(nullptr, false);
    EXPECT_NE(Warnings().back().find("passenger NULL but already had first"), std::string::npos);
    EXPECT_EQ(carrier->GetPassenger(), first);
    EXPECT_EQ(first->GetBindMaster(), carrier);
    EXPECT_EQ(second->GetBindMaster(), nullptr);
}

TEST_F(AnimCarriers, ACarrierWithoutAPassengerForASecondRemovesItselfWithAWarning) {
    wqAnimDriven* carrier = Carrier({{"name", "lonely"}});
    const int spawned = gameLocal.time;
    // One frame short of the deadline. The later run goes three frames past it, so the removal is
    // pinned to the second itself.
    RunUntil(spawned + 1000 - 16);
    EXPECT_EQ(gameLocal.FindEntity("lonely"), carrier) << "waits a full second";
    const size_t warnings = Warnings().size();
    RunUntil(spawned + 1000 + 48);
    EXPECT_EQ(gameLocal.FindEntity("lonely"), nullptr);
    ASSERT_GT(Warnings().size(), warnings);
    // The old count is the index of the first new warning, so anything logged after the removal
    // message does no harm.
    EXPECT_NE(Warnings()[warnings].find("wqAnimDriven lonely existed for a second w/out a passenger.  Removing."),
              std::string::npos)
        << Warnings()[warnings];
}

TEST_F(AnimCarriers, APassengerRefusingAHitKeepsTheCarrierFlyingAndAcceptingOneDropsIt) {
    wqAnimDriven* carrier = Carrier({{"name", "carrier"}});
    CarrierRider* rider = SpawnRider("rider");
    carrier->SetPassenger(rider, false);
    rider->accepts = false;
    // Collide() hands the hit to the passenger and returns its answer. The count of 1 below shows
    // that the passenger was asked once, and the bind that a refusal changes nothing.
    EXPECT_FALSE(carrier->Collide(HitOn(WORLD_ENTITY_NUMBER), zkVec3(10, 0, 0)));
    EXPECT_EQ(rider->offered, 1);
    EXPECT_EQ(rider->GetBindMaster(), carrier);
    RunFor(100);
    EXPECT_EQ(gameLocal.FindEntity("carrier"), carrier);
    rider->accepts = true;
    // Acceptance takes effect within the call: the passenger is unbound, and the carrier loses its
    // contents and takes no more damage. The carrier itself goes only in the next frame, so its
    // pointer still holds for the checks before Frame().
    EXPECT_TRUE(carrier->Collide(HitOn(WORLD_ENTITY_NUMBER), zkVec3(10, 0, 0)));
    EXPECT_EQ(rider->GetBindMaster(), nullptr) << "dropped";
    EXPECT_FALSE(carrier->entityFlags.takedamage);
    EXPECT_EQ(carrier->GetPhysics()->GetContents(), 0);
    Frame();
    EXPECT_EQ(gameLocal.FindEntity("carrier"), nullptr);
    EXPECT_EQ(gameLocal.FindEntity("rider"), rider) << "the passenger stays";
}

TEST_F(AnimCarriers, WithoutProjectileCollisionOnlyHitsOnNonProjectilesCount) {
    wqAnimDriven* every = Carrier({{"name", "every"}});
    wqAnimDriven* picky = Carrier({{"name", "picky"}, {"projectile_collision", "0"}});
    zkEntity* wall = SpawnRider("wall", "0 0 0");
    // A base zkProjectile and not a wqProjectile, so the filter has to recognise the base class.
    zkEntity* shot =
        Spawn<zkProjectile>({{"name", "shot"}, {"origin", "0 40 40"}, {"mins", "-1 -1 -1"}, {"maxs", "1 1 1"}});
    // With "projectile_collision" 0 a hit counts only if it names an entity that is no projectile.
    // The world is one, but NO_ENTITY_NUMBER and the unused slot 1000 have no entity behind them
    // and are refused. The default carrier takes all five.
    const struct {
        int entityNum;
        bool everyAllows;
        bool pickyAllows;
    } hits[] = {
        {wall->entityNumber, true, true},
        {shot->entityNumber, true, false},
        {WORLD_ENTITY_NUMBER, true, true},
        {NO_ENTITY_NUMBER, true, false},
        {1000, true, false},
    };
    for (const auto& hit : hits) {
        EXPECT_EQ(every->AllowCollision(HitOn(hit.entityNum)), hit.everyAllows) << hit.entityNum;
        EXPECT_EQ(picky->AllowCollision(HitOn(hit.entityNum)), hit.pickyAllows) << hit.entityNum;
    }
}

TEST_F(AnimCarriers, AProjectileRidesTheDriverItSpawns) {
    auto* shot =
        Spawn<wqProjectile>({{"name", "shot"}, {"origin", "60 30 20"}, {"mins", "-1 -1 -1"}, {"maxs", "1 1 1"}});
    shot->Event_SpawnDriverLocal("projectile_driver");
    zkEntity* driver = shot->GetDriver();
    ASSERT_TRUE(driver != nullptr && driver->IsType(wqAnimDriven::Type));
    EXPECT_EQ(static_cast<wqAnimDriven*>(driver)->GetPassenger(), shot);
    EXPECT_EQ(shot->GetBindMaster(), driver);
    // Longer than the second after which a carrier without a passenger removes itself, so the bond
    // made by the event must count as a passenger.
    RunFor(1500);
    EXPECT_EQ(shot->GetDriver(), driver) << "a carrier with its passenger stays";
}

TEST_F(AnimCarriers, ACarrierComesBackFromALoadedSaveWithItsPassengerAndAScale) {
    // The range matters: the loaded scale must lie in 0.5 to below 1, so a scale left at the
    // constructor's 1, 1, 1 would be noticed.
    wqAnimDriven* carrier = Carrier({{"name", "carrier"}, {"delta_scale_min", "0.5"}, {"delta_scale_max", "2"}});
    CarrierRider* rider = SpawnRider("rider");
    carrier->SetPassenger(rider, true);
    RunFor(INITIAL_MS + 48);
    ASSERT_EQ(SaveAndLoad(), "");
    // Looked up by name, since the load rebuilds the entities and the pointers taken before it no
    // longer stand for them.
    auto* back = static_cast<wqAnimDriven*>(gameLocal.FindEntity("carrier"));
    ASSERT_TRUE(back != nullptr && back->IsType(wqAnimDriven::Type));
    EXPECT_EQ(back->GetPassenger(), gameLocal.FindEntity("rider"));
    // The physics pointer must lead to the loaded carrier's own object again, or the carrier would
    // not move by its anim.
    EXPECT_EQ(back->GetPhysics(), &back->GetDeltaPhysics());
    for (int axis = 0; axis < 3; axis++) {
        EXPECT_GE(back->GetDeltaScale()[axis], 0.5f);
        EXPECT_LT(back->GetDeltaScale()[axis], 1.0f);
    }
    const zkVec3 start = back->GetPhysics()->GetOrigin();
    RunFor(500);
    EXPECT_GT((back->GetPhysics()->GetOrigin() - start).x, 5.0f) << "keeps flying after the load";
    const size_t warnings = Warnings().size();
    // With the 500 ms before, two seconds pass after the load, well over the one-second limit. An
    // unchanged warning count shows that the passenger was restored in time to stop the removal.
    RunFor(1500);
    EXPECT_EQ(gameLocal.FindEntity("carrier"), back) << "had its passenger: no lonely removal";
    EXPECT_EQ(Warnings().size(), warnings);
}

}  // namespace
