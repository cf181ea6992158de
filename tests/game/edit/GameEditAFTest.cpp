// The edit interface's articulated-figure services, called through the base
// interface as an editing tool would: their slots, the test figure hung in
// front of the local player, reloading and reverting figures, and meshes
// posed from "body " keys.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/actors/AF.h"
#include "game/actors/AFEntity.h"
#include "game/anim/Anim.h"
#include "game/anim/DeclModelDef.h"
#include "game/edit/GameEdit.h"
#include "game/specific/props/AFEntities.h"
#include "game/specific/player/Player.h"
#include "tests/game/actors/FigureFixture.h"
#include "tests/game/GameWorldFixture.h"
#include "tests/support/VtableIndex.h"

namespace {

// The neighbours in slots 16 and 21 are checked beside the four figure services, so a virtual
// function added, removed or moved around them shows up as a shifted index. Each expected slot
// goes through TableIndexOfSlot first, because a slot number and the index VtableIndex reports are
// not compared directly.
TEST(FigureEditSlotTest, TheFigureServicesTakeSlotsSeventeenToTwenty) {
    const struct {
        int index;
        int slot;
    } slots[] = {
        {VtableIndex(&zkGameEdit::ANIM_AnimForSpawnArgs), 16},
        {VtableIndex(&zkGameEdit::AFSpawnTestEntity), 17},
        {VtableIndex(&zkGameEdit::AFRefreshEntities), 18},
        {VtableIndex(&zkGameEdit::AFRevertModified), 19},
        {VtableIndex(&zkGameEdit::AFCreatePosedModel), 20},
        {VtableIndex(&zkGameEdit::ClearSelection), 21},
    };
    for (const auto& entry : slots) {
        EXPECT_EQ(entry.index, TableIndexOfSlot(entry.slot)) << "slot " << entry.slot;
    }
}

// A figure record that an invalidation sends back to its source text.
class RevertableFigure : public figuretest::FigureRecord {
public:
    using FigureRecord::FigureRecord;
    // Marks the record unparsed and counts the call, but parses nothing itself. The figure gets
    // the values of its text back when the record is next parsed, for example by the EnsureParsed
    // call in DeclByIndex.
    void Invalidate() override {
        state = DS_UNPARSED;
        invalidations++;
    }
    int invalidations = 0;
};

// The figure declarations by index as well as by name.
class IndexedFigureDecls : public figuretest::FigureDecls {
public:
    using FigureDecls::FigureDecls;

    // The figures map owns the record, and the raw pointer is taken before the move because the
    // unique_ptr is empty afterwards. The returned pointer lasts until the map is cleared or the
    // same name is added again, which replaces the record.
    RevertableFigure* AddRevertable(const std::string& name, const std::string& text) {
        auto record = std::make_unique<RevertableFigure>(name, text);
        RevertableFigure* raw = record.get();
        figures[name] = std::move(record);
        return raw;
    }
    // For figures the index is a position in the map's iteration order, not a number stored in the
    // record, so adding a figure can shift the others. The caller must stay between 0 and
    // GetNumDecls(DECL_AF) - 1: with two figures, 0 and 1. Other types go to the base class.
    const zkDecl* DeclByIndex(zkDeclType type, int index, bool forceParse) override {
        if (type != DECL_AF) {
            return FigureDecls::DeclByIndex(type, index, forceParse);
        }
        auto it = figures.begin();
        std::advance(it, index);
        if (forceParse) {
            // The parse comes before the figure is handed out, so a caller that has just
            // invalidated the record sees the values of the text.
            it->second->EnsureParsed();
        }
        return it->second->figure;
    }
    // Has to agree with DeclByIndex: a caller that counts from 0 up to this number reaches each
    // figure once and never advances past the end of the map.
    int GetNumDecls(zkDeclType type) override {
        return type == DECL_AF ? static_cast<int>(figures.size()) : FigureDecls::GetNumDecls(type);
    }
};

// A skeletal model that keeps the joints it was posed with.
class PosingModel : public animtest::SkeletonModel {
public:
    using SkeletonModel::SkeletonModel;
    // Copies the joints instead of keeping the entity's pointer, so a test can read them after the
    // caller's joint buffer is gone. Each call replaces the joints of the one before. Returning
    // this model lets a test check by address that the posed model came from the mesh it
    // registered.
    zkRenderModel* InstantiateDynamicModel(const renderEntity_t* entity, const renderViewDef_t*,
                                           zkRenderModel*) override {
        posedJoints.assign(entity->joints, entity->joints + entity->numJoints);
        return this;
    }
    std::vector<zkJointMat> posedJoints;
};

// Has an "af_pose" anim as well as "idle". The "figure_nopose" definition added in SetUp uses the
// same mesh with "idle" alone, and that one difference makes posing it fail.
const char* const FIGURE_MODEL_DEF =
    "{ mesh models/figure.md5mesh anim af_pose models/figure_pose.md5anim anim idle models/figure_idle.md5anim }";

// The two posed definitions share a figure and differ only in their model. "ragdoll_base" names
// neither model nor figure, so those keys on the spawned test figure must have come from the edit
// call.
const char* const EDIT_DEFS = R"(
entityDef ragdoll_base { "spawnclass" "zkAFEntity_Generic" }
entityDef posed_figure { "spawnclass" "zkAFEntity_Generic" "model" "figure" "articulatedFigure" "figure" }
entityDef posed_nopose { "spawnclass" "zkAFEntity_Generic" "model" "figure_nopose" "articulatedFigure" "figure" }
)";

