// Entity sounds: how a sound name becomes a shader, the emitter that the
// first start allocates and keeps at the sound origin, the repeat limit of
// "min_" keys, channel volumes in decibels, and frames a network client
// predicts again, which start nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/entity/Entity.h"
#include "game/world/WorldSpawn.h"
#include "framework/NetworkSystem.h"
#include "game/GameLocal.h"
#include "game/net/NetworkState.h"
#include "baselib/message/BitMsg.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundShader.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/game/support/NamedDecl.h"
#include "tests/game/support/ScopedNetworkSystem.h"
#include "tests/support/NullSoundEmitter.h"

namespace {

// An emitter that notes what the entity asks of it.
class RecordingEmitter : public zkNullSoundEmitter {
public:
    // One entry for each call, in order. Tests read the first and last entries to check the order,
    // and the size to check that nothing was asked.
    std::vector<std::string> calls;
    zkVec3 origin = vec3Zero;
    float lastVolume = 1.0f;
    bool volumeApplied = false;
    // What StartSound answers, in milliseconds: the script events turn 1500 into 1.5 seconds.
    int length = 0;

    // Only notes the request. The sound world owns the emitter, so a test can still read it after
    // the entity has let it go.
    void Free(bool immediate) override { calls.push_back(immediate ? "free now" : "free later"); }
    void UpdateEmitter(const zkVec3& newOrigin, int listenerId, const soundParms_t*) override {
        origin = newOrigin;
        calls.push_back("update " + std::to_string(listenerId));
    }
    int StartSound(const zkSoundShader* shader, int channel, float diversity, int, bool) override {
        // The shader pointer really points to the declaration of a NamedDecl made by ShaderDecls,
        // so the cast back to zkDecl is needed to read its name. The diversity is printed with six
        // decimals, as in "start machine_hum 1 0.500000".
        calls.push_back("start " + std::string(reinterpret_cast<const zkDecl*>(shader)->GetName()) + " " +
                        std::to_string(channel) + " " + std::to_string(diversity));
        return length;
    }
    void ModifySoundFields(const zkSoundShader*, int channel, const soundParmsOverride_t* fields) override {
        // The override flag is noted as well as the volume, since a volume without the flag would
        // not be a request to change it.
        volumeApplied = fields->overrideVolume;
        lastVolume = fields->parms.volume;
        calls.push_back("modify " + std::to_string(channel));
    }
    void StopSound(int channel) override { calls.push_back("stop " + std::to_string(channel)); }
};

// A sound world whose emitters are recording ones, kept for the test to read.
class RecordingSoundWorld : public FakeSoundWorld {
public:
    // Owned through pointers, so an emitter keeps its address when the vector grows and the
    // entity's pointer to it stays valid.
    std::vector<std::unique_ptr<RecordingEmitter>> emitters;
    int soundLength = 0;  // what the emitters report for a start
    zkSoundEmitter* AllocSoundEmitter() override {
        emitters.push_back(std::make_unique<RecordingEmitter>());
        // The length is copied when the emitter is made. Changing soundLength later has no effect
        // on it; a test must then set the length of the emitter itself.
        emitters.back()->length = soundLength;
        return emitters.back().get();
    }
};

// Sound shaders by name: the listed ones exist; a lookup that may make a default makes one.
class ShaderDecls : public FakeDeclManager {
public:
    std::vector<std::string> existing;
    std::map<std::string, std::unique_ptr<NamedDecl>> made;

