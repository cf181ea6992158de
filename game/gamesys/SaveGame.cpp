/*
 * Writes a game's objects to a file as one stream and builds them again from it. On saving,
 * objects are collected first, their class names are written as a list, and closing the save then
 * writes sound, trace models and each object's state. On loading, the class names become empty
 * objects before state is read, so a reference can travel as a plain index into the object list.
 * The two sides share no layout description: each read function has to consume exactly what its
 * write counterpart produced, in the same order. Failed writes raise a game error, while failed
 * reads delete the objects made so far and then raise one.
 */
#include "game/gamesys/SaveGame.h"

#include <cstdarg>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/core/Exception.h"
#include "baselib/file/File.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/geometry/Winding.h"
#include "baselib/math/Angles.h"
#include "baselib/math/Matrix.h"
#include "baselib/math/Quat.h"
#include "baselib/math/Vector.h"
#include "framework/DeclManager.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "renderer/material/Material.h"
#include "sound/SoundWorld.h"

// Hooks to the systems stored beside the objects. A hook left null is skipped without a mark in
// the stream, so saving and loading need the same sound and trace model hooks set.
saveGameWorld_t saveGameWorld;

namespace {

// Smallest stored forms, for checking counts against the bytes left.
constexpr int STRING_MIN_BYTES = SAVED_INT_BYTES;
// Even an empty key with an empty value stores two length integers.
constexpr int DICT_PAIR_MIN_BYTES = 2 * STRING_MIN_BYTES;
// WriteWinding stores each point as one zkVec5, so this is the exact size of a point and not just
// a lower bound.
constexpr int WINDING_POINT_BYTES = static_cast<int>(sizeof(zkVec5));
// Strings up to this length are read without a heap buffer.
constexpr int STACK_STRING_SIZE = 256;

}  // namespace

// ---------------------------------------------------------------- zkSaveGame

zkSaveGame::zkSaveGame(zkFile* savefile) : file(savefile), exceptionsAtStart(std::uncaught_exceptions()) {
    // The null object is entry 0, so a null reference is index 0.
    objects.Append(nullptr);
    // The map repeats the list's positions for quick lookup; the two must change together, as
    // AddObject does.
    objectIndex.emplace(nullptr, 0);
}

// Close can raise an error, and a destructor that is not noexcept(false) would end the program
// there. Comparing with the count taken at construction, not with zero, lets a save begun during
// another unwind still finish: begun at 1, it closes at 1 and is skipped at 2.
zkSaveGame::~zkSaveGame() noexcept(false) {
    // While an error unwinds the save, writing more into it is pointless.
    if (!closed && std::uncaught_exceptions() <= exceptionsAtStart) {
        Close();
    }
}

// Sound comes first, then trace models, then objects; RestoreObjects reads in this order.
// WriteObjectList is not called here, so the class names must already be in the stream.
void zkSaveGame::Close() {
    if (closed) {
        return;
    }
    // Set before any writing, so that a failure part way does not make the destructor start the
    // whole save again.
    closed = true;
    if (saveGameWorld.soundWorld != nullptr) {
        saveGameWorld.soundWorld->WriteToSaveGame(file);
    }
    if (saveGameWorld.saveTraceModels != nullptr) {
        saveGameWorld.saveTraceModels(this);
    }
    // The count is read again each time: objects added while saving are saved too.
    for (int i = 1; i < objects.Num(); i++) {
        CallSave_r(objects[i]->GetType(), objects[i]);
    }
    // From here on no pointer can be resolved, and WriteObject would store 0 for every object.
    objects.Clear();
    objectIndex.clear();
}

// The index is the list's length before the append, so the first object gets 1. Adding an object
// twice keeps its first index, and null is ignored because the constructor already entered it.
void zkSaveGame::AddObject(const zkClass* obj) {
    if (objectIndex.emplace(obj, objects.Num()).second) {
        objects.Append(obj);
    }
}

// The null entry is left out: with three objects the list holds four entries and 3 is written.
// Names follow index order, which is how CreateObjects gives each object the index that references
// to it use.
void zkSaveGame::WriteObjectList() {
    WriteInt(objects.Num() - 1);
    for (int i = 1; i < objects.Num(); i++) {
        WriteString(objects[i]->GetClassname());
    }
}

