/*
 * Drives a static entity whose GUIs respond to damage, named events, a fading translation and
 * monsters that use it. Spawning reads the entity's keys and posts a second step, which spawns a
 * perch entity that targets the console. From then on Think does the work by flag: random numbers
 * and GUI time events, the translation fade, and monster use. A monster's use is judged by
 * CanUseConsole, started by BeginAIUse, and then triggered and ended from Think. Values reach the
 * GUIs through one shared writer, and the perch and the user are held as handles that are looked
 * up whenever they are needed.
 */
#include "game/specific/consoles/Console.h"

#include "baselib/math/Angles.h"
#include "baselib/parse/Lexer.h"
#include "game/entity/EntityScriptEvents.h"
#include "game/GameLocal.h"
#include "game/props/Moveable.h"
#include "game/commands/SpawnCommands.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/clip/ClipModel.h"
#include "game/physics/Physics.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/monsters/Hawk.h"
#include "sys/events/SysEvent.h"
#include "ui/UserInterface.h"

const zkEventDef EV_WqHawkaction("hawkaction", "ed", 0);

ZK_CLASS_DECLARATION(zkStaticEntity, wqConsole)
    ZK_EVENT(EV_Activate, wqConsole::Event_Activate)
    ZK_EVENT(EV_WqHawkaction, wqConsole::Event_HawkAction)
    ZK_EVENT(EV_WqGuiEvent, wqConsole::Event_GuiEvent)
    ZK_EVENT(EV_BecomeNonSolid, wqConsole::Event_BecomeNonSolid)
    ZK_EVENT(EV_PostSpawn, wqConsole::Event_PostSpawn)
ZK_END_CLASS

namespace {
// A trigger wait longer than the use is pulled this far inside it.
constexpr int TRIGGER_BEFORE_USE_END_MS = 32;
// The first trigger of a fresh console is not held back by a retrigger wait.
constexpr int INITIAL_TRIGGER_AGE_MS = 1000;
constexpr float TRANSLATION_FADE_MS = 1000.0f;
constexpr const char* DEFAULT_PERCH_OFFSET = "0 0 24";
constexpr const char* FONT_FOLDER = "fonts\\";

int SecondsKeyToMs(const zkDict& args, const char* key) {
    return SecondsToMs(args.GetFloat(key, "0"));
}

float Now() { return static_cast<float>(gameLocal.time); }

bool KeyIsSet(const zkDict& args, const char* key) { return args.GetInt(key, "0") != 0; }
}  // namespace

// --- spawning ---

void wqConsole::Spawn() {
    timeEventsAlways = KeyIsSet(spawnArgs, "timeEventsAlways");
    usesRand = KeyIsSet(spawnArgs, "usesRand");
    // Only a console with one of these keys needs general work every frame; the other think flags
    // are raised when a fade or a use begins.
    if (timeEventsAlways || usesRand) {
        BecomeActive(THINK_GENERAL);
    }
    if (!KeyIsSet(spawnArgs, "noDamage")) {
        entityFlags.takedamage = true;
    }
    zkVec3 colour;
    GetColorVec3(colour);
    SetGuiFloat("gui_parm20", colour.x);
    SetGuiFloat("gui_parm21", colour.y);
    SetGuiFloat("gui_parm22", colour.z);

    translation.Init(Now(), 0.0f, 0.0f, 0.0f);
    translationState = TRANSLATION_AT_ZERO;
    StartSound("snd_idle", SOUND_CHANNEL_ANY, 0, true, nullptr);
    UpdateVisuals();
    UpdateModelTransform();
    PresentRenderEntity();

    // Has to come before the timers below, because aiLastUseEndTime is derived from the reuse wait
    // read here.
    ReadAIKeys();
    aiUser = 0;
    aiUseStartTime = gameLocal.time;
    aiLastUser = 0;
    aiWaitingFirstTrigger = true;
    // Lets the first use start without a wait: with a wait of 5000 this holds -5000, and the sum
    // tested in CanUseConsole is 0.
    aiLastUseEndTime = -aiReuseWait;
    perch = 0;
    aiLastTriggerTime = gameLocal.time - INITIAL_TRIGGER_AGE_MS;
    // Posted rather than called, so the perch is made after this function has finished.
    PostEventMS(&EV_PostSpawn, 0);
}