    const zkSoundShader* FindSoundShader(const char* name, bool makeDefault) override {
        // Names are compared with regard to case here, so "SND_DOOR_OPEN" is not the listed
        // "snd_door_open".
        const bool exists = std::find(existing.begin(), existing.end(), name) != existing.end();
        if (!exists && !makeDefault) {
            return nullptr;
        }
        // Keeping one declaration per name makes repeated lookups return the same pointer and
        // index.
        auto& decl = made[name];
        if (!decl) {
            // The lookup above has already inserted the name, so the size includes it and the
            // first declaration gets index 1. The last argument marks a declaration that was made
            // up because the name isn't listed.
            decl = std::make_unique<NamedDecl>(name, DECL_SOUND, static_cast<int>(made.size()), !exists);
        }
        return reinterpret_cast<const zkSoundShader*>(&decl->decl);
    }
};

class EntitySound : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartGame();
        // The shaders must be listed and the definitions added before the manager is swapped in,
        // because loading the map and spawning "info_plain" look things up through it.
        shaders.existing = {"snd_door_open", "machine_hum"};
        shaders.AddDefinitions(ReadTestData("game/def/test.def"));
        declManager = &shaders;
        gameLocal.InitFromMap("maps/tiny", &renderWorld, &sounds, false, false, 0);
        // A fixed seed, set after the map has loaded, so that random numbers drawn by the tests
        // can be repeated.
        gameLocal.random = 1234;
    }
    void TearDown() override {
        // The fixture's own manager goes back first, so the base teardown doesn't run with this
        // one, and no pointer to the shaders member remains once the fixture is destroyed.
        declManager = &decls;
        GameWorldTest::TearDown();
    }

    // Spawns an entity at a known origin and size, on which the expected emitter position depends.
    // The given keys are set last, so they can replace the defaults. The result is null if
    // spawning fails.
    zkEntity* Speaker(const char* name, std::initializer_list<std::pair<const char*, const char*>> keys = {}) {
        zkDict args;
        args.Set("classname", "info_plain");
        args.Set("name", name);
        args.Set("origin", "10 20 30");
        args.Set("size", "16 16 32");
        for (const auto& key : keys) {
            args.Set(key.first, key.second);
        }
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return ent;
    }
    RecordingEmitter* Emitter(zkEntity* ent) const {
        // The cast is valid because the map was started with RecordingSoundWorld, which makes only
        // recording emitters. Before the first sound the result is null.
        return static_cast<RecordingEmitter*>(ent->GetSoundEmitter());
    }

    ShaderDecls shaders;
    RecordingSoundWorld sounds;
};

struct SoundNameCase {
    const char* name;
    bool started;
    const char* shader;  // the shader started, when one was
};

TEST_F(EntitySound, NamesResolveThroughSpawnKeysAndMissingSndShadersPlayNothing) {
    zkEntity* ent = Speaker("speaker", {{"snd_open", "snd_door_open"}, {"snd_empty", ""}, {"machine_hum", ""}});
    // The cases run in order on one entity, so the emitter made by the first is there for the
    // rest. A missing shader whose name starts with "snd_", in either case, starts nothing, while
    // another unknown name gets a default shader.
    const SoundNameCase cases[] = {
        {"snd_open", true, "snd_door_open"},
        {"snd_empty", false, nullptr},
        {"machine_hum", false, nullptr},  // a key with an empty value, though a shader of its name exists
        {"snd_missing", false, nullptr},
        {"SND_DOOR_OPEN", false, nullptr},
        {"snd_door_open", true, "snd_door_open"},
        {"ambient_unknown", true, "ambient_unknown"},  // the default shader made for the name
        {"", false, nullptr},
    };
    for (const SoundNameCase& test : cases) {
        // The emitter may not exist yet, so its absence counts as no calls.
        const size_t before = Emitter(ent) != nullptr ? Emitter(ent)->calls.size() : 0;
        EXPECT_EQ(ent->StartSound(test.name, 2, 0, false, nullptr), test.started) << test.name;
        if (test.started) {
            ASSERT_NE(Emitter(ent), nullptr);
            // Only the start of the entry is compared, up to the channel, since the diversity that
            // follows is not what this test is about.
            EXPECT_EQ(Emitter(ent)->calls.back().rfind(std::string("start ") + test.shader + " 2 ", 0), 0u)
                << test.name;
        } else {
            // The count must be unchanged: a refused name may not even cause an update of the
            // emitter.
            EXPECT_EQ(Emitter(ent) != nullptr ? Emitter(ent)->calls.size() : 0, before) << test.name;
        }
    }
    EXPECT_EQ(sounds.emitters.size(), 1u) << "one emitter for all of them";
    EXPECT_EQ(ent->renderEntity.soundEmitter, ent->GetSoundEmitter());
}

