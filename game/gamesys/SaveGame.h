#ifndef GAME_GAMESYS_SAVEGAME_H
#define GAME_GAMESYS_SAVEGAME_H

// The save-game streams: zkSaveGame writes and zkRestoreGame reads one
// little-endian binary stream over an open engine file, through the file's
// typed operations. Both keep an object list so that objects refer to each
// other by index: the writer lists every object (with its class name) before
// any state, the reader creates them all from those names before any state
// is read, so references resolve whatever the order of restoring.
//
// Saves are shared between players, so the reader treats the stream as
// untrusted: every count and length is checked against the bytes that are
// left before anything is allocated for it, a short read is an error instead
// of a value left as it was, and an object reference must name an object of
// the class the reader expects. Each failure goes through Error, which
// deletes the objects created so far and raises a game error.
//
// The writer finds objects through a hash of the list instead of a list
// search, so listing and referencing n objects costs n, not n squared.

#include <unordered_map>

#include "baselib/containers/List.h"
#include "baselib/core/Lib.h"
#include "baselib/text/Str.h"

class zkAngles;
class zkBounds;
class zkClass;
class zkDecl;
class zkDeclSkin;
class zkDict;
class zkEntity;
class zkEventDef;
class zkFile;
class zkMat3;
class zkMaterial;
class zkQuat;
class zkSoundShader;
class zkSoundWorld;
class zkTraceModel;
class zkTypeRecord;
class zkVec2;
class zkVec3;
class zkVec4;
class zkVec6;
class zkWinding;
class zkClipModel;
class zkUserInterface;
class zkSaveGame;
class zkRestoreGame;
struct contactPoint_t;
struct refSound_t;
struct renderEntity_t;
struct renderLightParms_t;
struct renderViewParms_t;
class zkSoundEmitter;
struct traceResult_t;
struct userCommand_t;

// The build number that opens every game stream. Records that grew since an
// older build read their added fields only from streams of the build that
// added them or a later one.
constexpr int BUILD_NUMBER = 1288;
// First build whose articulated figures carry their constraints' last forces.
constexpr int BUILD_WITH_CONSTRAINT_FORCES = 1284;
// First build that writes the game player's rows in their fixed order, the GUI overlay and the camera box among them.
constexpr int BUILD_WITH_PLAYER_ROW_ORDER = 1285;
// First build that keeps where a death-walking player returns to.
constexpr int BUILD_WITH_DEATH_PLACEMENT = 1286;
// First build that keeps the text compiled from the console, which no file holds.
constexpr int BUILD_WITH_CONSOLE_TEXT = 1287;
// First build whose fixed pods keep their energy effect.
constexpr int BUILD_WITH_FIXED_POD_FX = 1288;

// The bytes one int takes in a game stream: the least a saved count's every element needs.
constexpr int SAVED_INT_BYTES = 4;

// What the closing and restoring passes save and restore around the objects.
// The game object points these at its sound world and the clip system's
// trace-model cache when a map is loaded; a piece left null skips its step
// on both sides, so writer and reader stay in step.
struct saveGameWorld_t {
    zkSoundWorld* soundWorld = nullptr;                   // first step of both passes
    void (*saveTraceModels)(zkSaveGame* savefile) = nullptr;         // second step of the closing pass
    void (*restoreTraceModels)(zkRestoreGame* savefile) = nullptr;   // second step of the restoring pass
    // After every object is restored: refreshes and presents an entity's
    // render entity, which the stream does not hold.
    void (*presentEntity)(zkEntity* ent) = nullptr;
};

extern saveGameWorld_t saveGameWorld;

class zkSaveGame {
public:
    explicit zkSaveGame(zkFile* savefile);
    // Runs the closing pass when Close has not, unless an error is already
    // unwinding the save. Hazard: a failure of that pass propagates from the
    // destructor like any other save error.
    ~zkSaveGame() noexcept(false);
    zkSaveGame(const zkSaveGame&) = delete;
    zkSaveGame& operator=(const zkSaveGame&) = delete;

    // Writes the sound world, the trace-model cache, then every listed object;
    // once only.
    void Close();

    // Appends the object unless the list already holds it.
    void AddObject(const zkClass* obj);
    void WriteObjectList();
    int NumObjects() const { return objects.Num(); }

