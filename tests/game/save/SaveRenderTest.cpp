// Render entities and clip models through save streams: the stored fields
// and their order, the flags written out of place order, the run-time
// pointers cleared on reading, the beam nodes' own array, a stored GUI that
// cannot be found, and clip models with their presence byte.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "game/gamesys/SaveGame.h"
#include "baselib/geometry/TraceModel.h"
#include "game/physics/clip/Clip.h"
#include "renderer/RenderWorldRecords.h"
#include "tests/game/support/QuietGui.h"
#include "ui/UserInterface.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::GameErrorOf;
using savetest::Hex;
using savetest::Written;

namespace {

using SaveRenderTest = savetest::SaveTest;

// Model, two ints, bounds, four ints, origin, axis, three names, emitter,
// 13 parameters, three GUIs, a float, five flags, two presence flags, three flags, a float.
constexpr size_t EMPTY_RECORD_BYTES = 4 + 8 + 24 + 16 + 12 + 36 + 12 + 4 + 52 + 12 + 4 + 5 + 2 + 3 + 4;
// Everything ahead of the GUIs adds up to 168 bytes. This holds only while the model, material,
// skin and other references are empty, since names have a variable length.
constexpr size_t FIRST_GUI_AT = 4 + 8 + 24 + 16 + 12 + 36 + 12 + 4 + 52;
// Three empty GUI names and one float further on, at 168 + 12 + 4 = 184. A GUI with a name would
// push the flags back.
constexpr size_t FLAGS_AT = FIRST_GUI_AT + 12 + 4;

// Zeroed apart from the axis, so its references are null and a test sets just the fields it looks
// at.
renderEntity_t PlainRecord() {
    renderEntity_t record{};
    record.axis = mat3Identity;
    return record;
}

// Reads exactly one record and expects the stream to be used up, which catches a reader that takes
// fewer bytes than the writer made. The record is passed in by the caller, so it can hold old
// values that reading must replace or keep.
void ReadRecord(const std::string& bytes, renderEntity_t& record) {
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.ReadRenderEntity(record);
    EXPECT_EQ(in.BytesLeft(), 0);
}

// A callback of the game as it stood before the load; it must not survive one.
bool StaleCallback(renderEntity_t*, const frameView_t*) {
    return false;
}

TEST_F(SaveRenderTest, ARecordWithoutReferencesStoresEmptyNamesAndReadsBackNulls) {
    renderEntity_t record = PlainRecord();
    record.gameEntityNumber = 77;
    record.origin = zkVec3(1, 2, 3);
    // The last of the 13 parameters; a loop that stopped one short would lose it.
    record.materialParms[12] = 0.5f;
    record.depthPullIn = 2.5f;
    record.gameFloat = 4.0f;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    ASSERT_EQ(bytes.size(), EMPTY_RECORD_BYTES);
    EXPECT_EQ(Hex(bytes.substr(0, 8)), "00 00 00 00 4d 00 00 00") << "no model, then the entity number";
    EXPECT_EQ(Hex(bytes.substr(FIRST_GUI_AT, 12)), "00 00 00 00 00 00 00 00 00 00 00 00");

    int joint = 0;
    renderEntity_t read = PlainRecord();
    // The target is filled with leftovers before reading. Fields that describe the running game,
    // such as callbacks and joints, must come back cleared, because pointers from before a load
    // have no meaning after it.
    read.modelCallback = StaleCallback;
    read.modelCallbackData = &joint;
    // The address of the int is only a marker for "not null"; it never serves as a joint matrix.
    read.joints = reinterpret_cast<zkJointMat*>(&joint);
    read.numJoints = 3;
    read.spareFlag = true;
    read.weaponDepthInViewID = 9;
    ReadRecord(bytes, read);
    EXPECT_EQ(read.hModel, nullptr);
    EXPECT_EQ(read.replacementMaterial, nullptr);
    EXPECT_EQ(read.skinOverride, nullptr);
    EXPECT_EQ(read.soundEmitter, nullptr);
    EXPECT_EQ(read.gui[2], nullptr);
    EXPECT_EQ(read.modelCallback, nullptr);
    EXPECT_EQ(read.modelCallbackData, nullptr);
    EXPECT_EQ(read.joints, nullptr);
    EXPECT_EQ(read.numJoints, 0);
    EXPECT_FALSE(read.spareFlag);
    // The view number is the counterpart to the cleared fields: reading does not touch it, so
    // whoever restores a record must set it beforehand or afterwards.
    EXPECT_EQ(read.weaponDepthInViewID, 9) << "not stored, left as it was";
    EXPECT_EQ(read.gameEntityNumber, 77);
    EXPECT_EQ(read.origin, zkVec3(1, 2, 3));
    EXPECT_EQ(read.materialParms[12], 0.5f);
    EXPECT_EQ(read.depthPullIn, 2.5f);
    EXPECT_EQ(read.gameFloat, 4.0f);
}

TEST_F(SaveRenderTest, FlagsAreWrittenOutOfOrderAndComeBackToTheirPlaces) {
    renderEntity_t record = PlainRecord();
    record.noSelfShadow = true;
    record.noDynamicInteractions = true;
    record.weaponDepthRange = true;
    record.onlyInvisibleInSpirit = true;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    // Places 0, 1, 3, 5, 4, then the two presence flags, then places 6, 7, 8.
    EXPECT_EQ(Hex(bytes.substr(FLAGS_AT, 10)), "01 00 01 01 00 00 00 00 01 00");
    renderEntity_t read = PlainRecord();
    // These two are false in the stream and true in the target, so the test sees whether a stored
    // false really overwrites an old true.
    read.castsNoShadow = true;
    read.alwaysUpdate = true;
    ReadRecord(bytes, read);
    EXPECT_TRUE(read.noSelfShadow);
    EXPECT_FALSE(read.castsNoShadow);
    EXPECT_TRUE(read.noDynamicInteractions);
    EXPECT_TRUE(read.weaponDepthRange);
    EXPECT_FALSE(read.alwaysUpdate);
    EXPECT_FALSE(read.onlyVisibleInSpirit);
    EXPECT_TRUE(read.onlyInvisibleInSpirit);
}

TEST_F(SaveRenderTest, BeamNodesComeBackInAnArrayOfTheirOwn) {
    // The record has only a pointer and no count for its nodes, so the array must hold the full 32
    // that the writer stores.
    zkVec3 nodes[32];
    for (int i = 0; i < 32; i++) {
        nodes[i] = zkVec3(static_cast<float>(i), 0, 1);
    }
    renderEntity_t record = PlainRecord();
    record.beamNodes = nodes;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    // The nodes add 32 * 12 = 384 bytes to the 198 of an empty record; without nodes, only the
    // presence flag is stored.
    EXPECT_EQ(bytes.size(), EMPTY_RECORD_BYTES + 32 * 12);
    renderEntity_t read = PlainRecord();
    ReadRecord(bytes, read);
    ASSERT_NE(read.beamNodes, nullptr);
    // Reading allocates a new array and does not hand back the saved address, which would be
    // meaningless in another run.
    EXPECT_NE(read.beamNodes, nodes);
    EXPECT_EQ(read.beamDecl, nullptr);
    for (int i = 0; i < 32; i++) {
        ASSERT_EQ(read.beamNodes[i], nodes[i]) << i;
    }
    // The array belongs to whoever holds the record after reading, and has to be released with
    // delete[].
    delete[] read.beamNodes;
}

TEST_F(SaveRenderTest, AStoredGuiThatCannotBeFoundIsAReadError) {
    const std::string empty = Written([&](zkSaveGame& f) { f.WriteRenderEntity(PlainRecord()); });
    // The first GUI named "x", unique, with its state following.
    const std::string named = empty.substr(0, FIRST_GUI_AT) + std::string("\x01\x00\x00\x00x\x01", 6) +
                              empty.substr(FIRST_GUI_AT + 4);
    // The spliced bytes replace the four of the empty first name with a length of 1, the letter x
    // and a unique flag. The explicit count of 6 is needed because a string built from the literal
    // alone would end at the first zero byte.
    renderEntity_t read = PlainRecord();
    const std::string error = GameErrorOf([&] { ReadRecord(named, read); });
    EXPECT_EQ(error, "zkSaveGame::ReadUserInterface: ui failed to read properly\n");
}

// A GUI whose saved state is one int; it notes its state changes.
class SavedStateGui : public QuietGui {
public:
    // Takes the name by value and moves it into place, so the GUI owns its text and Name can
    // return a pointer that stays good while the name is unchanged.
    explicit SavedStateGui(std::string guiName) : name(std::move(guiName)) {}
    std::string name;
    int value = 0;
    bool uniqued = false;
    bool readFails = false;
    std::vector<int> stateChanges;