void wqConsole::ReadAIKeys() {
    aiCanUse = KeyIsSet(spawnArgs, "ai_can_use");
    aiReuseWait = SecondsKeyToMs(spawnArgs, "ai_reuse_wait");
    aiUseTime = SecondsKeyToMs(spawnArgs, "ai_use_time");
    aiUseTriggerWait = SecondsKeyToMs(spawnArgs, "ai_use_trigger_wait");
    // Zero or less means no limit, because both places that test the limit first ask for a value
    // above 0.
    aiMaxUses = spawnArgs.GetInt("ai_max_uses", "-1");
    aiUseRetriggerWait = SecondsKeyToMs(spawnArgs, "ai_use_retrigger_wait");
    aiUseCount = 0;
    // UpdateAIUse ends a use before it looks at triggers, so a wait longer than the use would
    // never trigger. A use of 3000 with a wait of 5000 gets 2968; a use of 20 would give -12 and
    // gets 0.
    if (aiUseTriggerWait > aiUseTime) {
        aiUseTriggerWait = aiUseTime - TRIGGER_BEFORE_USE_END_MS;
        if (aiUseTriggerWait < 0) {
            aiUseTriggerWait = 0;
        }
    }
}

void wqConsole::Event_PostSpawn() {
    if (KeyIsSet(spawnArgs, "noHawkTarget")) {
        return;
    }
    SpawnPerch();
}

bool wqConsole::AnyGuiInteractive() const {
    for (const zkUserInterface* gui : renderEntity.gui) {
        if (gui != nullptr && gui->IsInteractive()) {
            return true;
        }
    }
    return false;
}

// The squawking perch is chosen only when at least one GUI is interactive and the noHawkSquawk key
// is not set; every other console gets the plain one.
const char* wqConsole::PerchDefinition() const {
    if (KeyIsSet(spawnArgs, "noHawkSquawk") || !AnyGuiInteractive()) {
        return spawnArgs.GetString("def_perch", "");
    }
    return spawnArgs.GetString("def_perchSquawk", "");
}

void wqConsole::SpawnPerch() {
    const zkStr definition = PerchDefinition();
    // Clients leave before the empty definition is reported, so only the side that spawns the
    // perch raises that error.
    if (gameLocal.isClient) {
        return;
    }
    if (definition.Length() == 0) {
        gameLocal.Error("Need def_perch key on %s", GetName());
    }
    zkVec3 offset = vec3Zero;
    spawnArgs.GetVector("offset_perch", DEFAULT_PERCH_OFFSET, offset);
    const zkMat3& axis = physics->GetAxis();
    // The offset is laid along the console's own axes, so the default "0 0 24" puts the perch 24
    // units along the console's third axis however the console is turned.
    const zkVec3 origin = physics->GetOrigin() + axis[0] * offset.x + axis[1] * offset.y + axis[2] * offset.z;
    zkAngles angles = axis.ToAngles();
    angles.yaw += spawnArgs.GetFloat("offset_perchyaw", "0");

    zkDict args;
    args.Set("origin", origin.ToString(2));
    args.Set("rotation", angles.ToMat3().ToString(2));
    args.Set("target", GetName());
    zkEntity* spawned = gameLocal.SpawnObject(definition.c_str(), &args);
    perch = gameLocal.HandleOf(spawned);
    // A console that is itself bound can be carried along by its master, so its perch is bound
    // even without the key; otherwise it would stay behind.
    if (spawned != nullptr && (KeyIsSet(spawnArgs, "bindPerchSpot") || IsBound())) {
        spawned->Bind(this, true);
    }
}

// --- GUI state ---

template <class Write>
void wqConsole::WriteToEveryGui(Write write) {
    // Empty slots are skipped rather than ending the loop, since a GUI may sit behind one. Each
    // GUI is notified right after its own write, so the setters need no further call.
    for (int i = 0; i < MAX_RENDERENTITY_GUI; i++) {
        zkUserInterface* gui = renderEntity.gui[i];
        if (gui == nullptr) {
            continue;
        }
        write(gui);
        gui->StateChanged(gameLocal.time, false);
    }
}

void wqConsole::SetGuiString(const char* name, const char* text) {
    WriteToEveryGui([&](zkUserInterface* gui) { gui->SetStateString(name, text); });
}

void wqConsole::SetGuiFloat(const char* name, float value) {
    WriteToEveryGui([&](zkUserInterface* gui) { gui->SetStateFloat(name, value); });
}

void wqConsole::SetGuiBool(const char* name, bool value) {
    WriteToEveryGui([&](zkUserInterface* gui) { gui->SetStateBool(name, value); });
}

