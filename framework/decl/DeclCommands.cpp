// The decl console commands and the list and print bodies that the game
// module's own list and print commands share.

#include "baselib/core/SizeUnits.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/common/EngineServices.h"
#include "framework/decl/DeclManagerLocal.h"
#include "framework/decl/DeclTextCoder.h"

namespace {

// ListHuffmanFrequencies spells out this many values by hand in one format string, so a change
// here needs the same change there. SYMBOL_COUNT has to be a multiple of it, or the last row would
// read past the table.
constexpr int FREQUENCIES_PER_LINE = 8;
constexpr const char* LIST_SEPARATOR = "--------------------\n";
constexpr const char* PRINT_SEPARATOR = "----------\n";

// Each suggestion is a whole command line, with the typed command name in front. ListType tests
// only for "all" and "ever", so "current" gives the same list as no argument.
void CompleteListArgs(const zkCmdArgs& args, argCompletionCallback_t callback) {
    for (const char* word : {"current", "all", "ever"}) {
        callback(FormatTemp("%s %s", args.Argv(0), word));
    }
}

// Types nobody registers offer no names: asking the manager would be fatal.
template <zkDeclType type>
void CompleteDeclNames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    if (declManagerLocal.IsRegisteredType(type)) {
        cmdSystem->CompleteDeclNameArgs(args, callback, type);
    }
}

// The command table holds plain function pointers with no room for an extra argument, so the type
// is baked in as a template parameter. Checking the type is left to ListType.
template <zkDeclType type>
void ListTypeCommand(const zkCmdArgs& args) {
    declManagerLocal.ListType(args, type);
}

template <zkDeclType type>
void PrintTypeCommand(const zkCmdArgs& args) {
    // PrintType reads the type's name through typeInfos even when the decl is not found, so an
    // unregistered type has to stop here. It has no name to show, hence the number.
    if (!declManagerLocal.IsRegisteredType(type)) {
        common->Printf("decl type %d is not registered\n", static_cast<int>(type));
        return;
    }
    declManagerLocal.PrintType(args, type);
}

void ListDeclsCommand(const zkCmdArgs&) {
    declManagerLocal.ListDecls();
}

void ReloadDeclsCommand(const zkCmdArgs& args) {
    // Case does not matter, and any word other than "all" means changed files only.
    const bool all = zkStr::CompareNoCase(args.Argv(1), "all") == 0;
    common->Printf(all ? "reloading all decl files:\n" : "reloading changed decl files:\n");
    // The mute has to be lifted again after the reload, so no return may be put between the two
    // calls.
    soundSystem->SetMute(true);
    declManagerLocal.Reload(all);
    soundSystem->SetMute(false);
}

void TouchCommand(const zkCmdArgs& args) {
    declManagerLocal.TouchDecl(args);
}

void ListHuffmanFrequenciesCommand(const zkCmdArgs&) {
    declManagerLocal.ListHuffmanFrequencies();
}

// One row of the table below; RegisterCommands hands the fields to the command system unchanged.
struct DeclCommand {
    const char* name;
    cmdFunction_t function;
    const char* description;
    // Null for commands that offer no argument completion.
    argCompletion_t completion;
};

// In registration order.
const DeclCommand DECL_COMMANDS[] = {
    {"listDecls", ListDeclsCommand, "lists all decls", nullptr},
    {"reloadDecls", ReloadDeclsCommand, "reloads decls", nullptr},
    {"touch", TouchCommand, "touches a decl", nullptr},
    {"listTables", ListTypeCommand<DECL_TABLE>, "lists tables", CompleteListArgs},
    {"listMaterials", ListTypeCommand<DECL_MATERIAL>, "lists materials", CompleteListArgs},
    {"listSkins", ListTypeCommand<DECL_SKIN>, "lists skins", CompleteListArgs},
    {"listSoundShaders", ListTypeCommand<DECL_SOUND>, "lists sound shaders", CompleteListArgs},
    {"listEntityDefs", ListTypeCommand<DECL_ENTITYDEF>, "lists entity defs", CompleteListArgs},
    {"listFX", ListTypeCommand<DECL_FX>, "lists FX systems", CompleteListArgs},
    {"listParticles", ListTypeCommand<DECL_PARTICLE>, "lists particle systems", CompleteListArgs},
    {"listBeams", ListTypeCommand<DECL_BEAM>, "lists beam systems", CompleteListArgs},
    {"listAF", ListTypeCommand<DECL_AF>, "lists articulated figures", CompleteListArgs},
    {"printTable", PrintTypeCommand<DECL_TABLE>, "prints a table", CompleteDeclNames<DECL_TABLE>},
    {"printMaterial", PrintTypeCommand<DECL_MATERIAL>, "prints a material", CompleteDeclNames<DECL_MATERIAL>},
    {"printSkin", PrintTypeCommand<DECL_SKIN>, "prints a skin", CompleteDeclNames<DECL_SKIN>},
    {"printSoundShader", PrintTypeCommand<DECL_SOUND>, "prints a sound shader", CompleteDeclNames<DECL_SOUND>},
    {"printEntityDef", PrintTypeCommand<DECL_ENTITYDEF>, "prints an entity def", CompleteDeclNames<DECL_ENTITYDEF>},
    {"printFX", PrintTypeCommand<DECL_FX>, "prints an FX system", CompleteDeclNames<DECL_FX>},
    {"printParticle", PrintTypeCommand<DECL_PARTICLE>, "prints a particle system", CompleteDeclNames<DECL_PARTICLE>},
    {"printAF", PrintTypeCommand<DECL_AF>, "prints an articulated figure", CompleteDeclNames<DECL_AF>},
    {"printPDA", PrintTypeCommand<DECL_PDA>, "prints an PDA", CompleteDeclNames<DECL_PDA>},
    {"printEmail", PrintTypeCommand<DECL_EMAIL>, "prints an Email", CompleteDeclNames<DECL_EMAIL>},
    {"printVideo", PrintTypeCommand<DECL_VIDEO>, "prints a Audio", CompleteDeclNames<DECL_VIDEO>},
    {"printAudio", PrintTypeCommand<DECL_AUDIO>, "prints an Video", CompleteDeclNames<DECL_AUDIO>},
    {"listHuffmanFrequencies", ListHuffmanFrequenciesCommand, "lists decl text character frequencies", nullptr},
};

}  // namespace