    const char* Name() const override { return name.c_str(); }
    bool IsUniqued() const override { return uniqued; }
    void SetUniqued(bool unique) override { uniqued = unique; }
    void StateChanged(int time, bool) override { stateChanges.push_back(time); }
    // WriteInt returns the number of bytes written, so success means all four went out.
    bool WriteToSaveGame(zkFile* file) const override { return file->WriteInt(value) == 4; }
    // With readFails set, the function returns before it touches the file; otherwise fewer than
    // four bytes also count as failure.
    bool ReadFromSaveGame(zkFile* file) override { return !readFails && file->ReadInt(value) == 4; }
};

// Hands out one GUI for its name, noting each request.
class OneGuiManager : public QuietGuiManager {
public:
    explicit OneGuiManager(SavedStateGui& held) : gui(held) {}
    SavedStateGui& gui;

protected:
    // Null for a name other than the held one plays the part of a GUI that cannot be found.
    zkUserInterface* Found(const char* name) override { return gui.name == name ? &gui : nullptr; }
};

// Installs the manager for one test.
class ScopedGuiManager {
public:
    // Remembers the manager it replaces, and the destructor puts that one back however the test
    // ends. Declare it after the manager it installs: locals are destroyed in reverse, so the
    // global pointer is reset before that manager goes away.
    explicit ScopedGuiManager(zkUserInterfaceManager* manager) : saved(userInterfaceManager) {
        userInterfaceManager = manager;
    }
    ~ScopedGuiManager() { userInterfaceManager = saved; }

private:
    zkUserInterfaceManager* saved;
};

TEST_F(SaveRenderTest, AGuiReferenceStoresNameUniqueFlagAndStateAndComesBackThroughTheManager) {
    SavedStateGui gui("guis/panel.gui");
    gui.value = 0x1234;
    gui.uniqued = true;
    renderEntity_t record = PlainRecord();
    record.gui[1] = &gui;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderEntity(record); });
    // The second GUI: its name, the unique flag, then its own state.
    const std::string reference = Written([](zkSaveGame& f) {
        f.WriteString("guis/panel.gui");
        f.WriteBool(true);
        f.WriteInt(0x1234);
    });
    // The reference takes 4 + 14 + 1 + 4 = 23 bytes in place of the 4 of an empty name, giving 198
    // + 23 - 4 = 217.
    ASSERT_EQ(bytes.size(), EMPTY_RECORD_BYTES + reference.size() - 4);
    // The first GUI is still an empty name of four bytes, so the second begins right behind it.
    EXPECT_EQ(Hex(bytes.substr(FIRST_GUI_AT + 4, reference.size())), Hex(reference));

    // Both are reset because the same object is handed back by the manager: the value must come
    // from the stream, and the state change noted during saving must not be mistaken for the one
    // made by the restore.
    gui.value = 0;
    gui.stateChanges.clear();
    OneGuiManager manager(gui);
    ScopedGuiManager installed(&manager);
    // Set after saving, so the time expected below can only come from the restore.
    gameLocal.time = 4321;
    renderEntity_t read = PlainRecord();
    ReadRecord(bytes, read);
    EXPECT_EQ(read.gui[0], nullptr);
    EXPECT_EQ(read.gui[1], &gui);
    EXPECT_EQ(read.gui[2], nullptr);
    EXPECT_EQ(gui.value, 0x1234);
    EXPECT_EQ(gui.stateChanges, std::vector<int>{4321});
    // Asked once, so the two empty names did not reach the manager. The middle digit follows the
    // stored unique flag: it is 1 here and 0 in the test of the nameless GUI, where the flag of
    // this GUI is not set.
    EXPECT_EQ(manager.asked, std::vector<std::string>{"guis/panel.gui 110"});
}