TEST_F(EntitySound, AStartPlacesTheEmitterAtTheBoundsCentreAndReportsTheLength) {
    zkEntity* ent = Speaker("speaker");
    EXPECT_EQ(ent->GetSoundEmitter(), nullptr) << "no emitter before the first sound";
    // Set before the first start, because the world copies it into the emitter when that start
    // allocates one.
    sounds.soundLength = 1750;
    ent->refSound.diversity = 0.5f;
    int length = -1;
    EXPECT_TRUE(ent->StartSound("machine_hum", 1, 0, false, &length));
    EXPECT_EQ(length, 1750);
    // The size is 16 16 32 and the bounds stand on the origin, so the centre is 16 above it: 30 +
    // 16 = 46. In x and y the centre is the origin itself.
    EXPECT_EQ(Emitter(ent)->origin, zkVec3(10, 20, 46)) << "origin plus the centre of its bounds";
    EXPECT_EQ(Emitter(ent)->calls.back(), "start machine_hum 1 0.500000");
    // The update comes first in the list, so the emitter is in place before its sound starts. The
    // listener number is the entity number plus one.
    EXPECT_EQ(Emitter(ent)->calls.front(), "update " + std::to_string(ent->entityNumber + 1));

    // The script events answer the length in seconds.
    Emitter(ent)->length = 1500;
    ent->Event_StartSound("machine_hum", 1, 0);
    EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.floatPtr, 1.5f);
    ent->Event_StartSoundShader("machine_hum", 2);
    EXPECT_EQ(*gameLocal.program.GetReturnDef()->value.floatPtr, 1.5f);
}

TEST_F(EntitySound, ANegativeDiversityDrawsOneRandomNumber) {
    zkEntity* ent = Speaker("speaker");
    ent->refSound.diversity = -1.0f;
    // The seed is set again because spawning the speaker may have drawn numbers since SetUp.
    gameLocal.random = 1234;
    ASSERT_TRUE(ent->StartSound("machine_hum", 0, 0, false, nullptr));
    // One step of the generator: 1234 * 69069 + 1 = 85231147. Its low 15 bits are 1579, and 1579 /
    // 32768 gives a diversity of about 0.048187. The mask keeps the result from 0 up to, but not
    // including, 1.
    const unsigned int next = 1234u * 69069u + 1u;
    EXPECT_EQ(Emitter(ent)->calls.back(),
              "start machine_hum 0 " + std::to_string(static_cast<float>(next & 0x7FFF) / 32768.0f));
    // The seed has moved by exactly one step, so a start draws no second number.
    EXPECT_EQ(gameLocal.random, next);
}

TEST_F(EntitySound, AMinimumDelayRefusesARestartThatComesTooSoon) {
    // The delay is in seconds and the game time in milliseconds: 1500 after the first start is
    // under 2000 and refused, 2000 after it is enough.
    zkEntity* ent = Speaker("speaker", {{"min_machine_hum", "2"}});
    gameLocal.time = 10000;
    EXPECT_TRUE(ent->StartSound("machine_hum", 0, 0, false, nullptr));
    gameLocal.time = 11500;
    EXPECT_FALSE(ent->StartSound("machine_hum", 0, 0, false, nullptr));
    gameLocal.time = 12000;
    EXPECT_TRUE(ent->StartSound("machine_hum", 0, 0, false, nullptr)) << "exactly the delay later starts";
    // The time of the last start is kept as text under the sound's name. A refused start must not
    // store its time: with 11500 stored, the start at 12000 would come only 500 later and be
    // refused as well.
    EXPECT_STREQ(ent->GetSoundRepeatTimes()->GetString("machine_hum"), "12000");
}

