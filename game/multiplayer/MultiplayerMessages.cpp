// The rules' reliable messages: the chat ring, checked language formatting,
// announcer sounds, printed and death messages, chat routing, voice chat,
// the start state for a joining client, and both readers of the messages a
// peer sends. Every client number read from a message is checked against
// the client slots (255 naming nobody) before it names anything.

#include "game/multiplayer/MultiplayerGame.h"

#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/LangDict.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/NetworkSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/multiplayer/MultiplayerGuis.h"
#include "game/player/Player.h"
#include "sound/SoundShader.h"
#include "sound/SoundWorld.h"

namespace {
// ProcessChatMessage writes the sender's name with this limit and ReadChatLine reads it back with
// the same one; the line's text is paired in the same way.
constexpr int NAME_BUFFER = 128;
constexpr int TEXT_BUFFER = 128;
constexpr int EVENT_MESSAGE = 1024;
// The type, then the sender and the line, each cut to what a client's reader takes.
constexpr int CHAT_MESSAGE = 1 + NAME_BUFFER + TEXT_BUFFER;
// Passed as the number when a sound is given by its name. It lies one past the thirteen paths of
// GLOBAL_SOUNDS (0 to 12), and PlayGlobalSound does not look at the number once it has a name.
constexpr int SND_BY_NAME = 13;
constexpr int VOICE_THROTTLE_MS = 1000;
// The first number that is no client slot, so the end of the start state's client list cannot be
// taken for an entry.
constexpr int START_STATE_END = MP_MAX_CLIENTS;
// Client and server both look up this definition, and a voice command travels as a position among
// its keys, so the two ends must hold the same keys in the same order.
constexpr const char* VOICE_DEF = "player_brask_mp";
constexpr const char* VOICE_PREFIX = "snd_voc_";

bool IsClientNumber(int clientNum) { return clientNum >= 0 && clientNum < MP_MAX_CLIENTS; }

// The voice key at the position among the definition's "snd_voc_" keys, null past the last.
const zkDictPair* VoiceKey(const zkDict& def, int index) {
    // The index counts matching keys, not pairs. With the keys "snd_voc_a", "model" and
    // "snd_voc_b", index 1 skips the first match and returns the third pair. A negative index
    // never meets zero and ends in null.
    for (int i = 0; i < def.GetNumPairs(); i++) {
        const zkDictPair* pair = def.GetPair(i);
        if (zkStr::CompareNoCaseN(pair->GetKey(), VOICE_PREFIX, static_cast<int>(std::strlen(VOICE_PREFIX))) != 0) {
            continue;
        }
        if (index-- == 0) {
            return pair;
        }
    }
    return nullptr;
}

// Print types whose first parameter names a client.
bool NamesFirstClient(int type) {
    using mp = zkMultiplayerGame;
    // For these types PrintMessageEvent takes a name or a team from the first parameter. The other
    // types do not use it, so their value need not name a client.
    return type == mp::MSG_VOTE || type == mp::MSG_FORCEREADY || type == mp::MSG_JOINED_SPECTATE ||
           type == mp::MSG_FRAGLIMIT || type == mp::MSG_JOINTEAM;
}

// Tells which death lines end with the killer's name. Suicides and plain deaths print the victim
// alone, so for them the killer may be NO_CLIENT.
bool NeedsKiller(int type) {
    using mp = zkMultiplayerGame;
    return type == mp::DEATH_KILLED || type == mp::DEATH_KILLED_TEAM || type == mp::DEATH_TELEFRAG;
}

// A message together with the heap buffer it writes into. The buffer is freed when the object
// leaves its scope, so the message must be sent before that.
struct outMessage {
    explicit outMessage(int size) : buffer(new uint8_t[size]) {
        msg.Init(buffer, size);
        // A write that does not fit marks the message as overflowed instead of raising an error;
        // SendToClients tests that mark and drops the message.
        msg.SetAllowOverflow(true);
    }
    ~outMessage() { delete[] buffer; }
    // A copy would hold the same buffer pointer and delete it a second time.
    outMessage(const outMessage&) = delete;
    outMessage& operator=(const outMessage&) = delete;
    uint8_t* buffer;
    zkBitMsg msg;
};

// A chat message as both ends read it: the sender's name, then the line.
struct chatLine_t {
    char name[NAME_BUFFER];
    char text[TEXT_BUFFER];
};

// The name must be read before the text, in the order ProcessChatMessage writes them. Each string
// is cut to its array, so a longer one cannot run past it.
chatLine_t ReadChatLine(zkBitMsg& msg) {
    chatLine_t chat;
    msg.ReadString(chat.name, sizeof(chat.name));
    msg.ReadString(chat.text, sizeof(chat.text));
    return chat;
}

// The head of a reliable message repeating a printed line to the clients.
void WritePrintHead(zkBitMsg& msg, int kind, int type, int first, int second) {
    // ClientProcessMessage is handed the kind as its type and reads the other three values in this
    // order, 8 bits each. In a death message the last two are the victim and the killer.
    msg.WriteBits(kind, 8);
    msg.WriteBits(type, 8);
    msg.WriteBits(first, 8);
    msg.WriteBits(second, 8);
}
}  // namespace

