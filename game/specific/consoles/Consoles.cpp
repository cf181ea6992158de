/*
 * Gives four consoles their behaviour on top of wqConsole; the note merely fills its GUI at spawn.
 * The alarm loops between Ticker, which posts a delayed event, and Event_SpawnMonster, with
 * spawnPending and the monster handle holding back a second spawn. The countdown keeps its number
 * in an interpolation over game time, which Think samples and writes to the GUIs until the time is
 * up. The keypad takes GUI words one by one, changes its text and publishes the trimmed result.
 * Where a class has Save and Restore, both must handle the same fields in the same order.
 */
#include "game/specific/consoles/Consoles.h"

#include <algorithm>
#include <cstdio>

#include "baselib/math/Math.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/GameCVars.h"
#include "game/actors/Actor.h"
#include "game/GameLocal.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/gamesys/Utils.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/defences/MountedGun.h"
#include "ui/UserInterface.h"
#include "renderer/material/ContentsFlags.h"

// ScheduleSpawn posts EV_WqSpawnMonster to the alarm itself; this row leads the event to its
// handler.
ZK_CLASS_DECLARATION(wqConsole, wqConsoleAlarm)
    ZK_EVENT(EV_WqSpawnMonster, wqConsoleAlarm::Event_SpawnMonster)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqConsole, wqConsoleCountdown)
    ZK_EVENT(EV_Activate, wqConsoleCountdown::Event_Activate)
    ZK_EVENT(EV_WqStartcountdown, wqConsoleCountdown::Event_StartCountdown)
    ZK_EVENT(EV_WqStopcountdown, wqConsoleCountdown::Event_StopCountdown)
    ZK_EVENT(EV_WqSetcountdown, wqConsoleCountdown::Event_SetCountdown)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqConsole, wqConsoleKeypad)
ZK_END_CLASS

ZK_CLASS_DECLARATION(wqConsole, wqNote)
ZK_END_CLASS

namespace {
// Solid, monsterclip, body, forcefield and hunterclip: what keeps a monster from spawning.
constexpr int SPAWN_CLEARANCE_CONTENTS = CONTENTS_MASK_MONSTER_SOLID;
constexpr int DEBUG_BOX_LIFETIME_MS = 5000;
constexpr const char* MONSTER_KEY_PREFIX = "ent_";
constexpr const char* KEYPAD_PREFIX = "keypad_";
// Must stay equal to the number of characters in KEYPAD_PREFIX, since the compares and cuts below
// count with it.
constexpr int KEYPAD_PREFIX_LENGTH = 7;

float Now() { return static_cast<float>(gameLocal.time); }

// The word in lower case with every leading and every trailing "keypad_" removed.
zkStr KeyOfKeypadWord(const zkStr& word) {
    // Lower case comes first because the compares below heed case. "Keypad_A" becomes "keypad_a"
    // and then "a", "keypad_keypad_5" loses both prefixes and gives "5", and a bare "keypad_"
    // leaves an empty key.
    zkStr key = word;
    key.ToLower();
    while (key.Length() >= KEYPAD_PREFIX_LENGTH &&
           zkStr::CompareN(key.c_str(), KEYPAD_PREFIX, KEYPAD_PREFIX_LENGTH) == 0) {
        key = key.Right(key.Length() - KEYPAD_PREFIX_LENGTH);
    }
    while (key.Length() >= KEYPAD_PREFIX_LENGTH &&
           zkStr::Compare(key.c_str() + key.Length() - KEYPAD_PREFIX_LENGTH, KEYPAD_PREFIX) == 0) {
        key = key.Left(key.Length() - KEYPAD_PREFIX_LENGTH);
    }
    return key;
}
}  // namespace

// --- alarm ---

void wqConsoleAlarm::Spawn() {
    spawnPending = false;
    alarmOn = false;
    monstersSpawned = 0;
    maxMonsters = spawnArgs.GetInt("max_monsters", "0");
    // The alarm ticks from spawn on, and Ticker returns early while it is off, so switching on
    // needs no more than the flag.
    BecomeActive(THINK_TICKER);
}

zkEntity* wqConsoleAlarm::GetMonster() const { return gameLocal.EntityForHandle(monster); }

void wqConsoleAlarm::GuiActivated(zkEntity* activator) {
    (void)activator;
    alarmOn = !alarmOn;
    if (!alarmOn) {
        SwitchOff();
    }
}

