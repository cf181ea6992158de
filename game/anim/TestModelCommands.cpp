// The test model's console commands and their completions. Each acts on
// the game's current test model; those that spawn or change its looks are
// cheats and need a local player.

#include <cstdlib>

#include "baselib/math/Angles.h"
#include "baselib/text/CmdArgs.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/anim/ModelExport.h"
#include "game/anim/TestModel.h"
#include "game/specific/player/Player.h"

namespace {

constexpr float SPAWN_DISTANCE = 100.0f;
constexpr int MATERIALPARM_PARTICLE_STOPTIME = 8;
constexpr int LAST_SHADER_PARM = MAX_ENTITY_MATERIAL_PARMS - 1;

const char* const NO_ACTIVE_TEST_MODEL = "No active testModel\n";
const char* const NO_TEST_MODEL_ACTIVE = "No testModel active.\n";

// The local player when cheats are allowed now; null otherwise (CheatsOk prints why).
zkPlayer* CheatingPlayer() {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    // With no local player the function returns before CheatsOk is called, so the command then
    // ends without any message.
    if (player == nullptr || !gameLocal.CheatsOk(true)) {
        return nullptr;
    }
    return player;
}

// The current test model; null when there is none (the game may point at no test model at all).
zkTestModel* CurrentTestModel() {
    zkEntity* ent = gameLocal.testModelEntity;
    // testModelEntity is typed as a plain entity, so the static_cast is only valid behind the
    // IsType test.
    return ent != nullptr && ent->IsType(zkTestModel::Type) ? static_cast<zkTestModel*>(ent) : nullptr;
}

// The current test model, or null after printing the command's message through the game.
zkTestModel* RequireTestModel(const char* message) {
    zkTestModel* model = CurrentTestModel();
    if (model == nullptr) {
        // The message goes through "%s" so that a percent sign in it would not be taken as a
        // format directive.
        gameLocal.Printf("%s", message);
    }
    return model;
}

// The same for the cheat commands that print through the engine's common object.
zkTestModel* RequireTestModelCommon() {
    zkTestModel* model = CurrentTestModel();
    if (model == nullptr) {
        common->Printf("%s", NO_ACTIVE_TEST_MODEL);
    }
    return model;
}

// Finds the text anywhere in the name, not just at its end.
bool NameContains(const zkStr& name, const char* text) { return zkStr::FindText(name.c_str(), text, true, 0) >= 0; }

// The model to spawn for a name that is neither an entity nor a model
// definition; false (after saying so) when the renderer cannot provide it.
bool ResolveModelFile(zkStr& name) {
    // A leading underscore exempts the name from the default extension, so it reaches the renderer
    // as typed.
    if (name[0] != '_') {
        name.AddDefaultExtension(".ase");
    }
    // Maya scenes are exported first and the name is then switched to the exported mesh, since
    // that is what the renderer check below and the spawn arguments must use: "x.ma" goes on as
    // "x.md5mesh". The caller's string is changed in place.
    if (NameContains(name, ".ma") || NameContains(name, ".mb")) {
        zkExportJob job;
        job.ExportMesh(name.c_str());
        name.ReplaceExtension("md5mesh");
    }
    if (CheckRenderModel(name.c_str()) == nullptr) {
        gameLocal.Printf("Can't register model\n");
        return false;
    }
    return true;
}

// The spawn arguments for a name: an entity definition's pairs, or just the model.
bool TestModelArgs(const char* requested, zkDict& args) {
    // An entity definition wins over a model of the same name, and its pairs are copied whole. The
    // lookups below run only when there is no such definition.
    if (const zkDict* def = gameLocal.FindEntityDefDict(requested, false); def != nullptr) {
        args = *def;
        return true;
    }
    zkStr name = requested;
    // The short circuit matters: a model definition's name must stay as typed, while
    // ResolveModelFile may add or replace an extension. On failure args is left untouched.
    if (declManager->FindType(DECL_MODELDEF, name.c_str(), false) == nullptr && !ResolveModelFile(name)) {
        return false;
    }
    args.Set("model", name.c_str());
    return true;
}

// Puts the model along the player's view direction and turns it to face the player: at a view yaw
// of 90 the angle is 270. Pitch counts too, so looking up places the model higher. Origin and
// angle replace those of an entity definition, whereas its own size is kept.
void PlaceInFrontOf(const zkPlayer& player, zkDict& args) {
    const zkVec3 origin = player.GetPhysics()->GetOrigin() + player.viewAngles.ToForward() * SPAWN_DISTANCE;
    args.Set("origin", origin.ToString(2));
    args.Set("angle", FormatTemp("%f", static_cast<double>(player.viewAngles.yaw + 180.0f)));
    if (args.FindKey("size") == nullptr) {
        args.Set("size", "32 32 32");
    }
}

// Takes the length in milliseconds and prints it as seconds without floating point. The remainder
// is padded to three digits, so 2050 ms reads "2.050" and not "2.50".
void PrintAnimLine(const char* label, const char* name, int length, int frames) {
    gameLocal.Printf("%s '%s', %d.%03d seconds, %d frames\n", label, name, length / MSEC_PER_SECOND,
                     length % MSEC_PER_SECOND, frames);
}

}  // namespace