// The restore hands the read state to the GUI's windows at once; the save does the same before it writes them,
// at the game's time, so what is written is what a restore makes of it.
TEST_F(SaveRenderTest, AGuiIsBroughtUpToItsStateAtTheGamesTimeBeforeItIsWritten) {
    class OrderedGui : public SavedStateGui {
    public:
        OrderedGui() : SavedStateGui("guis/panel.gui") {}
        // Mutable because WriteToSaveGame is const and still has to note its call.
        mutable std::vector<std::string> calls;
        void StateChanged(int time, bool redraw) override {
            SavedStateGui::StateChanged(time, redraw);
            calls.push_back("state changed");
        }
        bool WriteToSaveGame(zkFile* file) const override {
            calls.push_back("written");
            return SavedStateGui::WriteToSaveGame(file);
        }
    } gui;
    // Set before the write, since the writer passes this time on to StateChanged.
    gameLocal.time = 2500;
    // The bytes are thrown away; only the order of the calls and the time matter here.
    Written([&](zkSaveGame& f) { f.WriteUserInterface(&gui, false); });
    EXPECT_EQ(gui.calls, (std::vector<std::string>{"state changed", "written"}));
    EXPECT_EQ(gui.stateChanges, std::vector<int>{2500});
}

TEST_F(SaveRenderTest, AGuiWithoutANameIsSavedAsNoneAndWhatFollowsReadsBackRight) {
    SavedStateGui nameless("");
    // The nameless GUI carries a state and a unique flag that would be easy to spot. If they were
    // written after the empty name, the reader, which takes an empty name to mean no GUI, would
    // read those five bytes as the next reference.
    nameless.value = 0x7777;
    nameless.uniqued = true;
    SavedStateGui panel("guis/panel.gui");
    panel.value = 0x1234;
    renderEntity_t record = PlainRecord();
    record.gui[0] = &nameless;
    record.gui[1] = &panel;
    record.gameFloat = 4.0f;
    const std::string bytes = Written([&](zkSaveGame& f) {
        f.WriteRenderEntity(record);
        // An int and a string behind the record reveal a shift in the stream that the record's own
        // fields might not show.
        f.WriteInt(0x5678);
        f.WriteString("next");
    });
    EXPECT_EQ(Hex(bytes.substr(FIRST_GUI_AT, 4)), "00 00 00 00") << "the nameless GUI is written as none";

    panel.value = 0;
    OneGuiManager manager(panel);
    ScopedGuiManager installed(&manager);
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    renderEntity_t read = PlainRecord();
    in.ReadRenderEntity(read);
    int next = 0;
    zkStr name;
    in.ReadInt(next);
    in.ReadString(name);
    EXPECT_EQ(read.gui[0], nullptr);
    EXPECT_EQ(read.gui[1], &panel);
    EXPECT_EQ(panel.value, 0x1234);
    EXPECT_EQ(read.gameFloat, 4.0f);
    EXPECT_EQ(next, 0x5678);
    EXPECT_STREQ(name.c_str(), "next");
    EXPECT_EQ(in.BytesLeft(), 0);
    // The manager was asked for the named GUI alone; an empty name is settled without it.
    EXPECT_EQ(manager.asked, std::vector<std::string>{"guis/panel.gui 100"});
}