// Runs Save from the root class down. If A has its own Save, B inherits it and C defines another,
// then an object of class C writes A's part and C's part; B's step returns early because its
// record holds the same function as A's.
void zkSaveGame::CallSave_r(const zkTypeRecord* cls, const zkClass* obj) {
    if (cls->super != nullptr) {
        CallSave_r(cls->super, obj);
        // Inherited, not its own: the superclass's step already ran it.
        if (cls->super->Save == cls->Save) {
            return;
        }
    }
    (obj->*cls->Save)(this);
}

// Written in place, with neither class name nor index. The reader must therefore already hold an
// object of the same class to pass to ReadEmbeddedObject.
void zkSaveGame::WriteEmbeddedObject(const zkClass& obj) {
    CallSave_r(obj.GetType(), &obj);
}

void zkSaveGame::CheckWritten(int written, int expected) {
    if (written != expected) {
        gameLocal.Error("zkSaveGame: write failed (%d of %d bytes written)", written, expected);
    }
}

void zkSaveGame::Write(const void* buffer, int len) {
    CheckWritten(file->Write(buffer, len), len);
}

void zkSaveGame::WriteInt(int value) {
    CheckWritten(file->WriteInt(value), sizeof(value));
}

void zkSaveGame::WriteShort(short value) {
    CheckWritten(file->WriteShort(value), sizeof(value));
}

void zkSaveGame::WriteByte(unsigned char value) {
    CheckWritten(file->WriteUnsignedChar(value), sizeof(value));
}

void zkSaveGame::WriteBool(bool value) {
    CheckWritten(file->WriteBool(value), 1);
}

void zkSaveGame::WriteFloat(float value) {
    CheckWritten(file->WriteFloat(value), sizeof(value));
}

// Stores the length and then the characters without a terminator, so an empty string is just a
// zero length. The pointer must not be null, since strlen reads through it.
void zkSaveGame::WriteString(const char* string) {
    const int length = static_cast<int>(std::strlen(string));
    WriteInt(length);
    if (length > 0) {
        Write(string, length);
    }
}

// Vectors and matrices go through the file's typed forms: one call each.
void zkSaveGame::WriteVec2(const zkVec2& vec) {
    CheckWritten(file->WriteVec2(vec), sizeof(vec));
}

void zkSaveGame::WriteVec3(const zkVec3& vec) {
    CheckWritten(file->WriteVec3(vec), sizeof(vec));
}

void zkSaveGame::WriteVec4(const zkVec4& vec) {
    CheckWritten(file->WriteVec4(vec), sizeof(vec));
}

void zkSaveGame::WriteVec6(const zkVec6& vec) {
    CheckWritten(file->WriteVec6(vec), sizeof(vec));
}

void zkSaveGame::WriteMat3(const zkMat3& mat) {
    CheckWritten(file->WriteMat3(mat), sizeof(mat));
}

void zkSaveGame::WriteAngles(const zkAngles& angles) {
    WriteVec3(zkVec3(angles.pitch, angles.yaw, angles.roll));
}

void zkSaveGame::WriteQuat(const zkQuat& quat) {
    WriteVec4(zkVec4(quat.x, quat.y, quat.z, quat.w));
}

void zkSaveGame::WriteBounds(const zkBounds& bounds) {
    WriteVec3(bounds.min);
    WriteVec3(bounds.max);
}

void zkSaveGame::WriteWinding(const zkWinding& winding) {
    WriteInt(winding.numPoints);
    for (int i = 0; i < winding.numPoints; i++) {
        CheckWritten(file->WriteVec5(winding.p[i]), sizeof(winding.p[i]));
    }
}

// A count of -1 stands for no dictionary and 0 for an empty one, so ReadDict can tell them apart.
void zkSaveGame::WriteDict(const zkDict* dict) {
    if (dict == nullptr) {
        WriteInt(-1);
        return;
    }
    WriteInt(dict->GetNumPairs());
    for (int i = 0; i < dict->GetNumPairs(); i++) {
        const zkDictPair* pair = dict->GetPair(i);
        WriteString(pair->GetKey());
        WriteString(pair->GetValue());
    }
}