// Indexed by the SND_ numbers. A sound event carries the number alone, so this order must agree
// with those constants and be the same on server and client.
const char* const zkMultiplayerGame::GLOBAL_SOUNDS[SND_COUNT] = {
    "sound/feedback/voc_youwin.wav", "sound/feedback/voc_youlose.wav", "sound/feedback/fight.wav",
    "sound/feedback/vote_now.wav",   "sound/feedback/vote_passed.wav", "sound/feedback/vote_failed.wav",
    "sound/feedback/three.wav",      "sound/feedback/two.wav",         "sound/feedback/one.wav",
    "sound/feedback/sudden_death.wav", "sound/feedback/lead_taken.wav", "sound/feedback/lead_lost.wav",
    "sound/feedback/lead_tied.wav",
};

// ---------------------------------------------------------------------------
// Chat lines and formatting
// ---------------------------------------------------------------------------

bool zkMultiplayerGame::ShowPrintLine(const zkStr& line) {
    AddChatLine(line.c_str());
    // True on the server, whose caller goes on to send the event. A client was told of the event
    // by the server and stops after showing it.
    return !gameLocal.isClient;
}

// Prints the line to the console, stores it in the ring and adds it to the GUI history. The count
// keeps growing and is reduced to a slot only when used, so the newest line replaces the oldest
// once the ring is full.
void zkMultiplayerGame::AddChatLine(const char* line) {
    gameLocal.Printf("%s\n", line);
    mpChatLine& slot = chatLines[chatLineCount % NUM_CHAT_LINES];
    slot.line = line;
    slot.time = gameLocal.time;
    // The history gets the count before it is raised, so the first line has number 0.
    multiplayerGuis.AddHistoryLine(line, chatLineCount);
    chatLineCount++;
}

// Looks back from the newest line, which is 0. The pointer leads into the ring slot, so it should
// be used before further chat lines overwrite that slot.
const char* zkMultiplayerGame::ChatLine(int back) const {
    // Refuses lines already overwritten as well as lines not yet written; the latter would also
    // give a negative index below.
    if (back < 0 || back >= NUM_CHAT_LINES || back >= chatLineCount) {
        return "";
    }
    // For a ring of 4 slots and a count of 7, back 0 gives 6 % 4 = slot 2, where the seventh line
    // was stored, and back 3 gives slot 3, the oldest one kept.
    return chatLines[(chatLineCount - 1 - back) % NUM_CHAT_LINES].line.c_str();
}

// Fills a format without handing it to printf, since the format may be a language text whose
// placeholders do not match the arguments. Arguments are used in order and must agree in kind:
// "%s: %d" with "Red" and 3 gives "Red: 3", but with 3 first the bare format comes back. Surplus
// arguments are ignored.
zkStr zkMultiplayerGame::FormatChecked(const char* format, std::initializer_list<mpTextArg> args) {
    zkStr out;
    const mpTextArg* next = args.begin();
    for (const char* c = format; *c != '\0'; c++) {
        if (*c != '%') {
            out += *c;
            continue;
        }
        // For a percent sign at the very end this is the terminating zero, which matches no kind
        // and leads to the last branch, so the loop never steps past the end.
        const char kind = c[1];
        if (kind == '%') {
            out += '%';
        } else if (kind == 's' && next != args.end() && !next->isInt) {
            out += next->text;
            next++;
        } else if ((kind == 'd' || kind == 'i') && next != args.end() && next->isInt) {
            out += FormatTemp("%d", next->number);
            next++;
        } else {
            // A placeholder the message does not fill: the text is shown as it stands.
            return zkStr(format);
        }
        // Steps over the kind letter; the loop's own step takes care of the percent sign.
        c++;
    }
    return out;
}

