// The decl record: text storage, parsing on demand, defaults and write-back.

#include "framework/decl/DeclLocal.h"

#include <algorithm>
#include <vector>

#include "baselib/core/Lib.h"
#include "baselib/file/File.h"
#include "baselib/hash/MD5.h"
#include "baselib/parse/Lexer.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/decl/DeclManagerLocal.h"
#include "framework/decl/DeclTextCoder.h"

namespace {

// The memory a record reports for itself, without its text.
constexpr size_t RECORD_MEMORY_SIZE = 16;

// Used for single decl texts and for whole files. ReadSourceForWriteBack compares its result with
// the checksum kept in the file record, so both must be computed the same way.
int TextChecksum(const char* text, int length) {
    return static_cast<int>(BlockChecksumMD5(reinterpret_cast<const unsigned char*>(text), length));
}

}  // namespace

zkDeclLocal::~zkDeclLocal() {
    FreeText();
}

// Compares with the manager's one implicit file. A null source file is a separate case that
// callers test themselves.
bool zkDeclLocal::IsImplicit() const {
    return sourceFile == declManagerLocal.ImplicitFile();
}

void zkDeclLocal::Reload() {
    // Implicit decls have no file on disk to read again.
    if (sourceFile != nullptr && !IsImplicit()) {
        sourceFile->Reload(false);
    }
}

// ParseNow always leaves the unparsed state, so repeated calls cost only this test.
void zkDeclLocal::EnsureParsed() {
    if (state == DS_UNPARSED) {
        ParseNow();
    }
}

const char* zkDeclLocal::GetSourceFile() const {
    // The placeholder lets callers print the path without a null test; WriteBackToSource does so
    // before it checks the source file.
    return sourceFile != nullptr ? sourceFile->path.c_str() : "*invalid*";
}

// The buffer must hold textLength + 1 characters, as no size is passed to check against. Without
// stored text it receives an empty string.
void zkDeclLocal::GetText(char* buffer) const {
    if (packedText == nullptr) {
        buffer[0] = '\0';
        return;
    }
    declTextCoder.Unpack(packedText, packedLength, textLength, buffer);
}

zkStr zkDeclLocal::UnpackedText() const {
    std::vector<char> buffer(static_cast<size_t>(textLength) + 1);
    GetText(buffer.data());
    zkStr text;
    text = buffer.data();
    return text;
}

void zkDeclLocal::SetText(const char* text) {
    StoreText(text, static_cast<int>(std::strlen(text)));
}

// Pointer and lengths are reset together because ParseNow tests the pointer while PrintType tests
// the length.
void zkDeclLocal::FreeText() {
    delete[] packedText;
    packedText = nullptr;
    packedLength = 0;
    textLength = 0;
}

void zkDeclLocal::StoreText(const char* text, int length) {
    FreeText();
    textChecksum = TextChecksum(text, length);
    // Packs into a worst-case buffer first and then keeps an exact copy: 100 characters at 4 bytes
    // each need 401 bytes of scratch, but a packed result of 60 bytes keeps only 61. Even an empty
    // text leaves packedText non-null, so ParseNow treats it as source.
    std::vector<uint8_t> scratch(static_cast<size_t>(length) * declTextCoder.MaxBytesPerChar() + 1);
    packedLength = declTextCoder.Pack(text, length, scratch.data());
    packedText = new uint8_t[static_cast<size_t>(packedLength) + 1];
    std::copy(scratch.begin(), scratch.begin() + packedLength, packedText);
    textLength = length;
}

// The object is made once and reused by later parses, which clear it with FreeData.
void zkDeclLocal::EnsureObject() {
    if (object != nullptr) {
        return;
    }
    object = declManagerLocal.TypeInfo(type)->allocator();
    object->base = this;
}

void zkDeclLocal::ParseNow() {
    EnsureObject();
    object->FreeData();
    declManagerLocal.DeclShowPrintf("parsing %s %s\n", declManagerLocal.GetDeclNameFromType(type), name.c_str());

    bool generated = false;
    // SetDefaultSource may supply a text for a decl that has none. If packedText is still null
    // afterwards, the decl is made default.
    if (packedText == nullptr) {
        generated = object->SetDefaultSource();
    }
    declManagerLocal.Indent(1);
    if (packedText != nullptr) {
        // Set before parsing, so a parse that leads back to this decl does not start it again
        // through EnsureParsed, and a MakeDefault call inside Parse can still change the state to
        // defaulted.
        state = DS_PARSED;
        std::vector<char> buffer(static_cast<size_t>(textLength) + 1);
        GetText(buffer.data());
        object->Parse(buffer.data(), textLength);
        // A generated text is made again at the next parse.
        if (generated) {
            FreeText();
        }
    } else {
        MakeDefault();
    }
    declManagerLocal.Indent(-1);
}

void zkDeclLocal::MakeDefault() {
    declManagerLocal.DeclShowPrintf("DEFAULTED\n");
    state = DS_DEFAULTED;
    EnsureObject();
    const char* text = object->DefaultDefinition();
    // A default text that fails to parse can call MakeDefault again, which would recurse without
    // end. The counter turns that into a fatal error, and is reset first because the pending
    // decrements are then skipped.
    defaultNesting++;
    if (defaultNesting > MAX_DEFAULT_NESTING) {
        defaultNesting = 0;
        common->FatalError("zkDecl::MakeDefault: bad DefaultDefinition(): %s", text);
    }
    object->FreeData();
    object->Parse(text, static_cast<int>(std::strlen(text)));
    defaultNesting--;
}

