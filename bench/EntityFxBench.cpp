// Effect entities and speaking animated entities, timed for tracking (no
// packaged library runs a game's effect declarations or moves a jaw with a
// voice, so there is nothing to compare with): one game frame over 500
// running effect entities, each playing one of four declarations that mix
// lights that follow their entity, sounds, particles, decals and shakes and
// restart themselves, plus 200 animated entities that speak on their voice
// channel and flap their jaws. Prints the median microseconds per frame
// after the benchmark table.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchCVar.h"
#include "bench/support/BenchSupport.h"
#include "bench/support/GameClassesBench.h"
#include "bench/support/SkeletonFigure.h"
#include "framework/GameAPI.h"
#include "framework/decl/types/DeclFX.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/specific/entity/AnimatedEntity.h"
#include "game/specific/entity/EntityFx.h"
#include "tests/game/support/NamedDecl.h"

namespace {

// Times frames of a game in which nothing real is loaded or heard: declarations are parsed from
// the strings below and the sound side is a double whose loudness depends on game time alone.
// SetupWorld installs those doubles in the game's globals first; the benchmark function then fills
// the entity table, drives the frame loop and empties the table again. A check after the loop
// turns the run into an error when the entities did no work, so a fast but idle frame can't pass
// as a result.
constexpr int EFFECTS = 500;
constexpr int SPEAKERS = 200;
constexpr int FRAMES = 25;
// Each line started on a VoiceEmitter reports this value, whichever shader is asked for.
constexpr int LINE_MS = 900;

// Adjacent literals join, so the commas between entries make this four texts, not six; the
// constructor below counts to four as well. In the second text, fire "spark" refers to the action
// named "spark" beside it.
const char* const FX_TEXTS[] = {
    "{ { duration 0.5 restart 1 trackorigin fadeOut 0.3 light \"lights/round\", 1, 0.5, 0.2, 64 } "
    "{ delay 0.1 duration 0.4 sound \"snd_hum\" } }",
    "{ { name \"spark\" duration 0.3 particle \"sparks\" } { duration 0.3 fire \"spark\" decal \"scorch\" size 8 } }",
    "{ { duration 0.6 shake 0.2, 2, 64, 0, 0 } { duration 0.6 light \"lights/round\", 0.2, 0.2, 1, 32 } }",
    "{ { delay 0.2 random 0.1, 0.3 duration 0.4 light \"lights/round\", 1, 1, 1, 16 } "
    "{ duration 0.7 restart 1 sound \"snd_drip\" } }",
};

// The figure's model definition, and four effect declarations parsed once.
class FxAndFigureDecls : public benchfigure::SingleModelDefDecls {
public:
    // The base is linked before Parse, so the declaration has its name and type while it is read.
    // Map nodes don't move, so the entries stay put as more are added.
    FxAndFigureDecls() {
        for (int i = 0; i < 4; i++) {
            const std::string name = "fx/bench" + std::to_string(i);
            auto& entry = fx[name];
            entry.base = std::make_unique<NamedDeclBase>(name, DECL_FX, i, false);
            entry.decl = std::make_unique<zkDeclFX>();
            entry.decl->base = entry.base.get();
            entry.decl->Parse(FX_TEXTS[i], static_cast<int>(std::strlen(FX_TEXTS[i])));
        }
    }
    // An unknown effect name gives null even when makeDefault is set; other types go to the
    // figure's declarations.
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        if (type != DECL_FX) {
            return SingleModelDefDecls::FindType(type, name, makeDefault);
        }
        const auto found = fx.find(name);
        return found != fx.end() ? found->second.decl.get() : nullptr;
    }

private:
    // Members are destroyed in reverse order, so the declaration goes before the base it points
    // to. Keep base first.
    struct Entry {
        std::unique_ptr<NamedDeclBase> base;
        std::unique_ptr<zkDeclFX> decl;
    };
    std::map<std::string, Entry> fx;
};

// A voice whose loudness rises and falls with the game time.
class VoiceEmitter : public zkSoundEmitter {
public:
    void Free(bool) override {}
    void UpdateEmitter(const zkVec3&, int, const soundParms_t*) override {}
    int StartSound(const zkSoundShader*, int, float, int, bool) override { return LINE_MS; }
    void ModifySoundFields(const zkSoundShader*, int, const soundParmsOverride_t*) override {}
    void ModifySound(int, const soundParms_t*) override {}
    void StopSound(int) override {}
    void FadeSound(int, float, float) override {}
    float CurrentAmplitude() override { return 0.0f; }
    // Climbs from 0 towards 1 over 400 ms of game time, then drops back to 0: at time 500 it is
    // 100 / 400 = 0.25. The channel is ignored, so all speakers share one loudness within a frame.
    float CurrentJawFlapAmplitude(int) override { return static_cast<float>(gameLocal.time % 400) / 400.0f; }
    bool CurrentlyPlaying(int) override { return true; }
    int Index() const override { return 1; }
};