// The map's clock starts at 0: a sound that never played starts in its first seconds too.
TEST_F(EntitySound, AMinimumDelayNeverRefusesTheFirstStart) {
    zkEntity* ent = Speaker("speaker", {{"min_machine_hum", "2"}});
    // Less than the delay of 2000. If a missing repeat time were read as 0, this start would seem
    // to come 500 after an earlier one and be refused.
    gameLocal.time = 500;
    EXPECT_TRUE(ent->StartSound("machine_hum", 0, 0, false, nullptr));
    ASSERT_NE(ent->GetSoundEmitter(), nullptr);
    EXPECT_EQ(Emitter(ent)->calls.back().rfind("start machine_hum", 0), 0u) << Emitter(ent)->calls.back();
    // The first start stored 500, so this one comes 1000 later, half the delay.
    gameLocal.time = 1500;
    EXPECT_FALSE(ent->StartSound("machine_hum", 0, 0, false, nullptr)) << "the second start waits as before";
}

TEST_F(EntitySound, ChannelVolumesGoToTheEmitterInDecibels) {
    zkEntity* ent = Speaker("speaker");
    // Setting a volume doesn't allocate an emitter; only a start does.
    ent->SetSoundVolume(0.5f, 3);
    EXPECT_EQ(ent->GetSoundEmitter(), nullptr) << "nothing to change without an emitter";
    ASSERT_TRUE(ent->StartSound("machine_hum", 3, 0, false, nullptr));
    // Each doubling adds 6 decibels, so 0.5 gives exactly -6. The more usual 20 * log10 would give
    // about -6.02 and miss the tolerance of 1e-4. Zero has no logarithm and maps to the floor of
    // -60.
    const std::pair<float, float> cases[] = {{0.0f, -60.0f}, {1.0f, 0.0f}, {0.5f, -6.0f}, {2.0f, 6.0f}};
    for (const auto& [linear, decibels] : cases) {
        ent->SetSoundVolume(linear, 3);
        EXPECT_TRUE(Emitter(ent)->volumeApplied);
        EXPECT_NEAR(Emitter(ent)->lastVolume, decibels, 1e-4f) << linear;
    }
    EXPECT_EQ(Emitter(ent)->calls.back(), "modify 3");
}

TEST_F(EntitySound, ARepredictedFrameStartsAndStopsNothing) {
    zkEntity* ent = Speaker("speaker");
    ASSERT_TRUE(ent->StartSound("machine_hum", 0, 0, false, nullptr));
    const size_t before = Emitter(ent)->calls.size();
    // From here the frame counts as one predicted before, whose sounds have already been started.
    gameLocal.isNewClientFrame = false;
    int length = -1;
    // The call still answers true, so callers take the same path as in the first prediction, and
    // the length is written as 0 instead of being left at -1.
    EXPECT_TRUE(ent->StartSound("machine_hum", 0, 0, false, &length));
    EXPECT_EQ(length, 0);
    ent->StopSound(0, false);
    EXPECT_EQ(Emitter(ent)->calls.size(), before);
    // The same stop on a new frame reaches the emitter, so it was the frame and not the arguments
    // that held it back.
    gameLocal.isNewClientFrame = true;
    ent->StopSound(0, false);
    EXPECT_EQ(Emitter(ent)->calls.back(), "stop 0");
}

TEST_F(EntitySound, FreeingTheEmitterForgetsIt) {
    zkEntity* ent = Speaker("speaker");
    ASSERT_TRUE(ent->StartSound("machine_hum", 0, 0, false, nullptr));
    // Kept apart because the entity forgets its emitter when it frees it, while the sound world
    // still owns the object.
    RecordingEmitter* emitter = Emitter(ent);
    ent->FreeSoundEmitter(false);
    EXPECT_EQ(emitter->calls.back(), "free later");
    EXPECT_EQ(ent->GetSoundEmitter(), nullptr);
    ent->FreeSoundEmitter(true);
    EXPECT_EQ(emitter->calls.back(), "free later") << "a second free has nothing to free";
}

