// Animation readers: an md5anim file through the animation manager, or a
// model definition's text over a fixed twelve-joint mesh and animation.
// An accepted file is then played: every frame, times across passes, bounds
// and root motion, and a frame built by an animator for a definition.
//
// Input: the file's bytes (FUZZ_READER=1 md5anim, 2 model definition).

#define FUZZ_OWN_START

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/anim/AnimManager.h"
#include "game/anim/Animator.h"
#include "game/anim/DeclModelDef.h"
#include "game/anim/MD5Anim.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"
#include "tests/game/anim/AnimDoubles.h"
#include "tests/support/TestHost.h"

namespace {

// Feeds the input to one of two readers, chosen at build time, and plays whatever is accepted. The
// model and declaration managers are replaced by doubles that serve a fixed skeleton and the
// fuzzed definition, and files come from the test host. Each run installs the doubles, reads and
// plays inside RunRefusable, then drops the record and the loaded animations so that the next
// input starts afresh.
constexpr const char* ANIM_FILE = "models/f.md5anim";
// Built once and shared: its joints make the mesh and its text makes the walk animation, so the
// two agree on the skeleton.
const animtest::AnimSpec& Fixture() {
    static const animtest::AnimSpec spec = animtest::MakeTwelveJointAnim(13, 0.5f, 32.0f);
    return spec;
}

// Finds the fuzzed definition under the name "f".
class FuzzDecls : public zkTestDeclManager {
public:
    // Not owned. It points at a local of ParseModelDef and is valid only while that function runs.
    animtest::ModelDefRecord* record = nullptr;
    const zkDecl* FindType(zkDeclType type, const char* name, bool) override {
        if (type != DECL_MODELDEF || record == nullptr || std::string(name) != "f") {
            return nullptr;
        }
        // Parsing is requested at lookup, so an error in the text is raised inside the
        // RunRefusable call around SetModel.
        record->EnsureParsed();
        return record->object;
    }
};

FuzzDecls& Decls() {
    static FuzzDecls decls;
    return decls;
}

animtest::SkeletonModels& Models() {
    static animtest::SkeletonModels models;
    return models;
}

#if FUZZ_READER == 1
// Plays the accepted animation at every frame and at times across passes.
void PlayAnim(const zkMD5Anim* anim) {
    const int numJoints = anim->NumJoints();
    std::vector<zkJointQuat> joints(static_cast<size_t>(numJoints));
    std::vector<int> all(static_cast<size_t>(numJoints));
    for (int i = 0; i < numJoints; i++) {
        // Lists the joints as 0 to numJoints - 1, so the frame calls below fill the whole joint
        // array.
        all[static_cast<size_t>(i)] = i;
    }
    // The cap keeps a file with a huge frame count from using up the run.
    for (int frame = 0; frame < anim->NumFrames() && frame < 64; frame++) {
        anim->GetSingleFrame(frame, joints.data(), all.data(), numJoints);
    }
    // Covers a time before the start, times within a pass, its exact end, 17 ms past three full
    // passes, and the largest int, where time arithmetic could overflow.
    for (int time : {-5, 0, 1, 333, anim->Length(), anim->Length() * 3 + 17, INT_MAX}) {
        animFrameBlend_t frame;
        anim->ConvertTimeToFrame(time, 0, frame);
        anim->GetInterpolatedFrame(frame, joints.data(), all.data(), numJoints);
        anim->ConvertTimeToFrame(time, 2, frame);
        zkBounds bounds;
        zkVec3 origin;
        zkQuat rotation;
        anim->GetBounds(bounds, time, 2);
        anim->GetOrigin(origin, time, 0);
        anim->GetOriginRotation(rotation, time, 0);
    }
}

void LoadAnimFile(const std::string& text) {
    TestHost().fileSystem.AddFile(ANIM_FILE, text);
    fuzz::RunRefusable([] {
        if (const zkMD5Anim* anim = animManager.GetAnim(ANIM_FILE); anim != nullptr) {
            PlayAnim(anim);
        }
    });
}
#else
void ParseModelDef(const std::string& text) {
    animtest::ModelDefRecord record("f", text);
    Decls().record = &record;
    fuzz::RunRefusable([&record] {
        zkAnimator animator;
        if (animator.SetModel("f") == nullptr) {
            return;
        }
        // Numbering starts at 1, and the remainder keeps the channel in range when there are more
        // animations than channels.
        for (int anim = 1; anim < record.object->NumAnims(); anim++) {
            animator.CycleAnim(anim % ANIM_NUM_CHANNELS, anim, 0, 100);
        }
        // At 250 ms the 100 ms blends begun at 0 are over.
        animator.CreateFrame(250, true);
        zkBounds bounds;
        animator.GetBounds(250, bounds);
    });
}
#endif

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    BindGameToTestHost();
    zkEvent::Init();
    zkClass::InitClasses();
    Models().models["models/body.md5mesh"] =
        std::make_unique<animtest::SkeletonModel>("models/body.md5mesh", Fixture().joints);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    renderModelManager = &Models();
    declManager = &Decls();
    TestHost().fileSystem.AddFile("models/walk.md5anim", Fixture().Text());
    const std::string text(reinterpret_cast<const char*>(data), size);
#if FUZZ_READER == 1
    LoadAnimFile(text);
#else
    ParseModelDef(text);
#endif
    // The record was destroyed when ParseModelDef returned, so the pointer must not survive into
    // another lookup.
    Decls().record = nullptr;
    // Inputs reuse the same file names; an animation kept from this run could otherwise be handed
    // out in place of the next input's.
    animManager.Shutdown();
    return 0;
}
