/*
 * Gives GUI variables a typed value that can be bound to a key in a state dictionary. Init either
 * parses a literal through Set or, for a "gui::" text, stores the key and has the owner window
 * list the variable for updates. While bound, Set and assignment write the value to the dictionary
 * as text, and Update reads it back. Both directions go through ResolvedKey, so an indirect key is
 * looked up afresh on each access. Save games hold values and flags but no bindings.
 */
#include "ui/WinVar.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/file/File.h"
#include "framework/DeclManager.h"
#include "ui/Window.h"

namespace {

// "gui::" binds; only its first four characters are compared.
constexpr const char BIND_PREFIX[] = "gui:";
constexpr int BIND_PREFIX_COMPARED = 4;
constexpr int BIND_PREFIX_LENGTH = 5;
// Vectors and rectangles print their components this precisely.
constexpr int VECTOR_TEXT_PRECISION = 2;

// At least one character must follow the prefix: "gui::" alone is a literal, while "gui::hp" names
// the key "hp".
bool NamesStateKey(const char* text) {
    return static_cast<int>(std::strlen(text)) > BIND_PREFIX_LENGTH &&
           std::strncmp(text, BIND_PREFIX, BIND_PREFIX_COMPARED) == 0;
}

// The caller owns the copy and releases it with delete[]. Null stays null, which lets SetName
// clear a name.
char* CopyText(const char* text) {
    if (text == nullptr) {
        return nullptr;
    }
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Components of a vector text: comma-separated when the text holds a comma,
// else blank-separated; components that do not parse keep their values.
void ScanComponents(const char* text, float* out, int count) {
    // sscanf stops at the first mismatch, so "1,x" changes only the first component. The callers
    // pass the address of x and rely on the components lying side by side in memory as floats.
    const bool commas = std::strchr(text, ',') != nullptr;
    if (count == 2) {
        std::sscanf(text, commas ? "%f,%f" : "%f %f", &out[0], &out[1]);
    } else {
        std::sscanf(text, commas ? "%f,%f,%f,%f" : "%f %f %f %f", &out[0], &out[1], &out[2], &out[3]);
    }
}

}  // namespace

// --- zkWinVar ---

zkWinVar::zkWinVar() = default;

// The name is this variable's own copy; the dictionary is only pointed to and is not freed here.
zkWinVar::~zkWinVar() {
    delete[] name;
}

void zkWinVar::Init(const char* text, zkWindow* owner) {
    // Cleared first, so that a literal passed to Set is not written into the dictionary of an
    // earlier binding.
    boundDict = nullptr;
    if (!NamesStateKey(text)) {
        Set(text);
        return;
    }
    // The name must be in place before ReadBound, which looks the value up by it. Without an owner
    // the variable keeps the name but stays unbound.
    SetName(text + BIND_PREFIX_LENGTH);
    if (owner != nullptr) {
        boundDict = owner->StateDict();
        owner->AddUpdateVar(this);
    }
    // If the owner supplies no dictionary, the variable is still listed for updates, but there is
    // no value to read yet.
    if (boundDict != nullptr) {
        ReadBound();
    }
}

int zkWinVar::MemorySize() const {
    return RecordMemorySize(sizeof(*this));
}

// Derived classes pass their own sizeof, because sizeof(*this) in a base method covers only the
// base part.
int zkWinVar::RecordMemorySize(size_t recordSize) const {
    return static_cast<int>(recordSize) + (name != nullptr ? static_cast<int>(std::strlen(name)) : 0);
}

// The flag byte comes before the value. Derived classes call this first when writing, and their
// readers must follow the same order.
void zkWinVar::WriteToSaveGame(zkFile* f) {
    const char flag = exprDriven ? 1 : 0;
    f->Write(&flag, 1);
}

bool zkWinVar::ReadFromSaveGame(zkFile* f) {
    char flag = 0;
    if (!ReadExactly(f, &flag, 1)) {
        return false;
    }
    exprDriven = flag != 0;
    return true;
}

// Only records the link: the current value is neither written to the dictionary nor replaced from
// it until a later Set, assignment or Update.
void zkWinVar::SetBinding(zkDict* dict, const char* key) {
    boundDict = dict;
    SetName(key);
}

// Each variable's present text becomes its key, so one holding "score" is bound to the entry
// "score".
void zkWinVar::BindListToDict(zkList<zkWinVar*>& vars, zkDict* dict) {
    for (int i = 0; i < vars.Num(); i++) {
        // The text may live in a rotating buffer that SetBinding reuses.
        const zkStr key = vars[i]->GetText();
        vars[i]->SetBinding(dict, key.c_str());
    }
}

void zkWinVar::UpdateList(zkList<zkWinVar*>& vars) {
    for (int i = 0; i < vars.Num(); i++) {
        vars[i]->Update();
    }
}

// A leading '*' adds one step of indirection: with the name "*slot" and an entry slot = "ammo",
// the key is "ammo". If that entry is absent the key is empty, which the Update methods take as
// nothing to read. Without a dictionary the name is returned with its star.
const char* zkWinVar::ResolvedKey() const {
    if (name == nullptr) {
        return "";
    }
    if (name[0] == '*' && boundDict != nullptr) {
        return boundDict->GetString(name + 1, "");
    }
    return name;
}

void zkWinVar::SetName(const char* newName) {
    // Copied before the old name is freed, since newName may point into that very name.
    char* copy = CopyText(newName);
    delete[] name;
    name = copy;
}

void zkWinVar::WriteBound(const char* text) const {
    if (boundDict != nullptr) {
        boundDict->Set(ResolvedKey(), text);
    }
}

void zkWinVar::WriteBoundText() {
    // Only a bound variable's value is made into text.
    if (boundDict != nullptr) {
        WriteBound(GetText());
    }
}

// A short read counts as failure, so a truncated save is reported instead of leaving a partly
// filled value in use.
bool zkWinVar::ReadExactly(zkFile* f, void* buffer, int length) {
    return f->Read(buffer, length) == length;
}

// --- zkWinBool ---

void zkWinBool::Set(const char* text) {
    // Text that does not start with a number counts as 0: "2" gives true, "yes" gives false.
    data = std::atoi(text) != 0;
    WriteBoundText();
}

void zkWinBool::ReadBound() {
    data = std::atoi(boundDict->GetString(ResolvedKey(), "0")) != 0;
}

void zkWinBool::Update() {
    // An empty key comes from a missing name or an unresolved indirection. The old value is then
    // kept instead of falling back to the default.
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinBool::GetText() {
    return FormatTemp("%i", data ? 1 : 0);
}

void zkWinBool::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    const char value = data ? 1 : 0;
    f->Write(&value, 1);
}

bool zkWinBool::ReadFromSaveGame(zkFile* f) {
    char value = 0;
    // The flag is read first, and || skips the value when that fails. The local keeps data
    // unchanged on a short read.
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadExactly(f, &value, 1)) {
        return false;
    }
    data = value != 0;
    return true;
}