// A new command needs only a new row in the table. The names and descriptions are string literals,
// so their pointers stay valid for the whole run.
void zkDeclManagerLocal::RegisterCommands() {
    for (const DeclCommand& command : DECL_COMMANDS) {
        cmdSystem->AddCommand(command.name, command.function, CMD_FL_SYSTEM, command.description, command.completion);
    }
}

// Prints one line per registered type and then the totals. The type number indexes typeInfos and
// declLists alike.
void zkDeclManagerLocal::ListDecls() {
    int totalDecls = 0;
    size_t totalStructures = 0;
    for (int type = 0; type < typeInfos.Num(); type++) {
        // Type numbers may have gaps; an empty slot has no name to print.
        if (typeInfos[type] == nullptr) {
            continue;
        }
        const zkList<zkDeclLocal*>& decls = declLists[type];
        size_t size = 0;
        for (int i = 0; i < decls.Num(); i++) {
            size += decls[i]->MemorySize();
            // The object is made by the first parse or default, so a decl that was never parsed
            // may count with its record alone.
            if (decls[i]->object != nullptr) {
                size += decls[i]->object->MemorySize();
            }
        }
        common->Printf("%4ik %4i %s\n", static_cast<int>(size / BYTES_PER_KB), decls.Num(),
                       typeInfos[type]->name.c_str());
        totalDecls += decls.Num();
        // Bytes are summed before the division, so the total can exceed the sum of the rows: two
        // types of 600 bytes each print as 0k, yet add 1KB to the total.
        totalStructures += size;
    }
    // This adds up the sizes of the source files, not the packed text held in memory.
    long long textBytes = 0;
    for (int i = 0; i < files.Num(); i++) {
        textBytes += files[i]->size;
    }
    common->Printf("%i total decls is %i decl files\n", totalDecls, files.Num());
    common->Printf("%iKB in text, %iKB in structures\n", static_cast<int>(textBytes / BYTES_PER_KB),
                   static_cast<int>(totalStructures / BYTES_PER_KB));
}

void zkDeclManagerLocal::TouchDecl(const zkCmdArgs& args) {
    // The command name counts as an argument, so a type and a name make three.
    if (args.Argc() != 3) {
        common->Printf("usage: touch <type> <name>\n");
        common->Printf("valid types: ");
        for (int type = 0; type < typeInfos.Num(); type++) {
            if (typeInfos[type] != nullptr) {
                common->Printf("%s ", typeInfos[type]->name.c_str());
            }
        }
        common->Printf("\n");
        return;
    }
    const zkDeclType type = GetDeclTypeFromName(args.Argv(1));
    // DECL_MAX_TYPES stands for an unknown name and must be caught before the value is used as an
    // index into typeInfos.
    if (type == DECL_MAX_TYPES) {
        common->Printf("unknown decl type '%s'\n", args.Argv(1));
        return;
    }
    // The lookup is the whole effect of the command; its result serves only to report a missing
    // name.
    if (FindType(type, args.Argv(2), false) == nullptr) {
        common->Printf("%s '%s' not found\n", typeInfos[type]->name.c_str(), args.Argv(2));
    }
}

