// The game's own world classes hang in the class tree under the superclasses
// this table names, whatever order their records registered in; every row
// is built (BUILT; STAND_IN and LATER are left for no row today). Its event
// vocabulary takes numbers in its own order.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/gamesys/Class.h"
#include "game/specific/entity/GameEvents.h"
#include "tests/game/script/ScriptFixture.h"

namespace {

enum class rowState_t { BUILT, STAND_IN, LATER };
constexpr rowState_t BUILT = rowState_t::BUILT;
constexpr rowState_t STAND_IN = rowState_t::STAND_IN;
constexpr rowState_t LATER = rowState_t::LATER;

struct classRow_t {
    const char* name;
    const char* superclass;
    rowState_t state;
};

// Registration order.
constexpr classRow_t CLASS_TABLE[] = {
    {"wqForce_Converge",             "zkForce",                      BUILT},
    {"wqAFEntity",                   "zkAFEntity_Generic",           BUILT},
    {"wqAFEntity_WithAttachedHead",  "zkAFEntity_WithAttachedHead",  BUILT},
    {"wqAlarmLight",                 "zkLight",                      BUILT},
    {"wqAnimDriven",                 "wqAnimatedEntity",             BUILT},
    {"wqAnimatedEntity",             "zkAnimatedEntity",             BUILT},
    {"wqAnimatedGui",                "wqAnimatedEntity",             BUILT},
    {"wqAnimated",                   "zkAnimated",                   BUILT},
    {"wqArcadeGame",                 "wqConsole",                    BUILT},
    {"wqBarrel",                     "wqMoveable",                   BUILT},
    {"wqBindController",             "zkEntity",                     BUILT},
    {"wqBlackJack",                  "wqConsole",                    BUILT},
    {"wqDeck",                       "zkClass",                      BUILT},
    {"wqSphereCilia",                "wqSpherePart",                 BUILT},
    {"wqConsole",                    "zkStaticEntity",               BUILT},
    {"wqConsoleAlarm",               "wqConsole",                    BUILT},
    {"wqConsoleCountdown",           "wqConsole",                    BUILT},
    {"wqConsoleKeypad",              "wqConsole",                    BUILT},
    {"wqDamageTester",               "wqAnimatedEntity",             BUILT},
    {"wqDeathWraith",                "wqWraith",                     BUILT},
    {"wqDebrisSpawner",              "zkEntity",                     BUILT},
    {"wqDock",                       "zkEntity",                     BUILT},
    {"wqDockedGun",                  "wqShuttle",                    BUILT},
    {"wqDoor",                       "zkDoor",                       BUILT},
    {"wqEgg",                        "wqMoveable",                   BUILT},
    {"wqEggSpawner",                 "wqAnimatedEntity",             BUILT},
    {"wqEnergyNode",                 "zkStaticEntity",               BUILT},
    {"wqEntityFx",                   "zkEntityFx",                   BUILT},
    {"wqEntitySpawner",              "zkEntity",                     BUILT},
    {"wqFixedPod",                   "zkEntity",                     BUILT},
    {"wqForceField",                 "zkEntity",                     BUILT},
    {"wqShuttleForceField",          "zkEntity",                     BUILT},
    {"wqFxInfo",                     "zkClass",                      BUILT},
    {"wqGibbable",                   "wqAnimatedEntity",             BUILT},
    {"wqGravitySwitch",              "wqDamageTrigger",              BUILT},
    {"wqGuiHand",                    "wqHand",                       BUILT},
    {"wqGun",                        "zkEntity",                     BUILT},
    {"wqHand",                       "wqAnimatedEntity",             BUILT},
    {"wqControlHand",                "wqHand",                       BUILT},
    {"wqHealthBasin",                "wqAnimatedEntity",             BUILT},
    {"wqHealthSpore",                "zkEntity",                     BUILT},
    {"wqItemAutomatic",              "zkEntity",                     BUILT},
    {"wqItemCabinet",                "wqAnimatedEntity",             BUILT},
    {"wqJukeBox",                    "wqConsole",                    BUILT},
    {"wqJukeBoxSpeaker",             "wqSound",                      BUILT},
    {"wqJumpZone",                   "wqTrigger",                    BUILT},
    {"wqLight",                      "zkLight",                      BUILT},
    {"wqLightFixture",               "wqAFEntity",                   BUILT},
    {"wqMine",                       "wqMoveable",                   BUILT},
    {"wqMineSpawner",                "wqAnimatedEntity",             BUILT},
    {"wqDeathWraithEnergy",          "wqPathEmitter",                BUILT},
    {"wqFuncEmitter",                "zkStaticEntity",               BUILT},
    {"wqPathEmitter",                "wqFuncEmitter",                BUILT},
    {"wqWallWalkable",               "zkStaticEntity",               BUILT},
    {"wqDoorTrigger",                "zkEntity",                     BUILT},
    {"wqModelDoor",                  "wqAnimatedEntity",             BUILT},
    {"wqModelToggle",                "wqConsole",                    BUILT},
    {"wqViewedModel",                "wqAnimatedEntity",             BUILT},
    {"wqMountedGun",                 "wqAnimatedEntity",             BUILT},
    {"wqMoveable",                   "zkMoveable",                   BUILT},
    {"wqExplodeMover",               "wqMover",                      BUILT},
    {"wqExplodeMoverOrigin",         "zkEntity",                     BUILT},
    {"wqMover",                      "zkMover",                      BUILT},
    {"wqMoverWallwalk",              "wqMover",                      BUILT},
    {"wqNote",                       "wqConsole",                    BUILT},
    {"wqOrganTrigger",               "wqAnimatedEntity",             BUILT},
    {"wqPod",                        "wqMine",                       BUILT},
    {"wqPodSpawner",                 "wqMineSpawner",                BUILT},
    {"wqPoker",                      "wqConsole",                    BUILT},
    {"wqPokerHand",                  "zkClass",                      BUILT},
    {"wqArtificialPortal",           "zkEntity",                     BUILT},
    {"wqPortal",                     "wqAnimatedEntity",             BUILT},
    {"wqPortalFrame",                "zkEntity",                     BUILT},
    {"wqProxDoor",                   "zkEntity",                     BUILT},
    {"wqProxDoorRotMaster",          "wqProxDoorSection",            BUILT},
    {"wqProxDoorRotator",            "wqProxDoorSection",            BUILT},
    {"wqProxDoorSection",            "zkEntity",                     BUILT},
    {"wqProxDoorTranslator",         "wqProxDoorSection",            BUILT},
    {"wqRailRide",                   "wqAnimated",                   BUILT},
    {"wqRailShuttle",                "wqVehicle",                    BUILT},
    {"wqRenderEntity",               "zkEntity",                     BUILT},
    {"wqSafeDeathVolume",            "wqSafeResurrectionVolume",     BUILT},
    {"wqSafeResurrectionVolume",     "zkEntity",                     BUILT},
    {"wqSecurityEye",                "zkEntity",                     BUILT},
    {"wqSecurityEyeBase",            "zkEntity",                     BUILT},
    {"wqShuttle",                    "wqVehicle",                    BUILT},
    {"wqTractorBeam",                "zkClass",                      BUILT},
    {"wqShuttleDock",                "wqDock",                       BUILT},
    {"wqShuttleTransport",           "wqDock",                       BUILT},
    {"wqSkybox",                     "zkEntity",                     BUILT},
    {"wqSlots",                      "wqConsole",                    BUILT},
    {"wqSphere",                     "wqMoveable",                   BUILT},
    {"wqGenericAnimatedPart",        "wqAnimatedEntity",             BUILT},
    {"wqSpherePart",                 "wqAnimatedEntity",             BUILT},
    {"wqSpring",                     "zkEntity",                     BUILT},
    {"wqSunCorona",                  "zkEntity",                     BUILT},
    {"wqModelProxy",                 "wqAnimatedEntity",             BUILT},
    {"wqTargetProxy",                "wqModelProxy",                 BUILT},
    {"wqTarget_AttachToRail",        "zkTarget",                     BUILT},
    {"wqTarget_Autosave",            "zkTarget",                     BUILT},
    {"wqTarget_ConsolidatePlayers",  "zkTarget",                     BUILT},
    {"wqTarget_ControlVehicle",      "zkTarget",                     BUILT},
    {"wqTarget_Disable",             "zkTarget",                     BUILT},
    {"wqTarget_DisablePassageway",   "zkTarget",                     BUILT},
    {"wqTarget_DisableReactions",    "zkTarget",                     BUILT},
    {"wqTarget_DisplayGui",          "zkTarget",                     BUILT},
    {"wqTarget_Earthquake",          "zkTarget",                     BUILT},
    {"wqTarget_Enable",              "zkTarget",                     BUILT},
    {"wqTarget_EnablePassageway",    "zkTarget",                     BUILT},
    {"wqTarget_EnableReactions",     "zkTarget",                     BUILT},
    {"wqTarget_EndLevel",            "zkTarget_EndLevel",            BUILT},
    {"wqTarget_FollowPath",          "zkTarget",                     BUILT},
    {"wqTarget_Hide",                "zkTarget",                     BUILT},
    {"wqTarget_LockDoor",            "zkTarget",                     BUILT},
    {"wqTarget_PatternRelay",        "zkTarget",                     BUILT},
    {"wqTarget_PlayWeaponAnim",      "zkTarget",                     BUILT},
    {"wqTarget_SetLightParm",        "zkTarget",                     BUILT},
    {"wqTarget_SetSkin",             "zkTarget",                     BUILT},
    {"wqTarget_Show",                "zkTarget",                     BUILT},
    {"wqTarget_Subtitle",            "zkTarget",                     BUILT},
    {"wqTarget_WarpPlayers",         "zkTarget",                     BUILT},
    {"wqTrackMover",                 "zkMover",                      BUILT},
    {"wqDamageTrigger",              "wqTrigger",                    BUILT},
    {"wqFuncParmAccessor",           "zkClass",                      BUILT},
    {"wqMineTrigger",                "wqTrigger",                    BUILT},
    {"wqTrigger",                    "zkEntity",                     BUILT},
    {"wqTriggerEnabler",             "wqTrigger",                    BUILT},
    {"wqTriggerPain",                "wqTrigger",                    BUILT},
    {"wqTriggerSight",               "wqTrigger",                    BUILT},
    {"wqTrigger_Count",              "wqTrigger",                    BUILT},
    {"wqTrigger_Event",              "wqTrigger",                    BUILT},
    {"wqTriggerTripwire",            "zkEntity",                     BUILT},
    {"wqAIVehicleInterface",         "wqPilotVehicleInterface",      BUILT},
    {"wqPilotVehicleInterface",      "zkClass",                      BUILT},
    {"wqPlayerVehicleInterface",     "wqPilotVehicleInterface",      BUILT},
    {"wqVehicle",                    "wqRenderEntity",               BUILT},
    {"wqVehicleThruster",            "zkEntity",                     BUILT},
    {"wqVomiter",                    "wqAnimatedEntity",             BUILT},
    {"wqAIWallwalkZone",             "wqGravityZone",                BUILT},
    {"wqDockingZone",                "wqZone",                       BUILT},
    {"wqGravityZone",                "wqGravityZoneBase",            BUILT},
    {"wqGravityZoneBase",            "wqZone",                       BUILT},
    {"wqGravityZoneInward",          "wqGravityZoneBase",            BUILT},
    {"wqGravityZoneSinkhole",        "wqGravityZoneInward",          BUILT},
    {"wqRemovalVolume",              "wqZone",                       BUILT},
    {"wqShuttleDisconnect",          "wqZone",                       BUILT},
    {"wqShuttleRecharge",            "wqZone",                       BUILT},
    {"wqShuttleSlingshot",           "wqZone",                       BUILT},
    {"wqTriggerZone",                "wqZone",                       BUILT},
    {"wqVelocityZone",               "wqZone",                       BUILT},
    {"wqZone",                       "wqTrigger",                    BUILT},
    {"wqItem",                       "zkItem",                       BUILT},
    {"wqItemSoul",                   "wqItem",                       BUILT},
    {"wqLiquid",                     "wqRenderEntity",               BUILT},
    {"wqSound",                      "zkSound",                      BUILT},
    {"wqSoundLeadInController",      "zkClass",                      BUILT},
    {"wqSpiritBridge",               "zkEntity",                     BUILT},
    {"wqSpiritSecret",               "zkEntity",                     BUILT},
};

// Classes that are not entities: their Spawn step is the shared empty one.
const std::set<std::string> NON_ENTITY_CLASSES = {
    "wqForce_Converge", "wqFxInfo", "wqDeck", "wqPokerHand", "wqTractorBeam", "wqFuncParmAccessor",
    "wqPilotVehicleInterface", "wqAIVehicleInterface", "wqPlayerVehicleInterface", "wqSoundLeadInController"};

TEST(GameClassTable, HoldsEachOfTheGamesWorldClassesOnce) {
    std::set<std::string> names;
    for (const classRow_t& row : CLASS_TABLE) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " is listed twice";
    }
    EXPECT_EQ(names.size(), 158u);
}

