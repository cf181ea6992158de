// The system events for math, text, traces, the screen, game state and
// debug drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "baselib/geometry/TraceModel.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Math.h"
#include "framework/DeclManager.h"
#include "framework/TraceResult.h"
#include "framework/decl/DeclTable.h"
#include "framework/input/UsercmdGen.h"
#include "game/GameLocal.h"
#include "game/anim/Animator.h"
#include "game/script/Thread.h"
#include "game/actors/AFEntity.h"
#include "game/entity/Entity.h"
#include "game/specific/player/Player.h"
#include "renderer/RenderWorld.h"
#include "sound/SoundWorld.h"

// Calls on engine objects (render world, sound world, tables): their type
// information stays inside the engine, so the sanitizer's run-time type
// check cannot resolve it from the module and is left out of these calls.
#define ENGINE_OBJECT_CALL __attribute__((no_sanitize("vptr")))

namespace {
// Bounds the index written into gameLocal.globalShaderParams, so it must not be larger than that
// array. Valid indexes are 0 to 11.
constexpr int SHADER_PARAM_COUNT = 12;
// States from 0 to this value are accepted by Event_SetVictoryState; others are turned into 0.
constexpr int MAX_VICTORY_STATE = 2;
// A debug circle is drawn one line per step: far more steps than a screen
// shows only stall the frame.
constexpr int MAX_DEBUG_CIRCLE_STEPS = 1024;

// Changes the progress bar's stored values on every player; the local
// client's player shows the change on its HUD, the others only keep it.
template <class Change>
void ChangeProgressBars(Change change) {
    // Player entities are looked for in the first numClients slots, and the second bound keeps the
    // index inside the entity array. A slot may be empty or hold something other than a player, so
    // both are tested before the cast.
    for (int i = 0; i < gameLocal.numClients && i < ENTITY_SLOT_COUNT; i++) {
        zkEntity* ent = gameLocal.entities[i];
        if (ent == nullptr || !ent->IsType(wqPlayer::Type)) {
            continue;
        }
        auto* player = static_cast<wqPlayer*>(ent);
        // The change works on copies passed by reference. A caller alters one of the three and the
        // other two are written back as they were, which lets one loop serve all the progress
        // events.
        bool shown = player->progressBarShown;
        float value = player->progressBarValue;
        int state = player->progressBarState;
        change(shown, value, state);
        if (gameLocal.IsLocalClientEntity(player)) {
            player->SetHudProgressState(shown, value, state);
        } else {
            player->progressBarShown = shown;
            player->progressBarValue = value;
            player->progressBarState = state;
        }
    }
}

// Script colours have three components, so the fourth is filled with 0 for the debug drawing
// calls.
zkVec4 Colour(const zkVec3* colour) { return zkVec4(colour->x, colour->y, colour->z, 0.0f); }

// The text's first n characters (n clamped to its length), for the string events.
zkStr Piece(const char* text, int start, int count) {
    const int length = static_cast<int>(std::strlen(text));
    // A negative start moves to 0 without shortening the count: start -2 with count 3 gives the
    // first three characters. A start past the end gives an empty piece.
    start = start < 0 ? 0 : start > length ? length : start;
    // Comparing with length - start avoids adding first, which could overflow for a huge count.
    // With "hello", start 3 and count 2147483647, the count exceeds 2, so the end is 5 and the
    // piece is "lo".
    const int end = count > length - start ? length : start + count;
    zkStr piece;
    for (int i = start; i < end; i++) {
        piece += text[i];
    }
    return piece;
}
}  // namespace

// --- math ---

void zkThread::Event_Random(float range) {
    // The low 15 bits give 0 to 32767, and dividing by 32768 keeps the result below 1. For a
    // positive range the script thus gets 0 up to, but not including, the range: a draw of 16384
    // with range 10 gives 5.
    const int draw = gameLocal.RandomInt();
    ReturnFloat(static_cast<float>(draw & 0x7FFF) / 32768.0f * range);
}

void zkThread::Event_GetTime() { ReturnFloat(static_cast<float>(gameLocal.time) * 0.001f); }

void zkThread::Event_AngToForward(const zkVec3* angles) { ReturnVector(zkAngles(angles->x, angles->y, angles->z).ToForward()); }

// ToVectors fills the axes it is given a pointer for; the two unwanted ones are passed as null.
void zkThread::Event_AngToRight(const zkVec3* angles) {
    zkVec3 right;
    zkAngles(angles->x, angles->y, angles->z).ToVectors(nullptr, &right, nullptr);
    ReturnVector(right);
}

