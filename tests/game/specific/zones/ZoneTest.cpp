// The zone base on the hall map: its membership table over frames (entered
// once, inside every frame, left once), entities that stop being accepted,
// "disable" and "enable", an entity removed and its number reused within a
// frame, what the filter never takes, the abstract class, and its state
// through a save and a hostile save.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/world/Trigger.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/zones/GravityZones.h"
#include "tests/game/specific/zones/ZoneFixture.h"

// A zone that notes every call it receives, and refuses the entity numbers it is told to.
class ZoneProbe : public wqZone {
    // The probe turns each callback into a line of text such as "enter a", so a test can compare a
    // whole frame with a list of strings.
    ZK_CLASS_PROTOTYPE(ZoneProbe)

public:
    void EntityEntered(zkEntity* entity) override { log.push_back("enter " + std::string(entity->GetName())); }
    void EntityLeft(zkEntity* entity) override { log.push_back("left " + std::string(entity->GetName())); }
    void EntityInside(zkEntity* entity) override { log.push_back("inside " + std::string(entity->GetName())); }
    void ZoneEmptied() override { log.push_back("emptied"); }
    // The base filter runs first and short-circuits, so a null entity is refused there and its
    // entityNumber is not read here. A number added to refused makes a zone drop an entity that
    // has not moved.
    bool AcceptsEntity(zkEntity* entity) override {
        return wqZone::AcceptsEntity(entity) && refused.count(entity->entityNumber) == 0;
    }

    std::vector<std::string> log;
    std::set<int> refused;
};

ZK_CLASS_DECLARATION(wqZone, ZoneProbe)
ZK_END_CLASS

namespace {

using triggertest::TriggerBox;

// The phase of a call within one update: leave calls, then enter calls, then inside calls.
int Phase(const std::string& call) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. "emptied" matches none of the three prefixes and gets 3, so it has to come last in a
    // frame.
    if (call.rfind("left", 0) == 0) {
        return 0;
    }
    if (call.rfind("enter", 0) == 0) {
        return 1;
    }
    return call.rfind("inside", 0) == 0 ? 2 : 3;
}

class Zones : public zonetest::ZoneWorld {
protected:
    // The keys are extra spawn arguments for the zone. The returned pointer belongs to the running
    // map; after a load or a new SetUp the probe has to be looked up or started again.
    ZoneProbe* StartProbe(zonetest::KeyList keys = {}) {
        StartZoneMap({{"zone_probe", "probe", TriggerBox(), std::move(keys)}});
        return Named<ZoneProbe>("probe");
    }

    // The calls of one frame; fails unless they come phase by phase. Sorted within each phase,
    // since the touch query's order among several entities is the clip world's.
    static std::vector<std::string> FrameCalls(ZoneProbe* probe) {
        // Clearing first drops the calls of spawning and of earlier steps, so the result holds
        // those of exactly one Step.
        probe->log.clear();
        Step();
        std::vector<std::string> calls = probe->log;
        // The phase check looks at the raw order. It has to come before the sort below, which
        // would put any wrong order right and hide it.
        EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end(),
                                   [](const std::string& a, const std::string& b) { return Phase(a) < Phase(b); }))
            << testing::PrintToString(calls);
        std::stable_sort(calls.begin(), calls.end(), [](const std::string& a, const std::string& b) {
            return Phase(a) != Phase(b) ? Phase(a) < Phase(b) : a < b;
        });
        return calls;
    }
};

using Calls = std::vector<std::string>;

TEST_F(Zones, EntitiesWalkingThroughAreEnteredOnceInsideEveryFrameAndLeftOnce) {
    ZoneProbe* probe = StartProbe();
    zkEntity* a = SpawnCrate("a", OutsideBox());
    zkEntity* b = SpawnCrate("b", OutsideBox());
    // Each row gives the positions for one frame and the calls it must cause. In row 5, for
    // example, a has moved out while b stays, which gives "left a" before "inside b". The first
    // and last rows show that "emptied" comes on every update that ends without an occupant, not
    // just on the one in which the last occupant left.
    const struct {
        bool aInside;
        bool bInside;
        Calls calls;
    } frames[] = {
        {false, false, {"emptied"}},
        {true, false, {"enter a", "inside a"}},
        {true, true, {"enter b", "inside a", "inside b"}},
        {true, true, {"inside a", "inside b"}},
        {false, true, {"left a", "inside b"}},
        {false, false, {"left b", "emptied"}},
        {false, false, {"emptied"}},
    };
    int frame = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(frame++);
        // Both crates are moved before the step, so the update sees their new places at once. The
        // 20 units along x keep b off the spot where a stands.
        a->SetOrigin(f.aInside ? InsideBox() : OutsideBox());
        b->SetOrigin(f.bInside ? InsideBox() + zkVec3(20, 0, 0) : OutsideBox());
        EXPECT_EQ(FrameCalls(probe), f.calls);
    }
    EXPECT_EQ(probe->GetOccupants().Num(), 0);
}

