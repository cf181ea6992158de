#ifndef TESTS_GAME_ACTORFIXTURE_H
#define TESTS_GAME_ACTORFIXTURE_H

// Actors on a two-legged walker skeleton: the mesh, its animations
// ("ik_pose", "af_pose", "idle", "walk", "crouch_walk", a "swing" that keeps
// idle channels from following it, "model_head"), the model definition
// "walker", and a script object "tester" whose state and channel functions
// count what they run. Installed over a game world fixture with the tiny
// map running.

#include <cstring>
#include <string>
#include <vector>

#include "game/actors/Actor.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Thread.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/GameWorldFixture.h"

namespace actortest {

// Joint, parent and its place relative to the parent. The legs stand bent:
// hip to knee and knee to ankle are sqrt(200) each, hip to ankle 28.
struct WalkerJoint {
    const char* name;
    int parent;
    zkVec3 offset;
};

inline const std::vector<WalkerJoint>& WalkerJoints() {
    static const std::vector<WalkerJoint> joints = {
        {"origin", -1, zkVec3(0, 0, 0)},   {"waist", 0, zkVec3(0, 0, 32)},   {"hip1", 1, zkVec3(0, 6, -2)},
        {"knee1", 2, zkVec3(2, 0, -14)},   {"ankle1", 3, zkVec3(-2, 0, -14)}, {"foot1", 4, zkVec3(4, 0, -2)},
        {"hip2", 1, zkVec3(0, -6, -2)},    {"knee2", 6, zkVec3(2, 0, -14)},   {"ankle2", 7, zkVec3(-2, 0, -14)},
        {"foot2", 8, zkVec3(4, 0, -2)},    {"head", 1, zkVec3(0, 0, 24)},     {"eye", 10, zkVec3(4, 2, 4)},
    };
    return joints;
}

// The walker standing still (travel 0) or walking `travel` units along x over the frames.
inline animtest::AnimSpec WalkerAnim(int numFrames, float travel) {
    animtest::AnimSpec spec;
    for (size_t i = 0; i < WalkerJoints().size(); i++) {
        const WalkerJoint& joint = WalkerJoints()[i];
        const bool moves = i == 0 && travel != 0.0f;
        spec.joints.push_back({joint.name, joint.parent, moves ? 1 : 0, 0});
        zkJointQuat base{};
        base.q.Set(0, 0, 0, 1);
        base.t = joint.offset;
        spec.baseFrame.push_back(base);
    }
    spec.numComponents = travel != 0.0f ? 1 : 0;
    for (int f = 0; f < numFrames; f++) {
        const float along = static_cast<float>(f) / static_cast<float>(numFrames - 1);
        spec.frames.push_back(travel != 0.0f ? std::vector<float>{travel * along} : std::vector<float>{});
    }
    return spec;
}

inline const char* const WALKER_MODEL_DEF =
    "{ mesh models/walker.md5mesh"
    " anim ik_pose models/walker_still.md5anim anim af_pose models/walker_still.md5anim"
    " anim idle models/walker_still.md5anim anim walk models/walker_walk.md5anim"
    " anim crouch_walk models/walker_walk.md5anim anim blink models/walker_still.md5anim"
    " anim model_head models/walker_still.md5anim"
    " anim swing models/walker_walk.md5anim { prevent_idle_override } }";

// Script events the tester's functions call, declared as the data set's definitions do.
inline const char* const TESTER_SCRIPT = R"(
scriptEvent void setState(string name);
scriptEvent void setNextState(string name);
scriptEvent string getState();
scriptEvent void finishAction(string name);
scriptEvent void animState(float channel, string name, float blendFrames);
scriptEvent float playAnim(float channel, string anim);
scriptEvent float idleAnim(float channel, string anim);
scriptEvent float animDone(float channel, float blendFrames);
scriptEvent void wait(float time);
scriptEvent void waitFrame();

object tester {
    boolean AI_BOUND;
    boolean AI_VEHICLE;
    float inits;
    float idleRuns;
    float walkRuns;
    float pings;
    float afterSetState;
    float waited;
    float torsoPlays;
    float torsoDone;
    float legsRuns;
    void init();
    void state_idle();
    void state_walk();
    void state_ping();
    void state_pong();
    void state_switching();
    void state_waiting();
    void Torso_Idle();
    void Torso_Attack();
    void Legs_Idle();
};

void tester::init() { inits = inits + 1; setState("state_idle"); }
void tester::state_idle() { idleRuns = idleRuns + 1; }
void tester::state_walk() { walkRuns = walkRuns + 1; if (walkRuns < 3) { setNextState("state_walk"); } }
void tester::state_ping() { pings = pings + 1; setState("state_pong"); afterSetState = afterSetState + 1; }
void tester::state_pong() { pings = pings + 1; setState("state_ping"); afterSetState = afterSetState + 1; }
void tester::state_switching() { setState("state_idle"); afterSetState = afterSetState + 1; }
void tester::state_waiting() { sys.wait(1); waited = waited + 1; setState("state_idle"); }
void tester::Torso_Idle() { idleAnim(1, "idle"); }
void tester::Torso_Attack() {
    torsoPlays = torsoPlays + 1;
    playAnim(1, "walk");
    while (!animDone(1, 0)) {
        sys.waitFrame();
    }
    torsoDone = torsoDone + 1;
    animState(1, "Torso_Idle", 4);
}
void tester::Legs_Idle() { legsRuns = legsRuns + 1; idleAnim(2, "idle"); }

object lacking_booleans { boolean AI_BOUND; void init(); };
void lacking_booleans::init() { }
object without_constructor { boolean AI_BOUND; boolean AI_VEHICLE; };
)";