TEST_F(SaveRenderTest, AGuiWhoseStateFailsIsAWriteOrReadError) {
    SavedStateGui gui("guis/panel.gui");
    OneGuiManager manager(gui);
    ScopedGuiManager installed(&manager);
    // Written while the GUI still works, so the bytes are good and the failure comes from reading
    // the state, not from the stream.
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteUserInterface(&gui, false); });
    gui.readFails = true;
    zkUserInterface* read = nullptr;
    EXPECT_EQ(GameErrorOf([&] {
                  zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
                  zkRestoreGame in(&file);
                  in.ReadUserInterface(read);
              }),
              "zkSaveGame::ReadUserInterface: ui failed to read properly\n");
    // The caller's pointer is not set to a GUI whose state could not be read, although the manager
    // did find it.
    EXPECT_EQ(read, nullptr);

    // The write side has its own message; the read side reports a failed state in the same words
    // as a GUI that cannot be found.
    class UnwritableGui : public SavedStateGui {
    public:
        UnwritableGui() : SavedStateGui("guis/broken.gui") {}
        bool WriteToSaveGame(zkFile*) const override { return false; }
    } unwritable;
    EXPECT_EQ(GameErrorOf([&] { Written([&](zkSaveGame& f) { f.WriteUserInterface(&unwritable, false); }); }),
              "zkSaveGame::WriteUserInterface: ui failed to write properly\n");
}