TEST_F(Zones, TheGameFrameRunsTheUpdateOfAThinkingZone) {
    ZoneProbe* probe = StartProbe();
    zkEntity* a = SpawnCrate("a", InsideBox());
    EXPECT_TRUE(probe->IsActive());
    // This test goes through Frame instead of calling Step, so it fails if the zone is not
    // thinking, even when the update itself works.
    Frame();
    // The log has not been cleared since the zone was started, so the call is searched for instead
    // of comparing the whole list.
    EXPECT_NE(std::find(probe->log.begin(), probe->log.end(), "enter a"), probe->log.end())
        << testing::PrintToString(probe->log);
    ASSERT_EQ(probe->GetOccupants().Num(), 1);
    EXPECT_EQ(probe->GetOccupants()[0], a->entityNumber);
}

TEST_F(Zones, AnEntityNoLongerAcceptedIsLeftAndEnteredAgainOnceAcceptedAgain) {
    ZoneProbe* probe = StartProbe();
    zkEntity* a = SpawnCrate("a", InsideBox());
    EXPECT_EQ(FrameCalls(probe), (Calls{"enter a", "inside a"}));
    // The crate stays where it is and just the filter's answer changes. The zone must therefore
    // ask the filter again for entities it already holds, and the next frame shows that the leave
    // call is not repeated.
    probe->refused.insert(a->entityNumber);
    EXPECT_EQ(FrameCalls(probe), (Calls{"left a", "emptied"}));
    EXPECT_EQ(FrameCalls(probe), (Calls{"emptied"}));
    probe->refused.clear();
    EXPECT_EQ(FrameCalls(probe), (Calls{"enter a", "inside a"}));
}

TEST_F(Zones, DisableLeavesEveryOccupantAtOnceAndEnableEntersThoseStillInside) {
    ZoneProbe* probe = StartProbe();
    zkEntity* a = SpawnCrate("a", InsideBox());
    SpawnCrate("b", InsideBox() + zkVec3(20, 0, 0));
    SpawnCrate("c", InsideBox() + zkVec3(-20, 0, 0));
    Step();
    ASSERT_EQ(probe->GetOccupants().Num(), 3);

    probe->log.clear();
    // No Step follows the event before the log is read, so the three leave calls must come from
    // within the event itself. No "emptied" is expected here, because that call belongs to an
    // update.
    probe->ProcessEvent(&EV_Disable);
    std::vector<std::string> left = probe->log;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (Calls{"left a", "left b", "left c"}));
    EXPECT_EQ(probe->GetOccupants().Num(), 0);
    EXPECT_EQ(probe->thinkFlags & THINK_GENERAL, 0) << "a disabled zone stops thinking";
    // With its contents at 0 the zone's clip model no longer matches any contents mask.
    EXPECT_EQ(probe->GetPhysics()->GetContents(-1), 0);

    // Moving a out while the zone is disabled shows that enabling starts from an empty table: b
    // and c are entered anew, and a gets neither an enter nor a second leave call.
    a->SetOrigin(OutsideBox());
    probe->ProcessEvent(&EV_Enable);
    EXPECT_NE(probe->thinkFlags & THINK_GENERAL, 0);
    EXPECT_EQ(FrameCalls(probe), (Calls{"enter b", "enter c", "inside b", "inside c"}));
}