void zkTestModel::TestModel_f(const zkCmdArgs& args) {
    const zkPlayer* player = CheatingPlayer();
    if (player == nullptr) {
        return;
    }
    // The old model goes before the arguments are looked at, so the command without a name just
    // removes it, and a name that cannot be resolved leaves no test model. The pointer is cleared
    // at once because the returns below would otherwise leave it dangling.
    delete gameLocal.testModelEntity;
    gameLocal.testModelEntity = nullptr;
    if (args.Argc() < 2) {
        return;
    }
    zkDict spawnArgs;
    if (!TestModelArgs(args.Argv(1), spawnArgs)) {
        return;
    }
    PlaceInFrontOf(*player, spawnArgs);
    zkEntity* model = gameLocal.SpawnEntityType(zkTestModel::Type, &spawnArgs);
    gameLocal.testModelEntity = model;
    if (model != nullptr) {
        // Stores the negated spawn time in seconds, -5.0 at 5000 ms, so that an effect adding this
        // parm to the game time starts from zero. The spawn may have failed, hence the null test.
        model->renderEntity.materialParms[MATERIALPARM_TIMEOFFSET] =
            -static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
    }
}

void zkTestModel::TestSkin_f(const zkCmdArgs& args) {
    if (CheatingPlayer() == nullptr) {
        return;
    }
    zkTestModel* model = RequireTestModelCommon();
    if (model == nullptr) {
        return;
    }
    // Without a skin name the command takes the custom skin off again.
    if (args.Argc() > 1) {
        model->SetSkin(declManager->FindSkin(args.Argv(1), true));
    } else {
        common->Printf("removing testSkin.\n");
        model->SetSkin(nullptr);
    }
}

void zkTestModel::TestShaderParm_f(const zkCmdArgs& args) {
    if (CheatingPlayer() == nullptr) {
        return;
    }
    zkTestModel* model = RequireTestModelCommon();
    if (model == nullptr) {
        return;
    }
    if (args.Argc() != 3) {
        common->Printf("USAGE: testShaderParm <parmNum> <float | \"time\">\n");
        return;
    }
    const int parmNum = std::atoi(args.Argv(1));
    // The number indexes the entity's material parms, so both ends are checked: 0 up to and
    // including LAST_SHADER_PARM.
    if (parmNum < 0 || parmNum > LAST_SHADER_PARM) {
        common->Printf("parmNum %i out of range\n", parmNum);
        return;
    }
    // The word "time" stands for the negated current time in seconds, the same value TestModel_f
    // stores as time offset, which lets a time-based effect restart now.
    const float value = zkStr::CompareNoCase(args.Argv(2), "time") == 0
                            ? -static_cast<float>(gameLocal.time) * MS_TO_SECONDS
                            : static_cast<float>(std::atof(args.Argv(2)));
    model->SetShaderParm(parmNum, value);
}

void zkTestModel::KeepTestModel_f(const zkCmdArgs&) {
    const zkTestModel* model = RequireTestModel("No active testModel.\n");
    if (model == nullptr) {
        return;
    }
    gameLocal.Printf("modelDef %p kept\n", static_cast<const void*>(model->renderEntity.hModel));
    // Only the game's pointer is dropped; the entity stays in the world. The next TestModel_f
    // therefore does not delete it, and the other commands no longer reach it.
    gameLocal.testModelEntity = nullptr;
}