class VoiceWorld : public FakeSoundWorld {
public:
    std::vector<std::unique_ptr<VoiceEmitter>> emitters;
    // The world owns the emitters and hands out plain pointers. Growth of the vector moves only
    // the owning pointers, and Free does nothing, so an emitter stays valid until the world goes.
    zkSoundEmitter* AllocSoundEmitter() override {
        emitters.push_back(std::make_unique<VoiceEmitter>());
        return emitters.back().get();
    }
};

struct World : benchfigure::SkeletonFigureWorld {
    World() : SkeletonFigureWorld(FRAMES, 0.0f) {}
    FxAndFigureDecls fxDecls;
    VoiceWorld voices;
    NamedDecl line{"bench_line", DECL_SOUND, 0, false};
    BenchCVar jawFlap{g_jawflap, "1"};
    BenchCVar effects{g_skipFX, "0"};
};

World& TheWorld() {
    static World world;
    return world;
}

// The declaration and sound globals are set after Install, so the doubles defined here are the
// ones in place when entities spawn.
void SetupWorld() {
    World& world = TheWorld();
    world.Install("{ mesh models/figure.md5mesh anim init models/walk.md5anim }");
    world.fxDecls.record = world.record.get();
    declManager = &world.fxDecls;
    gameSoundWorld = &world.voices;
}

// The index modulo 4 must give names the declaration constructor made, 125 entities for each. They
// stand 25 to a row, 48 units apart: entity 30 is at (240, 48, 64).
std::vector<wqEntityFx*> SpawnEffects() {
    std::vector<wqEntityFx*> effects;
    for (int i = 0; i < EFFECTS; i++) {
        zkDict args;
        args.Set("fx", ("fx/bench" + std::to_string(i % 4)).c_str());
        args.Set("start", "1");
        args.Set("restart", "1");
        args.Set("neverDormant", "1");
        auto* fx = static_cast<wqEntityFx*>(gameLocal.SpawnEntityType(wqEntityFx::Type, &args));
        fx->SetOrigin(zkVec3(static_cast<float>(i % 25) * 48.0f, static_cast<float>(i / 25) * 48.0f, 64.0f));
        effects.push_back(fx);
    }
    return effects;
}

// Rows of 20 run towards negative y, away from the effects, which start at y = 0: speaker 25 is at
// (320, -128, 0). The shared "_jaw" ending ties the four keys to a single jaw, which the check
// after the timing loop counts on.
std::vector<wqAnimatedEntity*> SpawnSpeakers() {
    std::vector<wqAnimatedEntity*> speakers;
    for (int i = 0; i < SPEAKERS; i++) {
        zkDict args;
        args.Set("model", "figure");
        args.Set("neverDormant", "1");
        args.Set("jawbone_jaw", "head");
        args.Set("jawflapR_jaw", "12 0 0");
        args.Set("jawflapT_jaw", "0 0 -1");
        args.Set("jawflapRMin_jaw", "0.1");
        auto* ent = static_cast<wqAnimatedEntity*>(gameLocal.SpawnEntityType(wqAnimatedEntity::Type, &args));
        ent->SetOrigin(zkVec3(static_cast<float>(i % 20) * 64.0f, -64.0f - static_cast<float>(i / 20) * 64.0f, 0.0f));
        speakers.push_back(ent);
    }
    return speakers;
}

void BM_Frame500EffectsAnd200Speakers(benchmark::State& state) {
    ResetEntityTable();
    const std::vector<wqEntityFx*> effects = SpawnEffects();
    const std::vector<wqAnimatedEntity*> speakers = SpawnSpeakers();
    const auto* shader = reinterpret_cast<const zkSoundShader*>(&TheWorld().line.decl);
    userCommand_t cmds[MAX_CLIENTS] = {};
    int frame = 0;
    for (auto _ : state) {
        // Staggers the voices: 25 of the 200 speakers start a line each frame, and each one's turn
        // comes every eighth frame. Frame 3 starts speakers 3, 11, 19 and so on up to 195.
        for (int i = frame % 8; i < SPEAKERS; i += 8) {
            speakers[static_cast<size_t>(i)]->StartSoundShader(shader, wqAnimatedEntity::VOICE_CHANNEL, 0, false,
                                                               nullptr);
        }
        gameFrameResult_t result = gameLocal.RunFrame(cmds);
        for (wqAnimatedEntity* speaker : speakers) {
            speaker->UpdateJawFlap(&speaker->animator);
        }
        benchmark::DoNotOptimize(result);
        frame++;
    }
    int running = 0;
    for (const wqEntityFx* fx : effects) {
        running += fx->IsRunning() ? 1 : 0;
    }
    // Speaker 0 has its turn on frame 0, so even a run of one iteration has given it a line to
    // check.
    if (running == 0 || speakers[0]->GetJawJoints().Num() != 1 || speakers[0]->GetVoiceEndTime() <= 0) {
        state.SkipWithError("the effects must keep running and the speakers must speak and move their jaws");
    }
    ResetEntityTable();
}

}  // namespace

BENCHMARK(BM_Frame500EffectsAnd200Speakers)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return benchfigure::RunFigureFrameBenchmark(argc, argv, SetupWorld, "BM_Frame500EffectsAnd200Speakers");
}