void zkThread::Event_AngToUp(const zkVec3* angles) {
    zkVec3 up;
    zkAngles(angles->x, angles->y, angles->z).ToVectors(nullptr, nullptr, &up);
    ReturnVector(up);
}

// Scripts give angles in degrees, while the standard functions expect radians.
void zkThread::Event_Sine(float degrees) { ReturnFloat(std::sin(degrees * zkMath::DEG2RAD)); }

void zkThread::Event_Cosine(float degrees) { ReturnFloat(std::cos(degrees * zkMath::DEG2RAD)); }

void zkThread::Event_SquareRoot(float value) { ReturnFloat(std::sqrt(value)); }

void zkThread::Event_VecNormalize(const zkVec3* vec) {
    const float length = vec->Length();
    // A zero vector has no direction and is returned as zero, which avoids dividing by its length.
    // For example, (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    ReturnVector(length > 0.0f ? *vec * (1.0f / length) : zkVec3(0.0f, 0.0f, 0.0f));
}

void zkThread::Event_VecLength(const zkVec3* vec) { ReturnFloat(vec->Length()); }

// The product of two vectors is their dot product, a single number.
void zkThread::Event_VecDotProduct(const zkVec3* a, const zkVec3* b) { ReturnFloat(*a * *b); }

// The order of the arguments matters: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping them
// flips the sign.
void zkThread::Event_VecCrossProduct(const zkVec3* a, const zkVec3* b) {
    ReturnVector(zkVec3(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x));
}

// The script receives pitch, yaw and roll packed into x, y and z, as it has no separate type for
// angles here.
void zkThread::Event_VecToAngles(const zkVec3* vec) {
    const zkAngles angles = vec->ToAngles();
    ReturnVector(zkVec3(angles.pitch, angles.yaw, angles.roll));
}

// --- text ---

void zkThread::Event_StrLen(const char* text) { ReturnInt(static_cast<int>(std::strlen(text))); }

void zkThread::Event_StrLeft(const char* text, int count) {
    // The temporary string lives until the end of the statement, so its text stays valid for the
    // whole ReturnString call. Storing the c_str pointer in a variable first would leave it
    // dangling.
    ReturnString(count < 0 ? "" : Piece(text, 0, count).c_str());
}

// The end of a text is itself a terminated string, so a pointer into it is enough and no piece is
// built. "hello" with count 2 starts at 5 - 2 = 3 and gives "lo"; a count of the length or more
// gives the whole text.
void zkThread::Event_StrRight(const char* text, int count) {
    const int length = static_cast<int>(std::strlen(text));
    ReturnString(count < 0 ? "" : count >= length ? text : text + length - count);
}

// A negative count skips nothing and returns the whole text, whereas the other string events
// return an empty one. "hello" with count 2 gives "llo".
void zkThread::Event_StrSkip(const char* text, int count) {
    const int length = static_cast<int>(std::strlen(text));
    ReturnString(count < 0 ? text : count > length ? "" : text + count);
}

// The start counts from 0: "hello" with start 1 and count 3 gives "ell".
void zkThread::Event_StrMid(const char* text, int start, int count) {
    ReturnString(count < 0 ? "" : Piece(text, start, count).c_str());
}

// atof reads a leading number and ignores what follows, so "12abc" gives 12; text without a number
// gives 0.
void zkThread::Event_StrToFloat(const char* text) { ReturnFloat(static_cast<float>(std::atof(text))); }

// --- traces ---

void zkThread::Event_Trace(const zkVec3* start, const zkVec3* end, const zkVec3* mins, const zkVec3* maxs, int mask,
                           zkEntity* pass) {
    // The result is written where the GetTrace events read it later. The next trace overwrites it,
    // so a script has to fetch the details it needs before tracing again.
    traceResult_t& trace = TraceResult();
    // A box without size is traced as a point, with no clip model. Otherwise the bounds are loaded
    // into a temporary model that is moved along the line without rotation.
    if (*mins == vec3Zero && *maxs == vec3Zero) {
        gameLocal.clip.Translation(trace, *start, *end, nullptr, mat3Identity, mask, pass);
    } else {
        zkTraceModel box;
        box.SetupBox(zkBounds(*mins, *maxs));
        zkClipModel* model = gameLocal.clip.TemporaryClipModel();
        model->LoadModel(box);
        gameLocal.clip.Translation(trace, *start, *end, model, mat3Identity, mask, pass);
    }
    ReturnFloat(trace.fraction);
}

