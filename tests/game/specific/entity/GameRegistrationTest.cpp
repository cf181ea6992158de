// The game's own world classes hang in the class tree under the superclasses
// this table names, whatever order their records registered in; every row
// is built (BUILT; STAND_IN and LATER are left for no row today). Its event
// vocabulary takes numbers in its own order.

#include <gtest/gtest.h>

#include <iterator>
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
    const zkEventDef* repeated[] = {&EV_WqRaise, &EV_WqClose, &EV_WqOpen, &EV_WqKill, &EV_WqTriggerAction,
                                    &EV_WqSubtitleOff};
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

struct eventRow_t {
    const char* name;
    const char* format;
    char returnType;
    const char* answeredBy;  // classes whose own tables list the event, space-separated
};

// Registration order. The sound's own table lists "<startDelayedSoundShader>": the
// sound starts its delayed shader when the event it posted to itself arrives.
constexpr eventRow_t EVENT_TABLE[] = {
    {"disableRagdoll", "", 0, "wqAFEntity wqAFEntity_WithAttachedHead"},
    {"enableRagdoll", "", 0, "wqAFEntity wqAFEntity_WithAttachedHead"},
    {"<playCycle>", "ds", 0, "wqAnimDriven"},
    {"<checkCycleRotate>", "", 0, "wqAnimatedEntity"},
    {"<checkThaw>", "", 0, "wqAnimatedEntity"},
    {"<silent>", "", 0, "wqAnimatedEntity"},
    {"spawnFXAlongBone", "d", 0, "wqAnimatedEntity wqWeapon"},
    {"isAnimDone", "d", 'd', "wqAnimated"},
    {"<positionDefaultPose>", "", 0, "wqAnimated"},
    {"setAnim", "s", 0, "wqAnimated"},
    {"<startDefaultAnim>", "", 0, "wqAnimated"},
    {"<pmgameover>", "", 0, "wqArcadeGame"},
    {"<pmgamestart>", "", 0, "wqArcadeGame"},
    {"<pmmonsterspawn>", "d", 0, "wqArcadeGame"},
    {"<pmnextmap>", "", 0, "wqArcadeGame"},
    {"<pmplayerspawn>", "", 0, "wqArcadeGame"},
    {"<pmtogglefruit>", "", 0, "wqArcadeGame"},
    {"bindattach", "ed", 0, "wqBindController wqRailRide"},
    {"bindattachbody", "edd", 0, "wqBindController"},
    {"binddrop", "", 0, "wqBindController wqRailRide"},
    {"Deal", "", 0, "wqBlackJack wqPoker"},
    {"Double", "", 0, "wqBlackJack"},
    {"Hit", "", 0, "wqBlackJack"},
    {"Stay", "", 0, "wqBlackJack"},
    {"idle", "", 0, "wqSphereCilia"},
    {"stickout", "", 0, "wqSphereCilia"},
    {"triggernearby", "", 0, "wqSphereCilia"},
    {"guiEvent", "s", 0, "wqArcadeGame wqConsole"},
    {"setcountdown", "d", 0, "wqConsoleCountdown"},
    {"startcountdown", "", 0, "wqConsoleCountdown"},
    {"stopcountdown", "", 0, "wqConsoleCountdown"},
    {"<spawnMonster>", "", 0, "wqConsoleAlarm"},
    {"<checkRemove>", "", 0, "wqDamageTester"},
    {"<resetTarget>", "", 0, "wqDamageTester"},
    {"removeAll", "", 0, ""},
    {"lockVehicleInDock", "", 0, "wqDock wqShuttleTransport"},
    {"unlockDock", "", 0, "wqDock wqShuttleTransport"},
    {"<hatch>", "", 0, "wqEgg"},
    {"disableNode", "", 0, "wqEnergyNode"},
    {"enableNode", "", 0, "wqEnergyNode"},
    {"spawnEntity", "", 'd', "wqEntitySpawner"},
    {"<explodedby>", "e", 0, "wqFixedPod wqMine"},
    {"<spawnDebris>", "", 0, "wqFixedPod"},
    {"<respawn>", "", 0, "wqGibbable"},
    {"<checkagain>", "", 0, "wqGravitySwitch"},
    {"fireat", "e", 0, "wqGun"},
    {"setenemy", "e", 0, "wqGun"},
    {"DoHandAttach", "e", 0, "wqHand"},
    {"DoHandRemove", "", 0, "wqHand"},
    {"<lowered>", "", 0, "wqHand"},
    {"<raise>", "", 0, "wqHand"},
    {"<ready>", "", 0, "wqHand"},
    {"RemoveHand", "", 0, "wqHand"},
    {"<expended>", "", 0, "wqHealthBasin"},
    {"<finishedpuke>", "", 0, "wqHealthBasin"},
    {"giveHealth", "", 0, "wqHealthBasin"},
    {"<idlemode>", "", 0, "wqHealthBasin"},
    {"<respawnspore>", "", 0, "wqHealthSpore"},
    {"<enableItemClip>", "", 0, "wqItemCabinet"},
    {"<giveItems>", "e", 0, ""},
    {"playSelected", "", 0, "wqJukeBox"},
    {"setvolume", "f", 0, "wqJukeBox"},
    {"setNumTracks", "d", 0, "wqJukeBox"},
    {"setTrack", "d", 0, "wqJukeBox"},
    {"<trackover>", "", 0, "wqJukeBox"},
    {"<resetslopecheck>", "d", 0, "wqJumpZone"},
    {"startAltMode", "", 0, "wqLight"},
    {"explodeDamage", "e", 0, "wqFixedPod wqMine"},
    {"<mineHover>", "", 0, "wqMine"},
    {"SpawnMine", "", 0, "wqMineSpawner"},
    {"close", "", 0, "wqModelDoor"},
    {"<mdclosedbegin>", "", 0, "wqModelDoor"},
    {"<mdclosingbegin>", "", 0, "wqModelDoor"},
    {"open", "", 0, "wqModelDoor"},
    {"<mdopenbegin>", "", 0, "wqModelDoor"},
    {"<mdopeningbegin>", "", 0, "wqModelDoor"},
    {"<strig>", "", 0, "wqModelDoor"},
    {"setBuddiesShaderParm", "df", 0, "wqDoor wqModelDoor"},
    {"<requiretargets>", "", 0, "wqModelToggle"},
    {"<setanims>", "", 0, "wqModelToggle"},
    {"<nextCycleAnim>", "ds", 0, "wqMountedGun"},
    {"<scanForClosestTarget>", "", 0, "wqMountedGun"},
    {"<startAttack>", "", 0, "wqMountedGun"},
    {"<fadedebris>", "f", 0, "wqMoveable"},
    {"<hovermove>", "", 0, "wqMoveable"},
    {"hoverTo", "v", 0, "wqMoveable"},
    {"unhover", "", 0, "wqMoveable"},
    {"<ppi>", "", 0, "wqOrganTrigger"},
    {"<resetorg>", "", 0, "wqOrganTrigger"},
    {"<DoneSpawning>", "", 0, "wqPodSpawner"},
    {"<DropPod>", "", 0, "wqPodSpawner"},
    {"Draw", "", 0, "wqPoker"},
    {"<updateview>", "", 0, "wqBlackJack wqPoker"},
    {"<portalclosed>", "", 0, "wqPortal"},
    {"hideGlowPortal", "", 0, "wqPortal"},
    {"<portalopened>", "", 0, "wqPortal"},
    {"<portalSpark>", "", 0, "wqPortal"},
    {"<portalSparkEnd>", "", 0, "wqPortal"},
    {"setPortalState", "dd", 0, "wqArtificialPortal"},
    {"showGlowPortal", "", 0, "wqPortal"},
    {"<pollforexit>", "", 0, "wqProxDoor"},
    {"getCockpit", "", 'e', "wqRailShuttle"},
    {"<hideArcs>", "", 0, "wqRailShuttle"},
    {"railShuttleDisengage", "", 0, "wqRailShuttle"},
    {"railShuttleFinalJump", "", 0, "wqRailShuttle"},
    {"railShuttleIsJumping", "", 'f', "wqRailShuttle"},
    {"railShuttleJump", "", 0, "wqRailShuttle"},
    {"<restorePower>", "", 0, "wqRailShuttle"},
    {"setOrbitRadius", "fd", 0, "wqRailShuttle"},
    {"<modelDefHandleIsValid>", "", 0, "wqRenderEntity"},
    {"notify", "e", 0, "wqSecurityEye"},
    {"tractorBeam", "", 0, "wqShuttle"},
    {"tractorBeamDone", "", 0, "wqShuttle"},
    {"<tryspawnconsole>", "", 0, "wqShuttleDock"},
    {"fadeOutTransporter", "", 0, "wqShuttleTransport"},
    {"spin", "", 0, "wqSlots"},
    {"<playidle>", "", 0, "wqAnimatedGui wqEggSpawner wqGibbable wqOrganTrigger wqPodSpawner wqSpherePart wqVomiter"},
    {"pulse", "", 0, "wqSpherePart"},
    {"linkspring", "", 0, "wqSpring"},
    {"unlinkspring", "", 0, "wqSpring"},
    {"<fadeoutproxy>", "", 0, "wqTargetProxy"},
    {"<autosave>", "", 0, ""},
    {"<finishedSave>", "", 0, ""},
    {"<triggertargets>", "", 0, "wqTarget_PatternRelay"},
    {"<TurnOff>", "", 0, "wqTarget_Earthquake wqTarget_Subtitle"},
    {"<kill>", "", 0, "wqTrackMover"},
    {"<startnextmove>", "", 0, "wqTrackMover"},
    {"damageBox", "e", 0, "wqTriggerPain"},
    {"<pollforuntouch>", "", 0, "wqTrigger"},
    {"<retriggerAction>", "e", 0, "wqTrigger"},
    {"<triggerAction>", "e", 0, "wqTrigger"},
    {"<untriggerAction>", "", 0, "wqTrigger"},
    {"altFire", "d", 0, "wqVehicle"},
    {"<vehicleexplode>", "efff", 0, "wqVehicle"},
    {"fire", "d", 0, "wqVehicle"},
    {"getIn", "e", 0, "wqVehicle"},
    {"getOut", "", 0, "wqVehicle"},
    {"orientTowards", "vf", 0, "wqVehicle"},
    {"releaseControl", "", 0, "wqVehicle"},
    {"stopOrientingTowards", "", 0, ""},
    {"stopThrustingTowards", "", 0, ""},
    {"thrustTowards", "vf", 0, "wqVehicle"},
    {"ejectPilot", "", 0, "wqVehicle"},
    {"fireCannon", "", 0, "wqShuttle wqVehicle"},
    {"<assignFxErupt>", "e", 0, "wqVomiter"},
    {"damagepulse", "", 0, "wqVomiter"},
    {"erupt", "d", 0, "wqVomiter"},
    {"<movable>", "", 0, "wqVomiter"},
    {"unerupt", "", 0, "wqVomiter"},
    {"<deactivatezone>", "", 0, "wqZone"},
    {"setgravityfactor", "f", 0, "wqGravityZoneInward wqGravityZoneSinkhole"},
    {"setgravity", "v", 0, "wqGravityZone"},
    {"setvelocity", "v", 0, "wqVelocityZone"},
    {"<assignFx_Physical>", "e", 0, "wqItemSoul"},
    {"<assignFx_Spirit>", "e", 0, "wqItemSoul"},
    {"playSpiritSound", "", 0, "wqItemSoul"},
    {"<setPickupState>", "dd", 0, "wqItem"},
    {"disturb", "vff", 0, "wqLiquid"},
    {"resetTargetHandles", "", 0, "wqLight wqSound"},
    {"<startDelayedSoundShader>", "sddd", 0, "wqSound"},
    {"<subtitleOff>", "", 0, "wqSound"},
};