bool wqConsole::HasAnyGui() const {
    for (const zkUserInterface* gui : renderEntity.gui) {
        if (gui != nullptr) {
            return true;
        }
    }
    return false;
}

void wqConsole::RunGuiTimeEvents() {
    for (zkUserInterface* gui : renderEntity.gui) {
        if (gui == nullptr) {
            continue;
        }
        // An empty event carries no input, only the current time, which gives the GUI a chance to
        // run what has come due. The commands it returns are run with the console as both the
        // GUI's entity and the activator.
        zkSysEvent none{};
        const char* commands = gui->HandleEvent(&none, gameLocal.time);
        HandleGuiCommands(this, this, commands);
    }
}

// --- GUI commands ---

bool wqConsole::HandleSingleGuiCommand(zkEntity* entityGui, zkLexer* src) {
    (void)entityGui;
    zkToken token;
    // A ";" stays consumed, as it only ends a command. Any other unknown word is put back below,
    // so that another handler can still read it.
    if (!src->ReadToken(&token) || token.text == ";") {
        return false;
    }
    if (zkStr::CompareNoCase(token.text.c_str(), "setfont") != 0) {
        src->UnreadToken(&token);
        return false;
    }
    zkToken fontName;
    // The name is read before the GUI is tested, so it is consumed even when slot 0 is empty and
    // does not get taken for the next command. A setfont without a name still counts as handled.
    if (src->ReadToken(&fontName) && renderEntity.gui[0] != nullptr) {
        zkStr path = FONT_FOLDER;
        path += fontName.text;
        renderEntity.gui[0]->PassThrough10(const_cast<char*>(path.c_str()));
    }
    return true;
}

// Leaves the lexer where it was when the callback rejects the word, so the caller can try the same
// word another way.
bool wqConsole::ApplyNextWord(zkLexer* src, const std::function<bool(const zkStr&)>& apply) {
    zkToken token;
    if (!src->ReadToken(&token)) {
        return false;
    }
    if (!apply(token.text)) {
        src->UnreadToken(&token);
        return false;
    }
    return true;
}

void wqConsole::GuiActivated(zkEntity* activator) {
    (void)activator;
    // Player use turns the reactions off only while no monster is using the console.
    if (GetAIUser() == nullptr && KeyIsSet(spawnArgs, "ai_player_use_disable_msgs")) {
        entityFlags.refreshReactions = false;
    }
}

void wqConsole::GuiCommandReceived(const char* command) {
    (void)command;
    zkEntity* spot = GetPerch();
    // The perch's class depends on the definition named in the spawn keys, so the type is checked
    // before the cast.
    if (spot != nullptr && spot->IsType(wqHawkTarget::Type)) {
        static_cast<wqHawkTarget*>(spot)->StopSquawking();
    }
}

zkEntity* wqConsole::GetPerch() const { return gameLocal.EntityForHandle(perch); }

// --- events ---

void wqConsole::Event_Activate(zkEntity* activator) { (void)activator; }

// Each call reverses the direction. The new fade starts from the present value, so a reversal
// halfway does not jump: from 0.4 on the way up it runs down to 0, again over the full 1000 ms.
void wqConsole::Event_HawkAction(zkEntity* perchEntity, int playSound) {
    (void)perchEntity;
    if (!KeyIsSet(spawnArgs, "translate")) {
        return;
    }
    const float current = translation.ValueAt(Now());
    if (translationState == TRANSLATION_TO_ONE || translationState == TRANSLATION_AT_ONE) {
        translation.Init(Now(), TRANSLATION_FADE_MS, current, 0.0f);
        translationState = TRANSLATION_TO_ZERO;
    } else {
        translation.Init(Now(), TRANSLATION_FADE_MS, current, 1.0f);
        translationState = TRANSLATION_TO_ONE;
    }
    BecomeActive(THINK_TRANSLATION);
    if (playSound != 0) {
        StartSound("snd_translate", SOUND_CHANNEL_ANY, 0, true, nullptr);
    }
}

void wqConsole::Event_GuiEvent(const char* eventName) { HandleGuiNamedEvent(eventName); }

void wqConsole::Event_BecomeNonSolid() {
    // Both directions are cleared: contents of 0 let others pass through the console, and a clip
    // mask of 0 keeps its own traces from hitting anything.
    zkClipModel* clipModel = physics->GetClipModel(0);
    if (clipModel != nullptr) {
        clipModel->SetContents(0);
        clipModel->UpdateDynamicContents();
    }
    physics->SetClipMask(0);
}

