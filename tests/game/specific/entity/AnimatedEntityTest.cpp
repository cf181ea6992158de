// The game's animated entity: the spawn anim, effects at joints, the jaw
// that follows the voice's loudness, and the script hook that waits for the
// voice channel to fall silent.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "baselib/math/Angles.h"
#include "game/actors/Actor.h"
#include "game/GameCVars.h"
#include "game/script/Thread.h"
#include "game/script/ThreadEventDefs.h"
#include "game/specific/anim/Anim.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/entity/FxInfo.h"
#include "game/specific/entity/GameEvents.h"
#include "game/specific/entity/WoundManager.h"
#include "game/script/Program.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/support/NullSoundEmitter.h"
#include "tests/support/VtableIndex.h"

namespace {

// What one effect spawn was asked for.
struct spawnedFx_t {
    std::string fxName;
    zkVec3 origin;
    // Stays zero when the effect info carries no normal.
    zkVec3 normal;
    std::string bindJoint;
    // The flag carried in the effect info. It is separate from boundToSelf, which tells whether
    // the info's bind entity is the spy itself.
    bool bindFlag;
    bool boundToSelf;
    bool removeWhenDone;
    bool broadcast;
};

// An animated entity that keeps the effects it is asked to spawn instead of spawning them.
class FxSpy : public wqAnimatedEntity {
    // Gives the class the type information that SpawnEntityType needs; its other half is the class
    // declaration below, outside this namespace.
    ZK_CLASS_PROTOTYPE(FxSpy)

public:
    // The effect helpers under test end in this virtual call, so overriding it catches their
    // requests with all names and positions already worked out. The event argument is not kept.
    void SpawnFxAndNotify(const char* fxName, const zkVec3& origin, const zkMat3& axis, const wqFxInfo* info,
                          const zkEventDef*, bool broadcast) override {
        (void)axis;
        zkVec3 normal = vec3Zero;
        info->GetVector(wqFxInfo::VECTOR_NORMAL, normal);
        // The values must stand in the order of the struct's fields, because the struct is filled
        // by position.
        spawned.push_back({fxName, origin, normal, info->GetBindJoint(), info->GetBindFlag(),
                           info->GetBindEntity() == this, info->GetRemoveWhenDone(), broadcast});
    }
    // In order of the calls; the tests rely on this when they index it.
    std::vector<spawnedFx_t> spawned;
};

// A voice: each start reports the set length; the jaw-flap loudness is set per channel.
class SpeakingEmitter : public zkNullSoundEmitter {
public:
    int length = 0;
    // One loudness for each of eight channels, silent until a test sets it, so channel numbers
    // must stay below 8.
    float amplitude[8] = {};
    int StartSound(const zkSoundShader*, int, float, int, bool) override { return length; }
    float CurrentJawFlapAmplitude(int channel) override { return amplitude[channel]; }
};

// Gives out a new SpeakingEmitter for each request, so two entities can speak with different
// loudness. The world owns them, and holding them by pointer keeps their addresses valid while the
// list grows.
class SpeakingWorld : public FakeSoundWorld {
public:
    std::vector<std::unique_ptr<SpeakingEmitter>> emitters;
    zkSoundEmitter* AllocSoundEmitter() override {
        emitters.push_back(std::make_unique<SpeakingEmitter>());
        return emitters.back().get();
    }
};

}  // namespace

// Stands in the global namespace and names wqAnimatedEntity as the parent. The event table is
// empty, so the spy answers the events of its parents and adds none.
ZK_CLASS_DECLARATION(wqAnimatedEntity, FxSpy)
ZK_END_CLASS

