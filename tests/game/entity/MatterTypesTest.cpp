// Matter types: an entity's "matter" key by name, "none" and unknown names
// read as metal, keys per matter, the per-matter event lists, the debug
// line, and the entity a trace names. Key tips written into a GUI's state.

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/text/LangDict.h"
#include "framework/decl/types/DeclSkin.h"
#include "framework/TraceResult.h"
#include "game/GameCVars.h"
#include "game/entity/MatterTypes.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/MaterialStorage.h"
#include "tests/game/support/QuietGui.h"
#include "ui/UserInterface.h"

namespace {

// List building looks events up by name, so these must be registered before a wqMatterEventList is
// made. Their names follow the pattern "<" + prefix + "_" + matter + ">", here with the prefix
// "matterprobe". Matters without such an event keep a null place in the list.
const zkEventDef EV_MatterProbeMetal("<matterprobe_metal>");
const zkEventDef EV_MatterProbeGlass("<matterprobe_glass>");
const zkEventDef EV_MatterProbeChaff("<matterprobe_chaff>");

using MatterTypes = GameTest;

// A GUI that notes every state variable set on it, in order.
class StateRecordingGui : public QuietGui {
public:
    // Strings and bools go into this one list as "name=value", so a test can compare the order
    // across both setters.
    std::vector<std::string> sets;