// Looks the text up by its id and fills it through FormatChecked, so a language text with
// unexpected placeholders is shown unfilled.
zkStr zkMultiplayerGame::LangFormat(const char* id, std::initializer_list<mpTextArg> args) {
    return FormatChecked(Lang(id), args);
}

void zkMultiplayerGame::SendToClients(int to, const zkBitMsg& msg) const {
    // An overflowed message starts over at its buffer's start: sent, it would
    // reach every client as a message of no known type.
    if (msg.IsOverflowed()) {
        gameLocal.Warning("a multiplayer message did not fit its buffer and was not sent");
        return;
    }
    // Only the server sends from here. On a client, or without a network system, the call does
    // nothing, so callers shared by both ends need no test of their own.
    if (networkSystem != nullptr && !gameLocal.isClient) {
        networkSystem->ServerSendReliableMessage(to, msg);
    }
}

// ---------------------------------------------------------------------------
// Sounds, printed and death messages
// ---------------------------------------------------------------------------

void zkMultiplayerGame::PlayGlobalSound(int to, int number, const char* shaderName) {
    // The number -1 addresses everyone, the player on this machine included. Another client's
    // number skips the local sound and only sends.
    if (to == -1 || to == gameLocal.localClientNum) {
        const char* name = shaderName;
        // A given name wins over the number. A number outside the table leaves the name null, and
        // nothing is played here.
        if (name == nullptr && number >= 0 && number < SND_COUNT) {
            name = GLOBAL_SOUNDS[number];
        }
        if (name != nullptr && gameSoundWorld != nullptr) {
            gameSoundWorld->PlayShaderDirectly(name, zkSoundWorld::ANY_CHANNEL);
        }
    }
    // A client gets here from ClientProcessMessage with -1: it has played the sound and has nobody
    // to pass it on to.
    if (gameLocal.isClient) {
        return;
    }
    outMessage out(EVENT_MESSAGE);
    if (shaderName != nullptr) {
        // The client is sent a declaration index, not the name, so a sound without a declaration
        // cannot be sent at all.
        const zkSoundShader* shader = declManager->FindSoundShader(shaderName, false);
        if (shader == nullptr) {
            return;
        }
        const int index = shader->GetIndex();
        out.msg.WriteBits(GAME_RELIABLE_MESSAGE_SOUND_INDEX, 8);
        // The index is remapped for the receiver, which turns it into its own with
        // ClientRemapDecl. It travels in 32 bits, unlike the 8 bits of a sound event's number.
        out.msg.WriteBits(gameLocal.ServerRemapDecl(to, DECL_SOUND, index), 32);
    } else {
        out.msg.WriteBits(GAME_RELIABLE_MESSAGE_SOUND_EVENT, 8);
        out.msg.WriteBits(number, 8);
    }
    SendToClients(to, out.msg);
}