void zkTestModel::TestAnim_f(const zkCmdArgs& args) {
    zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE);
    if (model == nullptr) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: testanim <animname>\n");
        return;
    }
    model->TestAnim(args.Argv(1));
}

void zkTestModel::TestParticleStopTime_f(const zkCmdArgs&) {
    zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE);
    if (model == nullptr) {
        return;
    }
    model->renderEntity.materialParms[MATERIALPARM_PARTICLE_STOPTIME] =
        static_cast<float>(gameLocal.time) * MS_TO_SECONDS;
    // The parm was written straight into the render entity, so the visuals have to be refreshed
    // for the change to show.
    model->RefreshVisuals();
}

void zkTestModel::NextAnim_f(const zkCmdArgs&) {
    if (zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE); model != nullptr) {
        model->NextAnim();
    }
}

void zkTestModel::PrevAnim_f(const zkCmdArgs&) {
    if (zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE); model != nullptr) {
        model->PrevAnim();
    }
}

void zkTestModel::NextFrame_f(const zkCmdArgs&) {
    if (zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE); model != nullptr) {
        model->NextFrame();
    }
}

void zkTestModel::PrevFrame_f(const zkCmdArgs&) {
    if (zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE); model != nullptr) {
        model->PrevFrame();
    }
}

void zkTestModel::TestBlend_f(const zkCmdArgs& args) {
    zkTestModel* model = RequireTestModel(NO_TEST_MODEL_ACTIVE);
    if (model == nullptr) {
        return;
    }
    if (args.Argc() < 4) {
        gameLocal.Printf("usage: testblend <anim1> <anim2> <frames>\n");
        return;
    }
    model->BlendAnim(args.Argv(1), args.Argv(2), std::atoi(args.Argv(3)));
}

void zkTestModel::ArgCompletion_TestModel(const zkCmdArgs& args, argCompletionCallback_t callback) {
    // Offers names from the same three sources, in the same order, as TestModelArgs searches them:
    // entity definitions, model definitions, model files. The typed null pointer ends the variable
    // argument list.
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_ENTITYDEF);
    cmdSystem->CompleteDeclNameArgs(args, callback, DECL_MODELDEF);
    cmdSystem->CompleteFileNameArgs(args, callback, "models/", 0, ".lwo", ".ase", ".md5mesh", ".ma", ".mb",
                                    static_cast<const char*>(nullptr));
}

void zkTestModel::ArgCompletion_TestAnim(const zkCmdArgs& args, argCompletionCallback_t callback) {
    const zkTestModel* model = CurrentTestModel();
    // Returns silently, unlike the commands, so that completing a line prints no error into it.
    if (model == nullptr) {
        return;
    }
    for (int i = 0; i < model->animator.NumAnims(); i++) {
        // Each suggestion is a whole command line, so the command's own name is put in front of
        // the anim name.
        callback(FormatTemp("%s %s", args.Argv(0), model->animator.AnimFullName(i)));
    }
}

void zkTestModel::TestAnim(const char* name) {
    const int animNum = animator.GetAnim(name);
    // Anim number 0 means not found. Returning here leaves the anim under test and its mode as
    // they were.
    if (animNum == 0) {
        gameLocal.Printf("Animation '%s' not found.\n", name);
        return;
    }
    SelectAnim(animNum, name, true);
    // Must be set before PrintAnimInfo, which prints animname and not the name of the anim number.
    animname = name;
    PrintAnimInfo();
    // Makes the next Think start the new anim; nothing in this method plays it.
    mode = ANIMATE_APPLY_AGAIN;
}

void zkTestModel::NextAnim() {
    const int numAnims = animator.NumAnims();
    if (numAnims == 0) {
        return;
    }
    const int next = anim + 1;
    // Wraps to 1 and not to 0, because 0 stands for no anim. With five entries, 4 is followed by
    // 1.
    StepToAnim(next >= numAnims ? 1 : next);
}

void zkTestModel::PrevAnim() {
    const int numAnims = animator.NumAnims();
    if (numAnims == 0) {
        return;
    }
    const int previous = anim - 1;
    StepToAnim(previous < 0 ? numAnims - 1 : previous);
}