// A joint is a matrix of three rows and four columns, with the translation in the fourth column.
zkVec3 Translation(const zkJointMat& joint) { return zkVec3(joint[0][3], joint[1][3], joint[2][3]); }

// Turns the joint's columns into the rows of the zkMat3, since the rows of an axis matrix are its
// direction vectors. With a yaw of 90 the joint's first column (0, 1, 0) becomes row 0. The tests
// rely on this when they write vector * matrix and put the later turn on the right.
zkMat3 Rotation(const zkJointMat& joint) {
    return zkMat3(joint[0][0], joint[1][0], joint[2][0], joint[0][1], joint[1][1], joint[2][1], joint[0][2],
                  joint[1][2], joint[2][2]);
}

// Compares all twelve numbers one by one, so the tolerance applies to rotation and translation
// entries alike and is absolute, not relative.
bool SameJoint(const zkJointMat& a, const zkJointMat& b, float epsilon = 1e-4f) {
    for (int i = 0; i < 12; i++) {
        if (std::fabs(a.mat[i] - b.mat[i]) > epsilon) {
            return false;
        }
    }
    return true;
}

class FigureEditTest : public GameWorldTest {
protected:
    // The definitions, the model and both figures are registered, and declManager is switched
    // over, before the map starts. "figure" and "other" are parsed from the same text, so only the
    // name tells them apart. The output is cleared last, so that Output() in a failure message
    // starts with what the test itself caused.
    void SetUp() override {
        GameWorldTest::SetUp();
        decls.AddDefinitions(EDIT_DEFS);
        assets.Install();
        const std::vector<animtest::JointSpec> joints = animtest::MakeWalk(2, 0.0f).joints;
        auto posing = std::make_unique<PosingModel>("models/figure.md5mesh", joints);
        // The model pointer is taken before the move; assets.models owns the model from the next
        // line on.
        figureModel = posing.get();
        assets.models.models["models/figure.md5mesh"] = std::move(posing);
        figureDecls.AddModelDef("figure", FIGURE_MODEL_DEF);
        figureDecls.AddModelDef("figure_nopose", "{ mesh models/figure.md5mesh anim idle models/figure_idle.md5anim }");
        revertable = figureDecls.AddRevertable("figure", figuretest::FIGURE_AF);
        figureDecls.AddFigure("other", figuretest::FIGURE_AF);
        declManager = &figureDecls;
        StartTinyMap();
        TestHost().common.Clear();
    }