namespace animtest {
namespace {

// Allowed difference per component when joint positions and axes, which come out of float
// arithmetic, are compared.
constexpr float EPSILON = 1e-4f;

bool SameAxis(const zkMat3& a, const zkMat3& b) {
    return a[0].Compare(b[0], EPSILON) && a[1].Compare(b[1], EPSILON) && a[2].Compare(b[2], EPSILON);
}

// The init and idle anims use one file. What counts for the spawn test is that an anim named init
// exists.
const char* const TALKER_DEF =
    "{ mesh models/talker.md5mesh\n"
    "  anim init models/talker_idle.md5anim\n"
    "  anim idle models/talker_idle.md5anim\n"
    "}";
// The same mesh and idle anim without init, so a difference between the two models comes from that
// anim alone.
const char* const MUTE_DEF =
    "{ mesh models/talker.md5mesh\n"
    "  anim idle models/talker_idle.md5anim\n"
    "}";
// waitQuiet waits for silence plus 0.25 s on the entity named talker, then adds one to released,
// which is how the tests see that a thread went on. The speaker object is there for the actor that
// is spawned with a head.
const char* const SILENCE_SCRIPT =
    "scriptEvent void waitForSilence(entity ent, float delay);\n"
    "float released;\n"
    "void waitQuiet() { sys.waitForSilence($talker, 0.25); released++; }\n"
    "object speaker { boolean AI_BOUND; boolean AI_VEHICLE; void init(); };\n"
    "void speaker::init() { }\n";

// Builds a small talking model, starts a map with the waiting script, and sends voices through
// emitters that the test controls. The usual course is Spawn, Say, StartWaiter, then
// TimeOfRelease.
class GameAnimatedEntityTest : public AnimTest {
protected:
    void SetUp() override {
        AnimTest::SetUp();
        const AnimSpec idle = MakeTwelveJointAnim(25, 0.0f, 0.0f);
        // The mesh takes its joints from the same data as the anim, so the two skeletons agree.
        AddMesh("models/talker.md5mesh", idle.joints);
        AddAnimFile("models/talker_idle.md5anim", idle);
        animDecls.AddModelDef("talker", TALKER_DEF);
        animDecls.AddModelDef("mute", MUTE_DEF);
        // The script has to be in the file system before the map starts, or waitQuiet and released
        // would not be found.
        TestHost().fileSystem.AddFile("maps/tiny.script", SILENCE_SCRIPT);
        StartTinyMap();
        // Set after the map has started and before anything is spawned, so the entities get
        // SpeakingEmitters. The casts in Say and SetLoudness depend on it, and a load needs it set
        // again.
        gameSoundWorld = &voices;
    }

    // Spawns an entity of the given class under the name talker, which the script looks for. The
    // given keys are set last, so they win over the model and name set here.
    template <class Entity = wqAnimatedEntity>
    Entity* Spawn(const char* model, std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        zkDict args;
        args.Set("model", model);
        args.Set("name", "talker");
        // While a talker exists, a further one gets the spawn counter added to its name, so names
        // do not clash and the script still finds the first.
        if (gameLocal.FindEntity("talker") != nullptr) {
            args.Set("name", ("talker" + std::to_string(gameLocal.spawnCounter)).c_str());
        }
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        return static_cast<Entity*>(gameLocal.SpawnEntityType(Entity::Type, &args));
    }
    // Starts a line on the channel that lasts the given ms.
    void Say(wqAnimatedEntity* ent, int channel, int lengthMs) {
        // Started twice on purpose: the first start makes sure the entity has an emitter, the
        // length is then set on it, and the second start reports that length. On a talker that has
        // spoken before, the first start still reports the old length.
        ent->StartSoundShader(Shader(), channel, 0, false, nullptr);
        ASSERT_NE(ent->GetSoundEmitter(), nullptr);
        static_cast<SpeakingEmitter*>(ent->GetSoundEmitter())->length = lengthMs;
        int length = -1;
        ent->StartSoundShader(Shader(), channel, 0, false, &length);
        EXPECT_EQ(length, lengthMs);
    }
    // SpeakingEmitter ignores the shader it is given, so the length of a line comes from Say and
    // not from this declaration.
    const zkSoundShader* Shader() { return reinterpret_cast<const zkSoundShader*>(&line.decl); }
    // Start runs the script at once up to its wait, so the tests can look at the silence thread
    // straight after this call, without a frame.
    static void StartWaiter() { (new zkThread(gameLocal.program.FindFunction("waitQuiet")))->Start(); }
    // Reads the script's own counter. It keeps growing through a test, so callers compare it with
    // an earlier value.
    static float Released() {
        const zkVarDef* def = gameLocal.program.FindDef(nullptr, "released", &scriptNamespaceDef);
        EXPECT_NE(def, nullptr);
        return def != nullptr ? *def->value.floatPtr : -1.0f;
    }
    // Runs frames until the script thread is released; the game time then, or -1 after the limit.
    int TimeOfRelease(float releasedBefore, int limit) {
        // The limit is a point in game time, not a length, which is why callers pass start + 4000
        // and the like.
        while (gameLocal.time < limit) {
            Frame();
            if (Released() > releasedBefore) {
                return gameLocal.time;
            }
        }
        return -1;
    }