// Runs on both ends. The server builds the line for itself and sends just the type and the two
// numbers; the client's reader calls this again with them, so each machine forms the text from its
// own language strings. A new type needs a case here, and one in NamesFirstClient if its first
// number is a client.
void zkMultiplayerGame::PrintMessageEvent(int to, int type, int first, int second) {
    zkStr text;
    switch (type) {
        case MSG_REFUSED_SPECTATE:
            text = Lang("#str_04288");
            break;
        case MSG_VOTE:
            text = LangFormat("#str_00835", {NameOf(first)});
            break;
        case MSG_SUDDENDEATH:
            text = Lang("#str_04287");
            break;
        case MSG_FORCEREADY:
            text = LangFormat("#str_04286", {NameOf(first)});
            // The flag is set on the client too, when it repeats the event.
            if (zkPlayer* p = PlayerOf(first)) {
                p->forcedReady = true;
            }
            break;
        case MSG_JOINED_SPECTATE:
            text = LangFormat("#str_04285", {NameOf(first)});
            break;
        case MSG_TIMELIMIT:
            text = Lang("#str_04284");
            break;
        case MSG_FRAGLIMIT:
            // In team play the first parameter is still a client, and the line shows the team from
            // that client's user info. The number is tested here because it indexes the user info
            // array directly.
            text = gameLocal.gameType == GAME_TDM
                       ? LangFormat("#str_04282", {IsClientNumber(first) ? gameLocal.userInfo[first].GetString("ui_team")
                                                                          : ""})
                       : LangFormat("#str_04281", {NameOf(first)});
            break;
        case MSG_JOINTEAM:
            // The second parameter is the team: zero picks the first of the two team names in this
            // order, #str_02499, and other values pick #str_02500.
            text = LangFormat("#str_04280", {NameOf(first), Lang(second != 0 ? "#str_02500" : "#str_02499")});
            break;
        case MSG_HOLYSHIT:
            text = Lang("#str_06732");
            break;
        default:
            gameLocal.DPrintf("PrintMessageEvent: unknown message type %d\n", type);
            // An unknown type is neither shown nor sent on.
            return;
    }
    if (!ShowPrintLine(text)) {
        return;
    }
    outMessage out(EVENT_MESSAGE);
    WritePrintHead(out.msg, GAME_RELIABLE_MESSAGE_PRINT_EVENT, type, first, second);
    SendToClients(to, out.msg);
}

// Works like PrintMessageEvent, with the victim and killer as the two numbers and an entity
// definition that can supply its own death text. The line is coloured from the view of the local
// player, so each machine builds its own.
void zkMultiplayerGame::PrintDeathMessageEvent(int to, int type, int victim, int killer, int entityDef) {
    const int local = gameLocal.localClientNum;
    const char* victimName = NameOf(victim);
    const char* killerName = NameOf(killer);
    zkStr line;
    switch (type) {
        case DEATH_SUICIDE:
        case DEATH_DIED: {
            const char* how = Lang(type == DEATH_SUICIDE ? "#str_04293" : "#str_04289");
            // The local player's own death is put in colours; for other victims the name is
            // followed by a reset to the default colour.
            zkStr::FormatTo(line, victim == local ? "^3%s^1%s^0" : "%s^0%s", victimName, how);
            break;
        }
        case DEATH_KILLED:
        case DEATH_TELEFRAG: {
            zkStr how = Lang(type == DEATH_TELEFRAG ? "#str_04290" : "#str_04292");
            const int defs = declManager->GetNumDecls(DECL_ENTITYDEF);
            // Index 0 and indices beyond the declarations keep the general text. So does a
            // definition without a "str_deathmessage" key, since the empty string is not looked
            // up.
            if (type == DEATH_KILLED && entityDef > 0 && entityDef < defs) {
                const zkDecl* def = declManager->DeclByIndex(DECL_ENTITYDEF, entityDef, false);
                const char* key = def != nullptr ? EntityDefDict(def).GetString("str_deathmessage") : "";
                if (key[0] != '\0') {
                    how = Lang(key);
                }
            }
            // The victim is tested first, so a local player who is both victim and killer gets the
            // victim's colours. The two local formats differ only in the colour of the middle
            // part, ^1 for the victim and ^2 for the killer.
            const char* format = victim == local ? "^3%s^1%s^3%s^0" : killer == local ? "^3%s^2%s^3%s^0" : "%s^0%s%s^0";
            zkStr::FormatTo(line, format, victimName, how.c_str(), killerName);
            break;
        }
        case DEATH_KILLED_TEAM: {
            // For a team kill the local player sees the same colours whether as killer or as
            // victim.
            const char* format = victim == local || killer == local ? "^3%s^1%s^3%s^0" : "%s^0%s%s^0";
            zkStr::FormatTo(line, format, victimName, Lang("#str_04291"), killerName);
            break;
        }
        default:
            gameLocal.DPrintf("PrintDeathMessageEvent: unknown message type %d\n", type);
            return;
    }
    if (!ShowPrintLine(line)) {
        return;
    }
    outMessage out(EVENT_MESSAGE);
    WritePrintHead(out.msg, GAME_RELIABLE_MESSAGE_DEATH_EVENT, type, victim, killer);
    // The width must be the same expression the client's reader uses for this field, or the two
    // would disagree on how many bits it takes.
    out.msg.WriteBits(gameLocal.ServerRemapDecl(-1, DECL_ENTITYDEF, entityDef),
                      gameLocal.entityDefIndexBits != 0 ? gameLocal.entityDefIndexBits : -1);
    SendToClients(to, out.msg);
}