TEST(GameClassTable, EveryBuiltClassSitsUnderItsSuperclassAndNoneComesUnannounced) {
    for (const classRow_t& row : CLASS_TABLE) {
        const zkTypeRecord* record = zkClass::GetClass(row.name);
        switch (row.state) {
            case BUILT: {
                ASSERT_NE(record, nullptr) << row.name << " is switched on but not registered";
                const zkTypeRecord* super = zkClass::GetClass(row.superclass);
                ASSERT_NE(super, nullptr) << row.superclass << ", superclass of " << row.name;
                EXPECT_EQ(record->super, super) << row.name << " is not linked below " << row.superclass;
                EXPECT_STREQ(record->superclass, row.superclass);
                break;
            }
            case STAND_IN:
                EXPECT_NE(record, nullptr) << "the stand-in " << row.name << " is gone: switch its row on";
                break;
            case LATER:
                EXPECT_EQ(record, nullptr) << row.name << " is registered: switch its row on";
                break;
        }
    }
}

// Whether the class is the ancestor or descends from it, by superclass names.
bool DescendsFrom(const zkTypeRecord* record, const char* ancestor) {
    for (; record != nullptr; record = zkClass::GetClass(record->superclass)) {
        if (std::string(record->classname) == ancestor) {
            return true;
        }
    }
    return false;
}