std::set<std::string> ClassesOf(const char* answeredBy) {
    std::set<std::string> classes;
    std::string word;
    for (const char* c = answeredBy;; c++) {
        if (*c == ' ' || *c == '\0') {
            if (!word.empty()) {
                classes.insert(word);
            }
            word.clear();
            if (*c == '\0') {
                return classes;
            }
        } else {
            word += *c;
        }
    }
}

// Only the class's own table, not the tables it inherits.
bool OwnTableLists(const zkTypeRecord* record, const zkEventDef* def) {
    for (const zkEventCallback* callback = record->eventCallbacks; callback->event != nullptr; callback++) {
        if (callback->event->GetEventNum() == def->GetEventNum()) {
            return true;
        }
    }
    return false;
}

TEST(GameEvents, EveryDefinitionKeepsItsNameArgumentsAndReturnType) {
    EXPECT_EQ(std::size(EVENT_TABLE), 161u);
    std::set<std::string> names;
    for (const eventRow_t& row : EVENT_TABLE) {
        EXPECT_TRUE(names.insert(row.name).second) << row.name << " is listed twice";
        const zkEventDef* def = zkEventDef::FindEvent(row.name);
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_STREQ(def->GetArgFormat(), row.format) << row.name;
        EXPECT_EQ(def->GetReturnType(), row.returnType) << row.name;
    }
}

TEST(GameEvents, OwnTablesOfTheWorldClassesListExactlyTheirEvents) {
    for (const eventRow_t& row : EVENT_TABLE) {
        const zkEventDef* def = zkEventDef::FindEvent(row.name);
        ASSERT_NE(def, nullptr) << row.name;
        const std::set<std::string> expected = ClassesOf(row.answeredBy);
        for (const classRow_t& cls : CLASS_TABLE) {
            const zkTypeRecord* record = zkClass::GetClass(cls.name);
            ASSERT_NE(record, nullptr) << cls.name;
            EXPECT_EQ(OwnTableLists(record, def), expected.count(cls.name) != 0)
                << cls.name << (expected.count(cls.name) != 0 ? " does not list " : " lists ") << row.name;
        }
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