void wqConsole::Killed(zkEntity* inflictor, zkEntity* attacker, int damage, const zkVec3& dir, int location) {
    (void)inflictor;
    (void)attacker;
    (void)damage;
    (void)dir;
    (void)location;
    // The entity stays in the world after this, so damage is switched off to keep it from being
    // killed a second time.
    entityFlags.takedamage = false;
    if (KeyIsSet(spawnArgs, "ai_damage_disable_msgs")) {
        entityFlags.refreshReactions = false;
    }
    // Set before the event, so that GUI scripts run by "Death" already see the new state.
    SetGuiBool("damaged", true);
    HandleGuiNamedEvent("Death");
}

// --- thinking ---

void wqConsole::Think() {
    if ((thinkFlags & THINK_GENERAL) != 0) {
        if (usesRand) {
            SetGuiFloat("rand", gameLocal.RandomFraction());
        }
        if (timeEventsAlways) {
            RunGuiTimeEvents();
        }
    }
    if ((thinkFlags & THINK_TRANSLATION) != 0) {
        UpdateTranslation();
    }
    if ((thinkFlags & THINK_AI_USE) != 0) {
        UpdateAIUse();
    }
    zkStaticEntity::Think();
}

void wqConsole::UpdateTranslation() {
    if (translationState != TRANSLATION_TO_ONE && translationState != TRANSLATION_TO_ZERO) {
        return;
    }
    if (!HasAnyGui()) {
        return;
    }
    // Written before the end test, so the pass that finishes the fade still hands its value to the
    // GUIs before the think flag is dropped.
    SetGuiFloat("translationAlpha", translation.ValueAt(Now()));
    if (Now() >= translation.startTime + translation.duration) {
        translationState = translationState == TRANSLATION_TO_ONE ? TRANSLATION_AT_ONE : TRANSLATION_AT_ZERO;
        BecomeInactive(THINK_TRANSLATION);
    }
}

void wqConsole::PresentRenderEntity() {
    const bool presents = gameLocal.isNewClientFrame && (thinkFlags & THINK_PRESENT) != 0;
    // The camera's view has to be in place before the base call presents the entity. It is fetched
    // anew for each presented frame, so the picture follows a moving camera.
    if (presents && cameraTarget != nullptr) {
        renderEntity.remoteCameraView = const_cast<renderViewParms_t*>(cameraTarget->GetRenderView());
    }
    zkStaticEntity::PresentRenderEntity();
}

// --- monster use ---
// The use's times and waits may come from a save: they are added wide, so no saved value can wrap a sum round.

zkEntity* wqConsole::GetAIUser() const { return gameLocal.EntityForHandle(aiUser); }

// The current user passes the user test, so a monster may ask again during its own use, while
// others are refused. After a use that ended at 20000 with a wait of 5000, the console is refused
// to all until 25000. The monster also needs its own CanUseConsole key.
bool wqConsole::CanUseConsole(const zkEntity* ai) const {
    if (!aiCanUse || ai == nullptr) {
        return false;
    }
    if (aiMaxUses > 0 && aiUseCount >= aiMaxUses) {
        return false;
    }
    const zkEntity* user = GetAIUser();
    if (user != nullptr && user != ai) {
        return false;
    }
    if (gameLocal.time < 1LL * aiLastUseEndTime + aiReuseWait) {
        return false;
    }
    return ai->spawnArgs.GetInt("CanUseConsole", "0") != 0;
}

// Only guards against a second user. The limit, the reuse wait and the monster's key are not
// tested here, so callers ask CanUseConsole first.
void wqConsole::BeginAIUse(zkEntity* ai) {
    if (GetAIUser() != nullptr) {
        return;
    }
    aiUser = gameLocal.HandleOf(ai);
    aiUseStartTime = gameLocal.time;
    BecomeActive(THINK_AI_USE);
}

void wqConsole::AIUse(zkEntity* ai) {
    (void)ai;
    // Restarts the retrigger wait, which is measured from the latest trigger and not from the
    // start of the use.
    aiLastTriggerTime = gameLocal.time;
    HandleGuiNamedEvent("AIUse");
}