void zkSaveGame::WriteStringList(const zkList<zkStr>& list) {
    WriteInt(list.Num());
    for (int i = 0; i < list.Num(); i++) {
        WriteString(list[i].c_str());
    }
}

// Only the name is stored, not the kind of declaration, so the reader has to call the function for
// the right kind. Null becomes an empty name, which ReadDeclName reports as none.
void zkSaveGame::WriteDecl(const zkDecl* decl) {
    WriteString(decl != nullptr ? decl->GetName() : "");
}

void zkSaveGame::WriteMaterial(const zkMaterial* material) {
    WriteDecl(material);
}

// The number comes from the order in which definitions were registered, so a save refers to the
// right events only while that order is unchanged.
void zkSaveGame::WriteEventDef(const zkEventDef* evdef) {
    WriteInt(evdef != nullptr ? evdef->GetEventNum() : -1);
}

// Null takes the normal path, being in the map at index 0. Other objects must have been added
// before something that refers to them is written.
void zkSaveGame::WriteObject(const zkClass* obj) {
    const auto found = objectIndex.find(obj);
    if (found == objectIndex.end()) {
        // Not saved (a test tool's entity, say): the reference restores as none.
        gameLocal.DPrintf("zkSaveGame::WriteObject - WriteObject FindIndex failed\n");
        WriteInt(0);
        return;
    }
    WriteInt(found->second);
}

void zkSaveGame::WriteBuildNumber(int value) {
    WriteInt(value);
}

// ---------------------------------------------------------------- zkRestoreGame

zkRestoreGame::zkRestoreGame(zkFile* savefile) : file(savefile) {}

void zkRestoreGame::ReadBuildNumber() {
    ReadInt(buildNumber);
}

// Makes every object before any state is read, so that an object can refer to one that comes later
// in the list.
void zkRestoreGame::CreateObjects() {
    int num = 0;
    ReadInt(num);
    // Each class name takes at least its length integer, so a damaged count is refused before it
    // can size the list.
    CheckCount(num, STRING_MIN_BYTES, "zkRestoreGame::CreateObjects: invalid object count");

    // All slots exist as null from the start, so a failure half way leaves a list that
    // DeleteObjects can walk, skipping those not yet filled.
    objects.Resize(num + 1);
    for (int i = 0; i <= num; i++) {
        objects.Append(nullptr);
    }
    zkStr classname;
    for (int i = 1; i <= num; i++) {
        ReadString(classname);
        zkTypeRecord* type = zkClass::GetClass(classname.c_str());
        if (type == nullptr) {
            Error("zkRestoreGame::CreateObjects: Unknown class '%s'", classname.c_str());
        }
        objects[i] = CreateInstance(type);
        // A class that only warns when asked for an instance (the physics
        // interface) leaves no object to restore into: the load fails here.
        if (objects[i] == nullptr) {
            Error("zkRestoreGame::CreateObjects: class '%s' makes no object", classname.c_str());
        }
    }
}

zkClass* zkRestoreGame::CreateInstance(const zkTypeRecord* type) {
    // An abstract class raises its own game error; the objects made before
    // it go the way of every other failed load.
    try {
        return type->CreateInstance();
    } catch (const zkException&) {
        // The exception is rethrown as it is instead of going through Error, which keeps the
        // class's own message.
        DeleteObjects();
        throw;
    }
}