    // Keeps its emitters until the fixture is destroyed, also those of talkers that a test has
    // deleted.
    SpeakingWorld voices;
    NamedDecl line{"speech_line", DECL_SOUND, 0, false};
};

TEST_F(GameAnimatedEntityTest, SpawningPlaysTheInitAnimOnChannelZeroWhenTheModelHasOne) {
    wqAnimatedEntity* talker = Spawn("talker");
    ASSERT_NE(talker->animator.CurrentAnim(ANIMCHANNEL_ALL), nullptr);
    EXPECT_EQ(talker->animator.CurrentAnim(ANIMCHANNEL_ALL)->AnimNum(), talker->animator.GetAnim("init"));
    // The anim starts at the time of spawning, with no frame run in between.
    EXPECT_EQ(talker->animator.CurrentAnim(ANIMCHANNEL_ALL)->GetStartTime(), gameLocal.time);

    // A model without an init anim is normal, so spawning it must add no warning.
    const size_t warnings = Warnings().size();
    wqAnimatedEntity* mute = Spawn("mute");
    ASSERT_NE(mute, nullptr);
    // Anim number 0 stands for no anim on the channel.
    EXPECT_EQ(mute->animator.CurrentAnim(ANIMCHANNEL_ALL)->AnimNum(), 0) << "nothing played";
    EXPECT_EQ(Warnings().size(), warnings);
    Frame();
}

// Callers reach these methods by their place in the table of virtual methods. If the parent's last
// one is in slot n, GetCombatModel must be n + 1 and PostThinkHook n + 8; a virtual method added
// or moved in between breaks this.
TEST_F(GameAnimatedEntityTest, TheEightAddedOperationsFollowTheAnimatedEntitysInOrder) {
    // The parent's last slot, from which the eight are counted.
    const int last = VtableIndex(&zkAnimatedEntity::GetDefaultSurfaceType);
    const int slots[] = {
        VtableIndex(&wqAnimatedEntity::GetCombatModel),
        VtableIndex(&wqAnimatedEntity::GetJointWorldTransform),
        VtableIndex(&wqAnimatedEntity::GetJointWorldTransformByName),
        VtableIndex(&wqAnimatedEntity::SpawnFxOnJointsFromKeys),
        VtableIndex(&wqAnimatedEntity::SpawnFxOnJointsByPrefix),
        VtableIndex(&wqAnimatedEntity::SpawnFxAtJoint),
        VtableIndex(&wqAnimatedEntity::SpawnFxAtJointSimple),
        VtableIndex(&wqAnimatedEntity::PostThinkHook),
    };
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(slots[i], last + 1 + i) << i;
    }
}

TEST_F(GameAnimatedEntityTest, ASpeakerWithAModelGetsTheAnimatedWoundsAndReportsItsAnims) {
    wqAnimatedEntity* talker = Spawn("talker");
    // The kind of wound manager depends on the model: an animated one here, the plain
    // render-entity kind for the entity without a model further down.
    EXPECT_NE(dynamic_cast<wqWoundManagerAnimatedEntity*>(talker->GetWoundManager()), nullptr);
    zkDict info;
    talker->GetDebugInfo(info, 1);
    EXPECT_STREQ(info.GetString("anims"), std::to_string(talker->animator.NumAnims()).c_str());
    EXPECT_STREQ(info.GetString("class"), "wqAnimatedEntity") << "the base information follows";
    // Asking for another channel still gives the entity's one animator.
    EXPECT_EQ(talker->GetChannelAnimator(3), &talker->animator);

    // This entity is given no model key. It must still get a wound manager, so callers have one to
    // use.
    zkDict plain;
    plain.Set("name", "plain");
    auto* modelless = static_cast<wqAnimatedEntity*>(gameLocal.SpawnEntityType(wqAnimatedEntity::Type, &plain));
    wqWoundManagerRenderEntity* wounds = modelless->GetWoundManager();
    EXPECT_EQ(dynamic_cast<wqWoundManagerAnimatedEntity*>(wounds), nullptr);
    EXPECT_NE(wounds, nullptr);
}

// Worked times: the line ends at 2000 ms, the script asks for 0.25 s more, so the thread is due at
// 2250 ms and is released within one 16 ms frame of that.
TEST_F(GameAnimatedEntityTest, TheSilentEventWakesTheWaiterADelayAfterTheLineEnds) {
    wqAnimatedEntity* talker = Spawn("talker");
    const int start = gameLocal.time;
    Say(talker, wqAnimatedEntity::VOICE_CHANNEL, 2000);
    EXPECT_EQ(talker->GetVoiceEndTime(), start + 2000);
    StartWaiter();
    EXPECT_EQ(Released(), 0.0f) << "the thread waits";
    // A thread number other than 0 means that someone is waiting; it goes back to 0 once the
    // waiter is woken.
    EXPECT_NE(talker->GetSilenceThread(), 0);
    const int released = TimeOfRelease(0.0f, start + 4000);
    EXPECT_GE(released, start + 2250);
    EXPECT_LT(released, start + 2250 + 16) << "woken on the first frame at or after 2250 ms";
    EXPECT_EQ(talker->GetSilenceThread(), 0);
}

// The wake-up must move with the new end of speech. The first line alone would wake the thread
// 2250 ms after the start, about 1250 ms after the second line begins, so an old wake-up left in
// place fails the lower bound.
TEST_F(GameAnimatedEntityTest, ALongerLineStartedMeanwhileMovesTheWakeUp) {
    wqAnimatedEntity* talker = Spawn("talker");
    const int start = gameLocal.time;
    Say(talker, wqAnimatedEntity::VOICE_CHANNEL, 2000);
    StartWaiter();
    while (gameLocal.time < start + 1000) {
        Frame();
    }
    // Taken anew, because the loop may stop a little after the full second.
    const int second = gameLocal.time;
    Say(talker, wqAnimatedEntity::VOICE_CHANNEL, 3000);
    EXPECT_EQ(talker->GetVoiceEndTime(), second + 3000);
    const int released = TimeOfRelease(0.0f, second + 5000);
    EXPECT_GE(released, second + 3250);
    EXPECT_LT(released, second + 3250 + 16);
}

TEST_F(GameAnimatedEntityTest, OtherChannelsAndEmptyLinesLeaveTheWakeUpAlone) {
    const struct {
        int channel;
        // Two long lines on channels that are not the voice, and a voice line of length 0. None of
        // them may change the end of speech or the wake-up.
        int length;
    } cases[] = {{0, 5000}, {2, 5000}, {wqAnimatedEntity::VOICE_CHANNEL, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "channel " << c.channel << ", " << c.length << " ms");
        wqAnimatedEntity* talker = Spawn("talker");
        const int start = gameLocal.time;
        // The counter already holds the releases of earlier cases, so each case waits for it to
        // rise above this value.
        const float before = Released();
        Say(talker, wqAnimatedEntity::VOICE_CHANNEL, 500);
        StartWaiter();
        Say(talker, c.channel, c.length);
        // With a line of 500 ms and the delay of 250 ms, the release is due at 750 ms, whatever
        // the second sound was.
        EXPECT_EQ(talker->GetVoiceEndTime(), start + 500);
        const int released = TimeOfRelease(before, start + 2000);
        EXPECT_GE(released, start + 750);
        EXPECT_LT(released, start + 750 + 16);
        // Frees the name, so the next case's entity is called talker again and is the one the
        // script finds.
        delete talker;
    }
}

// One thread can wait at a time. A second one is not queued: it runs on at once, and the first
// keeps its place.
TEST_F(GameAnimatedEntityTest, ASecondCallbackIsRefusedAndKeepsTheFirstWaiter) {
    wqAnimatedEntity* talker = Spawn("talker");
    Say(talker, wqAnimatedEntity::VOICE_CHANNEL, 1000);
    StartWaiter();
    const int first = talker->GetSilenceThread();
    ASSERT_NE(first, 0);
    StartWaiter();
    // The count of 1 belongs to the second waiter. Had both gone on it would be 2, and had both
    // waited, 0.
    EXPECT_EQ(Released(), 1.0f) << "the second waiter goes on at once";
    EXPECT_EQ(talker->GetSilenceThread(), first);
}

TEST_F(GameAnimatedEntityTest, ACallbackWhileSilentWaitsForTheNextLineAndDestructionWakesIt) {
    wqAnimatedEntity* talker = Spawn("talker");
    StartWaiter();
    // Forty frames are about 640 ms, well over the script's 0.25 s delay, so a wake-up counted
    // from the call itself would have shown.
    for (int i = 0; i < 40; i++) {
        Frame();
    }
    EXPECT_EQ(Released(), 0.0f) << "nothing is posted while silent";
    delete talker;
    // Deleting marks the waiter to go on; it is this frame that runs the script past its wait.
    Frame();
    EXPECT_EQ(Released(), 1.0f) << "the removed speaker wakes its waiter";
}

TEST_F(GameAnimatedEntityTest, TheSilenceStateSurvivesASaveAndTheGamePlaysOn) {
    // The jaw keys are given so that the empty jaw list after the load cannot be put down to
    // missing keys.
    wqAnimatedEntity* talker = Spawn("talker", {{"jawbone_a", "head"}, {"jawflapR_a", "10 0 0"}});
    Say(talker, wqAnimatedEntity::VOICE_CHANNEL, 3000);
    StartWaiter();
    const int thread = talker->GetSilenceThread();
    const int end = talker->GetVoiceEndTime();
    const std::string bytes = Save();
    ASSERT_TRUE(Load(bytes)) << Output();
    // The loaded game has to be given the test's sound world again before it runs on.
    gameSoundWorld = &voices;
    auto* restored = static_cast<wqAnimatedEntity*>(gameLocal.FindEntity("talker"));
    ASSERT_NE(restored, nullptr);
    // The thread is found again by its number, so the number must be unchanged for the loaded
    // speaker to wake its waiter.
    EXPECT_EQ(restored->GetSilenceThread(), thread);
    EXPECT_EQ(restored->GetVoiceEndTime(), end);
    EXPECT_EQ(restored->GetJawJoints().Num(), 0) << "rebuilt from the spawn arguments when next needed";
    // Runs the loaded game once, with the voice line and the waiting thread both still pending.
    Frame();
}

// Adds a talker with jaw keys, a way to set the loudness of its voice channel, and a look at the
// joint changes that UpdateJawFlap leaves in the animator.
class JawFlapTest : public GameAnimatedEntityTest {
protected:
    // Switches the jaw on while the fixture lives; one test lays a second value over it.
    ScopedCVarValue jawFlapOn{g_jawflap, 1};
    // The keys cover the cases of reading: a is complete, b names an unknown joint, c gives a
    // shift with its own minimum, d is empty and ends the reading, and e is valid but comes after
    // that end.
    wqAnimatedEntity* Jawed(std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
        wqAnimatedEntity* ent = Spawn("talker", {{"jawbone_a", "head"},
                                                  {"jawflapR_a", "10 20 0"},
                                                  {"jawflapRMin_a", "0.2"},
                                                  {"jawflapT_a", "0 0 4"},
                                                  {"jawbone_b", "nosuch"},
                                                  {"jawbone_c", "neck"},
                                                  {"jawflapT_c", "1 0 0"},
                                                  {"jawflapTMin_c", "0.5"},
                                                  {"jawbone_d", ""},
                                                  {"jawbone_e", "chest"}});
        for (const auto& key : extra) {
            ent->spawnArgs.Set(key.first, key.second);
        }
        // Makes the emitter exist, so that SetLoudness has something to write to.
        ent->StartSoundShader(Shader(), wqAnimatedEntity::VOICE_CHANNEL, 0, false, nullptr);
        return ent;
    }
    static void SetLoudness(wqAnimatedEntity* ent, float amplitude) {
        static_cast<SpeakingEmitter*>(ent->GetSoundEmitter())->amplitude[wqAnimatedEntity::VOICE_CHANNEL] = amplitude;
    }
    // Gives the change the animator holds for the joint, or null when it has none, which the tests
    // take to mean that the jaw code did not touch it.
    static const jointMod_t* Mod(wqAnimatedEntity* ent, const char* joint) {
        const int handle = ent->animator.GetJointHandle(joint);
        const zkList<jointMod_t*>& mods = ent->animator.JointMods();
        for (int i = 0; i < mods.Num(); i++) {
            if (mods[i]->jointnum == handle) {
                return mods[i];
            }
        }
        return nullptr;
    }
};

TEST_F(JawFlapTest, JawKeysAreReadUpToTheFirstEmptyOneAndUnknownJointsAreSkipped) {
    wqAnimatedEntity* ent = Jawed();
    SetLoudness(ent, 0.6f);
    // The jaw keys are read by this call, so the list is checked after it and not after spawning.
    ent->UpdateJawFlap(&ent->animator);
    const auto& joints = ent->GetJawJoints();
    // Of the five keys, a and c remain: b is skipped without stopping the reading, while the empty
    // d stops it before e.
    ASSERT_EQ(joints.Num(), 2);
    EXPECT_EQ(joints[0].joint, ent->animator.GetJointHandle("head"));
    EXPECT_EQ(joints[0].rotationScale, zkVec3(10, 20, 0));
    EXPECT_FLOAT_EQ(joints[0].rotationMin, 0.2f);
    EXPECT_EQ(joints[0].translationScale, zkVec3(0, 0, 4));
    EXPECT_EQ(joints[1].joint, ent->animator.GetJointHandle("neck"));
    EXPECT_FLOAT_EQ(joints[1].translationMin, 0.5f);
    EXPECT_EQ(Mod(ent, "chest"), nullptr) << "after the empty key";
}

// The rest of the jaw key, after the prefix is cut, picks the scale keys. A doubled prefix loses
// one copy: jawbone_jawbone_lip leaves jawbone_lip. The prefix is also cut once at the end, so
// jawbone_lip_jawbone_ leaves lip_. Upper case in the prefix makes no difference.
TEST_F(JawFlapTest, TheScalesAreReadUnderTheKeyWithItsPrefixCutOffOnce) {
    const struct {
        const char* jawKey;
        const char* scaleKey;
    } cases[] = {
        {"jawbone_lip", "jawflapR_lip"},
        // Keys share one pool that ignores case, so this spelling is used nowhere else.
        {"JAWBONE_mixedcase", "jawflapR_mixedcase"},
        {"jawbone_jawbone_lip", "jawflapR_jawbone_lip"},
        {"jawbone_lip_jawbone_", "jawflapR_lip_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jawKey);
        wqAnimatedEntity* ent = Spawn("talker", {{c.jawKey, "head"}, {c.scaleKey, "10 20 30"}});
        ent->StartSoundShader(Shader(), wqAnimatedEntity::VOICE_CHANNEL, 0, false, nullptr);
        SetLoudness(ent, 0.5f);
        ent->UpdateJawFlap(&ent->animator);
        // The joint is found in all cases. A wrongly cut key would show in the scale below
        // instead.
        ASSERT_EQ(ent->GetJawJoints().Num(), 1);
        EXPECT_EQ(ent->GetJawJoints()[0].rotationScale, zkVec3(10, 20, 30));
    }
}

// Each change is its scale times the loudness above its minimum, and not below zero. At 0.6 the
// head turns by (0.6 - 0.2) times 10 and 20, that is 4 and 8, and shifts by 0.6 times 4, or 2.4;
// the neck shifts by 0.6 - 0.5 = 0.1. At 0.1 just the head's shift, which has no minimum, is left:
// 0.4.
TEST_F(JawFlapTest, TheJawMovesByTheLoudnessAboveEachMinimumAndRestsOnceAfterSpeech) {
    const struct {
        float amplitude;
        zkAngles headRotation;
        zkVec3 headShift;
        zkVec3 neckShift;
    } cases[] = {
        {0.6f, zkAngles(4.0f, 8.0f, 0.0f), zkVec3(0, 0, 2.4f), zkVec3(0.1f, 0, 0)},
        {0.1f, zkAngles(0.0f, 0.0f, 0.0f), zkVec3(0, 0, 0.4f), vec3Zero},
        {0.0f, zkAngles(0.0f, 0.0f, 0.0f), vec3Zero, vec3Zero},
    };
    wqAnimatedEntity* ent = Jawed();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amplitude);
        SetLoudness(ent, c.amplitude);
        ent->UpdateJawFlap(&ent->animator);
        const jointMod_t* head = Mod(ent, "head");
        const jointMod_t* neck = Mod(ent, "neck");
        ASSERT_NE(head, nullptr);
        ASSERT_NE(neck, nullptr);
        EXPECT_TRUE(SameAxis(head->mat, c.headRotation.ToMat3()));
        EXPECT_TRUE(head->pos.Compare(c.headShift, EPSILON));
        EXPECT_TRUE(neck->pos.Compare(c.neckShift, EPSILON));
        EXPECT_EQ(head->transform_axis, JMOD_WORLD);
        EXPECT_EQ(head->transform_pos, JMOD_WORLD);
    }
    // A position the jaw code would not produce. If it is still there after another silent update,
    // the joints were not written again.
    ent->animator.SetJointPos(ent->animator.GetJointHandle("head"), JMOD_WORLD, zkVec3(9, 9, 9));
    ent->UpdateJawFlap(&ent->animator);
    EXPECT_EQ(Mod(ent, "head")->pos, zkVec3(9, 9, 9)) << "silent again: no more work";
}