    // Runs each distinct Save function of the class chain once, base class first.
    void CallSave_r(const zkTypeRecord* cls, const zkClass* obj);
    // For an object held inside another one and not in the list.
    void WriteEmbeddedObject(const zkClass& obj);

    void Write(const void* buffer, int len);
    void WriteInt(int value);
    void WriteShort(short value);
    void WriteByte(unsigned char value);
    void WriteBool(bool value);
    void WriteFloat(float value);
    void WriteString(const char* string);
    void WriteVec2(const zkVec2& vec);
    void WriteVec3(const zkVec3& vec);
    void WriteVec4(const zkVec4& vec);
    void WriteVec6(const zkVec6& vec);
    void WriteMat3(const zkMat3& mat);
    void WriteAngles(const zkAngles& angles);
    void WriteQuat(const zkQuat& quat);
    void WriteBounds(const zkBounds& bounds);
    void WriteWinding(const zkWinding& winding);
    // A null dictionary is the count -1.
    void WriteDict(const zkDict* dict);
    void WriteStringList(const zkList<zkStr>& list);
    // The declaration's name; "" for none.
    void WriteDecl(const zkDecl* decl);
    void WriteMaterial(const zkMaterial* material);
    void WriteEventDef(const zkEventDef* evdef);
    // The object's list index (0 for null). An object missing from the list
    // writes 0, so its references come back as null, with a developer message.
    void WriteObject(const zkClass* obj);
    // The object is in the list (null counts as listed: it writes entry 0).
    bool IsListed(const zkClass* obj) const { return obj == nullptr || objectIndex.count(obj) != 0; }
    void WriteBuildNumber(int value);

    // Composite records (SaveGameRecords.cpp).
    void WriteContactInfo(const contactPoint_t& contact);
    void WriteTrace(const traceResult_t& trace);
    void WriteTraceModel(const zkTraceModel& trace);
    void WriteUsercmd(const userCommand_t& usercmd);
    // The emitter by its index in the game sound world (0 for none).
    void WriteSoundRef(const refSound_t& refSound);

    // Render records and clip models (SaveGameRender.cpp).
    void WriteRenderEntity(const renderEntity_t& renderEntity);
    // An area portal number and, for a portal (not 0), its present state.
    void WriteAreaPortal(int areaPortal);
    void WriteRenderLight(const renderLightParms_t& light);
    void WriteRenderView(const renderViewParms_t& view);
    // The GUI's name ("" for none), its unique flag and its own state, its windows first brought up to the
    // state as a restore brings them.
    void WriteUserInterface(zkUserInterface* gui, bool unique);
    // Presence, then the clip model's own state.
    void WriteClipModel(const zkClipModel* clipModel);

private:
    zkFile* file;
    zkList<const zkClass*> objects;
    std::unordered_map<const zkClass*, int> objectIndex;
    bool closed = false;
    int exceptionsAtStart;

    // A write that took fewer bytes than it was given abandons the save.
    void CheckWritten(int written, int expected);
};

class zkRestoreGame {
public:
    explicit zkRestoreGame(zkFile* savefile);
    // Frees the list only; created objects belong to the game.
    ~zkRestoreGame() = default;
    zkRestoreGame(const zkRestoreGame&) = delete;
    zkRestoreGame& operator=(const zkRestoreGame&) = delete;

    void ReadBuildNumber();
    int GetBuildNumber() const { return buildNumber; }

    // Creates every listed object from its class name; no state is read yet.
    void CreateObjects();
    // Restores the sound world, the trace-model cache and every object, then
    // presents the entities again.
    void RestoreObjects();
    // Deletes every created object (after a failed load), the entities first:
    // they own the other objects, and an owned object that goes with its
    // owner's destructor is skipped.
    void DeleteObjects();
    // Told by every object's destructor: while a failed load's objects are
    // being deleted, the object leaves the list so it is not deleted twice.
    static void ForgetDeletedObject(const zkClass* obj);
    int NumObjects() const { return objects.Num(); }
    // The created object at a list index (0 is the null object).
    zkClass* GetObject(int index) const { return objects[index]; }
    // The listed object whose state RestoreObjects is reading, null outside it:
    // the owner of the embedded objects read meanwhile.
    const zkClass* RestoringObject() const { return restoring; }

