// Running the frame commands of an anim on an entity.

#include "framework/CmdSystem.h"
#include "game/GameLocal.h"
#include "game/anim/Anim.h"
#include "game/anim/AnimEntityCalls.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "sound/SoundShader.h"

namespace {

// Signal that RunTrigger raises on its target before sending the activate event.
constexpr int ACTIVATION_SIGNAL = 2;

// How one sound frame command plays: the channel and flags given when the sound starts, and the
// keyword a missing-sound warning prints.
struct soundCommand_t {
    int type;
    int channel;
    int flags;
    const char* keyword;
};

// RunFrameCommand sends the whole range FC_SOUND to FC_SOUND_CHATTER to RunSoundCommand, which
// relies on finding a row here, so a new type in that range needs one too. Rows may share a
// channel: sound_chatter plays on channel 1 like sound_voice.
const soundCommand_t soundCommands[] = {
    {FC_SOUND, 0, 0, "sound"},
    {FC_SOUND_VOICE, 1, 0, "sound_voice"},
    {FC_SOUND_VOICE2, 2, 0, "sound_voice2"},
    {FC_SOUND_BODY, 3, 0, "sound_body"},
    {FC_SOUND_BODY2, 4, 0, "sound_body2"},
    {FC_SOUND_BODY3, 5, 0, "sound_body3"},
    {FC_SOUND_WEAPON, 6, 0, "sound_weapon"},
    {FC_SOUND_ITEM, 7, 0, "sound_item"},
    {FC_SOUND_GLOBAL, 0, SSF_GLOBAL, "sound_global"},
    {FC_SOUND_CHATTER, 1, 0, "sound_chatter"},
};

// Pairs a command type with the event it raises. The table a row sits in decides which arguments
// go with the event.
struct eventCommand_t {
    int type;
    const char* eventName;
};

// Commands that process one named event with no arguments or with their text.
const eventCommand_t noArgEvents[] = {
    {FC_ENDATTACK, "attackEnd"},
    {FC_FOOTSTEP, "footstep"},
    {FC_LEFTFOOT, "leftFoot"},
    {FC_RIGHTFOOT, "rightFoot"},
    {FC_ENABLE_EYE_FOCUS, "enableEyeFocus"},
    {FC_DISABLE_EYE_FOCUS, "disableEyeFocus"},
    {FC_DISABLE_GRAVITY, "disableGravity"},
    {FC_ENABLE_GRAVITY, "enableGravity"},
    {FC_JUMP, "<jumpframe>"},
    {FC_ENABLE_CLIP, "enableClip"},
    {FC_DISABLE_CLIP, "disableClip"},
    {FC_ENABLE_WALK_IK, "EnableWalkIK"},
    {FC_DISABLE_WALK_IK, "DisableWalkIK"},
};
// These events receive the command's text, or an empty string when the command has none.
const eventCommand_t textEvents[] = {
    {FC_TRIGGER_SMOKE_PARTICLE, "triggerParticles"},
    {FC_MELEE, "attackMelee"},
    {FC_BEGINATTACK, "attackBegin"},
    {FC_MUZZLEFLASH, "muzzleFlash"},
    {FC_CREATEMISSILE, "createMissile"},
    {FC_LAUNCHMISSILE, "attackMissile"},
};
// These events receive command.index as their single argument.
const eventCommand_t indexEvents[] = {
    {FC_ENABLE_LEG_IK, "EnableLegIK"},
    {FC_DISABLE_LEG_IK, "DisableLegIK"},
};

// The array size is deduced, so a table can gain rows without a count to update. Null means the
// type is not in this table, which lets RunFrameCommand go on to the next one.
template <size_t N>
const eventCommand_t* FindEventCommand(const eventCommand_t (&table)[N], int type) {
    for (const eventCommand_t& entry : table) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

// Processes the event when the module declares it; an entity whose class
// does not handle an event ignores it.
template <class... Args>
void ProcessNamedEvent(zkEntity* ent, const char* eventName, const Args&... args) {
    if (const zkEventDef* ev = zkEventDef::FindEvent(eventName); ev != nullptr) {
        ent->ProcessEvent(ev, args...);
    }
}

}  // namespace

// Runs the commands of the frames after fromFrame up to and including toFrame, wrapping at the
// end, so a caller that passes its last toFrame as the next fromFrame repeats no frame. With 10
// frames, 8 to 1 runs frames 9, 0 and 1. A fromFrame of -1 makes frame 0 the first one run.
void zkAnim::CallFrameCommands(zkEntity* ent, int fromFrame, int toFrame) const {
    const int numFrames = frameLookup.Num();
    // The range checks keep each lookup inside the list and make sure the loop below meets toFrame
    // and ends.
    if (fromFrame == toFrame || numFrames == 0 || fromFrame < -1 || fromFrame >= numFrames || toFrame < 0 ||
        toFrame >= numFrames) {
        return;
    }
    int frame = fromFrame;
    do {
        frame++;
        if (frame >= numFrames) {
            frame = 0;
        }
        const animFrameLookup_t& lookup = frameLookup[frame];
        // The commands of a frame are a run of lookup.num entries in the shared frameCommands
        // list, executed in list order.
        for (int i = lookup.firstCommand; i < lookup.firstCommand + lookup.num; i++) {
            const animFrameCommand_t& command = frameCommands[i];
            // CallExtraFrameCommand sees each command first; when it returns true, the handling
            // here is skipped.
            if (!CallExtraFrameCommand(command, ent)) {
                RunFrameCommand(command, ent, frame);
            }
        }
    } while (frame != toFrame);
}

// Tries the sound range, then the three event tables, then the switch for commands that need
// handling of their own. The sound types are matched as a range, so their enum values must stay
// together. A type found nowhere does nothing.
void zkAnim::RunFrameCommand(const animFrameCommand_t& command, zkEntity* ent, int frame) const {
    const char* text = command.text != nullptr ? command.text->c_str() : "";
    if (command.type >= FC_SOUND && command.type <= FC_SOUND_CHATTER) {
        RunSoundCommand(command, ent, frame);
    } else if (const eventCommand_t* plain = FindEventCommand(noArgEvents, command.type); plain != nullptr) {
        ProcessNamedEvent(ent, plain->eventName);
    } else if (const eventCommand_t* withText = FindEventCommand(textEvents, command.type); withText != nullptr) {
        ProcessNamedEvent(ent, withText->eventName, text);
    } else if (const eventCommand_t* withIndex = FindEventCommand(indexEvents, command.type); withIndex != nullptr) {
        ProcessNamedEvent(ent, withIndex->eventName, command.index);
    } else {
        switch (command.type) {
            case FC_SCRIPTFUNCTION:
                gameLocal.CallFrameCommand(ent, command.function);
                break;
            case FC_SCRIPTFUNCTIONOBJECT:
                gameLocal.CallFrameCommandByName(ent, text);
                break;
            case FC_EVENTFUNCTION:
                // Here the text is itself the event name; a name that no event declares is
                // ignored.
                ProcessNamedEvent(ent, text);
                break;
            case FC_SKIN:
                AnimSetSkin(ent, command.skin);
                break;
            case FC_TRIGGER:
                RunTrigger(command, ent, frame);
                break;
            case FC_FX:
                // A client starts no effect of its own for this command.
                if (!gameLocal.isClient) {
                    AnimStartFx(ent, text);
                }
                break;
            case FC_DIRECTDAMAGE:
                // The event takes the entity to hurt and the damage definition;
                // no entity is named by the command, so none is passed.
                ProcessNamedEvent(ent, "directDamage", static_cast<const zkEntity*>(nullptr), text);
                break;
            case FC_FIREMISSILEATTARGET:
                // The command keeps the joint as an index while the event takes a name, so the
                // model definition translates it.
                ProcessNamedEvent(ent, "fireMissileAtTarget", modelDef->GetJointName(command.index), text);
                break;
            case FC_RECORDDEMO:
                // One command type covers both actions: with text it starts a recording under that
                // name, without text it stops the recording.
                cmdSystem->BufferCommandText(CMD_EXEC_NOW, command.text != nullptr
                                                               ? zkStr("recordDemo ") + *command.text
                                                               : zkStr("stoprecording"));
                break;
            case FC_AVIGAME:
                cmdSystem->BufferCommandText(CMD_EXEC_NOW, command.text != nullptr ? zkStr("aviGame ") + *command.text
                                                                                   : zkStr("aviGame"));
                break;
            default:
                break;
        }
    }
}

// Starts a shader resolved earlier in preference to a sound name. Only the name path checks the
// result and warns.
void zkAnim::RunSoundCommand(const animFrameCommand_t& command, zkEntity* ent, int frame) const {
    const soundCommand_t* sound = nullptr;
    for (const soundCommand_t& entry : soundCommands) {
        if (entry.type == command.type) {
            sound = &entry;
        }
    }
    // Chatter the entity may not play is dropped without a warning, since this is a normal state.
    if (command.type == FC_SOUND_CHATTER && !AnimCanPlayChatterSounds(ent)) {
        return;
    }
    if (command.soundShader != nullptr) {
        AnimStartSoundShader(ent, command.soundShader, sound->channel, sound->flags);
        return;
    }
    if (command.text == nullptr) {
        return;  // a shader name the declarations did not know; warned when parsed
    }
    if (!AnimStartSound(ent, command.text->c_str(), sound->channel, sound->flags)) {
        // Frames count from 0 in the code but from 1 in messages, so frame 0 is reported as 1.
        gameLocal.Warning("Framecommand '%s' on entity '%s', anim '%s', frame %d: Could not find sound '%s'",
                          sound->keyword, ent->GetName(), FullName(), frame + 1, command.text->c_str());
    }
}

// Looks up the target by name each time the command runs. The target gets the signal first, then
// the activate event with ent as its argument, then its GUIs are triggered.
void zkAnim::RunTrigger(const animFrameCommand_t& command, zkEntity* ent, int frame) const {
    zkEntity* target = gameLocal.FindEntity(command.text->c_str());
    if (target == nullptr) {
        gameLocal.Warning("Framecommand 'trigger' on entity '%s', anim '%s', frame %d: Could not find entity '%s'",
                          ent->GetName(), FullName(), frame + 1, command.text->c_str());
        return;
    }
    target->Signal(ACTIVATION_SIGNAL);
    ProcessNamedEvent(target, "activate", static_cast<const zkEntity*>(ent));
    AnimTriggerGuis(target);
}