TEST(GameClassTable, ClassesThatAreNotEntitiesSpawnThroughTheEmptyStep) {
    const classSpawnFunc_t empty = &zkClass::Spawn;
    int checked = 0;
    for (const classRow_t& row : CLASS_TABLE) {
        const zkTypeRecord* record = zkClass::GetClass(row.name);
        if (row.state != BUILT || record == nullptr) {
            continue;
        }
        const bool nonEntity = NON_ENTITY_CLASSES.count(row.name) != 0;
        EXPECT_EQ(nonEntity, !DescendsFrom(record, "zkEntity")) << row.name;
        if (nonEntity) {
            EXPECT_TRUE(record->Spawn == empty) << row.name;
            checked++;
        }
    }
    EXPECT_GE(checked, 2) << "the description and the converging force are built";
}

TEST(GameEvents, AreDefinedWithoutErrorAndRepeatedNamesShareTheEarlierNumbers) {
    EXPECT_FALSE(zkEventDef::HasDefinitionError()) << zkEventDef::DefinitionError();
    const zkEventDef* repeated[] = {&EV_WqClose, &EV_WqOpen, &EV_WqTriggerAction};
    for (const zkEventDef* def : repeated) {
        const zkEventDef* first = zkEventDef::FindEvent(def->GetName());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(def->GetEventNum(), first->GetEventNum()) << def->GetName();
        EXPECT_EQ(zkEventDef::GetEventByNumber(def->GetEventNum()), first) << def->GetName();
    }
}