// ---------------------------------------------------------------------------
// Chat and voice chat
// ---------------------------------------------------------------------------

void zkMultiplayerGame::ProcessChatMessage(int clientNum, bool team, const char* name, const char* text,
                                           const char* soundName) {
    // The routing decides who gets the line and starts as everybody; just a spectator or a team
    // message narrows it.
    enum { EVERYBODY, SPECTATORS, TEAM } routing = EVERYBODY;
    zkStr sender = name;
    int speakerTeam = 0;
    // A negative number speaks for no player: the line goes to everybody under the given name. A
    // number from 0 up must belong to a player, or the line is dropped.
    if (clientNum >= 0) {
        const zkPlayer* speaker = PlayerOf(clientNum);
        if (speaker == nullptr) {
            return;
        }
        speakerTeam = speaker->GetTeam();
        if (speaker->spectating) {
            const bool playing = state == GAMEON || state == SUDDENDEATH;
            // A spectator's ordinary line reaches everybody during the countdown, but while a
            // match is on it stays among the spectators unless g_spectatorChat is set. Its team
            // line goes to the spectators in either case.
            routing = team || (playing && !g_spectatorChat.GetBool()) ? SPECTATORS : EVERYBODY;
            zkStr::FormatTo(sender, "%s(%s) %s", "^2", Lang("#str_04246"), name);
        } else if (team) {
            routing = TEAM;
            zkStr::FormatTo(sender, "%s(%s) %s", speakerTeam == 0 ? "^1" : "^4", Lang("#str_01991"), name);
        }
    }
    outMessage out(CHAT_MESSAGE);
    out.msg.WriteBits(GAME_RELIABLE_MESSAGE_CHAT, 8);
    out.msg.WriteString(sender.c_str(), NAME_BUFFER);
    out.msg.WriteString(text, TEXT_BUFFER);
    // The line shown on this machine is built from the same sender and text as the message, so a
    // listen server's player reads what the clients read.
    const zkStr line = FormatTemp(CHAT_LINE_FORMAT, sender.c_str(), text);
    if (routing == EVERYBODY) {
        AddChatLine(line.c_str());
        SendToClients(-1, out.msg);
        if (soundName != nullptr) {
            PlayGlobalSound(-1, SND_BY_NAME, soundName);
        }
        return;
    }
    // Restricted lines are sent listener by listener. The speaker passes its own test, and this is
    // how it gets its line back.
    for (int i = 0; i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* listener = PlayerOf(i);
        if (listener == nullptr ||
            (routing == SPECTATORS ? !listener->spectating : listener->GetTeam() != speakerTeam)) {
            continue;
        }
        // With a single listener's number this plays here for the local player or sends the sound
        // to that client, never both.
        if (soundName != nullptr) {
            PlayGlobalSound(i, SND_BY_NAME, soundName);
        }
        // The player on this machine is shown the line directly instead of through a network
        // message.
        if (i == gameLocal.localClientNum) {
            AddChatLine(line.c_str());
        } else {
            SendToClients(i, out.msg);
        }
    }
}