// Needs the list from CreateObjects and reads in the order Close wrote.
void zkRestoreGame::RestoreObjects() {
    if (saveGameWorld.soundWorld != nullptr) {
        saveGameWorld.soundWorld->StopAllSounds();
        saveGameWorld.soundWorld->ReadFromSaveGame(file);
    }
    if (saveGameWorld.restoreTraceModels != nullptr) {
        saveGameWorld.restoreTraceModels(this);
    }
    for (int i = 1; i < objects.Num(); i++) {
        // Marks the object whose state is being read; it is reset after the loop and also when a
        // failed load deletes the objects.
        restoring = objects[i];
        CallRestore_r(objects[i]->GetType(), objects[i]);
    }
    restoring = nullptr;
    // Render entities and lights are not in the stream: present them again.
    if (saveGameWorld.presentEntity != nullptr) {
        // A separate pass, so that no entity is presented before all objects have their state.
        for (int i = 1; i < objects.Num(); i++) {
            if (objects[i]->IsType(zkEntity::Type)) {
                saveGameWorld.presentEntity(static_cast<zkEntity*>(objects[i]));
            }
        }
    }
}

namespace {

// The objects of a failed load still waiting for deletion, and where each is listed.
struct PendingDeletes {
    // Points at DeleteObjects' local copy of the list; the map gives each object's position there,
    // sparing a search for every deletion.
    zkList<zkClass*>* created = nullptr;
    std::unordered_map<const zkClass*, int> index;
};
// Set only while DeleteObjects is deleting; at other times ForgetDeletedObject does nothing.
PendingDeletes* pendingDeletes = nullptr;

}  // namespace

// Leaves the object list empty, so a second call finds nothing to delete.
void zkRestoreGame::DeleteObjects() {
    // Taken out of the list first: a destructor that fails cannot delete twice.
    zkList<zkClass*> created = objects;
    objects.Clear();
    restoring = nullptr;
    PendingDeletes pending;
    pending.created = &created;
    for (int i = 1; i < created.Num(); i++) {
        pending.index.emplace(created[i], i);
    }
    pendingDeletes = &pending;
    // Links read so far may name an entity deleted before the one holding
    // them, and the team that would undo a bind may not have been read.
    for (int i = 1; i < created.Num(); i++) {
        if (created[i] != nullptr && created[i]->IsType(zkEntity::Type)) {
            static_cast<zkEntity*>(created[i])->DropLinks();
        }
    }
    // An owner deletes what it owns (a weapon its fire controllers) wherever
    // the list puts it; deleting the owned object first would leave the owner
    // to delete it again. The owners are entities, so they go first.
    for (const bool entities : {true, false}) {
        // The null test has to be made afresh at each step, because a deletion can empty other
        // slots through ForgetDeletedObject. If the entity in slot 5 owns the object in slot 2,
        // deleting 5 also deletes 2 and clears its slot, and the second pass skips it.
        for (int i = 1; i < created.Num(); i++) {
            if (created[i] != nullptr && created[i]->IsType(zkEntity::Type) == entities) {
                delete created[i];
            }
        }
    }
    pendingDeletes = nullptr;
}

// Has to be told of every object deleted while DeleteObjects runs, including those deleted by
// their owners; a slot left filled would be used and deleted again.
void zkRestoreGame::ForgetDeletedObject(const zkClass* obj) {
    if (pendingDeletes == nullptr) {
        return;
    }
    const auto found = pendingDeletes->index.find(obj);
    if (found != pendingDeletes->index.end()) {
        (*pendingDeletes->created)[found->second] = nullptr;
        pendingDeletes->index.erase(found);
    }
}

// Mirrors CallSave_r, but compares the Restore functions. A class must therefore define both Save
// and Restore or neither, or one side would handle a part that the other skips.
void zkRestoreGame::CallRestore_r(const zkTypeRecord* cls, zkClass* obj) {
    if (cls->super != nullptr) {
        CallRestore_r(cls->super, obj);
        if (cls->super->Restore == cls->Restore) {
            return;
        }
    }
    (obj->*cls->Restore)(this);
}

void zkRestoreGame::ReadEmbeddedObject(zkClass& obj) {
    CallRestore_r(obj.GetType(), &obj);
}

// The message is formatted before the objects go, since its arguments may point into them. Callers
// count on this not returning: ReadString, for one, uses its length straight after the check.
void zkRestoreGame::Error(const char* fmt, ...) {
    char text[ERROR_MESSAGE_SIZE];
    va_list args;
    va_start(args, fmt);
    zkStr::snPrintfV(text, sizeof(text), fmt, args);
    va_end(args);
    DeleteObjects();
    // Passed as an argument, not as the format, so a percent sign in a name read from the file is
    // printed as it is.
    gameLocal.Error("%s", text);
}

