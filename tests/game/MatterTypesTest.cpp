// Matter types: an entity's "matter" key by name, "none" and unknown names
// read as metal, keys per matter, the per-matter event lists, the debug
// line, and the entity a trace names.

#include <gtest/gtest.h>

#include <string>

#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/MatterTypes.h"
#include "game/gamesys/Event.h"
#include "game/standins/Entity.h"
#include "tests/game/GameTestFixture.h"

namespace {

// The event list below finds these by prefix and matter name, so the list for matterprobe matches
// "<matterprobe_glass>" to glass. Namespace scope has them constructed before any test body builds
// that list.
const zkEventDef EV_MatterProbeMetal("<matterprobe_metal>");
const zkEventDef EV_MatterProbeGlass("<matterprobe_glass>");
const zkEventDef EV_MatterProbeChaff("<matterprobe_chaff>");

using MatterTypes = GameTest;

TEST_F(MatterTypes, AnEntitysMatterKeyNamesItsTypeAndNoneReadsAsMetal) {
    struct Case {
        const char* matter;
        int type;
    };
    // Mixed case shows that the lookup ignores case. The name none sits at index 0 of the table,
    // yet it must come back as 1, like a name the table lacks or an empty one.
    const Case cases[] = {{"Flesh", 3}, {"GLASS", 7}, {"chaff", 14}, {"none", 1}, {"velvet", 1}, {"", 1}};
    for (const Case& c : cases) {
        zkEntity ent;
        ent.spawnArgs.Set("matter", c.matter);
        EXPECT_EQ(gameLocal.GetMatterType(&ent, nullptr, nullptr), c.type) << c.matter;
    }
    zkEntity plain;
    EXPECT_EQ(gameLocal.GetMatterType(&plain, nullptr, nullptr), 1) << "no key and no material";
    EXPECT_EQ(gameLocal.GetMatterType(nullptr, nullptr, nullptr), 1);
}

TEST_F(MatterTypes, NamesAndKeysFollowTheTable) {
    EXPECT_STREQ(wqGameLocal::MatterName(0), "none");
    EXPECT_STREQ(wqGameLocal::MatterName(9), "wallwalk");
    EXPECT_STREQ(wqGameLocal::MatterName(14), "chaff");
    // The key is the prefix, an underscore and the name at that index.
    EXPECT_STREQ(wqGameLocal::MatterKey("snd_footstep", 2), "snd_footstep_stone");
    EXPECT_STREQ(wqGameLocal::MatterKey("snd_impact", 10), "snd_impact_altmetal");
}

TEST_F(MatterTypes, EventListsHoldTheDefinedEventOfEachMatterInItsPlace) {
    const wqMatterEventList list("matterprobe");
    // This is an ASSERT because the checks below index up to 14 and must not read past a shorter
    // list.
    ASSERT_EQ(list.Num(), MATTER_TYPE_COUNT);
    EXPECT_EQ(list[0], nullptr) << "no event for none";
    EXPECT_EQ(list[1], &EV_MatterProbeMetal);
    EXPECT_EQ(list[7], &EV_MatterProbeGlass);
    EXPECT_EQ(list[14], &EV_MatterProbeChaff);
    EXPECT_EQ(list[3], nullptr);
    // The module's own lists have their places too, whatever events exist yet.
    EXPECT_EQ(matterCollisionEvents.Num(), MATTER_TYPE_COUNT);
    EXPECT_EQ(matterCollisionAllowEvents[0], nullptr);
}

TEST_F(MatterTypes, TheDebugLineNamesTheTagTypeAndEntity) {
    ScopedCVarValue debug(g_debugmatter, 1);
    zkEntity ent;
    ent.name = "crate";
    ent.spawnArgs.Set("matter", "wood");
    gameLocal.GetMatterType(&ent, nullptr, "hit");
    // An empty tag prints nothing even with the cvar on: the exact comparison below leaves room
    // for the first call's line only.
    gameLocal.GetMatterType(&ent, nullptr, "");
    EXPECT_EQ(TestHost().common.Output(), "hit: [wood] ent=[crate] mat=[none]\n");
}

TEST_F(MatterTypes, TheTraceEntityIsTheNamedSlotsEntityOrNone) {
    zkEntity ent;
    ent.entityNumber = 40;
    gameLocal.entities[40] = &ent;
    traceResult_t trace{};
    // Slot 41 is in range but empty; the other three numbers lie outside the table, and must give
    // null instead of being used as an index.
    for (int number : {40, 41, -1, ENTITY_SLOT_COUNT, 1 << 30}) {
        trace.c.entityNum = number;
        EXPECT_EQ(gameLocal.GetTraceEntity(trace), number == 40 ? &ent : nullptr) << number;
    }
    trace.c.entityNum = 40;
    ent.spawnArgs.Set("matter", "stone");
    EXPECT_EQ(gameLocal.GetMatterTypeForTrace(trace, nullptr), 2);
    // The entity is a local, so its slot has to be emptied by hand before it goes out of scope, or
    // the table would keep a dangling pointer. The checks above are EXPECTs, which do not leave
    // the test, so this runs even after a failure.
    gameLocal.entities[40] = nullptr;
    ent.entityNumber = NO_ENTITY_NUMBER;
}

TEST_F(MatterTypes, AKeyTipForNoBindingLeavesTheOutputsAlone) {
    zkStr material = "kept";
    zkStr text = "kept";
    bool wide = true;
    // Without a binding nothing is written, so the preset values must survive; with one, both
    // strings are overwritten.
    gameLocal.GetKeyTip(nullptr, material, text, wide);
    EXPECT_STREQ(material.c_str(), "kept");
    EXPECT_TRUE(wide);
    gameLocal.GetKeyTip("_attack", material, text, wide);
    EXPECT_STREQ(material.c_str(), "") << "the engine's answer, empty from the test host";
    EXPECT_STREQ(text.c_str(), "");
}

}  // namespace