TEST_F(SaveRenderTest, ARenderLightStoresItsFieldsInOrderAndClearsWhatItLeavesOut) {
    renderLightParms_t light{};
    light.axis = mat3Identity;
    light.origin = zkVec3(1, 2, 3);
    light.lightHiddenInViewID = 4;
    light.lightOnlyInViewID = 5;
    // This scale and the two flags marked below as not stored are set to values that would show up
    // if they reached the stream.
    light.spareScale = 9.0f;
    light.noShadows = true;
    light.spareLightFlag = true;
    light.pointShape = true;
    light.noPortalCull = true;
    light.radiusExtents = zkVec3(10, 11, 12);
    light.projEnd = zkVec3(7, 8, 9);
    light.lightNumber = 6;
    light.materialParms[12] = 0.25f;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderLight(light); });
    // Axis, origin, two ints, five flags, seven vectors, an int, an empty material name, 13 parameters, the emitter.
    ASSERT_EQ(bytes.size(), 36u + 12 + 8 + 5 + 7 * 12 + 4 + 4 + 52 + 4);
    // The flags start after the axis, the origin and two ints: 36 + 12 + 8 = 56.
    EXPECT_EQ(Hex(bytes.substr(56, 5)), "01 00 00 01 00") << "no-shadows, no-specular, low-skippable, point, parallel";

    renderLightParms_t read{};
    // What the stream leaves out is treated in two ways: the scale keeps the value the target had,
    // while the prelight model pointer, set here to a marker, is cleared to null.
    read.spareScale = 3.0f;
    read.prelightModel = reinterpret_cast<zkRenderModel*>(&read);
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.ReadRenderLight(read);
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_EQ(read.origin, light.origin);
    EXPECT_EQ(read.lightHiddenInViewID, 4);
    EXPECT_EQ(read.lightOnlyInViewID, 5);
    EXPECT_EQ(read.spareScale, 3.0f) << "not stored";
    EXPECT_TRUE(read.noShadows);
    EXPECT_FALSE(read.spareLightFlag) << "not stored";
    EXPECT_TRUE(read.pointShape);
    EXPECT_FALSE(read.noPortalCull) << "not stored";
    EXPECT_EQ(read.radiusExtents, light.radiusExtents);
    EXPECT_EQ(read.projEnd, light.projEnd);
    EXPECT_EQ(read.prelightModel, nullptr);
    EXPECT_EQ(read.lightNumber, 6);
    EXPECT_EQ(read.lightMaterial, nullptr);
    EXPECT_EQ(read.materialParms[12], 0.25f);
    EXPECT_EQ(read.soundEmitter, nullptr);
}