TEST_F(JawFlapTest, ASpeakingHeadDrivesTheBodysJawWhileTheBodyIsSilent) {
    zkActor* body = nullptr;
    // Wrapped so that an error while spawning shows as text in the next check rather than ending
    // the test.
    const std::string err = GameError([&] { body = Spawn<zkActor>("talker", {{"scriptobject", "speaker"},
                                           {"model_head", "talker"},
                                           {"head_joint", "head"},
                                           {"jawbone_a", "neck"},
                                           {"jawflapT_a", "0 0 10"}}); });
    ASSERT_EQ(err, "");
    zkEntity* head = body->GetHeadEntity();
    ASSERT_NE(head, nullptr);
    // Both have to start a sound, so that each has an emitter whose loudness can be set.
    body->StartSoundShader(Shader(), wqAnimatedEntity::VOICE_CHANNEL, 0, false, nullptr);
    head->StartSoundShader(Shader(), wqAnimatedEntity::VOICE_CHANNEL, 0, false, nullptr);
    ASSERT_NE(head->GetSoundEmitter(), nullptr);
    // With a shared emitter the second loudness set in the loop would overwrite the first, and the
    // cases would prove nothing.
    ASSERT_NE(head->GetSoundEmitter(), body->GetSoundEmitter());
    const struct {
        float headLoudness;
        float bodyLoudness;
        float shift;
    } cases[] = {{0.3f, 0.0f, 3.0f}, {0.3f, 0.8f, 3.0f}, {0.0f, 0.8f, 8.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headLoudness << " " << c.bodyLoudness);
        static_cast<SpeakingEmitter*>(head->GetSoundEmitter())->amplitude[wqAnimatedEntity::VOICE_CHANNEL] =
            c.headLoudness;
        SetLoudness(body, c.bodyLoudness);
        // The body's animator is the one updated, and its own neck moves, even when the loudness
        // comes from the head.
        body->UpdateJawFlap(&body->animator);
        const jointMod_t* neck = Mod(body, "neck");
        ASSERT_NE(neck, nullptr);
        EXPECT_TRUE(neck->pos.Compare(zkVec3(0, 0, c.shift), EPSILON)) << "the head's loudness comes first";
    }
    // While the model declarations the actor and its head hold are still there.
    delete body;
}