zkWinBool& zkWinBool::operator=(bool value) {
    data = value;
    WriteBoundText();
    return *this;
}

// --- zkWinInt ---

void zkWinInt::Set(const char* text) {
    // Parsing stops at the first character that is not part of an integer, so "12.7" gives 12.
    data = std::atoi(text);
    WriteBoundText();
}

void zkWinInt::ReadBound() {
    data = std::atoi(boundDict->GetString(ResolvedKey(), "0"));
}

void zkWinInt::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinInt::GetText() {
    return FormatTemp("%i", data);
}

void zkWinInt::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    f->WriteInt(data);
}

bool zkWinInt::ReadFromSaveGame(zkFile* f) {
    int32_t value = 0;
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadExactly(f, &value, sizeof(value))) {
        return false;
    }
    data = value;
    return true;
}

zkWinInt& zkWinInt::operator=(int value) {
    data = value;
    WriteBoundText();
    return *this;
}

// --- zkWinFloat ---

void zkWinFloat::Set(const char* text) {
    data = static_cast<float>(std::atof(text));
    WriteBoundText();
}

void zkWinFloat::ReadBound() {
    data = static_cast<float>(std::atof(boundDict->GetString(ResolvedKey(), "0")));
}

void zkWinFloat::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinFloat::GetText() {
    // Six decimals are kept, so a bound 0.12345678 goes to the dictionary as 0.123457 and comes
    // back rounded.
    return FormatTemp("%f", data);
}

void zkWinFloat::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    f->WriteFloat(data);
}

bool zkWinFloat::ReadFromSaveGame(zkFile* f) {
    float value = 0.0f;
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadExactly(f, &value, sizeof(value))) {
        return false;
    }
    data = value;
    return true;
}

zkWinFloat& zkWinFloat::operator=(float value) {
    data = value;
    WriteBoundText();
    return *this;
}

// --- zkWinFloatPtr ---