TEST_F(SaveRenderTest, ARenderViewStoresItsFieldsAndLeavesTheOverrideMaterial) {
    renderViewParms_t view{};
    view.viewNumber = 1;
    view.x = 2;
    view.y = 3;
    view.width = 640;
    view.height = 480;
    view.fov_horizontal = 90.0f;
    view.fov_y = 73.0f;
    view.viewOrigin = zkVec3(4, 5, 6);
    view.viewAxis = mat3Identity;
    view.spiritView = true;
    view.viewTimeMs = 1234;
    // The last of the view's 12 parameters; lights and entities store 13, so the loops cannot
    // share one length.
    view.materialParms[11] = 0.5f;
    const std::string bytes = Written([&](zkSaveGame& f) { f.WriteRenderView(view); });
    ASSERT_EQ(bytes.size(), 20u + 8 + 12 + 36 + 3 + 4 + 48);
    // Five ints, two floats, the origin and the axis come to 20 + 8 + 12 + 36 = 76 bytes, and the
    // spirit view is the third flag after them.
    EXPECT_EQ(Hex(bytes.substr(76, 3)), "00 00 01");

    renderViewParms_t read{};
    const zkMaterial* override = reinterpret_cast<const zkMaterial*>(&read);
    // A marker address that is never followed. Reading must leave it in place, unlike the run-time
    // pointers of entities and lights, which it clears.
    read.overrideMaterial = override;
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.ReadRenderView(read);
    EXPECT_EQ(in.BytesLeft(), 0);
    EXPECT_EQ(read.viewNumber, 1);
    EXPECT_EQ(read.height, 480);
    EXPECT_EQ(read.fov_y, 73.0f);
    EXPECT_EQ(read.viewOrigin, view.viewOrigin);
    EXPECT_TRUE(read.spiritView);
    EXPECT_EQ(read.viewTimeMs, 1234);
    EXPECT_EQ(read.materialParms[11], 0.5f);
    EXPECT_EQ(read.overrideMaterial, override);
}

TEST_F(SaveRenderTest, ClipModelsKeepTheirShapeAndCacheReference) {
    // A null model is its presence byte alone, with nothing behind it.
    EXPECT_EQ(Hex(Written([](zkSaveGame& f) { f.WriteClipModel(nullptr); })), "00");
    // The cache is shared by all clip models, so it is emptied first; only then is the box sure to
    // get index 0, which the checks below rely on.
    zkClipModel::ClearTraceModelCache();
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(-2, -2, -2), zkVec3(2, 2, 2)));
    auto model = std::make_unique<zkClipModel>(box);
    model->SetContents(5);
    model->SetPosition(zkVec3(1, 2, 3), mat3Identity);
    model->Disable();
    // The cache ahead of the objects, then an empty object list and the model.
    const std::string bytes = Written([&](zkSaveGame& f) {
        // A stored model names its shape by cache index only, so the cache has to come first in
        // the stream and be restored first too.
        zkClipModel::SaveTraceModels(&f);
        f.WriteObjectList();
        f.WriteClipModel(model.get());
    });
    // The model holds a reference to its cache entry, so it goes before the cache is cleared.
    // After that the shape can only come from the stream.
    model.reset();
    zkClipModel::ClearTraceModelCache();

    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    zkClipModel::RestoreTraceModels(&in);
    ASSERT_EQ(zkClipModel::TraceModelCacheSize(), 1);
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(0)->refCount, 0) << "counts come back with the holders";
    // Reads the empty object list written above; leaving the call out would leave the stream
    // standing before the list instead of at the model.
    in.CreateObjects();
    zkClipModel* read = nullptr;
    in.ReadClipModel(read);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTraceModelIndex(), 0);
    // The count goes from 0 to 1 when the model is read and back to 0 when it is deleted. Storing
    // it as well would count each holder twice.
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(0)->refCount, 1);
    EXPECT_EQ(read->GetContents(), 5);
    EXPECT_EQ(read->GetOrigin(), zkVec3(1, 2, 3));
    EXPECT_EQ(read->GetBounds().max, zkVec3(2, 2, 2));
    EXPECT_FALSE(read->IsEnabled());
    EXPECT_FALSE(read->IsLinked()) << "a model without an entity is never linked";
    EXPECT_EQ(read->GetRenderModelHandle(), -1);
    delete read;
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(0)->refCount, 0);
    zkClipModel::ClearTraceModelCache();
}