    void TearDown() override {
        // The entities go while their declarations are there, the declarations before their animations.
        gameLocal.MapClear(true);
        // revertable points into this map and must not be used from here on.
        figureDecls.figures.clear();
        figureDecls.modelDefs.clear();
        assets.Remove();
        GameWorldTest::TearDown();
    }

    // Spawns a "posed_figure" with its articulatedFigure key set from the argument, so "other"
    // changes the figure and keeps the model. A failed spawn is recorded as a test failure without
    // stopping the test, and the pointer starts as null. The cast relies on the definition's
    // spawnclass, zkAFEntity_Generic.
    zkAFEntity_Base* SpawnFigure(const char* name, const char* figure = "figure") {
        zkDict args;
        args.Set("classname", "posed_figure");
        args.Set("name", name);
        args.Set("articulatedFigure", figure);
        args.Set("nodrop", "1");
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent));
        return static_cast<zkAFEntity_Base*>(ent);
    }

    // Moves the chest body away from where the figure put it; a reload brings it back.
    static zkVec3 DisplaceChest(zkAFEntity_Base* ent) {
        zkAFBody* chest = ent->GetAF()->GetPhysics()->FindBody("chest");
        // Writes straight into the body's current state, 40 units up, without running physics. The
        // tests can therefore compare the returned origin for exact equality when nothing should
        // have moved the body since.
        chest->current->worldOrigin += zkVec3(0, 0, 40);
        return chest->current->worldOrigin;
    }

    static zkVec3 ChestOrigin(zkAFEntity_Base* ent) {
        return ent->GetAF()->GetPhysics()->FindBody("chest")->current->worldOrigin;
    }

    // The "af_pose" frame of the figure model, as the posed model starts from it.
    std::vector<zkJointMat> PoseFrame() {
        // Builds the expected joints from the anim itself, so the posing tests hold no joint
        // numbers of their own. It needs a definition that has the pose anim, which is why it
        // looks up "figure" and not "figure_nopose".
        const auto* modelDef =
            static_cast<const zkDeclModelDef*>(declManager->FindType(DECL_MODELDEF, "figure", false));
        const zkAnim* anim = modelDef->GetAnim(modelDef->GetAnimByName(zkAF::POSE_ANIM));
        std::vector<zkJointMat> joints(static_cast<size_t>(figureModel->NumJoints()));
        edit->ANIM_CreateAnimFrame(figureModel, anim->MD5Anim(0), figureModel->NumJoints(), joints.data(), 1,
                                   modelDef->GetVisualOffset(), false);
        return joints;
    }

    // The given keys are set after the classname, so a "classname" among them replaces
    // "posed_figure"; the failure test picks its other definitions that way. The last three
    // parameters are results of the call, and callers give them odd starting values to see that
    // they are written.
    zkRenderModel* Pose(std::initializer_list<std::pair<const char*, const char*>> keys, zkVec3& origin,
                        zkMat3& axis, bool& poseIsSet) {
        zkDict args;
        args.Set("classname", "posed_figure");
        for (const auto& pair : keys) {
            args.Set(pair.first, pair.second);
        }
        return edit->AFCreatePosedModel(args, origin, axis, poseIsSet);
    }

    zkGameEdit* edit = &gameEditLocal;
    figuretest::FigureAssets assets{&decls};
    IndexedFigureDecls figureDecls{&decls};
    // Neither this pointer nor figureModel owns anything: the records belong to figureDecls and
    // the model to assets.
    RevertableFigure* revertable = nullptr;
    PosingModel* figureModel = nullptr;
};