int zkRestoreGame::BytesLeft() {
    const int left = file->Length() - file->Tell();
    return left > 0 ? left : 0;
}

// Bounds a stored count by the bytes that remain. The product is taken in 64 bits: 300,000,000
// items of 20 bytes make 6,000,000,000, which an int cannot hold. Zero passes.
void zkRestoreGame::CheckCount(int count, int minItemBytes, const char* what) {
    if (count < 0 || static_cast<long long>(count) * minItemBytes > BytesLeft()) {
        Error("%s", what);
    }
}

void zkRestoreGame::CheckRead(int read, int expected) {
    if (read != expected) {
        Error("zkRestoreGame: unexpected end of file");
    }
}

void zkRestoreGame::Read(void* buffer, int len) {
    if (len < 0) {
        Error("zkRestoreGame::Read: invalid length");
    }
    CheckRead(file->Read(buffer, len), len);
}

void zkRestoreGame::ReadInt(int& value) {
    CheckRead(file->ReadInt(value), sizeof(value));
}

void zkRestoreGame::ReadShort(short& value) {
    CheckRead(file->ReadShort(value), sizeof(value));
}

void zkRestoreGame::ReadByte(unsigned char& value) {
    CheckRead(file->ReadUnsignedChar(value), sizeof(value));
}

void zkRestoreGame::ReadBool(bool& value) {
    CheckRead(file->ReadBool(value), 1);
}

void zkRestoreGame::ReadFloat(float& value) {
    CheckRead(file->ReadFloat(value), sizeof(value));
}

// The length is checked against the rest of the file before any memory is taken for it. Up to 255
// characters fit the stack buffer with the terminator at text[255]; 256 characters take a heap
// buffer of 257 bytes.
void zkRestoreGame::ReadString(zkStr& string) {
    int length = 0;
    ReadInt(length);
    CheckCount(length, 1, "zkRestoreGame::ReadString: invalid length");
    if (length < STACK_STRING_SIZE) {
        char text[STACK_STRING_SIZE];
        Read(text, length);
        text[length] = '\0';
        string = text;
        return;
    }
    std::vector<char> text(static_cast<size_t>(length) + 1);
    Read(text.data(), length);
    text[length] = '\0';
    string = text.data();
}

void zkRestoreGame::ReadVec2(zkVec2& vec) {
    CheckRead(file->ReadVec2(vec), sizeof(vec));
}

void zkRestoreGame::ReadVec3(zkVec3& vec) {
    CheckRead(file->ReadVec3(vec), sizeof(vec));
}

void zkRestoreGame::ReadVec4(zkVec4& vec) {
    CheckRead(file->ReadVec4(vec), sizeof(vec));
}

void zkRestoreGame::ReadVec6(zkVec6& vec) {
    CheckRead(file->ReadVec6(vec), sizeof(vec));
}

void zkRestoreGame::ReadMat3(zkMat3& mat) {
    CheckRead(file->ReadMat3(mat), sizeof(mat));
}

void zkRestoreGame::ReadAngles(zkAngles& angles) {
    zkVec3 stored;
    ReadVec3(stored);
    angles = zkAngles(stored.x, stored.y, stored.z);
}

void zkRestoreGame::ReadQuat(zkQuat& quat) {
    zkVec4 stored;
    ReadVec4(stored);
    quat = zkQuat(stored.x, stored.y, stored.z, stored.w);
}

void zkRestoreGame::ReadBounds(zkBounds& bounds) {
    ReadVec3(bounds.min);
    ReadVec3(bounds.max);
}

void zkRestoreGame::ReadWinding(zkWinding& winding) {
    int num = 0;
    ReadInt(num);
    CheckCount(num, WINDING_POINT_BYTES, "zkRestoreGame::ReadWinding: invalid point count");
    // The buffer grows only when it is too small, and numPoints is set after that, so it does not
    // exceed the room available.
    if (num > winding.allocedSize && !winding.Reallocate(num, false)) {
        Error("zkRestoreGame::ReadWinding: %d points do not fit the winding", num);
    }
    winding.numPoints = num;
    for (int i = 0; i < num; i++) {
        CheckRead(file->ReadVec5(winding.p[i]), sizeof(winding.p[i]));
    }
}