    const char* Name() const override { return "guis/keytip.gui"; }
    // The value is appended to a std::string, so it must not be null; an empty text has to arrive
    // as "".
    void SetStateString(const char* name, const char* value) override {
        sets.push_back(std::string(name) + "=" + value);
    }
    void SetStateBool(const char* name, bool value) override {
        sets.push_back(std::string(name) + (value ? "=true" : "=false"));
    }
};

// The engine's key-tip answer for every binding, counting the questions.
class KeyTipCommon : public zkTestCommon {
public:
    int asked = 0;
    // Writes up to 256 bytes, terminator included, into each text buffer, so the caller has to
    // provide that much room. Answering true for wide lets a test tell an engine answer from the
    // false that SetGuiKeyTip sets when it has not asked.
    void GetKeyTipForBinding(const char*, char* materialName, char* keyText, bool* wide) override {
        asked++;
        std::snprintf(materialName, 256, "%s", "gfx/keys/mouse1");
        std::snprintf(keyText, 256, "%s", "MOUSE1");
        *wide = true;
    }
};

// Puts a key-tip answering engine in place of the test host's for one test.
class ScopedKeyTipCommon {
public:
    // The old pointer is saved before the body replaces it. The engine keeps the address of the
    // language, so the language must be declared before this object and outlive it.
    explicit ScopedKeyTipCommon(zkLangDict& language) : saved(common) {
        engine.languageDict = &language;
        common = &engine;
    }
    // The destructor body runs before the members are destroyed, so common never points at a dead
    // engine.
    ~ScopedKeyTipCommon() { common = saved; }
    KeyTipCommon engine;

private:
    zkCommon* saved;
};

TEST_F(MatterTypes, AnEntitysMatterKeyNamesItsTypeAndNoneReadsAsMetal) {
    struct Case {
        const char* matter;
        int type;
    };
    // Names match whatever their case: "Flesh" gives 3 and "GLASS" gives 7. "none" is in the table
    // at 0, yet the look-up answers 1, the same as for a name the table lacks.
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

// The surface type is four bits, one value more than the table has names: that one reads as metal too.
TEST_F(MatterTypes, AMaterialsSurfaceTypeNamesItsTypeAndOneWithoutANameReadsAsMetal) {
    struct Case {
        int surfaceType;
        int type;
    };
    // The last case sets all four type bits, which gives 15, while the names end at 14, so it
    // falls back to 1. Type 0 falls back the same way.
    const Case cases[] = {{0, 1}, {3, 3}, {14, 14}, {SURF_TYPE_MASK, 1}};
    for (const Case& c : cases) {
        MaterialStorage storage;
        // The extra flag shows that bits outside the type mask are ignored: 3 with SURF_NODAMAGE
        // added still reads as 3.
        const zkMaterial* material = storage.WithFlags(c.surfaceType | SURF_NODAMAGE);
        EXPECT_EQ(gameLocal.GetMatterType(nullptr, material, nullptr), c.type) << c.surfaceType;
    }
}

// Room for a skin of which only the remap list is read, as the game reads the engine's skins.
class SkinStorage {
public:
    // The remap list is the one member constructed in the raw bytes; no zkDeclSkin constructor
    // runs, so there is no valid vtable pointer. The attribute keeps the sanitizer from checking
    // for one when the member is reached through the skin type.
    __attribute__((no_sanitize("vptr"))) SkinStorage() {
        new (&Skin()->mappings) zkList<skinMapping_t>();
    }
    // A byte array destroys nothing by itself, so the list built by placement new has to be
    // destroyed by hand.
    __attribute__((no_sanitize("vptr"))) ~SkinStorage() { Skin()->mappings.~zkList<skinMapping_t>(); }
    // A copy would duplicate the raw bytes of the list, and both destructors would then destroy
    // the same contents.
    SkinStorage(const SkinStorage&) = delete;
    SkinStorage& operator=(const SkinStorage&) = delete;

    // Entries are appended, so the order of calls is the order in which the skin is searched. A
    // null "from" matches any material. The same skin comes back from every call.
    __attribute__((no_sanitize("vptr"))) const zkDeclSkin* Mapping(const zkMaterial* from, const zkMaterial* to) {
        Skin()->mappings.Append({from, to});
        return Skin();
    }

private:
    zkDeclSkin* Skin() { return reinterpret_cast<zkDeclSkin*>(bytes); }
    alignas(zkDeclSkin) unsigned char bytes[sizeof(zkDeclSkin)] = {};
};

// The skin's first entry for the hit material (or for any material) decides; a "matter" key outranks the skin.
TEST_F(MatterTypes, AnEntitysSkinRemapsTheHitMaterialBeforeItsTypeIsRead) {
    MaterialStorage stoneStorage;
    MaterialStorage glassStorage;
    MaterialStorage woodStorage;
    const zkMaterial* stone = stoneStorage.WithFlags(2);
    const zkMaterial* glass = glassStorage.WithFlags(7);
    const zkMaterial* wood = woodStorage.WithFlags(4);
    zkEntity ent;

    SkinStorage everything;
    ent.renderEntity.skinOverride = everything.Mapping(nullptr, glass);
    EXPECT_EQ(gameLocal.GetMatterType(&ent, stone, nullptr), 7) << "an entry for any material";
    EXPECT_EQ(gameLocal.GetMatterType(&ent, nullptr, nullptr), 1) << "no material hit: nothing to remap";

    SkinStorage someOthers;
    // Wood (4) becomes stone (2) through the first entry and the search ends there. Running the
    // result through the list again would go on from stone to glass and give 7.
    someOthers.Mapping(wood, stone);
    ent.renderEntity.skinOverride = someOthers.Mapping(stone, glass);
    EXPECT_EQ(gameLocal.GetMatterType(&ent, stone, nullptr), 7);
    EXPECT_EQ(gameLocal.GetMatterType(&ent, wood, nullptr), 2) << "the first entry that names it, once";
    EXPECT_EQ(gameLocal.GetMatterType(&ent, glass, nullptr), 7) << "a material the skin leaves alone";

    ent.spawnArgs.Set("matter", "flesh");
    EXPECT_EQ(gameLocal.GetMatterType(&ent, stone, nullptr), 3);
    // The entity is declared before the skins and therefore destroyed after them, so it must let
    // go of the skin while that still exists.
    ent.renderEntity.skinOverride = nullptr;
}

TEST_F(MatterTypes, NamesAndKeysFollowTheTable) {
    EXPECT_STREQ(wqGameLocal::MatterName(0), "none");
    EXPECT_STREQ(wqGameLocal::MatterName(9), "wallwalk");
    EXPECT_STREQ(wqGameLocal::MatterName(14), "chaff");
    // The key is the prefix, an underscore and the name at that number: "snd_footstep" with 2
    // gives "snd_footstep_stone".
    EXPECT_STREQ(wqGameLocal::MatterKey("snd_footstep", 2), "snd_footstep_stone");
    EXPECT_STREQ(wqGameLocal::MatterKey("snd_impact", 10), "snd_impact_altmetal");
}

TEST_F(MatterTypes, EventListsHoldTheDefinedEventOfEachMatterInItsPlace) {
    const wqMatterEventList list("matterprobe");
    // The list has a place for each matter, "none" included, so a matter number indexes it
    // directly. Matter 3 has no probe event, so whoever reads the list must expect null.
    ASSERT_EQ(list.Num(), MATTER_TYPE_COUNT);
    EXPECT_EQ(list[0], nullptr) << "no event for none";
    EXPECT_EQ(list[1], &EV_MatterProbeMetal);
    EXPECT_EQ(list[7], &EV_MatterProbeGlass);
    EXPECT_EQ(list[14], &EV_MatterProbeChaff);
    EXPECT_EQ(list[3], nullptr);
    // The module's own lists find the projectile's events, defined after this unit.
    ASSERT_EQ(MatterCollisionEvents().Num(), MATTER_TYPE_COUNT);
    EXPECT_EQ(MatterCollisionAllowEvents()[0], nullptr);
    ASSERT_NE(MatterCollisionEvents()[1], nullptr);
    EXPECT_STREQ(MatterCollisionEvents()[1]->GetName(), "<collision_metal>");
    ASSERT_NE(MatterCollisionAllowEvents()[14], nullptr);
    EXPECT_STREQ(MatterCollisionAllowEvents()[14]->GetName(), "<collision_allow_chaff>");
}

TEST_F(MatterTypes, TheDebugLineNamesTheTagTypeAndEntity) {
    ScopedCVarValue debug(g_debugmatter, 1);
    zkEntity ent;
    ent.name = "crate";
    ent.spawnArgs.Set("matter", "wood");
    gameLocal.GetMatterType(&ent, nullptr, "hit");
    gameLocal.GetMatterType(&ent, nullptr, "");
    // The whole output is compared, so the second call is shown to print nothing. The material
    // reads "none" because no material was passed.
    EXPECT_EQ(TestHost().common.Output(), "hit: [wood] ent=[crate] mat=[none]\n");
}

TEST_F(MatterTypes, TheTraceEntityIsTheNamedSlotsEntityOrNone) {
    zkEntity ent;
    ent.entityNumber = 40;
    gameLocal.entities[40] = &ent;
    traceResult_t trace{};
    // 41 is an empty slot, -1 and ENTITY_SLOT_COUNT lie just outside either end of the array, and
    // 1 << 30 lies far outside. Each must give null and not a read past the array.
    for (int number : {40, 41, -1, ENTITY_SLOT_COUNT, 1 << 30}) {
        trace.c.entityNum = number;
        EXPECT_EQ(gameLocal.GetTraceEntity(trace), number == 40 ? &ent : nullptr) << number;
    }
    trace.c.entityNum = 40;
    ent.spawnArgs.Set("matter", "stone");
    EXPECT_EQ(gameLocal.GetMatterTypeForTrace(trace, nullptr), 2);
    // The slot array is global while the entity lives on the stack, so the slot has to be emptied
    // before the test returns.
    gameLocal.entities[40] = nullptr;
    ent.entityNumber = NO_ENTITY_NUMBER;
}

TEST_F(MatterTypes, AKeyTipForNoBindingLeavesTheOutputsAlone) {
    zkStr material = "kept";
    zkStr text = "kept";
    // Starts as true so that a reset to false would be noticed.
    bool wide = true;
    gameLocal.GetKeyTip(nullptr, material, text, wide);
    EXPECT_STREQ(material.c_str(), "kept");
    EXPECT_TRUE(wide);
    gameLocal.GetKeyTip("_attack", material, text, wide);
    EXPECT_STREQ(material.c_str(), "") << "the engine's answer, empty from the test host";
    EXPECT_STREQ(text.c_str(), "");
}

TEST_F(MatterTypes, KeyTipsFillTheGuiStateInOrderWithOrWithoutAPrefix) {
    zkLangDict language;
    // The tip is passed as what AddString returned, and must reach the GUI as the text itself.
    const zkStr fireTip = language.AddString("Press to fire");
    ScopedKeyTipCommon host(language);
    StateRecordingGui gui;
    EXPECT_TRUE(gameLocal.SetGuiKeyTip(&gui, "_attack", fireTip.c_str(), "gfx/top", nullptr));
    EXPECT_EQ(gui.sets, (std::vector<std::string>{"keywide=true", "tip=Press to fire", "key=MOUSE1",
                                                  "keyMaterial=gfx/keys/mouse1", "topMaterial=gfx/top"}));
    EXPECT_EQ(host.engine.asked, 1);

    gui.sets.clear();
    // Without a binding all five variables are still written, which clears whatever an earlier tip
    // left in the GUI. The prefix is joined with an underscore, so "keywide" becomes
    // "hint_keywide".
    EXPECT_FALSE(gameLocal.SetGuiKeyTip(&gui, nullptr, nullptr, nullptr, "hint"));
    EXPECT_EQ(gui.sets, (std::vector<std::string>{"hint_keywide=false", "hint_tip=", "hint_key=",
                                                  "hint_keyMaterial=", "hint_topMaterial="}))
        << "no binding: nothing asked, everything empty";
    EXPECT_EQ(host.engine.asked, 1);
}

TEST_F(MatterTypes, AKeyPictureOverrideNeverAsksTheEngine) {
    zkLangDict language;
    ScopedKeyTipCommon host(language);
    StateRecordingGui gui;
    // The override is read from the pending spawn arguments. It replaces the key picture and
    // leaves the key text empty and wide false, although the engine here would have answered
    // "MOUSE1" and true. The call still reports success.
    gameLocal.pendingSpawnArgs.Set("mtr_override", "gfx/keys/special");
    EXPECT_TRUE(gameLocal.SetGuiKeyTip(&gui, "_attack", "plain tip", nullptr, nullptr));
    EXPECT_EQ(host.engine.asked, 0);
    EXPECT_EQ(gui.sets, (std::vector<std::string>{"keywide=false", "tip=plain tip", "key=",
                                                  "keyMaterial=gfx/keys/special", "topMaterial="}));
}

}  // namespace