void zkWinFloatPtr::Init(const char*, zkWindow*) {}

// The value lives behind target. While that is null, the text is dropped and the dictionary is
// left alone.
void zkWinFloatPtr::Set(const char* text) {
    if (target == nullptr) {
        return;
    }
    *target = static_cast<float>(std::atof(text));
    WriteBoundText();
}

void zkWinFloatPtr::ReadBound() {
    if (target != nullptr) {
        *target = static_cast<float>(std::atof(boundDict->GetString(ResolvedKey(), "0")));
    }
}

void zkWinFloatPtr::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinFloatPtr::GetText() {
    return FormatTemp("%f", AsFloat());
}

// Writes nothing, not even the base flag, and the reader consumes nothing. The two must change
// together, or every value after this one in the save would shift.
void zkWinFloatPtr::WriteToSaveGame(zkFile*) {}

bool zkWinFloatPtr::ReadFromSaveGame(zkFile*) {
    return true;
}

zkWinFloatPtr& zkWinFloatPtr::operator=(float value) {
    if (target != nullptr) {
        *target = value;
        WriteBoundText();
    }
    return *this;
}

// --- zkWinVec2 ---

void zkWinVec2::Set(const char* text) {
    // Components missing from the text keep their values, and the full vector is then written to
    // the dictionary: with (1, 2), the text "5" gives (5, 2).
    ScanComponents(text, &data.x, 2);
    WriteBoundText();
}

void zkWinVec2::ReadBound() {
    boundDict->GetVec2(ResolvedKey(), nullptr, data);
}

void zkWinVec2::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinVec2::GetText() {
    // This text is also what a bound variable stores, so 0.126 goes out as 0.13 and the next
    // Update brings back the rounded number.
    return zkStr::FormatFloatArray(&data.x, 2, VECTOR_TEXT_PRECISION);
}

void zkWinVec2::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    for (int i = 0; i < 2; i++) {
        f->WriteFloat(data[i]);
    }
}

bool zkWinVec2::ReadFromSaveGame(zkFile* f) {
    // Both components are read before data is touched, so a save that ends between them cannot
    // leave a half-changed vector.
    float values[2] = {};
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadExactly(f, values, sizeof(values))) {
        return false;
    }
    data.Set(values[0], values[1]);
    return true;
}

zkWinVec2& zkWinVec2::operator=(const zkVec2& value) {
    data = value;
    WriteBoundText();
    return *this;
}

// --- zkWinVec4 ---

void zkWinVec4::Set(const char* text) {
    ScanComponents(text, &data.x, 4);
    WriteBoundText();
}

void zkWinVec4::ReadBound() {
    boundDict->GetVec4(ResolvedKey(), nullptr, data);
}

void zkWinVec4::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinVec4::GetText() {
    return zkStr::FormatFloatArray(&data.x, 4, VECTOR_TEXT_PRECISION);
}

void zkWinVec4::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    for (int i = 0; i < 4; i++) {
        f->WriteFloat((&data.x)[i]);
    }
}

bool zkWinVec4::ReadFromSaveGame(zkFile* f) {
    float values[4] = {};
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadExactly(f, values, sizeof(values))) {
        return false;
    }
    data.Set(values[0], values[1], values[2], values[3]);
    return true;
}

zkWinVec4& zkWinVec4::operator=(const zkVec4& value) {
    data = value;
    WriteBoundText();
    return *this;
}

// Writes through like an assignment; if only data were cleared, the next Update would restore the
// old value from the dictionary.
void zkWinVec4::Zero() {
    data.Zero();
    WriteBoundText();
}

// --- zkWinRectangle ---

void zkWinRectangle::Set(const char* text) {
    ScanComponents(text, &data.x, 4);
    WriteBoundText();
}

void zkWinRectangle::ReadBound() {
    // The dictionary holds a rectangle as four numbers, so they are read as a zkVec4 and passed on
    // in the same order.
    zkVec4 value;
    boundDict->GetVec4(ResolvedKey(), nullptr, value);
    data = zkRectangle(value.x, value.y, value.z, value.w);
}

void zkWinRectangle::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

const char* zkWinRectangle::GetText() {
    return zkStr::FormatFloatArray(&data.x, 4, VECTOR_TEXT_PRECISION);
}

void zkWinRectangle::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    for (int i = 0; i < 4; i++) {
        f->WriteFloat((&data.x)[i]);
    }
}