// Drops the scheduled spawn and shuts down mounted guns, but leaves a living monster and its
// handle alone. Because the handle stays, switching on again brings no second monster while the
// first one lives.
void wqConsoleAlarm::SwitchOff() {
    CancelEvents(&EV_WqSpawnMonster);
    spawnPending = false;
    for (int i = 0; i < targets.Num(); i++) {
        zkEntity* target = gameLocal.EntityForHandle(targets[i]);
        if (target == nullptr) {
            continue;
        }
        if (target->IsType(wqMountedGun::Type)) {
            target->PostEventMS(&EV_Deactivate, 0);
        }
        // Asked of targets that are no gun themselves as well, so that guns a target points at can
        // be reached through it.
        target->DeactivateTargetsOfType(&wqMountedGun::Type);
    }
}

void wqConsoleAlarm::Ticker() {
    if (!alarmOn) {
        return;
    }
    const zkEntity* current = GetMonster();
    // A dead monster is forgotten even if its entity still exists, which frees the alarm to
    // schedule the next one.
    if (current != nullptr && current->health <= 0) {
        monster = 0;
        current = nullptr;
    }
    // Without the spawnPending test, each tick during the delay would post one more spawn event.
    if (spawnPending || current != nullptr || !MayScheduleSpawn()) {
        return;
    }
    ScheduleSpawn();
}

bool wqConsoleAlarm::MayScheduleSpawn() const {
    if (spawnArgs.GetString("def_monster", "")[0] == '\0') {
        return false;
    }
    // The count rises on successful spawns and is not reset by switching off. With max_monsters 3,
    // the third spawn is the last, however often the alarm is toggled.
    return maxMonsters == 0 || monstersSpawned < maxMonsters;
}

void wqConsoleAlarm::ScheduleSpawn() {
    const float minDelay = spawnArgs.GetFloat("mindelay", "2.0");
    // A maxdelay below mindelay is raised to it, so the range never turns negative: mindelay 5
    // with the default maxdelay 2 waits exactly 5 seconds. With 2 and 6, a random fraction of 0.25
    // gives 3 seconds.
    const float maxDelay = std::max(minDelay, spawnArgs.GetFloat("maxdelay", "2.0"));
    const float delay = minDelay + gameLocal.RandomFraction() * (maxDelay - minDelay);
    spawnPending = true;
    PostEventSec(&EV_WqSpawnMonster, delay);
}

zkDict wqConsoleAlarm::CollectMonsterArgs() const {
    zkDict args;
    wqUtils::CopyEveryKeyByPrefix(spawnArgs, args, MONSTER_KEY_PREFIX);
    return args;
}

bool wqConsoleAlarm::SpawnPlaceOccupied(const zkBounds& box) const {
    zkClipModel* touching[MAX_CLEARANCE_MODELS];
    const int count =
        gameLocal.clip.ClipModelsTouchingBounds(box, SPAWN_CLEARANCE_CONTENTS, touching, MAX_CLEARANCE_MODELS);
    if (ai_debugBrain.GetInteger() != 0) {
        RenderWorldDebugBounds(gameRenderWorld, DEBUG_RED, box, DEBUG_BOX_LIFETIME_MS);
    }
    for (int i = 0; i < count; i++) {
        const zkEntity* owner = touching[i]->GetEntity();
        // The console may itself lie inside the box and must not block its own spawn point.
        if (touching[i]->IsRenderModel() || owner == nullptr || owner == this) {
            continue;
        }
        // Walls, items and actors that take no damage do not count as occupying the place.
        if (owner->entityFlags.takedamage && owner->IsType(zkActor::Type)) {
            return true;
        }
    }
    return false;
}