// The event message's type, entity, event number and payload size, then the payload's two fields.
struct sentEvent_t {
    int type, spawnId, event, size, first, second;
};
// The fields lie one after another with no names, so they must be read in exactly this order and
// with these widths. The caller gives the payload widths, as they differ by event; 0 for
// secondBits means that there is only one field.
sentEvent_t ReadSentEvent(const std::vector<uint8_t>& bytes, int firstBits, int secondBits) {
    zkBitMsg in;
    // Init takes a pointer to writable data, hence the cast; the bytes are only read here.
    in.Init(const_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    in.SetSize(static_cast<int>(bytes.size()));
    sentEvent_t e{};
    e.type = in.ReadBits(8);
    e.spawnId = in.ReadBits(32);
    e.event = in.ReadBits(8);
    // Read only to move past it; without this the size would be taken from the wrong bits.
    in.ReadBits(32);
    e.size = in.ReadBits(8);
    // The payload starts on a byte boundary, so any bits left over from the header are skipped.
    in.ReadByteAlign();
    e.first = in.ReadBits(firstBits);
    e.second = secondBits > 0 ? in.ReadBits(secondBits) : 0;
    return e;
}

// The reliable messages a server sends to every client.
class SentToAll : public zkNetworkSystem {
public:
    struct Sent {
        std::vector<uint8_t> bytes;
    };
    std::vector<Sent> sent;
    // The bytes are copied, because the message is only lent for the length of the call. The
    // client number is ignored.
    void ServerSendReliableMessage(int, const zkBitMsg& msg) override {
        sent.push_back({std::vector<uint8_t>(msg.GetReadData(), msg.GetReadData() + msg.GetSize())});
    }
};

// Speakers, jukeboxes and consoles are heard on the clients only through these two events.
TEST_F(EntitySound, ABroadcastSoundStartOrStopOnTheServerIsSentToTheClients) {
    SentToAll network;
    // Declared after the network it puts in place, so it is destroyed first and the game is not
    // left with a pointer to a dead object.
    ScopedNetworkSystem networkSwap(network);
    gameLocal.isServer = true;
    zkEntity* speaker = gameLocal.worldEntity;
    const zkSoundShader* shader = declManager->FindSoundShader("machine_hum", false);
    ASSERT_NE(shader, nullptr);

    EXPECT_TRUE(speaker->StartSoundShader(shader, 2, 0, false, nullptr));
    speaker->StopSound(2, false);
    EXPECT_TRUE(network.sent.empty()) << "without broadcast the sound stays on the server";

    EXPECT_TRUE(speaker->StartSoundShader(shader, 2, 0, true, nullptr));
    ASSERT_EQ(network.sent.size(), 1u);
    // The payload is a shader index of 32 bits and a channel of 8, which makes the 5 bytes checked
    // below. A stop carries the channel alone, 1 byte.
    const sentEvent_t start = ReadSentEvent(network.sent[0].bytes, 32, 8);
    EXPECT_EQ(start.type, GAME_RELIABLE_MESSAGE_EVENT);
    EXPECT_EQ(start.spawnId, gameLocal.GetSpawnId(speaker));
    EXPECT_EQ(start.event, zkEntity::EVENT_STARTSOUNDSHADER);
    EXPECT_EQ(start.size, 5);
    EXPECT_EQ(start.first, shader->GetIndex());
    EXPECT_EQ(start.second, 2);

    speaker->StopSound(3, true);
    ASSERT_EQ(network.sent.size(), 2u);
    const sentEvent_t stop = ReadSentEvent(network.sent[1].bytes, 8, 0);
    EXPECT_EQ(stop.event, zkEntity::EVENT_STOPSOUNDSHADER);
    EXPECT_EQ(stop.size, 1);
    EXPECT_EQ(stop.first, 3);

    // The same broadcast calls, now not as a server, must leave the count at 2.
    gameLocal.isServer = false;
    speaker->StartSoundShader(shader, 2, 0, true, nullptr);
    speaker->StopSound(2, true);
    networkSwap.Restore();
    EXPECT_EQ(network.sent.size(), 2u) << "only a server sends";
}

}  // namespace