TEST_F(JawFlapTest, TheFlagOrTheCvarSwitchItOff) {
    wqAnimatedEntity* flagged = Jawed();
    // The flag works for one entity, while the cvar below works for all; either is enough to stop
    // the jaw.
    flagged->entityFlags.noJawFlap = true;
    SetLoudness(flagged, 0.6f);
    flagged->UpdateJawFlap(&flagged->animator);
    // Null rather than a change of zero: with the jaw switched off, the joint is not touched at
    // all.
    EXPECT_EQ(Mod(flagged, "head"), nullptr);

    wqAnimatedEntity* ent = Jawed();
    SetLoudness(ent, 0.6f);
    // Laid over the fixture's value of 1 until the end of this test.
    const ScopedCVarValue off(g_jawflap, 0);
    ASSERT_NE(ent, flagged);
    ent->UpdateJawFlap(&ent->animator);
    EXPECT_EQ(Mod(ent, "head"), nullptr);
}

// Replaces the talker with an FxSpy that has three effect keys, and keeps the head joint's world
// position and axis for comparison.
class JointFxTest : public GameAnimatedEntityTest {
protected:
    void SetUp() override {
        GameAnimatedEntityTest::SetUp();
        // Two of the keys begin with fx_s and one does not, which lets a test tell a prefix match
        // from taking all effects.
        spy = Spawn<FxSpy>("talker", {{"fx_spark", "fx/spark"}, {"fx_smoke", "fx/smoke"}, {"fx_head", "fx/head"}});
        ASSERT_TRUE(spy->GetJointWorldTransformByName("head", headOrigin, headAxis));
    }
    void RunFrameCommand(std::initializer_list<const char*> words) {
        zkList<zkStr> list;
        for (const char* word : words) {
            list.Append(word);
        }
        wqAnim::CallEventWithWords(spy, "spawnFXAlongBone", list);
    }