// Runs when the delay is over. An occupied place or an unknown definition ends the try quietly,
// and a later Ticker schedules another with a fresh delay; a missing location or a failed spawn
// raises an error, with the flag cleared beforehand.
void wqConsoleAlarm::Event_SpawnMonster() {
    zkDict args = CollectMonsterArgs();
    const zkEntity* location = gameLocal.FindEntity(spawnArgs.GetString("spawn_location", ""));
    if (location == nullptr) {
        spawnPending = false;
        gameLocal.Error("No spawn_location specified for %s\n", GetName());
    }
    const zkVec3 origin = location->GetPhysics()->GetOrigin();
    // Set after the prefixed keys were copied, so the location decides the place even if the copy
    // brought an origin of its own.
    args.Set("origin", origin.ToString(2));
    const char* defName = spawnArgs.GetString("def_monster", "");
    const zkDict* def = gameLocal.FindEntityDefDict(defName, false);
    if (def == nullptr) {
        spawnPending = false;
        return;
    }
    zkVec3 size = vec3Zero;
    def->GetVector("size", "0", size);
    // The test box is a cube around the origin that ignores the height. A size of "48 40 80" gives
    // 48, so the box reaches 48 units each way and is 96 wide, roomier than the monster's own
    // footprint.
    const float halfSize = std::max(size.x, size.y);
    const zkBounds box(origin - zkVec3(halfSize, halfSize, halfSize), origin + zkVec3(halfSize, halfSize, halfSize));
    if (SpawnPlaceOccupied(box)) {
        spawnPending = false;
        return;
    }
    zkEntity* spawned = gameLocal.SpawnObject(defName, &args);
    if (spawned == nullptr) {
        spawnPending = false;
        gameLocal.Error("%s could not spawn monster\n", GetName());
    }
    monster = gameLocal.HandleOf(spawned);
    // Queued rather than called, so the activation comes after the alarm has finished its own
    // bookkeeping below.
    spawned->PostEventMS(&EV_Activate, 0, this);
    spawnPending = false;
    monstersSpawned++;
}

void wqConsoleAlarm::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(alarmOn);
    savefile->WriteInt(monstersSpawned);
    savefile->WriteInt(maxMonsters);
    savefile->WriteInt(monster);
    savefile->WriteBool(spawnPending);
}

void wqConsoleAlarm::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(alarmOn);
    savefile->ReadInt(monstersSpawned);
    savefile->ReadInt(maxMonsters);
    savefile->ReadInt(monster);
    savefile->ReadBool(spawnPending);
}

// --- countdown ---

void wqConsoleCountdown::Spawn() {
    counting = false;
    countStart = spawnArgs.GetFloat("countStart", "0");
    countEnd = spawnArgs.GetFloat("countEnd", "0");
    RestAt(countStart);
    WriteCount(countStart);
    if (spawnArgs.GetInt("enabled", "0") != 0) {
        Start();
    }
}

float wqConsoleCountdown::CurrentValue() { return value.ValueAt(Now()); }

// A fade of zero length from the number to itself, so the value stands still until the next Init.
void wqConsoleCountdown::RestAt(float number) { value.Init(Now(), 0.0f, number, number); }

void wqConsoleCountdown::WriteCount(float number) {
    char text[32];
    std::snprintf(text, sizeof(text), "%o", static_cast<unsigned int>(TruncateToInt(number)));
    SetGuiString("countdown", text);
}

// Reads the counting member, so callers must update that first. A number of 5 with countStart 20
// gives the fraction 0.25.
void wqConsoleCountdown::WriteState(float number) {
    WriteCount(number);
    // A count that starts at 0 has no share to show: the fraction stays 0 instead of dividing by nothing.
    SetGuiFloat("fraction", countStart != 0.0f ? number / countStart : 0.0f);
    SetGuiBool("counting", counting);
}

// The run lasts countStart seconds, whatever value it sets out from: with countStart 10, a fresh
// count and one resumed at 4 both reach countEnd after 10 seconds. A second start during a run is
// ignored and does not lengthen it.
void wqConsoleCountdown::Start() {
    if (counting) {
        return;
    }
    const float durationMs = static_cast<float>(SecondsToMs(countStart));
    value.Init(Now(), durationMs, value.ValueAt(Now()), countEnd);
    BecomeActive(THINK_DEVICE);
    counting = true;
}

// Freezes the count at this moment's value. The value is read before RestAt replaces the fade, and
// counting is cleared before WriteState so that the GUIs learn of the stop.
void wqConsoleCountdown::Stop() {
    if (!counting) {
        return;
    }
    const float current = value.ValueAt(Now());
    RestAt(current);
    counting = false;
    WriteState(current);
}