void zkRestoreGame::ReadDict(zkDict* dict) {
    int num = 0;
    ReadInt(num);
    // A null dictionary was saved; the target is left as it was, not cleared.
    if (num < 0) {
        return;
    }
    CheckCount(num, DICT_PAIR_MIN_BYTES, "zkRestoreGame::ReadDict: invalid count");
    // With no target the pairs must still be read, or everything after them in the stream would be
    // read from the wrong place.
    zkDict dropped;
    zkDict& target = dict != nullptr ? *dict : dropped;
    target.Clear();
    zkStr key;
    zkStr value;
    for (int i = 0; i < num; i++) {
        ReadString(key);
        ReadString(value);
        target.Set(key.c_str(), value.c_str());
    }
}

void zkRestoreGame::ReadStringList(zkList<zkStr>& list) {
    int num = 0;
    ReadInt(num);
    CheckCount(num, STRING_MIN_BYTES, "zkRestoreGame::ReadStringList: invalid count");
    list.Clear();
    list.Resize(num);
    zkStr text;
    for (int i = 0; i < num; i++) {
        ReadString(text);
        list.Append(text);
    }
}

// The name is consumed from the stream whether or not it is empty; false tells the caller to use
// null without a lookup.
bool zkRestoreGame::ReadDeclName(zkStr& name) {
    ReadString(name);
    return name.Length() > 0;
}

void zkRestoreGame::ReadMaterial(const zkMaterial*& material) {
    zkStr name;
    material = ReadDeclName(name) ? declManager->FindMaterial(name.c_str()) : nullptr;
}

void zkRestoreGame::ReadSkin(const zkDeclSkin*& skin) {
    zkStr name;
    skin = ReadDeclName(name) ? declManager->FindSkin(name.c_str()) : nullptr;
}

void zkRestoreGame::ReadSoundShader(const zkSoundShader*& shader) {
    zkStr name;
    shader = ReadDeclName(name) ? declManager->FindSoundShader(name.c_str()) : nullptr;
}

void zkRestoreGame::ReadFX(const zkDecl*& fx) {
    zkStr name;
    fx = ReadDeclName(name) ? declManager->FindType(DECL_FX, name.c_str(), true) : nullptr;
}

void zkRestoreGame::ReadParticle(const zkDecl*& particle) {
    zkStr name;
    particle = ReadDeclName(name) ? declManager->FindType(DECL_PARTICLE, name.c_str(), true) : nullptr;
}

void zkRestoreGame::ReadModelDef(const zkDecl*& modelDef) {
    zkStr name;
    modelDef = ReadDeclName(name) ? declManager->FindType(DECL_MODELDEF, name.c_str(), false) : nullptr;
}

void zkRestoreGame::ReadEventDef(const zkEventDef*& evdef) {
    int num = 0;
    ReadInt(num);
    evdef = num == -1 ? nullptr : zkEventDef::GetEventByNumber(num);
}

// Index 0 gives null. While objects are being restored, the result may be one whose own state is
// still unread: object 2 can keep a pointer to object 5, but must not rely on its contents yet.
void zkRestoreGame::ReadObject(zkClass*& obj) {
    int index = 0;
    ReadInt(index);
    if (index < 0 || index >= objects.Num()) {
        Error("zkRestoreGame::ReadObject: invalid object index");
    }
    obj = objects[index];
}

// Null passes, as an empty reference suits any type. Checking here stops a damaged index from
// handing a caller an object of an unrelated class to cast.
void zkRestoreGame::CheckObjectType(const zkClass* obj, const zkTypeRecord& type) {
    if (obj != nullptr && !obj->IsType(type)) {
        Error("zkRestoreGame::ReadObject: object of class '%s' where '%s' was expected", obj->GetClassname(),
              type.classname);
    }
}