    FxSpy* spy = nullptr;
    zkVec3 headOrigin;
    zkMat3 headAxis;
};

TEST_F(JointFxTest, AnEffectAtAJointIsBoundThereFacingAlongTheJoint) {
    spy->SpawnFxAtJoint(true, "fx/spark", "head", nullptr, nullptr, false);
    ASSERT_EQ(spy->spawned.size(), 1u);
    const spawnedFx_t& fx = spy->spawned[0];
    EXPECT_EQ(fx.fxName, "fx/spark");
    EXPECT_TRUE(fx.origin.Compare(headOrigin, EPSILON));
    // The first row of the joint's axis is the direction in which the effect faces.
    EXPECT_TRUE(fx.normal.Compare(headAxis[0], EPSILON));
    EXPECT_EQ(fx.bindJoint, "head");
    EXPECT_TRUE(fx.bindFlag);
    EXPECT_TRUE(fx.boundToSelf);
    EXPECT_FALSE(fx.broadcast);

    // Odd values that a failed lookup must leave as they are, so callers can keep what they had.
    zkVec3 untouched(7, 7, 7);
    zkMat3 axis;
    EXPECT_FALSE(spy->GetJointWorldTransformByName("nosuch", untouched, axis));
    EXPECT_EQ(untouched, zkVec3(7, 7, 7));
    spy->SpawnFxAtJoint(true, "fx/spark", "nosuch", nullptr, nullptr, false);
    spy->SpawnFxAtJoint(true, "", "head", nullptr, nullptr, false);
    spy->SpawnFxAtJointSimple("fx/spark", "", nullptr, nullptr, false);
    // The one effect is still the one from the start of the test; none of the three calls above
    // added to it.
    EXPECT_EQ(spy->spawned.size(), 1u) << "an unknown joint or an empty name spawns nothing";
}