    void CallRestore_r(const zkTypeRecord* cls, zkClass* obj);
    void ReadEmbeddedObject(zkClass& obj);

    // Deletes the created objects, then raises the message as a game error.
    [[noreturn]] void Error(const char* fmt, ...) ZK_PRINTF_FORMAT(2, 3);

    void Read(void* buffer, int len);
    void ReadInt(int& value);
    void ReadShort(short& value);
    void ReadByte(unsigned char& value);
    void ReadBool(bool& value);
    void ReadFloat(float& value);
    void ReadString(zkStr& string);
    void ReadVec2(zkVec2& vec);
    void ReadVec3(zkVec3& vec);
    void ReadVec4(zkVec4& vec);
    void ReadVec6(zkVec6& vec);
    void ReadMat3(zkMat3& mat);
    void ReadAngles(zkAngles& angles);
    void ReadQuat(zkQuat& quat);
    void ReadBounds(zkBounds& bounds);
    // A count beyond what the winding can hold (a fixed winding) is an error.
    void ReadWinding(zkWinding& winding);
    // The count -1 leaves the dictionary as it was; null reads and drops the pairs.
    void ReadDict(zkDict* dict);
    void ReadStringList(zkList<zkStr>& list);
    // Unknown names come back as the manager's default declarations; an
    // unknown model definition comes back as null.
    void ReadMaterial(const zkMaterial*& material);
    void ReadSkin(const zkDeclSkin*& skin);
    void ReadSoundShader(const zkSoundShader*& shader);
    void ReadFX(const zkDecl*& fx);
    void ReadParticle(const zkDecl*& particle);
    void ReadModelDef(const zkDecl*& modelDef);
    void ReadEventDef(const zkEventDef*& evdef);
    void ReadObject(zkClass*& obj);
    // As ReadObject, for a reference to an object of class T or a subclass;
    // any other class is an error rather than a pointer of the wrong type.
    template <class T>
    void ReadObject(T*& obj) {
        zkClass* found = nullptr;
        ReadObject(found);
        CheckObjectType(found, T::Type);
        obj = static_cast<T*>(found);
    }

    // Composite records (SaveGameRecords.cpp).
    void ReadContactInfo(contactPoint_t& contact);
    void ReadTrace(traceResult_t& trace);
    void ReadTraceModel(zkTraceModel& trace);
    void ReadUsercmd(userCommand_t& usercmd);
    // The emitter comes back from the game sound world by its index; the
    // parameters that are not stored keep their values.
    void ReadSoundRef(refSound_t& refSound);

    // Render records and clip models (SaveGameRender.cpp). Run-time
    // pointers come back null; the beam node array gets room for every
    // beam of the declaration and at least the nodes stored.
    void ReadRenderEntity(renderEntity_t& renderEntity);
    // The number WriteAreaPortal wrote; a portal gets its stored state back.
    void ReadAreaPortal(int& areaPortal);
    // The prelight model comes back null; the emitter from the sound world by its index.
    void ReadRenderLight(renderLightParms_t& light);
    // The override material is not stored and stays as it was.
    void ReadRenderView(renderViewParms_t& view);
    // The GUI of the stored name from the GUI manager, with its saved state;
    // a GUI the manager cannot give is an error, as its state cannot be skipped.
    void ReadUserInterface(zkUserInterface*& gui);
    // A new clip model, or null when none was stored.
    void ReadClipModel(zkClipModel*& clipModel);

    // Bytes between the read position and the end of the file.
    int BytesLeft();
    // An error unless count items of at least minItemBytes each can still follow.
    void CheckCount(int count, int minItemBytes, const char* what);

private:
    static constexpr int ERROR_MESSAGE_SIZE = 1024;

    // A stream read without its build number is taken as one of this build.
    int buildNumber = BUILD_NUMBER;
    zkFile* file;
    zkList<zkClass*> objects;
    const zkClass* restoring = nullptr;

    void CheckRead(int read, int expected);
    void CheckObjectType(const zkClass* obj, const zkTypeRecord& type);
    zkClass* CreateInstance(const zkTypeRecord* type);
    // The name of a declaration reference; "" for none.
    bool ReadDeclName(zkStr& name);
    void ReadBeam(renderEntity_t& renderEntity);
    // The game sound world's emitter of a stored index; null for 0.
    zkSoundEmitter* EmitterOf(int index);
};

#endif