void zkThread::Event_TracePoint(const zkVec3* start, const zkVec3* end, int mask, zkEntity* pass) {
    traceResult_t& trace = TraceResult();
    gameLocal.clip.Translation(trace, *start, *end, nullptr, mat3Identity, mask, pass);
    ReturnFloat(trace.fraction);
}

void zkThread::Event_GetTraceFraction() { ReturnFloat(TraceResult().fraction); }

void zkThread::Event_GetTraceEndPos() { ReturnVector(TraceResult().endpos); }

void zkThread::Event_GetTraceNormal() {
    const traceResult_t& trace = TraceResult();
    // A fraction of 1 means the trace reached its end without a hit. The contact then describes
    // nothing, so the normal is given as zero.
    ReturnVector(trace.fraction < 1.0f ? trace.c.normal : zkVec3(0.0f, 0.0f, 0.0f));
}

namespace {
// Yields null for a trace without a hit and for an entity number outside the slots. The slot is
// read when the script asks and not when the trace ran, so an entity removed in between can also
// give null.
zkEntity* TraceEntity(const traceResult_t& trace) {
    if (trace.fraction >= 1.0f || trace.c.entityNum < 0 || trace.c.entityNum >= ENTITY_SLOT_COUNT) {
        return nullptr;
    }
    return gameLocal.entities[trace.c.entityNum];
}

// The articulated figure the last trace hit through one of its joints, or null.
zkAFEntity_Base* TraceFigure(const traceResult_t& trace) {
    zkEntity* ent = TraceEntity(trace);
    // A contact id of 0 or more does not stand for a joint, so such a hit is no figure hit. The
    // type test guards the cast that follows.
    if (ent == nullptr || trace.c.contactId >= 0 || !ent->IsType(zkAFEntity_Base::Type)) {
        return nullptr;
    }
    auto* figure = static_cast<zkAFEntity_Base*>(ent);
    return figure->IsActiveAF() ? figure : nullptr;
}
}  // namespace

void zkThread::Event_GetTraceEntity() { ReturnEntity(TraceEntity(TraceResult())); }

void zkThread::Event_GetTraceJoint() {
    const traceResult_t& trace = TraceResult();
    zkAFEntity_Base* figure = TraceFigure(trace);
    const zkAnimator* animator = figure != nullptr ? figure->GetAnimator() : nullptr;
    // Joint hits carry the joint number as a negative id, and -1 - id turns it back: -1 becomes
    // joint 0 and -5 becomes joint 4. TraceFigure has already ruled out ids of 0 or more.
    const char* name = animator != nullptr ? animator->GetJointName(-1 - trace.c.contactId) : nullptr;
    ReturnString(name != nullptr ? name : "");
}

void zkThread::Event_GetTraceBody() {
    const traceResult_t& trace = TraceResult();
    const zkAFEntity_Base* figure = TraceFigure(trace);
    // BodyForClipModelId takes the raw negative contact id, without the conversion that the joint
    // lookup needs.
    ReturnString(figure != nullptr ? figure->GetBodyName(figure->BodyForClipModelId(trace.c.contactId)) : "");
}

// --- screen and sound ---

void zkThread::Event_FadeIn(const zkVec3* color, float seconds) { Event_FadeTo(color, 0.0f, seconds); }

// Both named fades are calls of Event_FadeTo and differ in the alpha they head for: 1 here, 0 for
// fading in.
void zkThread::Event_FadeOut(const zkVec3* color, float seconds) { Event_FadeTo(color, 1.0f, seconds); }

void zkThread::Event_FadeTo(const zkVec3* color, float alpha, float seconds) {
    // There may be no local player, for example on a server without one; the fade is then skipped.
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    player->StartColorFade(zkVec4(color->x, color->y, color->z, alpha), SecondsToMs(seconds));
}

void zkThread::Event_SetShaderParm(int index, float value) {
    // The index comes from the script and is used directly for an array write, so it is checked
    // first.
    if (index < 0 || index >= SHADER_PARAM_COUNT) {
        Error("shader parm index (%d) out of range", index);
    }
    gameLocal.globalShaderParams[index] = value;
}

ENGINE_OBJECT_CALL void zkThread::Event_StartMusic(const char* name) {
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->PlayShaderDirectly(name, zkSoundWorld::ANY_CHANNEL);
    }
}

// --- game state ---

void zkThread::Event_IsClient() { ReturnFloat(gameLocal.isClient ? 1.0f : 0.0f); }

// The answer goes back as a float of 1 or 0, as in Event_IsClient, while Event_InfluenceActive
// returns an int.
void zkThread::Event_IsMultiplayer() { ReturnFloat(gameLocal.isMultiplayer ? 1.0f : 0.0f); }