// Two ways to pair effects with joints: the first puts each matching effect on each joint, the
// second matches one effect to one joint by the rest of their key names.
TEST_F(JointFxTest, JointKeysUpToTheFirstEmptyOneEachSpawnTheirEffects) {
    zkDict keys;
    keys.Set("joint_1", "head");
    keys.Set("joint_2", "nosuch");
    keys.Set("joint_3", "neck");
    keys.Set("joint_4", "");
    keys.Set("joint_5", "chest");
    // The prefix fx_s finds spark and smoke. Of the joints, joint_2 is unknown and skipped, and
    // the empty joint_4 ends the list before joint_5, so two effects on head and neck give 4.
    spy->SpawnFxOnJointsFromKeys(&keys, "fx_s", "joint_", nullptr, nullptr, true);
    ASSERT_EQ(spy->spawned.size(), 4u) << "two effects on each of two joints";
    EXPECT_EQ(spy->spawned[0].fxName, "fx/spark");
    EXPECT_EQ(spy->spawned[1].fxName, "fx/smoke");
    EXPECT_EQ(spy->spawned[0].bindJoint, "head");
    // Joints are the outer order: both effects for the head come first, so the neck begins at
    // index 2.
    EXPECT_EQ(spy->spawned[2].bindJoint, "neck");
    EXPECT_TRUE(spy->spawned[0].removeWhenDone);
    EXPECT_TRUE(spy->spawned[0].boundToSelf);
    EXPECT_NEAR(spy->spawned[0].normal.Length(), 1.0f, EPSILON);

    spy->spawned.clear();
    zkDict paired;
    // The part after bone_ is looked up after fx_: bone_head takes fx_head, and bone_spark puts
    // fx_spark on the neck. There is no fx_none, so the chest gets an empty effect name.
    paired.Set("bone_head", "head");
    paired.Set("bone_spark", "neck");
    paired.Set("bone_none", "chest");
    spy->SpawnFxOnJointsByPrefix(&paired, "fx_", "bone_", nullptr, nullptr, true);
    ASSERT_EQ(spy->spawned.size(), 3u);
    EXPECT_EQ(spy->spawned[0].fxName, "fx/head");
    EXPECT_EQ(spy->spawned[1].fxName, "fx/spark");
    // Unlike SpawnFxAtJoint, which drops an empty name, this way still passes the request on.
    EXPECT_EQ(spy->spawned[2].fxName, "") << "no paired key: the empty name";
    // The joint keys are those that gave four effects above, so the count staying at 3 is due to
    // the empty prefix.
    spy->SpawnFxOnJointsFromKeys(&keys, "", "joint_", nullptr, nullptr, true);
    EXPECT_EQ(spy->spawned.size(), 3u) << "an empty prefix does nothing";
}