// Walk IK keys for the walker's two legs.
inline std::vector<std::pair<std::string, std::string>> WalkerLegKeys() {
    return {{"ik_numLegs", "2"}, {"ik_waist", "waist"}, {"ik_foot1", "foot1"},   {"ik_ankle1", "ankle1"},
            {"ik_knee1", "knee1"}, {"ik_hip1", "hip1"},   {"ik_foot2", "foot2"}, {"ik_ankle2", "ankle2"},
            {"ik_knee2", "knee2"}, {"ik_hip2", "hip2"}};
}

// An actor whose protected members a test may read and set.
class ActorProbe : public zkActor {
    ZK_CLASS_PROTOTYPE(ActorProbe)

public:
    zkAnimState& Torso() { return torsoAnim; }
    zkAnimState& Legs() { return legsAnim; }
    zkAnimState& Head() { return headAnim; }
    void SetHead(zkEntity* ent) { head = gameLocal.GetSpawnId(ent); }
    const zkVec3& EyeOffset() const { return eyeOffset; }
    bool AllowPain() const { return allowPain; }
    bool AllowEyeFocus() const { return allowEyeFocus; }
    int PainDelay() const { return painDelay; }
    int BlinkMin() const { return blinkMin; }
    int BlinkMax() const { return blinkMax; }
    int BlinkAnim() const { return blinkAnim; }
    int LeftEyeJoint() const { return leftEyeJoint; }
};

class ActorWorld : public GameWorldTest {
protected:
    using Keys = std::vector<std::pair<std::string, std::string>>;
    static constexpr const char* NO_KEY = "<no key>";

    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions("entityDef actor_probe { \"spawnclass\" \"ActorProbe\" }");
        TestHost().fileSystem.AddFile("maps/tiny.script", TESTER_SCRIPT);
        assets.Install();
        assets.models.models["models/walker.md5mesh"] = std::make_unique<animtest::SkeletonModel>(
            "models/walker.md5mesh", WalkerAnim(2, 0.0f).joints);
        TestHost().fileSystem.AddFile("models/walker_still.md5anim", WalkerAnim(2, 0.0f).Text());
        TestHost().fileSystem.AddFile("models/walker_walk.md5anim", WalkerAnim(25, 48.0f).Text());
        assets.decls.AddModelDef("walker", WALKER_MODEL_DEF);
        BeforeMap();
        StartTinyMap();
        TestHost().common.Clear();
    }

    void TearDown() override {
        saveGameWorld = {};
        assets.Remove();
        GameWorldTest::TearDown();
    }

    // What a fixture built on this one installs before the map starts.
    virtual void BeforeMap() {}

    // A walker actor with the tester's script object, named "walker" unless
    // the keys say otherwise; a key given the value NO_KEY is left out.
    ActorProbe* Spawn(const Keys& extra = {}) {
        zkDict args;
        args.Set("classname", "actor_probe");
        args.Set("name", "walker");
        args.Set("model", "walker");
        args.Set("scriptobject", "tester");
        for (const auto& [key, value] : extra) {
            if (value == NO_KEY) {
                args.Delete(key.c_str());
            } else {
                args.Set(key.c_str(), value.c_str());
            }
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<ActorProbe*>(ent);
    }

    // The game error (or engine error) the spawn raises, "" when it spawns.
    std::string SpawnError(const Keys& extra) {
        try {
            Spawn(extra);
            return "";
        } catch (const zkException& error) {
            return error.error;
        }
    }

    static float ScriptFloat(const zkActor* actor, const char* field) {
        float value = -1.0f;
        const uint8_t* data = actor->scriptObject.GetVariable(field, KIND_FLOAT);
        EXPECT_NE(data, nullptr) << field;
        if (data != nullptr) {
            std::memcpy(&value, data, sizeof(value));
        }
        return value;
    }

    // The number the last event gave back to a script.
    static float ReturnedFloat() { return *gameLocal.program.GetReturnDef()->value.floatPtr; }
    static std::string ReturnedString() { return gameLocal.program.GetReturnStringDef()->value.stringPtr; }

    static const zkEventDef* Event(const char* name) {
        const zkEventDef* def = zkEventDef::FindEvent(name);
        EXPECT_NE(def, nullptr) << name;
        return def;
    }

    figuretest::FigureAssets assets{&decls};
    // The game's defaults of the cvars actors read (the test host registers none).
    ScopedCVarValue debugNobody{ai_debugScript, -1};
    ScopedCVarValue ikOn{ik_enable, 1};
};

}  // namespace actortest

#endif