TEST_F(FigureEditTest, TheTestFigureHangsEightyUnitsAheadOfThePlayerSelectedAndKeptRunning) {
    // Has to run before SpawnPlayer, as it checks the refusal when there is no local player.
    EXPECT_FALSE(edit->AFSpawnTestEntity("figure")) << "no local player";
    gameLocal.SpawnPlayer(0);
    zkPlayer* player = gameLocal.GetLocalPlayer();
    ASSERT_NE(player, nullptr);
    // A yaw of 90 makes the player look along +y, so a distance ahead shows up in y alone.
    player->SetViewAngles(zkAngles(0, 90, 0));
    // This is the player's physics origin, with no eye height added. The expected place is
    // measured from it.
    const zkVec3 eye = player->GetPhysics()->GetOrigin();
    ASSERT_TRUE(edit->AFSpawnTestEntity("figure")) << Output();

    zkEntity* selected = player->dragEntity.GetSelected();
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->IsType(wqAFEntity::Type)) << selected->GetClassname();
    EXPECT_STREQ(selected->spawnArgs.GetString("classname"), "ragdoll_base");
    EXPECT_STREQ(selected->spawnArgs.GetString("model"), "figure") << "the declaration names no model";
    EXPECT_STREQ(selected->spawnArgs.GetString("articulatedFigure"), "figure");
    EXPECT_STREQ(selected->spawnArgs.GetString("nodrop"), "1");
    // The view yaw of 90 plus 180 gives 270, which turns the figure to face the player.
    EXPECT_STREQ(selected->spawnArgs.GetString("angle"), "270.000000");
    EXPECT_EQ(selected->spawnArgs.FindKey("skin"), nullptr);
    zkVec3 origin;
    selected->spawnArgs.GetVector("origin", "0 0 0", origin);
    // Looking along +y, the figure belongs at the player's origin plus (0, 80, 1): 80 units ahead
    // and one unit up.
    EXPECT_LT((origin - (eye + zkVec3(0, 80, 1))).Length(), 0.01f);
    EXPECT_TRUE(static_cast<zkAFEntity_Generic*>(selected)->keepRunningPhysics);
    EXPECT_TRUE(selected->entityFlags.forcePhysicsUpdate);
    EXPECT_NE(selected->thinkFlags & THINK_GENERAL, 0);

    EXPECT_FALSE(edit->AFSpawnTestEntity("nothing")) << "an unknown figure";
    // Multiplayer is what makes cheats disallowed here. The flag lives in the global gameLocal, so
    // it is put back before the test ends.
    gameLocal.isMultiplayer = true;
    EXPECT_FALSE(edit->AFSpawnTestEntity("figure")) << "cheats are not allowed";
    gameLocal.isMultiplayer = false;
}

TEST_F(FigureEditTest, RefreshingAFileReloadsTheFiguresOfThatNameInAnyCaseAndPutsThemToRest) {
    zkAFEntity_Base* named = SpawnFigure("named");
    zkAFEntity_Base* other = SpawnFigure("other", "other");
    const zkVec3 home = ChestOrigin(named);
    DisplaceChest(named);
    const zkVec3 moved = DisplaceChest(other);
    // The figure is woken first, so that finding it at rest afterwards is the work of the refresh
    // and not its earlier state.
    named->GetAF()->GetPhysics()->Activate();
    // "FIGURE.af" has to match the key "figure": the extension is dropped and case is ignored. The
    // entity using "other" does not match and keeps its displaced chest.
    edit->AFRefreshEntities("FIGURE.af");
    EXPECT_LT((ChestOrigin(named) - home).Length(), 1e-3f) << "reloaded at its spawn pose";
    EXPECT_TRUE(named->GetAF()->GetPhysics()->IsAtRest());
    EXPECT_EQ(ChestOrigin(other), moved) << "another figure is left alone";
}

TEST_F(FigureEditTest, RevertingReparsesOnlyModifiedFiguresAndReloadsTheirEntities) {
    zkAFEntity_Base* ent = SpawnFigure("reverted");
    const zkVec3 home = ChestOrigin(ent);
    const zkVec3 moved = DisplaceChest(ent);
    // The first call runs with no figure marked modified. It must leave the chest displaced, which
    // also gives the second call something to bring back.
    edit->AFRevertModified();
    EXPECT_EQ(revertable->invalidations, 0);
    EXPECT_EQ(ChestOrigin(ent), moved) << "nothing modified changes nothing";

    // Both changes touch only the parsed figure in memory. The text still says 0.2, so reading 0.2
    // after the revert shows that the record was parsed again and the edit to 50 was dropped.
    revertable->figure->modified = true;
    revertable->figure->bodies[1]->density = 50.0f;
    edit->AFRevertModified();
    EXPECT_EQ(revertable->invalidations, 1);
    EXPECT_FALSE(revertable->figure->modified) << "parsed again from its text";
    EXPECT_FLOAT_EQ(revertable->figure->bodies[1]->density, 0.2f);
    EXPECT_LT((ChestOrigin(ent) - home).Length(), 1e-3f) << "its entity reloaded the figure";
}

