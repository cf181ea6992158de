// The primitives of the save streams: their bytes, their round trip, the
// declaration look-ups on reading and the refusal of malformed streams.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"
#include "framework/DeclManager.h"
#include "game/gamesys/Class.h"
#include "game/entity/Entity.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::Bytes;
using savetest::GameErrorOf;
using savetest::Hex;
using savetest::Written;

namespace {

// The inherited set-up empties the shared log and resets saveGameWorld around each test, so the
// cases here start without world pieces left by another test.
class SaveStreamTest : public savetest::SaveTest {};

// One row of the byte table: write runs against a fresh writer, and hex must be spelled exactly as
// Hex prints it, in lower case with single spaces and none at the end, because the two are
// compared as text.
struct EncodingCase {
    const char* what;
    std::function<void(zkSaveGame&)> write;
    const char* hex;
};

// Compares against literal bytes instead of reading back, so a change made to the writer and the
// reader alike, which a round trip would miss, still fails here. Numbers are stored low byte
// first: -2 as an int is fe ff ff ff, and 1.0f (0x3f800000) is 00 00 80 3f.
TEST_F(SaveStreamTest, PrimitivesHaveTheirFixedBytes) {
    zkDict pair;
    pair.Set("k", "v");
    const zkDict empty;
    zkWinding winding;
    // The point is stored straight into p, so room is made first and the count is then set by
    // hand; WriteWinding writes that count ahead of the points.
    winding.Reallocate(1, false);
    winding.numPoints = 1;
    // A point is five floats, x y z s t. The expected winding is therefore a 4-byte count and 20
    // bytes, the values 1 to 5 in that order.
    winding.p[0] = zkVec5(zkVec3(1.0f, 2.0f, 3.0f), zkVec2(4.0f, 5.0f));
    zkList<zkStr> strings;
    strings.Append("a");
    strings.Append("");

    // Strings are a 4-byte length and the characters, with no terminator. The "nothing" values
    // differ by kind: a null dictionary and a null event are -1, while a null object and a null
    // declaration are 0. An empty dictionary is 0 too, so it stays distinct from a null one. The
    // build number row holds 0x508, which is 1288, and has to change together with BUILD_NUMBER.
    // The bounds row has a second corner with a lower z than the first, and it is written as
    // given.
    const std::vector<EncodingCase> cases = {
        {"string", [](zkSaveGame& f) { f.WriteString("ab"); }, "02 00 00 00 61 62"},
        {"empty string", [](zkSaveGame& f) { f.WriteString(""); }, "00 00 00 00"},
        {"build number", [](zkSaveGame& f) { f.WriteBuildNumber(BUILD_NUMBER); }, "08 05 00 00"},
        {"null dictionary", [](zkSaveGame& f) { f.WriteDict(nullptr); }, "ff ff ff ff"},
        {"empty dictionary", [&](zkSaveGame& f) { f.WriteDict(&empty); }, "00 00 00 00"},
        {"dictionary", [&](zkSaveGame& f) { f.WriteDict(&pair); }, "01 00 00 00 01 00 00 00 6b 01 00 00 00 76"},
        {"null object", [](zkSaveGame& f) { f.WriteObject(nullptr); }, "00 00 00 00"},
        {"no declaration", [](zkSaveGame& f) { f.WriteDecl(nullptr); }, "00 00 00 00"},
        {"no event", [](zkSaveGame& f) { f.WriteEventDef(nullptr); }, "ff ff ff ff"},
        {"int", [](zkSaveGame& f) { f.WriteInt(-2); }, "fe ff ff ff"},
        {"short", [](zkSaveGame& f) { f.WriteShort(-2); }, "fe ff"},
        {"byte", [](zkSaveGame& f) { f.WriteByte(0xab); }, "ab"},
        {"bool", [](zkSaveGame& f) { f.WriteBool(true); f.WriteBool(false); }, "01 00"},
        {"float", [](zkSaveGame& f) { f.WriteFloat(1.0f); }, "00 00 80 3f"},
        {"angles", [](zkSaveGame& f) { f.WriteAngles(zkAngles(1.0f, 2.0f, 3.0f)); },
         "00 00 80 3f 00 00 00 40 00 00 40 40"},
        {"quaternion", [](zkSaveGame& f) { f.WriteQuat(zkQuat(1.0f, 2.0f, 3.0f, 4.0f)); },
         "00 00 80 3f 00 00 00 40 00 00 40 40 00 00 80 40"},
        {"bounds", [](zkSaveGame& f) { f.WriteBounds(zkBounds(zkVec3(1, 2, 3), zkVec3(4, 5, 1))); },
         "00 00 80 3f 00 00 00 40 00 00 40 40 00 00 80 40 00 00 a0 40 00 00 80 3f"},
        {"winding", [&](zkSaveGame& f) { f.WriteWinding(winding); },
         "01 00 00 00 00 00 80 3f 00 00 00 40 00 00 40 40 00 00 80 40 00 00 a0 40"},
        {"string list", [&](zkSaveGame& f) { f.WriteStringList(strings); },
         "02 00 00 00 01 00 00 00 61 00 00 00 00"},
    };
    // Written opens a new file for each row, so no bytes carry over from the row before.
    for (const EncodingCase& c : cases) {
        EXPECT_EQ(Hex(Written(c.write)), c.hex) << c.what;
    }
}

// The stream holds bare values without tags or names, so the reads below must follow the writes in
// the same order and with the same types; one swapped pair would shift what comes after it.
TEST_F(SaveStreamTest, EveryPrimitiveReadsBackWhatWasWritten) {
    zkDict dict;
    dict.Set("name", "door");
    dict.Set("speed", "3.5");
    zkWinding winding;
    winding.Reallocate(3, false);
    winding.numPoints = 3;
    for (int i = 0; i < 3; i++) {
        // Gives the points distinct values: for i = 2 the position is (2, -2, 4) and the texture
        // pair (1, 1), which is where the later checks of x and s get their 2 and 1.
        winding.p[i] = zkVec5(zkVec3(i, -i, 2.0f * i), zkVec2(0.5f * i, 1.0f));
    }
    zkList<zkStr> strings;
    strings.Append("first");
    // A length of 300 does not fit in one byte, so this string also exercises the upper bytes of
    // the stored length.
    strings.Append(zkStr(std::string(300, 'x').c_str()));
    // The matrix is not symmetric: row 1 is (-1, 0, 0), but would be (1, 0, 0) if rows and columns
    // were exchanged on the way.
    const zkMat3 axis(zkVec3(0, 1, 0), zkVec3(-1, 0, 0), zkVec3(0, 0, 1));
    // A zero in the middle shows that raw data does not stop at a terminator, and 255 that the top
    // bit survives.
    const unsigned char raw[3] = {7, 0, 255};

    zkFile_Memory file("save");
    {
        // The writer lives in its own block, so it is closed and destroyed before the file is
        // turned over to reading.
        zkSaveGame out(&file);
        out.WriteInt(-123456);
        out.WriteShort(-3);
        out.WriteByte(200);
        out.WriteBool(true);
        out.WriteFloat(-0.25f);
        out.WriteString("hello");
        out.WriteVec2(zkVec2(1, 2));
        out.WriteVec3(zkVec3(3, 4, 5));
        out.WriteVec4(zkVec4(6, 7, 8, 9));
        zkVec6 six;
        for (int i = 0; i < 6; i++) {
            // Components run from 10 to 15, so the last one, checked below, is 15.
            six.p[i] = 10.0f + i;
        }
        out.WriteVec6(six);
        out.WriteMat3(axis);
        out.WriteAngles(zkAngles(10, 20, 30));
        out.WriteQuat(zkQuat(0, 0, 0.6f, 0.8f));
        out.WriteBounds(zkBounds(zkVec3(-1, -2, -3), zkVec3(1, 2, 3)));
        out.WriteWinding(winding);
        out.WriteDict(&dict);
        out.WriteStringList(strings);
        out.WriteEventDef(&EV_Remove);
        out.Write(raw, sizeof(raw));
        out.Close();
    }
    file.MakeReadOnly();

    zkRestoreGame in(&file);
    int i = 0;
    short s = 0;
    unsigned char b = 0;
    bool flag = false;
    float f = 0.0f;
    zkStr text;
    zkVec2 v2;
    zkVec3 v3;
    zkVec4 v4;
    zkVec6 v6;
    zkMat3 m;
    zkAngles angles;
    zkQuat quat;
    zkBounds bounds;
    zkFixedWinding readWinding;
    zkDict readDict;
    zkList<zkStr> readStrings;
    const zkEventDef* evdef = nullptr;
    // Cleared first, so the 255 expected in the last byte can only come from the stream.
    unsigned char readRaw[3] = {};
    in.ReadInt(i);
    in.ReadShort(s);
    in.ReadByte(b);
    in.ReadBool(flag);
    in.ReadFloat(f);
    in.ReadString(text);
    in.ReadVec2(v2);
    in.ReadVec3(v3);
    in.ReadVec4(v4);
    in.ReadVec6(v6);
    in.ReadMat3(m);
    in.ReadAngles(angles);
    in.ReadQuat(quat);
    in.ReadBounds(bounds);
    in.ReadWinding(readWinding);
    in.ReadDict(&readDict);
    in.ReadStringList(readStrings);
    in.ReadEventDef(evdef);
    in.Read(readRaw, sizeof(readRaw));

    EXPECT_EQ(i, -123456);
    EXPECT_EQ(s, -3);
    EXPECT_EQ(b, 200);
    EXPECT_TRUE(flag);
    EXPECT_EQ(f, -0.25f);
    EXPECT_STREQ(text.c_str(), "hello");
    EXPECT_EQ(v2, zkVec2(1, 2));
    EXPECT_EQ(v3, zkVec3(3, 4, 5));
    EXPECT_EQ(v4, zkVec4(6, 7, 8, 9));
    EXPECT_EQ(v6.p[5], 15.0f);
    EXPECT_EQ(m[1], axis[1]);
    EXPECT_EQ(angles.yaw, 20.0f);
    EXPECT_EQ(quat.w, 0.8f);
    EXPECT_EQ(bounds.max, zkVec3(1, 2, 3));
    // Stops the test on a wrong count, since the next lines index the points; the string list
    // below is guarded the same way.
    ASSERT_EQ(readWinding.numPoints, 3);
    EXPECT_EQ(readWinding.p[2].x, 2.0f);
    EXPECT_EQ(readWinding.p[2].s, 1.0f);
    EXPECT_STREQ(readDict.GetString("speed"), "3.5");
    EXPECT_EQ(readDict.GetNumPairs(), 2);
    ASSERT_EQ(readStrings.Num(), 2);
    EXPECT_EQ(readStrings[1].Length(), 300);
    // The event is compared by address: reading has to find the registered definition itself, not
    // an equal copy.
    EXPECT_EQ(evdef, &EV_Remove);
    EXPECT_EQ(readRaw[2], 255);
    // Nothing left over means the reads together consumed exactly the bytes that the writes
    // produced.
    EXPECT_EQ(in.BytesLeft(), 0);
}

// The dictionary being read into already holds a pair, which tells "leave alone" (-1) apart from
// "replace" (0 or more).
TEST_F(SaveStreamTest, StoredDictionaryCountsDecideWhatTheTargetKeeps) {
    struct DictCase {
        const char* what;
        const char* hex;
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // The last row traced: count 2, then key "a" (61) with value "1" (31), then key "a" with value
    // "2" (32). One pair remains, and the old pair is gone because a stored count of 0 or more
    // replaces the earlier contents.
    const std::vector<DictCase> cases = {
        {"-1 leaves it as it was", "ff ff ff ff", {{"old", "1"}}},
        {"0 empties it", "00 00 00 00", {}},
        {"a repeated key keeps the last value",
         "02 00 00 00 01 00 00 00 61 01 00 00 00 31 01 00 00 00 61 01 00 00 00 32", {{"a", "2"}}},
    };
    for (const DictCase& c : cases) {
        const std::string bytes = Bytes(c.hex);
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        zkDict dict;
        dict.Set("old", "1");
        in.ReadDict(&dict);
        // The pairs are collected and compared as a whole, so a leftover or an extra pair fails as
        // surely as a wrong value.
        std::vector<std::pair<std::string, std::string>> pairs;
        for (int i = 0; i < dict.GetNumPairs(); i++) {
            pairs.emplace_back(dict.GetPair(i)->GetKey(), dict.GetPair(i)->GetValue());
        }
        EXPECT_EQ(pairs, c.expected) << c.what;
    }
}

// Records every declaration look-up and answers null.
class RecordingDeclManager : public zkTestDeclManager {
public:
    // One entry per look-up in call order: the kind, the name and, if the caller let the manager
    // make a default, the word "default". An example is "material m default".
    std::vector<std::string> asked;

    const zkMaterial* FindMaterial(const char* name, bool makeDefault) override {
        asked.push_back(std::string("material ") + name + (makeDefault ? " default" : ""));
        return nullptr;
    }
    const zkDeclSkin* FindSkin(const char* name, bool makeDefault) override {
        asked.push_back(std::string("skin ") + name + (makeDefault ? " default" : ""));
        return nullptr;
    }
    const zkSoundShader* FindSoundShader(const char* name, bool makeDefault) override {
        asked.push_back(std::string("sound ") + name + (makeDefault ? " default" : ""));
        return nullptr;
    }
    const zkDecl* FindType(zkDeclType type, const char* name, bool makeDefault) override {
        // Look-ups by type are recorded with the type's number, since FX, particles and model
        // definitions all arrive through this one method.
        asked.push_back("type " + std::to_string(type) + " " + name + (makeDefault ? " default" : ""));
        return nullptr;
    }
};

TEST_F(SaveStreamTest, DeclarationNamesAreLookedUpByTheirManagersAndEmptyMeansNone) {
    RecordingDeclManager manager;
    // The global manager is swapped for a local one and put back before the checks; left in place,
    // it would point at a destroyed object once the test returns.
    zkDeclManager* const saved = declManager;
    declManager = &manager;
    const std::string bytes = Written([](zkSaveGame& f) {
        // The names follow the order of the reads below. The empty one at the end is taken by the
        // second ReadMaterial.
        for (const char* name : {"m", "s", "snd", "fx", "p", "md", ""}) {
            f.WriteString(name);
        }
    });
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    const zkMaterial* material = nullptr;
    const zkDeclSkin* skin = nullptr;
    const zkSoundShader* shader = nullptr;
    const zkDecl* decl = nullptr;
    in.ReadMaterial(material);
    in.ReadSkin(skin);
    in.ReadSoundShader(shader);
    in.ReadFX(decl);
    in.ReadParticle(decl);
    in.ReadModelDef(decl);
    in.ReadMaterial(material);
    declManager = saved;
    // Seven reads give six look-ups: the empty name never reaches the manager. The model
    // definition is the one asked for without permission to make a default.
    EXPECT_EQ(manager.asked, (std::vector<std::string>{"material m default", "skin s default", "sound snd default",
                                                      "type 11 fx default", "type 12 p default", "type 5 md"}));
    EXPECT_EQ(material, nullptr);
}

// The smallest class the reader can create by its name; it carries no data, so only its creation
// and destruction matter to the tests.
class SaveProbe : public zkClass {
    ZK_CLASS_PROTOTYPE(SaveProbe)
};

// The read runs after the object list has been restored, and error is the whole message expected
// from it.
struct MalformedCase {
    const char* what;
    const char* hex;
    std::function<void(zkRestoreGame&)> read;
    const char* error;
};

TEST_F(SaveStreamTest, MalformedStreamsAreRestoreErrorsThatFreeTheCreatedObjects) {
    // Each stream lists one SaveProbe object, then holds the bad part.
    const std::string listed = "01 00 00 00 09 00 00 00 53 61 76 65 50 72 6f 62 65 ";
    zkStr text;
    int value = 0;
    zkDict dict;
    zkList<zkStr> strings;
    zkFixedWinding fixed;
    zkClass* obj = nullptr;
    zkEntity* ent = nullptr;
    // Index 0 is the null object and index 1 the probe, so 2 is the first index out of range.
    // Counts and lengths are also held against the bytes that are left: a length of 16 with two
    // characters following, or 0x00ffffff winding points with none, is refused.
    const std::vector<MalformedCase> cases = {
        {"negative string length", "ff ff ff ff", [&](zkRestoreGame& in) { in.ReadString(text); },
         "zkRestoreGame::ReadString: invalid length"},
        {"string longer than the file", "10 00 00 00 61 62", [&](zkRestoreGame& in) { in.ReadString(text); },
         "zkRestoreGame::ReadString: invalid length"},
        {"short int", "01 02", [&](zkRestoreGame& in) { in.ReadInt(value); },
         "zkRestoreGame: unexpected end of file"},
        {"object index equal to the count", "02 00 00 00", [&](zkRestoreGame& in) { in.ReadObject(obj); },
         "zkRestoreGame::ReadObject: invalid object index"},
        {"negative object index", "ff ff ff ff", [&](zkRestoreGame& in) { in.ReadObject(obj); },
         "zkRestoreGame::ReadObject: invalid object index"},
        {"object of another class", "01 00 00 00", [&](zkRestoreGame& in) { in.ReadObject(ent); },
         "zkRestoreGame::ReadObject: object of class 'SaveProbe' where 'zkEntity' was expected"},
        {"dictionary count beyond the file", "00 00 00 10", [&](zkRestoreGame& in) { in.ReadDict(&dict); },
         "zkRestoreGame::ReadDict: invalid count"},
        {"negative string list count", "fe ff ff ff", [&](zkRestoreGame& in) { in.ReadStringList(strings); },
         "zkRestoreGame::ReadStringList: invalid count"},
        {"negative winding count", "ff ff ff ff", [&](zkRestoreGame& in) { in.ReadWinding(fixed); },
         "zkRestoreGame::ReadWinding: invalid point count"},
        {"winding count beyond the file", "ff ff ff 00", [&](zkRestoreGame& in) { in.ReadWinding(fixed); },
         "zkRestoreGame::ReadWinding: invalid point count"},
    };
    for (const MalformedCase& c : cases) {
        const std::string bytes = Bytes(listed + c.hex);
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        const int liveBefore = zkClass::GetLiveObjects();
        in.CreateObjects();
        // Proves that the probe really exists; otherwise the later return to liveBefore would show
        // nothing.
        ASSERT_EQ(zkClass::GetLiveObjects(), liveBefore + 1) << c.what;
        EXPECT_EQ(GameErrorOf([&] { c.read(in); }), c.error) << c.what;
        // The reader is still in scope here, so it is the error that freed the probe and not the
        // reader's destruction.
        EXPECT_EQ(zkClass::GetLiveObjects(), liveBefore) << c.what;
        // Even the null object's entry is gone; a successfully read empty list would count 1.
        EXPECT_EQ(in.NumObjects(), 0) << c.what;
    }
}

// The limit belongs to the target and not to the stream: the same 65 points are accepted by a
// winding that can grow and refused by a fixed one.
TEST_F(SaveStreamTest, AWindingThatCannotGrowToTheStoredCountIsARestoreError) {
    const std::string bytes = Written([](zkSaveGame& f) {
        zkWinding big;
        big.Reallocate(MAX_POINTS_ON_WINDING + 1, false);
        big.numPoints = MAX_POINTS_ON_WINDING + 1;
        for (int i = 0; i < big.numPoints; i++) {
            big.p[i] = zkVec5(zkVec3(i, 0, 0), zkVec2(0, 0));
        }
        // Written twice, one copy for each of the two reads below.
        f.WriteWinding(big);
        f.WriteWinding(big);
    });
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    zkWinding grows;
    in.ReadWinding(grows);
    EXPECT_EQ(grows.numPoints, MAX_POINTS_ON_WINDING + 1);
    zkFixedWinding fixed;
    EXPECT_EQ(GameErrorOf([&] { in.ReadWinding(fixed); }), "zkRestoreGame::ReadWinding: 65 points do not fit the winding");
}

TEST_F(SaveStreamTest, ObjectCountsAreCheckedBeforeAnythingIsCreated) {
    // The first two counts are -1 and the largest int. In the last two rows a valid SaveProbe
    // comes before the bad class, so an object already exists when the error is raised and has to
    // be freed again.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"ff ff ff ff", "zkRestoreGame::CreateObjects: invalid object count"},
        {"ff ff ff 7f", "zkRestoreGame::CreateObjects: invalid object count"},
        {"01 00 00 00 04 00 00 00 6e 6f 70 65", "zkRestoreGame::CreateObjects: Unknown class 'nope'"},
        {"02 00 00 00 09 00 00 00 53 61 76 65 50 72 6f 62 65 07 00 00 00 7a 6b 43 6c 61 73 73",
         "Cannot instanciate abstract class zkClass."},
        // The physics interface only warns and makes nothing: restoring into it would crash.
        {"02 00 00 00 09 00 00 00 53 61 76 65 50 72 6f 62 65 09 00 00 00 7a 6b 50 68 79 73 69 63 73",
         "zkRestoreGame::CreateObjects: class 'zkPhysics' makes no object"},
    };
    for (const auto& [hex, error] : cases) {
        const std::string bytes = Bytes(hex);
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        const int liveBefore = zkClass::GetLiveObjects();
        EXPECT_EQ(GameErrorOf([&] { in.CreateObjects(); }), error) << hex;
        // The live count must be back where it started, whether the failure came before the first
        // object or after it.
        EXPECT_EQ(zkClass::GetLiveObjects(), liveBefore) << hex;
    }
}

// Four bytes of object count and four of null index. The list itself does not store the null
// object, yet the reader counts it.
TEST_F(SaveStreamTest, AnEmptyObjectListReadsBackAsTheNullObjectOnly) {
    const std::string bytes = Written([](zkSaveGame& f) {
        f.WriteObjectList();
        f.WriteObject(nullptr);
    });
    EXPECT_EQ(Hex(bytes), "00 00 00 00 00 00 00 00");
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.CreateObjects();
    // The pointer starts out non-null, so the null found afterwards must have been set by
    // ReadObject.
    SaveProbe sentinel;
    zkClass* obj = &sentinel;
    in.ReadObject(obj);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(in.NumObjects(), 1);
}

}  // namespace

// Supplies the definitions for the prototype macro in the class, with zkClass as parent and no
// events between the two lines. The name given here is the one that the hex streams above spell
// out.
ZK_CLASS_DECLARATION(zkClass, SaveProbe)
ZK_END_CLASS