TEST_F(SaveRenderTest, DamagedCacheCountsAndIndicesAreRefused) {
    // Starts from an empty cache, so that the model built further down gets index 0.
    zkClipModel::ClearTraceModelCache();
    const std::string negative = Written([](zkSaveGame& f) { f.WriteInt(-3); });
    std::string error = GameErrorOf([&] {
        zkFile_Memory file("save", negative.data(), static_cast<int>(negative.size()));
        zkRestoreGame in(&file);
        zkClipModel::RestoreTraceModels(&in);
    });
    EXPECT_NE(error.find("bad trace-model count -3"), std::string::npos) << error;

    // A model naming cache entry 4 of an empty cache.
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)));
    std::string bytes;
    {
        // The inner block ends the model's life, and with it its hold on the cache, before the
        // cache is cleared below.
        zkClipModel model(box);
        bytes = Written([&](zkSaveGame& f) {
            // The cache is left out of this stream on purpose. The model refers to index 0 and
            // reading meets a cache of size 0, so even the lowest index is out of range.
            f.WriteObjectList();
            f.WriteClipModel(&model);
        });
    }
    zkClipModel::ClearTraceModelCache();
    error = GameErrorOf([&] {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        in.CreateObjects();
        zkClipModel* read = nullptr;
        in.ReadClipModel(read);
    });
    EXPECT_NE(error.find("trace model 0 is not in the cache of 0"), std::string::npos) << error;
}

// The search mark is set and cleared within one search, so a save always
// holds it clear; a model restored with it set would be passed over by every
// search, a wall that nothing meets.
TEST_F(SaveRenderTest, AModelMarkedAsGatheredByASearchIsRefused) {
    zkClipModel::ClearTraceModelCache();
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(-1, -1, -1), zkVec3(1, 1, 1)));
    std::string bytes;
    {
        zkClipModel model(box);
        bytes = Written([&](zkSaveGame& f) {
            zkClipModel::SaveTraceModels(&f);
            f.WriteObjectList();
            f.WriteClipModel(&model);
        });
    }
    zkClipModel::ClearTraceModelCache();
    // Makes sure that the last byte is the mark before it is patched; a field added at the end of
    // a clip model would make this fail first.
    ASSERT_EQ(Hex(bytes.substr(bytes.size() - 5)), "ff ff ff ff 00") << "the touch count -1, then the mark";
    // Only the mark changes. The cache, the object list and the rest of the model stay as written,
    // so the refusal is due to this byte.
    bytes.back() = 1;
    const std::string error = GameErrorOf([&] {
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        zkClipModel::RestoreTraceModels(&in);
        in.CreateObjects();
        zkClipModel* read = nullptr;
        in.ReadClipModel(read);
        delete read;
    });
    EXPECT_NE(error.find("marked as gathered by a search"), std::string::npos) << error;
    // The cache was restored before the model was refused, so its entry is still there and its
    // count can be checked.
    ASSERT_EQ(zkClipModel::TraceModelCacheSize(), 1);
    EXPECT_EQ(zkClipModel::GetCachedTraceModel(0)->refCount, 0) << "the refused model gave its reference back";
    zkClipModel::ClearTraceModelCache();
}

}  // namespace