// The words are an effect key, a joint and, if there are exactly three, a bind word. The known
// bind word sets the flag; another third word warns but the effect still spawns. With four words
// the third is not looked at, and with one nothing spawns.
TEST_F(JointFxTest, TheFrameCommandReadsKeyJointAndAnOptionalBindWord) {
    const struct {
        std::vector<const char*> words;
        size_t spawned;
        bool bindFlag;
        bool warns;
    } cases[] = {
        {{"fx_spark", "head"}, 1, false, false},
        {{"fx_spark", "head", "NoRemoveWhenUnbound"}, 1, true, false},
        {{"fx_spark", "head", "keep"}, 1, false, true},
        {{"fx_spark", "head", "keep", "more"}, 1, false, false},
        {{"fx_spark"}, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.size());
        spy->spawned.clear();
        // Warnings pile up over the cases, so each case checks for its own increase: one more or
        // none.
        const size_t warnings = Warnings().size();
        zkList<zkStr> list;
        for (const char* word : c.words) {
            list.Append(word);
        }
        wqAnim::CallEventWithWords(spy, "spawnFXAlongBone", list);
        ASSERT_EQ(spy->spawned.size(), c.spawned);
        if (c.spawned > 0) {
            // The first word is a key of the entity, not an effect name, so fx_spark must arrive
            // as the value fx/spark.
            EXPECT_EQ(spy->spawned[0].fxName, "fx/spark");
            EXPECT_EQ(spy->spawned[0].bindJoint, "head");
            EXPECT_EQ(spy->spawned[0].bindFlag, c.bindFlag);
            EXPECT_TRUE(spy->spawned[0].broadcast);
        }
        ASSERT_EQ(Warnings().size(), warnings + (c.warns ? 1 : 0));
        if (c.warns) {
            // The text is matched as the game prints it, spelling included, so the two must be
            // changed together.
            EXPECT_NE(Warnings().back().find(
                          "unrecognized 3rd paramater on frame command for SpawnFXAlongBone on entity 'talker'"),
                      std::string::npos)
                << Warnings().back();
        }
    }
}

TEST_F(JointFxTest, TheEventWithoutARunningFrameCommandFindsNoWords) {
    // The event itself carries just a number of words; the words are supplied by the running frame
    // command. Sent directly it finds none, and must spawn nothing even though it is told there
    // are two.
    spy->ProcessEvent(&EV_WqSpawnFXAlongBone, 2);
    EXPECT_TRUE(spy->spawned.empty());
}

}  // namespace
}  // namespace animtest