// Lists the decls of one type, filtered by the first argument. Without "all" or "ever" only parsed
// decls used in this level appear.
void zkDeclManagerLocal::ListType(const zkCmdArgs& args, zkDeclType type) {
    const bool all = zkStr::CompareNoCase(args.Argv(1), "all") == 0;
    const bool ever = zkStr::CompareNoCase(args.Argv(1), "ever") == 0;
    // Has to come before the type is used as an index into declLists.
    CheckType(type, "ListType");
    common->Printf("%s", LIST_SEPARATOR);
    const zkList<zkDeclLocal*>& decls = declLists[type];
    int printed = 0;
    for (int i = 0; i < decls.Num(); i++) {
        const zkDeclLocal* decl = decls[i];
        // "ever" drops only the level condition, so unparsed decls appear under "all" alone. A
        // parsed decl not used in this level is skipped by default but listed by "ever" and "all".
        if (!all && (decl->state == DS_UNPARSED || (!ever && !decl->usedThisLevel))) {
            continue;
        }
        // A star marks use in this level, a dot earlier use and a blank no use. The level flag is
        // tested first because it outranks the older one. The next column shows D for a defaulted
        // decl.
        common->Printf("%s", decl->usedThisLevel ? "*" : (decl->everUsed ? "." : " "));
        common->Printf("%s", decl->state == DS_DEFAULTED ? "D" : " ");
        common->Printf("%4i: ", decl->index);
        // Any state but unparsed implies an object, since ParseNow and MakeDefault both create
        // one. An unparsed decl may have none, so its name is printed directly.
        if (decl->state != DS_UNPARSED) {
            decl->object->ListLine();
        } else {
            common->Printf("%s\n", decl->name.c_str());
        }
        printed++;
    }
    common->Printf("%s", LIST_SEPARATOR);
    common->Printf("%i of %i %s\n", printed, decls.Num(), typeInfos[type]->name.c_str());
}

void zkDeclManagerLocal::PrintType(const zkCmdArgs& args, zkDeclType type) {
    if (args.Argc() < 2) {
        common->Printf("USAGE: Print<decl type> <decl name> [type specific parms]\n");
        return;
    }
    // Found without parsing, so that printing a decl does not alter the state reported further
    // down.
    const zkDeclLocal* decl = FindTypeWithoutParsing(type, args.Argv(1), false);
    if (decl == nullptr) {
        common->Printf("%s '%s' not found.\n", typeInfos[type]->name.c_str(), args.Argv(1));
        return;
    }
    common->Printf("%s %s:\n", typeInfos[type]->name.c_str(), decl->name.c_str());
    common->Printf("source: %s:%i\n", decl->GetSourceFile(), decl->sourceLine);
    common->Printf("%s", PRINT_SEPARATOR);
    // A decl whose source was generated also ends up here after its parse, because ParseNow frees
    // such text again.
    if (decl->textLength > 0) {
        common->Printf("%s\n", decl->UnpackedText().c_str());
    } else {
        common->Printf("NO SOURCE\n");
    }
    common->Printf("%s", PRINT_SEPARATOR);
    if (decl->state == DS_UNPARSED) {
        common->Printf("Unparsed.\n");
    } else if (decl->state == DS_DEFAULTED) {
        common->Printf("<DEFAULTED>\n");
    } else {
        common->Printf("Parsed.\n");
    }
    if (decl->usedThisLevel) {
        common->Printf("Currently referenced this level.\n");
    } else if (decl->everUsed) {
        common->Printf("Referenced in a previous level.\n");
    } else {
        common->Printf("Never referenced.\n");
    }
    // Defaulted decls have an object too and print their details; a decl that was never parsed may
    // have none.
    if (decl->object != nullptr) {
        decl->object->PrintDetails();
    }
}

// The output is laid out as a C array, with the compression ratio as a comment above it.
void zkDeclManagerLocal::ListHuffmanFrequencies() {
    const long long characters = zkDeclTextCoder::CharactersPacked();
    // Packed bytes as a percentage of characters: 250 bytes for 1000 characters give 25.
    // Multiplying first keeps the integer division from dropping the fraction, and 100 stands in
    // when nothing has been packed.
    const int ratio = characters == 0 ? 100 : static_cast<int>(zkDeclTextCoder::BytesPacked() * 100 / characters);
    common->Printf("// compression ratio = %d%%\n", ratio);
    common->Printf("static int huffmanFrequencies[] = {\n");
    const int* frequencies = zkDeclTextCoder::Frequencies();
    for (int i = 0; i < zkDeclTextCoder::SYMBOL_COUNT; i += FREQUENCIES_PER_LINE) {
        common->Printf("\t0x%08x, 0x%08x, 0x%08x, 0x%08x, 0x%08x, 0x%08x, 0x%08x, 0x%08x,\n", frequencies[i],
                       frequencies[i + 1], frequencies[i + 2], frequencies[i + 3], frequencies[i + 4],
                       frequencies[i + 5], frequencies[i + 6], frequencies[i + 7]);
    }
    common->Printf("}\n");
}
