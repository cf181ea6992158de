// The program's save-game section, its checksum, the compile statistics and
// the disassembly listing.

#include <cstring>

#include "baselib/file/File.h"
#include "baselib/hash/MD4.h"
#include "baselib/math/Vector.h"
#include "framework/FileSystem.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/script/Program.h"
#include "game/script/ScriptOpcodes.h"
#include "game/script/Thread.h"

namespace {
constexpr int CHECKSUM_RECORD_BYTES = 20;
constexpr int OPEN_FOR_WRITING = 1;
constexpr const char* DISASSEMBLY_FILE = "script/disasm.txt";

int HeapBytes(const zkStr& text) { return text.Capacity() > zkStr::INLINE_BUFFER_SIZE ? text.Capacity() : 0; }

// Shifting out one byte at a time makes the result independent of the machine's byte order: 0x1234
// over 2 bytes gives 0x34, 0x12. Bits above the requested bytes are dropped.
void PutLittleEndian(unsigned char* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) {
        out[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// An absent operand becomes -1, so that it cannot be mistaken for the definition with index 0.
int32_t OperandIndex(const zkVarDef* def) { return def != nullptr ? def->index : -1; }

// Characters a listing shows as themselves; the others are escaped.
bool IsListingPrintable(unsigned char c) {
    if (c >= 32 && c <= 126) {
        return true;
    }
    static const unsigned char extra[] = {128, 129, 138, 140, 141, 142, 143, 153, 154, 156, 157, 158, 159,
                                          161, 163, 164, 165, 167, 169, 171, 174, 175, 176, 179, 180, 181,
                                          183, 185, 187};
    for (unsigned char e : extra) {
        if (c == e) {
            return true;
        }
    }
    return c >= 191;
}

void AppendQuotedString(zkStr& out, const char* text) {
    out += '"';
    // Read as unsigned, a byte of 128 or more stays below 256; as a signed char it could reach the
    // hex format as a negative number and print far more than two digits.
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != '\0'; c++) {
        if (IsListingPrintable(*c)) {
            out += static_cast<char>(*c);
        } else if (*c == '\n') {
            out += "\\n";
        } else {
            out += FormatTemp("\\x%.2x", *c);
        }
    }
    out += '"';
}
}  // namespace

// A relative ".script" path under "script/" or "maps/" that names nothing
// outside the game's tree: what a save game may ask to be compiled.
bool zkProgram::IsRestorableScript(const char* path) {
    const size_t length = std::strlen(path);
    const bool folder = std::strncmp(path, "script/", 7) == 0 || std::strncmp(path, "maps/", 5) == 0;
    // The length test comes first, since path + length - 7 would point before the start of a
    // shorter string: "maps/" has only 5 characters.
    const bool extension = length > 7 && std::strcmp(path + length - 7, ".script") == 0;
    if (!folder || !extension || std::strchr(path, ':') != nullptr) {
        return false;
    }
    const char* component = path;
    // The terminator counts as a separator, so the last component is examined too before the path
    // is accepted. In "script/../a.script" the second component is two dots and refuses the path,
    // while "script/a..b.script" passes because its dots are only part of a longer name.
    for (const char* c = path;; c++) {
        if (*c == '/' || *c == '\\' || *c == '\0') {
            const size_t size = static_cast<size_t>(c - component);
            if ((size == 1 && component[0] == '.') || (size == 2 && component[0] == '.' && component[1] == '.')) {
                return false;
            }
            if (*c == '\0') {
                return true;
            }
            component = c + 1;
        }
    }
}

// The console's entry is followed by the text compiled under it.
void zkProgram::Save(zkSaveGame* file) const {
    // Only files past the start-up mark are named. Restore compiles them in the order written
    // here, on top of the start-up program, so the order must stay that of the file list.
    file->WriteInt(files.Num() - markFiles);
    for (int i = markFiles; i < files.Num(); i++) {
        file->WriteString(files[i].c_str());
        if (files[i] == CONSOLE_FILE) {
            file->WriteInt(consoleTexts.Num());
            for (int t = 0; t < consoleTexts.Num(); t++) {
                file->WriteString(consoleTexts[t].c_str());
            }
        }
    }
    // Globals that existed at start-up are stored as differences, a position and a byte for each,
    // closed by -1. If only bytes 5 and 9 changed, the stream holds 5, value, 9, value, -1.
    for (int i = 0; i < defaultGlobalBytes; i++) {
        if (globals[i] != defaultGlobals[i]) {
            file->WriteInt(i);
            file->WriteByte(globals[i]);
        }
    }
    file->WriteInt(-1);
    file->WriteInt(globalBytes);
    for (int i = defaultGlobalBytes; i < globalBytes; i++) {
        file->WriteByte(globals[i]);
    }
    file->WriteInt(static_cast<int>(ComputeChecksum()));
}

// The stream is untrusted: it names only script files a save may name, and
// no index or count reaches outside the global memory. Console text is
// compiled again where its entry stands, so the statements come back in
// their order; older builds did not keep the text, and their saves naming
// the console are refused.
bool zkProgram::Restore(zkRestoreGame* file) {
    // Reads in exactly the order Save writes: files, changed bytes, size, remaining bytes,
    // checksum. Compiling comes first so that the saved bytes overwrite whatever it leaves in the
    // globals.
    int count = 0;
    file->ReadInt(count);
    file->CheckCount(count, SAVED_INT_BYTES, "zkProgram::Restore: invalid file count");
    zkStr name;
    for (int i = 0; i < count; i++) {
        file->ReadString(name);
        // A console entry from an earlier build falls through to the path test, which refuses it:
        // the name has neither folder nor extension.
        if (name == CONSOLE_FILE && file->GetBuildNumber() >= BUILD_WITH_CONSOLE_TEXT) {
            RestoreConsoleTexts(file);
            continue;
        }
        if (!IsRestorableScript(name.c_str())) {
            file->Error("zkProgram::Restore: refusing script file '%s'", name.c_str());
        }
        CompileFile(name.c_str());
    }
    int index = 0;
    file->ReadInt(index);
    while (index >= 0) {
        if (index >= SCRIPT_GLOBAL_BYTES) {
            file->Error("zkProgram::Restore: global byte %d beyond the global memory", index);
        }
        unsigned char byte = 0;
        file->ReadByte(byte);
        globals[index] = byte;
        file->ReadInt(index);
    }
    int savedBytes = 0;
    file->ReadInt(savedBytes);
    // The size may equal the limit, as the loop below stops one short of it; a size at or below
    // the start-up part reads nothing. It only bounds that loop: globalBytes stays as compiling
    // left it.
    if (savedBytes < 0 || savedBytes > SCRIPT_GLOBAL_BYTES) {
        file->Error("zkProgram::Restore: invalid global memory size %d", savedBytes);
    }
    for (int i = defaultGlobalBytes; i < savedBytes; i++) {
        unsigned char byte = 0;
        file->ReadByte(byte);
        globals[i] = byte;
    }
    // Must follow the last write into the globals, or saved bytes could replace a terminator
    // again.
    TerminateGlobalStrings();
    int checksum = 0;
    file->ReadInt(checksum);
    // False means the recompiled statements differ from the saved ones. The globals have already
    // been overwritten by then, so the caller cannot carry on with the earlier state.
    return static_cast<uint32_t>(checksum) == ComputeChecksum();
}

// The script itself never fills a string's last byte, but a save may: every
// string variable and constant in the globals gets its terminator back, so
// no text read from them runs on past their own storage.
void zkProgram::TerminateGlobalStrings() {
    for (int i = 0; i < defs.Num(); i++) {
        zkVarDef* def = defs[i];
        const zkTypeDef* scopeType = def->scope != nullptr ? def->scope->typeDef : nullptr;
        // Fields of an object and locals of a function are left out, because their value is an
        // offset or stack slot and not a pointer into the globals. A definition without a scope,
        // or inside another kind of scope, counts as global.
        const bool global =
            scopeType == nullptr || (!scopeType->IsObjectDerived() && scopeType->Type() != KIND_FUNCTION);
        if (def->Kind() == KIND_STRING && global && def->state != DEF_STACK && def->value.stringPtr != nullptr) {
            def->value.stringPtr[SCRIPT_STRING_CHARS] = '\0';
        }
    }
}

// Compiled as the console compiled them: a text that fails prints its error
// again and leaves what it left then, which the checksum expects.
void zkProgram::RestoreConsoleTexts(zkRestoreGame* file) {
    int count = 0;
    file->ReadInt(count);
    file->CheckCount(count, SAVED_INT_BYTES, "zkProgram::Restore: invalid console text count");
    zkStr text;
    for (int i = 0; i < count; i++) {
        file->ReadString(text);
        CompileSource(CONSOLE_FILE, text.c_str(), true);
    }
}

// Hashes a packed copy of the statements rather than the records themselves, whose pointers can
// vary from run to run. Operands enter by definition index, so renumbered definitions change the
// result even where the script code looks the same. The values of globals play no part.
uint32_t zkProgram::ComputeChecksum() const {
    // Zero filling matters: bytes 2 and 3 of each record are not written afterwards, yet they are
    // hashed.
    std::vector<unsigned char> records(static_cast<size_t>(statementCount) * CHECKSUM_RECORD_BYTES, 0);
    for (int i = 0; i < statementCount; i++) {
        const scriptStatement_t& statement = statements[i];
        unsigned char* record = records.data() + static_cast<size_t>(i) * CHECKSUM_RECORD_BYTES;
        PutLittleEndian(record, statement.opcode, 2);
        PutLittleEndian(record + 4, static_cast<uint32_t>(OperandIndex(statement.a)), 4);
        PutLittleEndian(record + 8, static_cast<uint32_t>(OperandIndex(statement.b)), 4);
        PutLittleEndian(record + 12, static_cast<uint32_t>(OperandIndex(statement.c)), 4);
        PutLittleEndian(record + 16, statement.line, 2);
        PutLittleEndian(record + 18, statement.file, 2);
    }
    return BlockChecksumMD4(records.data(), static_cast<int>(records.size()));
}

int zkProgram::StringBytes() const {
    int bytes = static_cast<int>(sizeof(files)) + files.Num() * static_cast<int>(sizeof(zkStr));
    for (int i = 0; i < files.Num(); i++) {
        bytes += 2 * HeapBytes(files[i]);
    }
    return bytes;
}

int zkProgram::FunctionBytes() const {
    int bytes = functionCount * static_cast<int>(sizeof(scriptFunction_t));
    for (int i = 0; i < functionCount; i++) {
        bytes += HeapBytes(functions[i].name) + functions[i].parmSizes.Allocated() * static_cast<int>(sizeof(int));
    }
    return bytes;
}

void zkProgram::PrintCompileStats() const {
    const int stringBytes = StringBytes();
    const int functionBytes = FunctionBytes();
    const int statementBytes = statementCount * static_cast<int>(sizeof(scriptStatement_t));
    int memory = stringBytes + defs.Num() * static_cast<int>(sizeof(zkVarDef)) +
                 types.Num() * static_cast<int>(sizeof(zkTypeDef));
    for (int i = 0; i < types.Num(); i++) {
        memory += types[i]->Allocated();
    }
    const int functionRecords = functionCount * static_cast<int>(sizeof(scriptFunction_t));
    // The fixed arrays for globals, functions and statements are members, so this figure covers
    // them at full capacity and stays the same however small the script is.
    const int programBytes = static_cast<int>(sizeof(zkProgram));

    gameLocal.Printf("---------- Compile stats ----------\n");
    gameLocal.DPrintf("Files loaded:\n");
    for (int i = 0; i < files.Num(); i++) {
        gameLocal.DPrintf("   %s\n", files[i].c_str());
    }
    gameLocal.Printf("\nMemory usage:\n");
    gameLocal.Printf("     Strings: %d, %d bytes\n", files.Num(), stringBytes);
    gameLocal.Printf("  Statements: %d, %d bytes\n", statementCount, statementBytes);
    gameLocal.Printf("   Functions: %d, %d bytes\n", functionCount, functionBytes);
    gameLocal.Printf("   Variables: %d bytes\n", globalBytes);
    gameLocal.Printf("    Mem used: %d bytes\n", memory + functionRecords + statementBytes + SCRIPT_GLOBAL_BYTES);
    gameLocal.Printf(" Static data: %d bytes\n", programBytes);
    gameLocal.Printf("   Allocated: %d bytes\n", functionBytes + memory + programBytes);
    gameLocal.Printf(" Thread size: %d bytes\n\n", static_cast<int>(sizeof(zkThread)));
}

void zkProgram::DescribeOperand(zkStr& out, const zkVarDef* def, int statementIndex) const {
    const bool constant = def->state == DEF_CONSTANT;
    if (constant) {
        out += "const ";
    }
    // The kinds handled here are described fully by their value and return before the type name is
    // added. The rest get the type name, then the contents if constant or the place if not.
    switch (def->Kind()) {
        case KIND_FIELD:
            out += FormatTemp("field %d", def->value.offset);
            return;
        case KIND_FUNCTION:
            out += FormatTemp("%s %s", def->value.function != nullptr && def->value.function->event != nullptr
                                           ? "event" : "function", def->ScopedName());
            return;
        case KIND_JUMP: {
            const int target = statementIndex + def->value.immediate;
            const bool inside = target >= 0 && target < statementCount;
            out += FormatTemp("address %d [%s(%d)]", target, inside ? GetFilename(statements[target].file) : "",
                              inside ? statements[target].line : 0);
            return;
        }
        case KIND_ARGSIZE:
            out += FormatTemp("args %d", def->value.immediate);
            return;
        default:
            break;
    }
    out += FormatTemp("%s ", def->typeDef->Name());
    if (constant) {
        switch (def->Kind()) {
            case KIND_STRING:
                AppendQuotedString(out, def->value.stringPtr);
                return;
            case KIND_FLOAT:
                out += FormatTemp("%f", *def->value.floatPtr);
                return;
            case KIND_VECTOR: {
                const float* v = def->value.floatPtr;
                out += FormatTemp("'%s'", zkVec3(v[0], v[1], v[2]).ToString(2));
                return;
            }
            case KIND_VIRTUALFUNCTION:
                out += FormatTemp("vtable[ %d ]", def->value.immediate);
                return;
            default:
                out += FormatTemp("%d", *def->value.intPtr);
                return;
        }
    }
    if (def->state == DEF_STACK) {
        out += FormatTemp("stack[%d]", def->value.offset);
    } else {
        // This is the definition's index, the number the checksum uses as well, and not a byte
        // position in the globals.
        out += FormatTemp("global[%d]", def->index);
    }
}

// Each line is written through the file's printf, which ends lines with CR LF.
void zkProgram::WriteDisassembly() const {
    zkFile* file = fileSystem->OpenFileByMode(DISASSEMBLY_FILE, OPEN_FOR_WRITING);
    if (file == nullptr) {
        gameLocal.Warning("couldn't open %s for writing", DISASSEMBLY_FILE);
        return;
    }
    zkStr line;
    for (int f = 0; f < functionCount; f++) {
        const scriptFunction_t& func = functions[f];
        if (func.event != nullptr) {
            continue;
        }
        // The frame includes the parameters, so locals are the difference: a frame of 24 bytes
        // with 8 of parameters leaves 16.
        file->Printf("\nfunction %s() %d stack used, %d parms, %d locals {\n", func.name.c_str(), func.frameSize,
                     func.parmBytes, func.frameSize - func.parmBytes);
        for (int i = func.firstStatement; i < func.firstStatement + func.statementCount; i++) {
            const scriptStatement_t& statement = statements[i];
            line = FormatTemp("%20s(%d):\t%6d: %15s\t", GetFilename(statement.file), statement.line, i,
                              scriptOpcodes[statement.opcode].name);
            const zkVarDef* operands[] = {statement.a, statement.b, statement.c};
            const char* labels[] = {"\ta: ", "\tb: ", "\tc: "};
            for (int o = 0; o < 3; o++) {
                if (operands[o] != nullptr) {
                    line += labels[o];
                    DescribeOperand(line, operands[o], i);
                }
            }
            line += "\n";
            // The line goes in as an argument, since a string constant in it may contain a percent
            // sign that printf would take for a format.
            file->Printf("%s", line.c_str());
        }
        file->Printf("}\n");
    }
    fileSystem->CloseFile(file);
}