void wqConsoleCountdown::Think() {
    wqConsole::Think();
    // Stop leaves THINK_DEVICE set, so counting has to be tested too. Otherwise a count stopped by
    // hand, whose fade now has zero length, would pass the end test below and fire the targets.
    if ((thinkFlags & THINK_DEVICE) == 0 || !counting) {
        return;
    }
    WriteState(value.ValueAt(Now()));
    if (Now() >= value.startTime + value.duration) {
        BecomeInactive(THINK_DEVICE);
        // The targets fire while counting is still true, so a target that calls Start in turn has
        // no effect. Stop then rests the value at the end and writes the final state.
        ActivateTargets(this);
        Stop();
    }
}

void wqConsoleCountdown::Event_Activate(zkEntity* activator) {
    (void)activator;
    Start();
}

void wqConsoleCountdown::Event_StartCountdown() { Start(); }

void wqConsoleCountdown::Event_StopCountdown() { Stop(); }

// Sets the length of the next run along with the number: 30 makes the next Start last 30 seconds.
// It is refused during a run, whose fade it would replace.
void wqConsoleCountdown::Event_SetCountdown(int number) {
    if (counting) {
        gameLocal.Error("You must stop countdown before set");
    }
    countStart = static_cast<float>(number);
    RestAt(countStart);
    WriteState(countStart);
}

void wqConsoleCountdown::Save(zkSaveGame* savefile) const {
    savefile->WriteBool(counting);
    savefile->WriteFloat(countStart);
    savefile->WriteFloat(countEnd);
    WriteInterpolate(savefile, value);
}

void wqConsoleCountdown::Restore(zkRestoreGame* savefile) {
    savefile->ReadBool(counting);
    savefile->ReadFloat(countStart);
    savefile->ReadFloat(countEnd);
    ReadInterpolate(savefile, value);
}

// --- keypad ---

void wqConsoleKeypad::Spawn() {
    keypad = "";
    maxLength = spawnArgs.GetInt("maxlength", "0");
}

bool wqConsoleKeypad::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    if (!ApplyNextWord(src, [this](const zkStr& word) { return ApplyCommand(word); })) {
        return false;
    }
    PublishText();
    return true;
}

// A known word counts as taken even when it changes nothing, such as a backspace on empty text;
// returning false there would put the word back.
bool wqConsoleKeypad::ApplyCommand(const zkStr& word) {
    if (zkStr::CompareNoCase(word.c_str(), "backspace") == 0) {
        if (keypad.Length() > 0) {
            keypad = keypad.Left(keypad.Length() - 1);
        }
        return true;
    }
    if (zkStr::CompareNoCase(word.c_str(), "clear") == 0) {
        keypad = "";
        return true;
    }
    if (zkStr::CompareNoCase(word.c_str(), "enter") == 0) {
        // The line break is a character of the text and takes up one place of maxLength.
        keypad += "\n";
        return true;
    }
    if (zkStr::CompareNoCaseN(word.c_str(), KEYPAD_PREFIX, KEYPAD_PREFIX_LENGTH) != 0) {
        return false;
    }
    keypad += KeyOfKeypadWord(word);
    return true;
}

void wqConsoleKeypad::PublishText() {
    // Measured before the cut, though the cut cannot change the answer. With maxLength 4, "123"
    // followed by the key "45" makes "12345", is cut to "1234" and reports atmax; a maxLength of 0
    // keeps no text.
    const bool atMax = keypad.Length() >= maxLength;
    if (keypad.Length() > maxLength) {
        keypad = keypad.Left(maxLength);
    }
    SetGuiBool("atmax", atMax);
    SetGuiString("keypad", keypad.c_str());
}

void wqConsoleKeypad::Save(zkSaveGame* savefile) const {
    savefile->WriteString(keypad.c_str());
    savefile->WriteInt(maxLength);
}

void wqConsoleKeypad::Restore(zkRestoreGame* savefile) {
    savefile->ReadString(keypad);
    savefile->ReadInt(maxLength);
}

// --- note ---

void wqNote::Spawn() {
    zkUserInterface* gui = renderEntity.gui[0];
    if (gui == nullptr) {
        return;
    }
    gui->SetStateString("guitext", spawnArgs.GetString("text", "no text"));
    // Written second to the same variable, so the override replaces the plain text when both keys
    // exist.
    if (const zkDictPair* textOverride = spawnArgs.FindKey("textoverride"); textOverride != nullptr) {
        gui->SetStateString("guitext", textOverride->GetValue());
    }
}