// Steps over the braced body and keeps nothing. The opening brace is already consumed by the first
// skip, hence the false.
bool zkDeclLocal::Parse(const char* text, int length) {
    zkLexer lexer(DECL_LEXER_FLAGS);
    lexer.LoadMemory(text, length, GetSourceFile(), GetSourceLine());
    lexer.flags = DECL_LEXER_FLAGS;
    lexer.SkipUntilString("{");
    lexer.SkipBracedSection(false);
    return true;
}

size_t zkDeclLocal::MemorySize() const {
    // A name that fits the inline buffer adds nothing. The object's memory is not included;
    // ListDecls adds it separately.
    const size_t nameHeap = name.Capacity() > zkStr::INLINE_BUFFER_SIZE ? static_cast<size_t>(name.Capacity()) : 0;
    return RECORD_MEMORY_SIZE + nameHeap;
}

void zkDeclLocal::ListLine() const {
    common->Printf("%s\n", name.c_str());
}

bool zkDeclLocal::SourceChangedOnDisk() const {
    if (sourceFile == nullptr || sourceFile->size < 1) {
        return false;
    }
    long long timestamp = 0;
    // With a null buffer only the length and timestamp are fetched.
    const int length = zkLib::fileSystem->ReadFile(sourceFile->path, nullptr, &timestamp);
    return length != sourceFile->size || timestamp != sourceFile->timestamp;
}

// Reads the file as it was last cut into the buffer; false (after the
// warning) when it is missing or was changed outside the engine.
bool zkDeclLocal::ReadSourceForWriteBack(char* buffer, int size) const {
    zkFile* file = zkLib::fileSystem->OpenFileRead(sourceFile->path, true, nullptr);
    if (file == nullptr) {
        common->Warning("Couldn't open %s for reading.", sourceFile->path.c_str());
        return false;
    }
    // The order matters: the cheap tests come first, and Read must fill the buffer before the
    // checksum is taken. The checksum catches an edit that kept both size and timestamp.
    const bool unchanged = file->Length() == sourceFile->size && file->Timestamp() == sourceFile->timestamp &&
                           file->Read(buffer, size) == size &&
                           TextChecksum(buffer, size) == sourceFile->checksum;
    zkLib::fileSystem->CloseFile(file);
    if (!unchanged) {
        common->Warning("The file %s has been modified outside of the engine.", sourceFile->path.c_str());
    }
    return unchanged;
}

bool zkDeclLocal::WriteBackToSource() {
    common->Printf("Writing '%s' to '%s'...\n", name.c_str(), GetSourceFile());
    if (IsImplicit() || sourceFile == nullptr) {
        common->Warning("Can't save implicit declaration %s.", name.c_str());
        return false;
    }
    // Writing expanded text would replace the guide call in the file with its expansion.
    if (expandedText) {
        common->Warning("Can't save declaration %s: its text was expanded from guides.", name.c_str());
        return false;
    }
    const int oldSize = sourceFile->size;
    // A decl whose span no longer fits the file (made default after its
    // definition left it) is written at the end.
    const int offset = std::clamp(sourceOffset, 0, oldSize);
    // Clamped against the clamped offset: with a file of 100 bytes and an offset of 120, the
    // offset becomes 100 and the length 0, so the text is appended.
    const int oldLength = std::clamp(sourceLength, 0, oldSize - offset);
    const int newSize = oldSize - oldLength + textLength;
    // The buffer holds the old file first and the new one afterwards, so it needs room for the
    // larger.
    std::vector<char> buffer(static_cast<size_t>(std::max(oldSize, newSize)) + 1);
    if (oldSize != 0 && !ReadSourceForWriteBack(buffer.data(), oldSize)) {
        return false;
    }

    const zkStr text = UnpackedText();
    const int tail = oldSize - offset - oldLength;
    // The tail moves before the text is copied, or a longer text would overwrite it. In a
    // 1000-byte file, replacing 200 bytes at offset 300 with 250 moves the last 500 bytes from 500
    // to 550.
    std::memmove(buffer.data() + offset + textLength, buffer.data() + offset + oldLength, static_cast<size_t>(tail));
    std::memcpy(buffer.data() + offset, text.c_str(), static_cast<size_t>(textLength));

    zkFile* file = zkLib::fileSystem->OpenFileWrite(sourceFile->path, "fs_savepath");
    if (file == nullptr) {
        common->Warning("Couldn't open %s for writing.", sourceFile->path.c_str());
        return false;
    }
    file->Write(buffer.data(), newSize);
    zkLib::fileSystem->CloseFile(file);

    // The file record must match what was just written, or the next check would take this write
    // for an outside change. The timestamp is read back after closing.
    sourceFile->size = newSize;
    sourceFile->checksum = TextChecksum(buffer.data(), newSize);
    zkLib::fileSystem->ReadFile(sourceFile->path, nullptr, &sourceFile->timestamp);

    // Decls further down the file shift by the change in length, +50 in the example above; this
    // decl keeps its own offset.
    const int delta = textLength - oldLength;
    for (zkDeclLocal* decl = sourceFile->firstDecl; decl != nullptr; decl = decl->nextInFile) {
        if (decl->sourceOffset > sourceOffset) {
            decl->sourceOffset += delta;
        }
    }
    sourceLength = textLength;
    return true;
}