// Turns a voice command's sound name into its position among the voice keys, and sends that
// position to the server. The name is matched against the key's value, not the key.
void zkMultiplayerGame::ClientVoiceChat(const char* shader, bool team, int argc) {
    if (!gameLocal.isMultiplayer) {
        gameLocal.Printf("clientVoiceChat: only valid in multiplayer\n");
        return;
    }
    if (argc != 2) {
        gameLocal.Printf("clientVoiceChat: bad args\n");
        return;
    }
    // A command given before the wait is over is dropped without a message.
    if (gameLocal.RealClientTime() < settingThrottle[THROTTLE_MODEL]) {
        return;
    }
    const zkDict* def = gameLocal.FindEntityDefDict(VOICE_DEF, false);
    int index = -1;
    // Stops at the first match, or when VoiceKey runs out of keys. A missing definition skips the
    // loop and ends as a command not found.
    for (int i = 0; def != nullptr && index < 0; i++) {
        const zkDictPair* key = VoiceKey(*def, i);
        if (key == nullptr) {
            break;
        }
        if (zkStr::CompareNoCase(key->GetValue(), shader) == 0) {
            index = i;
        }
    }
    if (index < 0) {
        gameLocal.Printf("Voice command not found: %s\n", shader);
        return;
    }
    // The wait starts after the command was found, so a mistyped name does not cost the player the
    // next second.
    settingThrottle[THROTTLE_MODEL] = gameLocal.RealClientTime() + VOICE_THROTTLE_MS;
    if (!gameLocal.isClient) {
        // The listen server's own player speaks to its rules directly.
        ProcessVoiceChat(gameLocal.localClientNum, team, index);
        return;
    }
    outMessage out(SHORT_MESSAGE);
    out.msg.WriteBits(GAME_RELIABLE_MESSAGE_VOICE_CHAT, 8);
    // ServerProcessMessage reads the index in 32 bits and then the team flag in 1 bit, so the
    // order and widths here must stay as they are.
    out.msg.WriteBits(index, 32);
    out.msg.WriteBits(team ? 1 : 0, 1);
    if (networkSystem != nullptr) {
        networkSystem->ClientSendReliableMessage(out.msg);
    }
}

// Carries out a voice command on the server. The index may come straight from a client, so one
// that is negative or past the last voice key is reported and dropped. Spectators and clients
// without a player have no voice.
void zkMultiplayerGame::ProcessVoiceChat(int clientNum, bool team, int index) {
    zkPlayer* p = PlayerOf(clientNum);
    if (p == nullptr || p->spectating) {
        return;
    }
    const zkDict* def = gameLocal.FindEntityDefDict(VOICE_DEF, false);
    const zkDictPair* key = def != nullptr && index >= 0 ? VoiceKey(*def, index) : nullptr;
    if (key == nullptr) {
        gameLocal.DPrintf("ProcessVoiceChat: unknown chat index %d\n", index);
        return;
    }
    // The text lies under the same key with "txt_" in place of the four characters "snd_":
    // "snd_voc_hello" leads to "txt_voc_hello".
    const zkStr textKey = zkStr("txt_") + (key->GetKey() + 4);
    const zkStr text = def->GetString(textKey.c_str());
    const zkStr soundName = key->GetValue();
    // Team commands, and those given in the countdown or the review, send their sound along with
    // the chat line to the same listeners.
    if (team || state == COUNTDOWN || state == GAMEREVIEW) {
        ProcessChatMessage(clientNum, team, NameOf(clientNum), text.c_str(), soundName.c_str());
        return;
    }
    // Otherwise the sound starts on the player's entity, and the chat line goes out without a
    // sound name so it is not played twice.
    p->StartSoundShader(declManager->FindSoundShader(soundName.c_str()), 0, 0, true, nullptr);
    ProcessChatMessage(clientNum, false, NameOf(clientNum), text.c_str(), nullptr);
}

// ---------------------------------------------------------------------------
// A joining client
// ---------------------------------------------------------------------------

void zkMultiplayerGame::SendCountdownEnd(int to) const {
    outMessage out(SHORT_MESSAGE);
    // The client's reader takes the 32 bits that follow straight into its own countdownEndTime.
    out.msg.WriteBits(GAME_RELIABLE_MESSAGE_WARMUP_TIME, 8);
    out.msg.WriteBits(countdownEndTime, 32);
    SendToClients(to, out.msg);
}