TEST(GameEvents, DefinitionsNoClassAnswersStillTakeNumbers) {
    const zkEventDef* unanswered[] = {&EV_WqRemoveAll,           &EV_WqGiveItems,
                                      &EV_WqAutosave,            &EV_WqFinishedSave,
                                      &EV_WqStopOrientingTowards, &EV_WqStopThrustingTowards};
    for (const zkEventDef* def : unanswered) {
        EXPECT_EQ(zkEventDef::GetEventByNumber(def->GetEventNum()), def) << def->GetName();
        for (int i = 0; i < zkClass::GetNumTypes(); i++) {
            const zkTypeRecord* type = zkClass::GetTypeByNumber(i);
            EXPECT_FALSE(type->RespondsTo(*def)) << type->classname << " answers " << def->GetName();
        }
    }
}

TEST(GameEvents, KeepTheirArgumentLettersAndReturnTypes) {
    const struct {
        const zkEventDef* def;
        const char* format;
        char returnType;
    } cases[] = {
        {&EV_WqSpawnFXAlongBone, "d", 0},   {&EV_WqSpawnEntity, "", 'd'},
        {&EV_WqGetCockpit, "", 'e'},        {&EV_WqRailShuttleIsJumping, "", 'f'},
        {&EV_WqVehicleexplode, "efff", 0},  {&EV_WqStartDelayedSoundShader, "sddd", 0},
        {&EV_WqDisturb, "vff", 0},          {&EV_WqSilent, "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(c.def->GetArgFormat(), c.format) << c.def->GetName();
        EXPECT_EQ(c.def->GetReturnType(), c.returnType) << c.def->GetName();
    }
}

class GameEventScriptTest : public ScriptTest {};

TEST_F(GameEventScriptTest, ScriptSourceNamesPlainEventsButNeverInternalOnes) {
    EXPECT_EQ(CompileError("scriptEvent void spawnFXAlongBone(float args);"), "");
    EXPECT_EQ(CompileError("scriptEvent float spawnEntity();"), "");
    for (const char* internal : {"scriptEvent void <silent>();", "scriptEvent void <checkThaw>();"}) {
        program->PrepareCompile();
        EXPECT_NE(CompileError(internal), "") << internal;
    }
}

}  // namespace