void zkTestModel::StepToAnim(int animNum) {
    SelectAnim(animNum, animator.AnimFullName(animNum), false);
    animname = animator.AnimFullName(anim);
    PrintAnimInfo();
    if (const zkAnimator* headAnimator = headAnim != 0 ? HeadAnimator() : nullptr; headAnimator != nullptr) {
        PrintAnimLine("head", headAnimator->AnimFullName(headAnim), headAnimator->AnimLength(headAnim),
                      headAnimator->NumFrames(headAnim));
    }
    // The old frame number may lie beyond the end of the new anim, so stepping starts over.
    frame = 1;
    mode = ANIMATE_APPLY_AGAIN;
}

// Records the choice for Think and looks for a head anim of the same name, falling back to "idle".
// Both callers set animname and mode afterwards. Without a head headAnim stays 0.
void zkTestModel::SelectAnim(int animNum, const char* headAnimName, bool reportMissingIdle) {
    anim = animNum;
    starttime = gameLocal.time;
    animtime = animator.AnimLength(anim);
    headAnim = 0;
    zkAnimator* headAnimator = HeadAnimator();
    if (headAnimator == nullptr) {
        return;
    }
    headAnimator->ClearAllAnims(gameLocal.time, 0);
    headAnim = headAnimator->GetAnim(headAnimName);
    if (headAnim == 0) {
        headAnim = headAnimator->GetAnim("idle");
    }
    if (headAnim == 0 && reportMissingIdle) {
        gameLocal.Printf("Missing 'idle' anim for head.\n");
    }
    // The restart length is that of the longer anim, so neither is cut short: a body anim of 1000
    // ms with a head anim of 1500 ms gives 1500.
    if (headAnim != 0 && headAnimator->AnimLength(headAnim) > animtime) {
        animtime = headAnimator->AnimLength(headAnim);
    }
}

void zkTestModel::PrintAnimInfo() const {
    PrintAnimLine("anim", animname.c_str(), animator.AnimLength(anim), animator.NumFrames(anim));
}

bool zkTestModel::FrameSteppingAllowed() const {
    // Reads the cvar and not the mode field, since mode holds ANIMATE_APPLY_AGAIN after each step
    // until the next Think.
    const int animate = g_testModelAnimate.GetInteger();
    return anim != 0 && (animate == ANIMATE_FRAME_BY_FRAME || animate == ANIMATE_FRAME_FIXED_ORIGIN);
}

void zkTestModel::NextFrame() {
    if (!FrameSteppingAllowed()) {
        return;
    }
    // Frames count from 1, so with 30 frames 30 is followed by 1; PrevFrame goes from 1 to 30.
    frame = frame + 1 > animator.NumFrames(anim) ? 1 : frame + 1;
    ShowSteppedFrame();
}

void zkTestModel::PrevFrame() {
    if (!FrameSteppingAllowed()) {
        return;
    }
    frame = frame - 1 < 1 ? animator.NumFrames(anim) : frame - 1;
    ShowSteppedFrame();
}

void zkTestModel::ShowSteppedFrame() {
    gameLocal.Printf("^5 Anim: ^7%s\n^5Frame: ^7%d/%d\n\n", animator.AnimFullName(anim), frame,
                     animator.NumFrames(anim));
    mode = ANIMATE_APPLY_AGAIN;
}

void zkTestModel::BlendAnim(const char* anim1, const char* anim2, int frames) {
    // Both names are resolved before anything changes, so a wrong second name does not disturb
    // what is playing.
    const int first = animator.GetAnim(anim1);
    if (first == 0) {
        gameLocal.Printf("Animation '%s' not found.\n", anim1);
        return;
    }
    const int second = animator.GetAnim(anim2);
    if (second == 0) {
        gameLocal.Printf("Animation '%s' not found.\n", anim2);
        return;
    }
    animname = anim2;
    animator.CycleAnim(ANIMCHANNEL_ALL, first, gameLocal.time, 0, nullptr);
    // The first anim starts at once with no blend time, and the second fades in over it.
    // Multiplying before the integer division keeps short blends from rounding to zero: at a rate
    // of 24, 6 frames make 250 ms.
    animator.CycleAnim(ANIMCHANNEL_ALL, second, gameLocal.time, frames * MSEC_PER_SECOND / ANIM_FRAME_RATE,
                       nullptr);
    // The blend concerns the body alone, so no head anim is current. The mode is left alone,
    // because ANIMATE_APPLY_AGAIN would have the next Think apply the animate mode on top of the
    // blend.
    headAnim = 0;
    anim = second;
}