// Brings a joining client up to date in order: the match state with the spectators, then the
// server info, then the countdown's end if one is running. Nothing is sent for a number outside
// the client slots.
void zkMultiplayerGame::ServerWriteInitialReliableMessages(int clientNum) {
    if (!IsClientNumber(clientNum)) {
        return;
    }
    outMessage out(MAX_GAME_MESSAGE_SIZE);
    out.msg.WriteBits(GAME_RELIABLE_MESSAGE_START_STATE, 8);
    out.msg.WriteBits(state, 8);
    out.msg.WriteBits(matchStartTime, 32);
    out.msg.WriteBits(initialFragLimit, -16);
    // The joining client and slots without a player are left out, so each entry carries its own
    // number. With players 0, 2 and 3 and client 2 joining, the list is 0, 3 and the end mark.
    for (int i = 0; i < gameLocal.numClients && i < MP_MAX_CLIENTS; i++) {
        const zkPlayer* p = PlayerOf(i);
        if (i == clientNum || p == nullptr) {
            continue;
        }
        out.msg.WriteBits(i, -16);
        out.msg.WriteBits(p->spectating ? 1 : 0, 1);
    }
    out.msg.WriteBits(START_STATE_END, -16);
    SendToClients(clientNum, out.msg);

    // The buffer is used again for the next message, so the start state has to be sent before this
    // line.
    out.msg.RestartWriting();
    out.msg.WriteBits(GAME_RELIABLE_MESSAGE_SERVER_INFO, 8);
    // Without a base to compare with, the delta holds the whole dictionary.
    out.msg.WriteDictDelta(gameLocal.serverInfo, nullptr);
    SendToClients(clientNum, out.msg);

    // The start state has no field for the countdown's end, so it follows in a message of its own.
    if (state == COUNTDOWN) {
        SendCountdownEnd(clientNum);
    }
}

// Reads what ServerWriteInitialReliableMessages writes, field for field. The head is read whole
// before anything is stored, so an unknown state leaves the current match values untouched.
void zkMultiplayerGame::ReadStartState(zkBitMsg& msg) {
    const int newState = msg.ReadBits(8);
    const int startTime = msg.ReadBits(32);
    const int fragLimit = msg.ReadBits(-16);
    if (newState < 0 || newState >= STATE_COUNT) {
        gameLocal.Warning("ignoring start state %d from the server", newState);
        return;
    }
    state = newState;
    matchStartTime = startTime;
    initialFragLimit = fragLimit;
    // One pass for each client slot and one for the end mark; the bound ends the loop even if the
    // mark never comes.
    for (int listed = 0; listed <= MP_MAX_CLIENTS; listed++) {
        const int client = msg.ReadBits(-16);
        if (client == START_STATE_END) {
            break;
        }
        // Stops at a number that is neither a slot nor the end mark. Entries already read stay
        // applied.
        if (!IsClientNumber(client)) {
            gameLocal.Warning("ignoring the rest of the start state at client number %d", client);
            break;
        }
        // Read before the player is looked up: skipping the bit for a client without a player
        // would shift every entry after it.
        const bool spectate = msg.ReadBits(1) == 1;
        if (zkPlayer* p = PlayerOf(client)) {
            p->Spectate(spectate);
        }
    }
}

// ---------------------------------------------------------------------------
// Readers
// ---------------------------------------------------------------------------