bool zkWinRectangle::ReadFromSaveGame(zkFile* f) {
    float values[4] = {};
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadExactly(f, values, sizeof(values))) {
        return false;
    }
    data = zkRectangle(values[0], values[1], values[2], values[3]);
    return true;
}

zkWinRectangle& zkWinRectangle::operator=(const zkRectangle& value) {
    data = value;
    WriteBoundText();
    return *this;
}

// --- zkWinStr ---

void zkWinStr::Set(const char* text) {
    data = text;
    // The value is text already, so it goes straight to WriteBound without the formatting step of
    // WriteBoundText.
    WriteBound(data.c_str());
}

void zkWinStr::ReadBound() {
    data = boundDict->GetString(ResolvedKey(), "");
}

void zkWinStr::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
    }
}

// Text in the inline buffer is already counted by the record's sizeof; only a larger capacity
// means separate heap memory.
int zkWinStr::TextHeapSize(const zkStr& text) {
    return text.Capacity() > zkStr::INLINE_BUFFER_SIZE ? text.Capacity() : 0;
}

int zkWinStr::MemorySize() const {
    return RecordMemorySize(sizeof(*this)) + TextHeapSize(data);
}

void zkWinStr::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    // The length comes first and the characters follow without a terminator, the layout
    // ReadSavedText expects. An empty text is a length of 0 alone.
    f->WriteInt(data.Length());
    if (data.Length() > 0) {
        f->Write(data.c_str(), data.Length());
    }
}

bool zkWinStr::ReadSavedText(zkFile* f, zkStr& out) {
    int32_t length = 0;
    if (!ReadExactly(f, &length, sizeof(length))) {
        return false;
    }
    if (length <= 0) {
        out = "";
        return true;
    }
    // A length beyond the bytes left is a damaged save, not a request for memory.
    const int64_t left = static_cast<int64_t>(f->Length()) - f->Tell();
    // With 120 bytes left, a length of 500 fails here, before any buffer is grown.
    if (length > left) {
        return false;
    }
    // Filled in a local, so a failed read leaves out as it was. The extra character is for the
    // terminator, which the save does not hold.
    zkStr text;
    text.GrowBuffer(length + 1, false);
    char* chars = &text[0];
    if (!ReadExactly(f, chars, length)) {
        return false;
    }
    chars[length] = '\0';
    out = chars;
    return true;
}

bool zkWinStr::ReadFromSaveGame(zkFile* f) {
    return zkWinVar::ReadFromSaveGame(f) && ReadSavedText(f, data);
}

zkWinStr& zkWinStr::operator=(const char* value) {
    data = value;
    WriteBound(data.c_str());
    return *this;
}

// --- zkWinBackground ---

void zkWinBackground::Set(const char* text) {
    materialName = text;
    WriteBound(materialName.c_str());
    RefreshMaterial();
}

// Changes only the names. The slot follows when RefreshMaterial runs, as Update does right after
// this call.
void zkWinBackground::ReadBound() {
    data = boundDict->GetString(ResolvedKey(), "");
    materialName = data;
}

void zkWinBackground::Update() {
    if (boundDict != nullptr && ResolvedKey()[0] != '\0') {
        ReadBound();
        RefreshMaterial();
    }
}

int zkWinBackground::MemorySize() const {
    return RecordMemorySize(sizeof(*this)) + TextHeapSize(data) + TextHeapSize(materialName);
}

void zkWinBackground::WriteToSaveGame(zkFile* f) {
    zkWinVar::WriteToSaveGame(f);
    f->WriteInt(materialName.Length());
    if (materialName.Length() > 0) {
        f->Write(materialName.c_str(), materialName.Length());
    }
}

bool zkWinBackground::ReadFromSaveGame(zkFile* f) {
    if (!zkWinVar::ReadFromSaveGame(f) || !ReadSavedText(f, materialName)) {
        return false;
    }
    // The save holds the material's name and no pointer, so the slot has to be filled again by a
    // look-up.
    RefreshMaterial();
    return true;
}

zkWinBackground& zkWinBackground::operator=(const char* value) {
    materialName = value;
    WriteBound(materialName.c_str());
    RefreshMaterial();
    return *this;
}

// Puts the material for the current name into the pointer that materialSlot refers to. Without a
// slot only the name is kept, and an empty name sets the slot to null, so whoever reads it must
// allow for null.
void zkWinBackground::RefreshMaterial() {
    if (materialSlot == nullptr) {
        return;
    }
    *materialSlot = materialName.Length() > 0 ? declManager->FindMaterial(materialName.c_str(), true) : nullptr;
}