// Uses are counted when they end, so with a limit of 2 the reactions go off at the end of the
// second. The first-trigger flag is set again here, ready for the next user.
void wqConsole::EndAIUse(zkEntity* user) {
    aiLastUser = gameLocal.HandleOf(user);
    aiUser = 0;
    aiLastUseEndTime = gameLocal.time;
    aiWaitingFirstTrigger = true;
    aiUseCount++;
    if (aiMaxUses > 0 && aiUseCount >= aiMaxUses) {
        entityFlags.refreshReactions = false;
    }
    BecomeInactive(THINK_AI_USE);
}

// With a use of 3000, a trigger wait of 1000 and a retrigger wait of 500, begun at 10000, the
// first trigger comes just after 11000, more follow whenever over 500 ms have passed, and the use
// ends just after 13000. A retrigger wait of 0 gives a single trigger.
void wqConsole::UpdateAIUse() {
    zkEntity* user = GetAIUser();
    if (user != nullptr && gameLocal.time > 1LL * aiUseStartTime + aiUseTime) {
        EndAIUse(user);
    }
    // Looked up again because EndAIUse may just have cleared the user, and a finished use must not
    // trigger once more.
    user = GetAIUser();
    if (user == nullptr) {
        return;
    }
    if (aiWaitingFirstTrigger) {
        if (gameLocal.time > 1LL * aiUseStartTime + aiUseTriggerWait) {
            aiWaitingFirstTrigger = false;
            AIUse(user);
        }
    } else if (aiUseRetriggerWait > 0 && 1LL * gameLocal.time - aiLastTriggerTime > aiUseRetriggerWait) {
        AIUse(user);
    }
}

// --- save and restore ---

void wqConsole::Save(zkSaveGame* savefile) const {
    WriteInterpolate(savefile, translation);
    savefile->Write(&translationState, sizeof(translationState));
    savefile->WriteBool(timeEventsAlways);
    savefile->WriteBool(usesRand);
    // The perch goes out as an object and Restore derives its handle anew, whereas the two monster
    // handles further down are stored as plain numbers. Restore reads the fields in this same
    // order, so a field added here needs its partner at the same place there.
    savefile->WriteObject(GetPerch());
    savefile->WriteBool(aiCanUse);
    savefile->WriteInt(aiUseCount);
    savefile->WriteInt(aiMaxUses);
    savefile->WriteInt(aiReuseWait);
    savefile->WriteInt(aiUseTime);
    savefile->WriteInt(aiUseTriggerWait);
    savefile->WriteBool(aiWaitingFirstTrigger);
    savefile->WriteInt(aiLastTriggerTime);
    savefile->WriteInt(aiUseRetriggerWait);
    savefile->WriteInt(aiUser);
    savefile->WriteInt(aiUseStartTime);
    savefile->WriteInt(aiLastUser);
    savefile->WriteInt(aiLastUseEndTime);
}

void wqConsole::Restore(zkRestoreGame* savefile) {
    ReadInterpolate(savefile, translation);
    // Save writes the enum's own bytes, so the enum has to remain the size of an int for this read
    // to line up.
    int state = TRANSLATION_AT_ZERO;
    savefile->Read(&state, sizeof(state));
    // The test relies on TRANSLATION_TO_ONE being the lowest state and TRANSLATION_AT_ZERO the
    // highest; a state added outside that span would be rejected on load.
    if (state < TRANSLATION_TO_ONE || state > TRANSLATION_AT_ZERO) {
        savefile->Error("wqConsole::Restore: translation state %d out of range", state);
    }
    translationState = static_cast<translationState_t>(state);
    savefile->ReadBool(timeEventsAlways);
    savefile->ReadBool(usesRand);
    zkEntity* restoredPerch = nullptr;
    savefile->ReadObject(restoredPerch);
    perch = gameLocal.HandleOf(restoredPerch);
    savefile->ReadBool(aiCanUse);
    savefile->ReadInt(aiUseCount);
    savefile->ReadInt(aiMaxUses);
    savefile->ReadInt(aiReuseWait);
    savefile->ReadInt(aiUseTime);
    savefile->ReadInt(aiUseTriggerWait);
    savefile->ReadBool(aiWaitingFirstTrigger);
    savefile->ReadInt(aiLastTriggerTime);
    savefile->ReadInt(aiUseRetriggerWait);
    savefile->ReadInt(aiUser);
    savefile->ReadInt(aiUseStartTime);
    savefile->ReadInt(aiLastUser);
    savefile->ReadInt(aiLastUseEndTime);
}