bool zkMultiplayerGame::ClientProcessMessage(int type, zkBitMsg& msg) {
    // True means the type was known and dealt with, even when its contents were refused; false is
    // kept for a type this reader does not know.
    switch (type) {
        case GAME_RELIABLE_MESSAGE_CHAT:
        // Both chat types are shown alike, because the server has already chosen who receives the
        // line.
        case GAME_RELIABLE_MESSAGE_TEAM_CHAT: {
            const chatLine_t chat = ReadChatLine(msg);
            AddChatLine(FormatTemp(CHAT_LINE_FORMAT, chat.name, chat.text));
            return true;
        }
        case GAME_RELIABLE_MESSAGE_SOUND_EVENT: {
            const int number = msg.ReadBits(8);
            // The number comes off the wire in 8 bits and can exceed the table, so it is tested
            // before it is used.
            if (number >= 0 && number < SND_COUNT) {
                PlayGlobalSound(-1, number);
            }
            return true;
        }
        case GAME_RELIABLE_MESSAGE_SOUND_INDEX: {
            // Undoes the server's remapping, and the range is then checked against this client's
            // own sound declarations.
            const int index = gameLocal.ClientRemapDecl(DECL_SOUND, msg.ReadBits(32));
            if (index >= 0 && index < declManager->GetNumDecls(DECL_SOUND)) {
                if (const zkDecl* shader = declManager->DeclByIndex(DECL_SOUND, index, true)) {
                    PlayGlobalSound(-1, SND_BY_NAME, shader->GetName());
                }
            }
            return true;
        }
        case GAME_RELIABLE_MESSAGE_PRINT_EVENT: {
            const int printType = msg.ReadBits(8);
            const int first = msg.ReadBits(8);
            const int second = msg.ReadBits(8);
            // Just the types that name a client are held to a valid number; the others may carry
            // any value there.
            if (NamesFirstClient(printType) && !IsClientNumber(first)) {
                gameLocal.Warning("ignoring print message %d about client %d", printType, first);
                return true;
            }
            PrintMessageEvent(-1, printType, first, second);
            return true;
        }
        case GAME_RELIABLE_MESSAGE_DEATH_EVENT: {
            const int deathType = msg.ReadBits(8);
            const int victim = msg.ReadBits(8);
            const int killer = msg.ReadBits(8);
            const int def = msg.ReadBits(gameLocal.entityDefIndexBits != 0 ? gameLocal.entityDefIndexBits : -1);
            // A killer of 255 is accepted for DEATH_DIED, whose line names the victim alone, but
            // refused for DEATH_KILLED, which would print the killer's name.
            const bool killerValid = IsClientNumber(killer) || (killer == NO_CLIENT && !NeedsKiller(deathType));
            if (!IsClientNumber(victim) || !killerValid) {
                gameLocal.Warning("ignoring death message about clients %d and %d", victim, killer);
                return true;
            }
            PrintDeathMessageEvent(-1, deathType, victim, killer, def);
            return true;
        }
        case GAME_RELIABLE_MESSAGE_LINE_POSITION: {
            const int place = msg.ReadBits(8);
            if (zkPlayer* player = gameLocal.GetLocalPlayer()) {
                player->duelLine = place;
            }
            return true;
        }
        case GAME_RELIABLE_MESSAGE_START_VOTE:
            ReadVoteStart(msg);
            return true;
        case GAME_RELIABLE_MESSAGE_UPDATE_VOTE: {
            // The values are read into locals first because C++ does not fix the order in which
            // call arguments are evaluated, and the reads must follow the message.
            const int status = msg.ReadBits(8);
            const int yes = msg.ReadBits(8);
            const int no = msg.ReadBits(8);
            ClientUpdateVote(status, yes, no);
            return true;
        }
        case GAME_RELIABLE_MESSAGE_START_STATE:
            ReadStartState(msg);
            return true;
        case GAME_RELIABLE_MESSAGE_WARMUP_TIME:
            countdownEndTime = msg.ReadBits(32);
            return true;
        default:
            return false;
    }
}

// Handles what clients ask of the server, with the same meaning of the result as
// ClientProcessMessage. A sender outside the client slots is dropped but counts as handled, so
// nothing below indexes with its number.
bool zkMultiplayerGame::ServerProcessMessage(int clientNum, int type, zkBitMsg& msg) {
    if (!IsClientNumber(clientNum)) {
        return true;
    }
    switch (type) {
        case GAME_RELIABLE_MESSAGE_CHAT:
        case GAME_RELIABLE_MESSAGE_TEAM_CHAT: {
            const chatLine_t chat = ReadChatLine(msg);
            // The sender is named by its own user info, never by what it claims.
            const zkStr sender = zkGameLocal::CleanName(gameLocal.userInfo[clientNum].GetString("ui_name", "player"));
            // The name in the message had to be read to reach the text after it, but it is not
            // used.
            ProcessChatMessage(clientNum, type == GAME_RELIABLE_MESSAGE_TEAM_CHAT, sender.c_str(), chat.text, nullptr);
            return true;
        }
        case GAME_RELIABLE_MESSAGE_KILL:
            KillRequest(clientNum);
            return true;
        case GAME_RELIABLE_MESSAGE_DROP_WEAPON:
            DropWeaponRequest(clientNum);
            return true;
        case GAME_RELIABLE_MESSAGE_CALL_VOTE:
            ServerCallVote(clientNum, msg);
            return true;
        case GAME_RELIABLE_MESSAGE_CAST_VOTE:
            // Any value but zero counts as a yes.
            CastVote(clientNum, msg.ReadBits(8) != 0);
            return true;
        case GAME_RELIABLE_MESSAGE_VOICE_CHAT: {
            const int index = msg.ReadBits(32);
            const bool team = msg.ReadBits(1) == 1;
            ProcessVoiceChat(clientNum, team, index);
            return true;
        }
        default:
            return false;
    }
}