void zkThread::Event_GetFrameTime() { ReturnFloat(GAME_FRAME_SECONDS); }

void zkThread::Event_GetTicsPerSecond() { ReturnFloat(static_cast<float>(NOMINAL_TICS_PER_SECOND)); }

void zkThread::Event_InfluenceActive() {
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    ReturnInt(player != nullptr && player->influenceActive != 0 ? 1 : 0);
}

void zkThread::Event_GetDDAValue() { ReturnFloat(gameLocal.GetDDAValue()); }

void zkThread::Event_ShowProgressBar(int shown) {
    // The low byte alone decides: 1 and 257 show the bar, while 0 and 256 hide it.
    ChangeProgressBars([shown](bool& barShown, float&, int&) { barShown = (shown & 0xFF) != 0; });
}

void zkThread::Event_SetProgress(float progress) {
    // Keeps the bar between empty and full: 1.5 is stored as 1 and -0.2 as 0.
    progress = progress < 0.0f ? 0.0f : progress > 1.0f ? 1.0f : progress;
    ChangeProgressBars([progress](bool&, float& value, int&) { value = progress; });
}

void zkThread::Event_SetVictoryState(int state) {
    if (state < 0 || state > MAX_VICTORY_STATE) {
        gameLocal.Warning("Bad value %d to SetProgressState\n", state);
        // A bad state is not just refused: after the warning the players' state is set to 0,
        // replacing the one they had.
        state = 0;
    }
    ChangeProgressBars([state](bool&, float&, int& barState) { barState = state; });
}

ENGINE_OBJECT_CALL void zkThread::Event_TableLookup(const char* table, float index) {
    const zkDeclTable* decl = declManager->FindTable(table, true);
    if (decl == nullptr) {
        gameLocal.Warning("Table %s not found for lookup\n", table);
        // The script still gets a defined value when the table is missing, and not whatever an
        // earlier call left in the return slot.
        ReturnFloat(0.0f);
        return;
    }
    ReturnFloat(decl->Lookup(index));
}

// --- debug drawing ---

ENGINE_OBJECT_CALL void zkThread::Event_DebugLine(const zkVec3* color, const zkVec3* start, const zkVec3* end, float lifetime) {
    if (gameRenderWorld != nullptr) {
        gameRenderWorld->DebugLine(Colour(color), *start, *end, SecondsToMs(lifetime));
    }
}

ENGINE_OBJECT_CALL void zkThread::Event_DebugArrow(const zkVec3* color, const zkVec3* start, const zkVec3* end, int size,
                                float lifetime) {
    if (gameRenderWorld != nullptr) {
        gameRenderWorld->DebugArrow(Colour(color), *start, *end, size, SecondsToMs(lifetime));
    }
}

ENGINE_OBJECT_CALL void zkThread::Event_DebugCircle(const zkVec3* color, const zkVec3* origin, const zkVec3* dir, float radius,
                                 int steps, float lifetime) {
    if (gameRenderWorld != nullptr) {
        // The cap works on the upper side: 5000 steps become 1024, while smaller numbers pass
        // unchanged.
        gameRenderWorld->DebugCircle(Colour(color), *origin, *dir, radius, std::min(steps, MAX_DEBUG_CIRCLE_STEPS),
                                     SecondsToMs(lifetime));
    }
}

ENGINE_OBJECT_CALL void zkThread::Event_DebugBounds(const zkVec3* color, const zkVec3* mins, const zkVec3* maxs, float lifetime) {
    if (gameRenderWorld != nullptr) {
        // The extra vector is zero, so the box is drawn where mins and maxs place it, without an
        // offset.
        gameRenderWorld->DebugBounds(Colour(color), zkBounds(*mins, *maxs), vec3Zero, SecondsToMs(lifetime));
    }
}

// Without a local player there is no view to face: the text keeps the identity axis.
ENGINE_OBJECT_CALL void zkThread::Event_DrawText(const char* text, const zkVec3* origin, float scale, const zkVec3* color, int align,
                              float lifetime) {
    if (gameRenderWorld == nullptr) {
        return;
    }
    const zkPlayer* player = gameLocal.GetLocalPlayer();
    // The axis is taken from the view at the moment of the call and handed over once, so text with
    // a long lifetime does not turn along with the player.
    const zkMat3 axis = player != nullptr ? player->viewAngles.ToMat3() : mat3Identity;
    gameRenderWorld->DebugText(text, *origin, scale, Colour(color), axis, align, SecondsToMs(lifetime));
}