TEST_F(FigureEditTest, WithoutBodyKeysTheMeshIsTheFigurePoseAtTheOrigin) {
    const std::vector<zkJointMat> frame = PoseFrame();
    // The second case names a body the figure does not have. Such a key must be ignored, so it is
    // expected to give the same result as no key at all.
    for (const auto& keys : {std::initializer_list<std::pair<const char*, const char*>>{},
                             {{"body nobody", "1 2 3 0 90 0"}}}) {
        // The results start away from their defaults, so the checks below pass only if the call
        // itself resets them. The recorded joints are cleared for the same reason.
        zkVec3 origin(5, 5, 5);
        zkMat3 axis = zkAngles(0, 45, 0).ToMat3();
        bool poseIsSet = true;
        figureModel->posedJoints.clear();
        ASSERT_EQ(Pose(keys, origin, axis, poseIsSet), figureModel);
        EXPECT_FALSE(poseIsSet);
        EXPECT_EQ(origin, vec3Zero);
        EXPECT_EQ(axis, mat3Identity);
        ASSERT_EQ(figureModel->posedJoints.size(), frame.size());
        for (size_t j = 0; j < frame.size(); j++) {
            EXPECT_TRUE(SameJoint(figureModel->posedJoints[j], frame[j])) << "joint " << j;
        }
    }
}

TEST_F(FigureEditTest, TheOriginBodysKeyMovesAndTurnsTheMeshAndTheOtherBodiesKeepTheirWorldTurn) {
    const std::vector<zkJointMat> frame = PoseFrame();
    zkVec3 origin;
    zkMat3 axis;
    bool poseIsSet = false;
    // The six numbers are a position and then angles in the order of zkAngles, so the pelvis goes
    // to (10, 20, 30) with a yaw of 90. It is the key of the origin body that sets poseIsSet and
    // moves the whole mesh.
    ASSERT_NE(Pose({{"body pelvis", "10 20 30 0 90 0"}}, origin, axis, poseIsSet), nullptr);
    EXPECT_TRUE(poseIsSet);
    const zkMat3 yaw90 = zkAngles(0, 90, 0).ToMat3();
    for (int r = 0; r < 3; r++) {
        EXPECT_LT((axis[r] - yaw90[r]).Length(), 1e-5f);
    }
    // The pelvis is declared at the origin joint of the pose.
    const zkVec3 pelvis = Translation(frame[0]);
    // A model point p is placed at origin + p * axis, so the origin must be the wanted position
    // minus the turned pelvis. For a pelvis at (a, b, c), a yaw of 90 gives (-b, a, c), and the
    // origin becomes (10 + b, 20 - a, 30 - c).
    EXPECT_LT((origin - (zkVec3(10, 20, 30) - pelvis * yaw90)).Length(), 1e-4f) << origin.ToString(3);
    const std::vector<zkJointMat>& posed = figureModel->posedJoints;
    EXPECT_TRUE(SameJoint(posed[0], frame[0])) << "the root keeps its pose";
    for (size_t j = 1; j < frame.size(); j++) {
        // The joints are stored in model space and the mesh axis is applied on top. A joint whose
        // body has no key must therefore have the mesh turn taken out of its rotation, so that
        // multiplying by the axis gives the rotation of the pose frame again. The root is skipped
        // because it turns with the mesh.
        const zkMat3 world = Rotation(posed[j]) * axis;
        for (int r = 0; r < 3; r++) {
            EXPECT_LT((world[r] - Rotation(frame[j])[r]).Length(), 1e-4f) << "joint " << j << " as placed in the world";
        }
    }
    EXPECT_LT((Translation(posed[1]) - Translation(frame[1])).Length(), 1e-4f) << "the chest joint keeps its place";
}