TEST_F(Zones, ARemovedOccupantIsDroppedSilentlyAndItsNumberCarriesOnForAReplacement) {
    // The table holds entity numbers, so a replacement with the same number takes over the old
    // membership. Inside the zone, c gets "inside c" without an enter call; outside, it gets the
    // leave call for an entry that a made. With no replacement the number is dropped without a
    // leave call.
    const struct {
        const char* name;
        bool replaced;
        bool replacementInside;
        Calls calls;
    } cases[] = {
        {"removed alone", false, false, {"emptied"}},
        {"replaced by one inside", true, true, {"inside c"}},
        {"replaced by one outside", true, false, {"left c", "emptied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZoneProbe* probe = StartProbe();
        zkEntity* a = SpawnCrate("a", InsideBox());
        Step();
        const int number = a->entityNumber;
        // The delete and the respawn happen with no step between them, so the zone gets no update
        // in which the number is free.
        delete a;
        if (c.replaced) {
            zkDict args;
            args.Set("classname", "crate");
            args.Set("name", "c");
            // This asks for the freed number explicitly; the assertion below makes sure it was
            // granted, since the case means nothing with another number.
            args.Set("spawn_entnum", std::to_string(number).c_str());
            args.Set("origin", (c.replacementInside ? InsideBox() : OutsideBox()).ToString());
            zkEntity* replacement = nullptr;
            ASSERT_TRUE(gameLocal.SpawnEntityDef(args, &replacement));
            ASSERT_EQ(replacement->entityNumber, number);
        }
        EXPECT_EQ(FrameCalls(probe), c.calls);
        // Each case needs a fresh world. The loop ends on SetUp because the test framework calls
        // TearDown once more after the test body.
        TearDown();
        SetUp();
    }
}

TEST_F(Zones, TheFilterNeverTakesTheZoneItselfNorEntitiesOfStaticPhysics) {
    ZoneProbe* probe = StartProbe();
    RecordingTarget* still = SpawnToucher("still", "info_plain", zkVec3(150, 0, 1));
    zkEntity* crate = SpawnCrate("a", InsideBox());
    EXPECT_FALSE(probe->AcceptsEntity(nullptr));
    EXPECT_FALSE(probe->AcceptsEntity(probe));
    EXPECT_FALSE(probe->AcceptsEntity(still)) << "static physics";
    EXPECT_TRUE(probe->AcceptsEntity(crate));
    EXPECT_EQ(FrameCalls(probe), (Calls{"enter a", "inside a"})) << "the static box touches the zone too";
}

TEST_F(Zones, TheAbstractZonesWarnAndMakeNoEntity) {
    StartProbe();
    for (const zkTypeRecord* type : {&wqZone::Type, &wqGravityZoneBase::Type}) {
        SCOPED_TRACE(type->classname);
        // The number of warnings so far is kept, so that warnings from starting the map are not
        // taken for those of this spawn.
        const size_t mark = TestHost().common.warnings.size();
        EXPECT_EQ(gameLocal.SpawnEntityType(*type, nullptr), nullptr);
        const std::vector<std::string> warnings = triggertest::WarningsSince(mark);
        ASSERT_FALSE(warnings.empty());
        EXPECT_NE(warnings[0].find(std::string("Cannot instanciate abstract class ") + type->classname + "."),
                  std::string::npos)
            << warnings[0];
    }
}

TEST_F(Zones, DeactivationStopsTheUpdatesWithoutLeaveCallsUntilATouchWakesTheZone) {
    ZoneProbe* probe = StartProbe();
    SpawnCrate("a", InsideBox());
    Step();
    probe->log.clear();
    // Unlike "disable", this event keeps the occupant in the table: the step adds no calls and the
    // count stays 1.
    probe->ProcessEvent(&EV_WqDeactivatezone);
    EXPECT_FALSE(probe->IsTriggered());
    Step();
    EXPECT_TRUE(probe->log.empty()) << testing::PrintToString(probe->log);
    EXPECT_EQ(probe->GetOccupants().Num(), 1);
    // The touch wakes the zone even without an entity or a trace. As the table was kept, the next
    // frame gives "inside a" and no second enter call.
    probe->Event_Touch(nullptr, nullptr);
    EXPECT_TRUE(probe->IsTriggered());
    EXPECT_EQ(FrameCalls(probe), (Calls{"inside a"}));
}

TEST_F(Zones, OccupantsAndMarginSurviveASaveSoAStayingEntityIsNotEnteredAgain) {
    ZoneProbe* probe = StartProbe();
    SpawnCrate("a", InsideBox());
    // 4.5 has an exact binary form, so the value can be compared for equality after the load.
    probe->SetBoundsMargin(4.5f);
    Step();
    SaveAndLoad();
    // Loading replaces the entities, so the zone is found again by name and the old pointer is not
    // used any more.
    ZoneProbe* loaded = Named<ZoneProbe>("probe");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetBoundsMargin(), 4.5f);
    ASSERT_EQ(loaded->GetOccupants().Num(), 1);
    EXPECT_EQ(loaded->GetOccupants()[0], Named("a")->entityNumber);
    EXPECT_EQ(FrameCalls(loaded), (Calls{"inside a"}));
}

TEST_F(Zones, AHostileOccupantCountOrNumberFailsTheRestore) {
    ZoneProbe* probe = StartProbe();
    // The first two cases give a count far beyond the one number that follows it; the last two
    // give a plausible count with a number that is negative or far too large (1 << 20 is 1048576).
    const struct {
        int count;
        int number;
    } cases[] = {{1 << 30, 1}, {4097, 1}, {1, -5}, {1, 1 << 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + std::to_string(c.number));
        zkFile_Memory file("zone");
        {
            zkSaveGame save(&file);
            save.WriteInt(c.count);
            save.WriteInt(c.number);
            save.WriteFloat(0.0f);
        }
        zkFile_Memory in("zone", file.GetDataPtr(), file.Length());
        zkRestoreGame restore(&in);
        EXPECT_THROW(probe->Restore(&restore), zkException);
    }
}

}  // namespace