TEST_F(FigureEditTest, AMovedBodyTurnsItsJointAndCarriesTheChildJointsAlong) {
    const std::vector<zkJointMat> frame = PoseFrame();
    zkVec3 origin;
    zkMat3 axis;
    bool poseIsSet = false;
    // The chest body sits on the "body" joint (both), the head on "head" (orientation).
    const zkMat3 turn = zkAngles(90, 0, 0).ToMat3();
    // Only the angles of this key have an effect: the joint is checked below to stay at its place
    // in the pose, although the key says 0 0 0. With no pelvis key the mesh is not placed, so
    // poseIsSet is false.
    ASSERT_NE(Pose({{"body chest", "0 0 0 90 0 0"}}, origin, axis, poseIsSet), nullptr);
    EXPECT_FALSE(poseIsSet);
    const std::vector<zkJointMat>& posed = figureModel->posedJoints;
    EXPECT_TRUE(SameJoint(posed[0], frame[0])) << "the root keeps its pose";
    // The key's turn comes on top of the rotation the joint has in the pose, so it is multiplied
    // on the right.
    const zkMat3 chestRotation = Rotation(frame[1]) * turn;
    for (int r = 0; r < 3; r++) {
        EXPECT_LT((Rotation(posed[1])[r] - chestRotation[r]).Length(), 1e-4f) << "the chest joint turns";
    }
    EXPECT_LT((Translation(posed[1]) - Translation(frame[1])).Length(), 1e-4f) << "and stays where it was";
    for (int r = 0; r < 3; r++) {
        EXPECT_LT((Rotation(posed[2])[r] - Rotation(frame[2])[r]).Length(), 1e-4f) << "the head keeps its own turn";
    }
    const zkVec3 neck = Translation(frame[2]) - Translation(frame[1]);
    // The transposed chest rotation takes the offset from chest to head into the chest joint's own
    // space, and the new rotation brings it out again. Adding the unmoved chest position gives the
    // place the head swings to.
    const zkVec3 expectedHead = Translation(frame[1]) + neck * Rotation(frame[1]).Transpose() * chestRotation;
    EXPECT_LT((Translation(posed[2]) - expectedHead).Length(), 1e-3f) << "the head swings with the chest";
    // Makes sure the head really moved by more than a unit, so the check above cannot pass with a
    // turn that leaves it in place.
    EXPECT_GT((Translation(posed[2]) - Translation(frame[2])).Length(), 1.0f);
}

TEST_F(FigureEditTest, MissingPiecesGiveNoModelAndAnUnknownClassnameIsAGameError) {
    zkVec3 origin;
    zkMat3 axis;
    // Starts as true so that the check after the first failed call shows that a failure clears it.
    bool poseIsSet = true;
    EXPECT_EQ(Pose({{"articulatedFigure", "nothing"}}, origin, axis, poseIsSet), nullptr);
    EXPECT_FALSE(poseIsSet);
    EXPECT_EQ(Pose({{"model", "nomodel"}}, origin, axis, poseIsSet), nullptr);
    EXPECT_EQ(Pose({{"classname", "posed_nopose"}}, origin, axis, poseIsSet), nullptr) << "no \"af_pose\"";
    try {
        // Unlike a missing figure, model or pose anim, which give null, an unknown classname
        // throws. The ADD_FAILURE line is reached only if it does not.
        Pose({{"classname", "no_such_def"}}, origin, axis, poseIsSet);
        ADD_FAILURE() << "an unknown classname must stop the call";
    } catch (const zkException& error) {
        EXPECT_NE(std::string(error.error).find("Unknown classname 'no_such_def'"), std::string::npos) << error.error;
    }
}

}  // namespace
