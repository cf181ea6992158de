/*
 * Turns each listed line of a definition file into one converter command line and runs it when the
 * output is stale. ExportDefinitionFile hands each "export" section to ExportSection, which
 * gathers default options and calls ExportListedFile per line; ParseJobOptions then fills the
 * job's fields and RunConverter decides. ExportMesh builds its own command line and joins at
 * RunConverter. The fields describe one job at a time, so they are cleared before each, while the
 * converter state is static and shared by all jobs. commandText must be complete before
 * RunConverter, which compares it with the line stored in the output.
 */
#include "game/anim/ModelExport.h"

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Parser.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "renderer/model/RenderModel.h"
#include "sys/Sys.h"

namespace {
constexpr int DEFINITION_LEXER_FLAGS = LexFlag_NoStringConcat | LexFlag_AllowPathNames |
                                       LexFlag_AllowMultiCharLiterals | LexFlag_AllowBackslashStringConcat;
// Without escapes a backslash in the stored command line is read as it stands, which the exact
// comparison with commandText needs.
constexpr int OUTPUT_LEXER_FLAGS = LexFlag_NoStringEscapes | LexFlag_AllowPathNames;
constexpr const char* GAME_NAME = "Vantrel";
constexpr const char* CONVERTER_BASE_PATH = "fs_cdpath";

// Skips up to the "}" that closes a section whose "{" was already read.
void SkipRestOfSection(zkParser& parser) {
    // For "a { b } c }" the depth goes 1, 2, 1, 0, so the inner brace does not end the section.
    // End of file also ends the loop.
    int depth = 1;
    zkToken token;
    while (depth > 0 && parser.ReadToken(&token)) {
        if (token == "{") {
            depth++;
        } else if (token == "}") {
            depth--;
        }
    }
}

void SkipBracedSection(zkParser& parser) {
    if (parser.ExpectTokenString("{")) {
        SkipRestOfSection(parser);
    }
}

// "%s/%s" of the directory (with forward slashes) and the path's file name.
zkStr InDirectory(const zkStr& directory, const zkStr& path) {
    zkStr fileName = path;
    fileName.RemovePath();
    zkStr dir = directory;
    dir.ToForwardSlashes();
    zkStr joined;
    // The path's own directories are dropped: "art/src" and "models/a.ma" give "art/src/a.ma".
    zkStr::FormatTo(joined, "%s/%s", dir.c_str(), fileName.c_str());
    return joined;
}
}  // namespace

// Together with converterConvert this gives three states: not yet checked, checked with no entry
// point (jobs fail at once), and checked with an entry point that can be called.
bool zkExportJob::converterChecked = false;
zkExportJob::convertFunc_t zkExportJob::converterConvert = nullptr;
zkExportJob::shutdownFunc_t zkExportJob::converterShutdown = nullptr;
void* zkExportJob::converterLibrary = nullptr;
zkStr zkExportJob::converterMessage;
bool zkExportJob::exportForced = false;

zkExportJob::zkExportJob() : force(false) {}

void zkExportJob::Clear() {
    commandText = "";
    source = "";
    destination = "";
    force = false;
}

int zkExportJob::ExportDefinitionFile(const char* fileName) {
    zkParser parser(DEFINITION_LEXER_FLAGS);
    if (!parser.LoadFile(fileName)) {
        gameLocal.Printf("Could not load '%s'\n", fileName);
        return 0;
    }
    int count = 0;
    zkToken token;
    while (parser.ReadToken(&token)) {
        if (token == "export") {
            count += ExportSection(parser);
        } else {
            // Any other entry is taken as a keyword, a name and a braced body; the name is dropped
            // here so that the body's "{" comes next.
            parser.ReadToken(&token);
            SkipBracedSection(parser);
        }
    }
    return count;
}

int zkExportJob::ExportSection(zkParser& parser) {
    zkToken token;
    // With a mask set, only a section whose name equals it, ignoring case, is exported, and
    // unnamed sections are passed over. Without one the name is optional.
    const char* mask = g_exportMask.GetString();
    if (mask[0] != '\0') {
        if (!parser.ReadToken(&token)) {
            parser.Error("Unexpoected end-of-file");
            return 0;
        }
        if (token == "{") {
            // The token read in place of a name was already the "{", so only the rest of the
            // section is left to skip.
            SkipRestOfSection(parser);
            return 0;
        }
        if (zkStr::CompareNoCase(token.text.c_str(), mask) != 0) {
            SkipBracedSection(parser);
            return 0;
        }
        if (!parser.ExpectTokenString("{")) {
            return 0;
        }
    } else if (parser.ReadToken(&token) && token != "{" && !parser.ExpectTokenString("{")) {
        return 0;
    }

    int count = 0;
    // Options apply only to the lines after them in this section, so their place among the files
    // matters.
    zkStr defaultOptions;
    while (true) {
        if (!parser.ReadToken(&token)) {
            parser.Error("Unexpoected end-of-file");
            return count;
        }
        if (token == "}") {
            return count;
        }
        if (token == "options") {
            parser.ParseRestOfLine(defaultOptions);
        } else if (token == "addoptions") {
            zkStr more;
            parser.ParseRestOfLine(more);
            defaultOptions += " ";
            defaultOptions += more;
        } else if (token == "mesh" || token == "anim" || token == "camera") {
            const zkStr command = token.text;
            const char* extension = command == "mesh" ? "md5mesh" : (command == "anim" ? "md5anim" : "md5camera");
            // A file that fails adds nothing to the count but does not stop the section.
            count += ExportListedFile(parser, command.c_str(), defaultOptions, extension) ? 1 : 0;
        } else {
            parser.Error("Unknown token: %s", token.text.c_str());
            // An unknown word ends this section, yet the parser is left behind its "}" so the next
            // section can still be read.
            SkipRestOfSection(parser);
            return count;
        }
    }
}

bool zkExportJob::ExportListedFile(zkParser& parser, const char* command, const zkStr& defaultOptions,
                                   const char* extension) {
    zkToken fileToken;
    if (!parser.ReadToken(&fileToken) || fileToken.linesCrossed > 0) {
        if (fileToken.linesCrossed > 0) {
            // The file name must stand on the command's own line. A token from the next line is
            // put back, so the section loop reads it as the next command.
            parser.UnreadToken(&fileToken);
        }
        parser.Error("Expected filename");
        return false;
    }
    zkStr fileOptions;
    parser.ParseRestOfLine(fileOptions);
    // The file's own options come after the defaults. ParseJobOptions lets a repeated -sourcedir,
    // -destdir or -dest overwrite the earlier value, so the line's own choice wins.
    zkStr text = fileToken.text;
    if (defaultOptions.Length() > 0) {
        text += " ";
        text += defaultOptions;
    }
    if (fileOptions.Length() > 0) {
        text += " ";
        text += fileOptions;
    }
    zkLexer lexer(text.c_str(), text.Length(), parser.CurrentFileName(), DEFINITION_LEXER_FLAGS);
    Clear();
    if (!ParseJobOptions(lexer)) {
        return false;
    }
    // Done after the options are parsed, so a name given with -dest also gets the extension that
    // fits the command.
    destination.ReplaceExtension(extension);
    // Copied first because the format call writes into commandText itself. The options begin with
    // a space, hence none before the last "%s".
    const zkStr options = commandText;
    zkStr::FormatTo(commandText, "%s %s -dest %s -game %s%s", command, source.c_str(), destination.c_str(),
                    GAME_NAME, options.c_str());
    if (RunConverter()) {
        return true;
    }
    parser.Warning("Failed to export '%s' : %s", source.c_str(), converterMessage.c_str());
    return false;
}

bool zkExportJob::ParseJobOptions(zkLexer& lexer) {
    zkToken token;
    if (!lexer.ReadToken(&token)) {
        lexer.Error("Expected filename");
        return false;
    }
    source = token.text;
    destination = token.text;
    zkStr sourceDir;
    zkStr destDir;
    // A "-" arrives as a token of its own, followed by the option's name. From "a.ma -destdir out
    // -prefix x" commandText becomes " -prefix x" and destination "out/a.ma".
    while (lexer.ReadToken(&token)) {
        if (token != "-") {
            commandText += " ";
            commandText += token.text;
            continue;
        }
        if (!lexer.ReadToken(&token)) {
            lexer.Error("Expecting option");
            return false;
        }
        const zkStr option = token.text;
        // These path options are kept out of commandText, since their effect already shows in
        // source and destination.
        zkStr* target = option == "sourcedir" ? &sourceDir : (option == "destdir" ? &destDir : nullptr);
        if (option == "dest") {
            target = &destination;
        }
        if (target == nullptr) {
            commandText += " -";
            commandText += option;
            continue;
        }
        if (!lexer.ReadToken(&token)) {
            lexer.Error(option == "dest" ? "Missing filename after -dest" : "Missing pathname after -%s",
                        option.c_str());
            return false;
        }
        *target = token.text;
    }
    // The directories are applied after the loop, so their order relative to -dest does not
    // matter.
    if (sourceDir.Length() > 0) {
        source = InDirectory(sourceDir, source);
    }
    if (destDir.Length() > 0) {
        destination = InDirectory(destDir, destination);
    }
    return true;
}

bool zkExportJob::RunConverter() {
    if (converterChecked && converterConvert == nullptr) {
        converterMessage = "MayaImport dll not loaded.";
        return false;
    }
    // Clear resets force ahead of every listed file, so the run-wide flag has to be applied to
    // each job anew.
    if (exportForced) {
        force = true;
    }
    long long sourceTime = 0;
    // No buffer is passed, as only the result and the file time are wanted. A missing source ends
    // the job here and leaves the output alone.
    if (fileSystem->ReadFile(source.c_str(), nullptr, &sourceTime) < 0) {
        return true;
    }
    if (!force && OutputIsUpToDate(sourceTime)) {
        return true;
    }
    if (!converterChecked) {
        converterChecked = true;
        converterMessage = "Maya not installed in registry.";
        return false;
    }
    // Reached only with converterChecked set and converterConvert not null, as the tests above
    // returned otherwise; CallConverter relies on that.
    return CallConverter();
}

bool zkExportJob::OutputIsUpToDate(long long sourceTime) const {
    long long destinationTime = 0;
    if (fileSystem->ReadFile(destination.c_str(), nullptr, &destinationTime) < 0) {
        return false;
    }
    zkParser parser(OUTPUT_LEXER_FLAGS);
    if (!parser.LoadFile(destination.c_str())) {
        return false;
    }
    zkToken token;
    if (!parser.ReadToken(&token) || token != "MD5Version" || !parser.ReadToken(&token)) {
        return false;
    }
    // Taken now because the next read overwrites the token.
    const int version = token.GetIntValue();
    if (!parser.ReadToken(&token) || token != "commandline" || !parser.ReadToken(&token)) {
        return false;
    }
    // Equal times count as current. A changed option alone makes the command lines differ and
    // forces a new export, however recent the output is.
    return version == MD5_VERSION && sourceTime <= destinationTime && token.text == commandText;
}

bool zkExportJob::CallConverter() {
    // The paths become OS paths only after the up-to-date check, which needs the relative ones.
    // commandText keeps relative paths, and the base directory is handed over separately.
    source = fileSystem->RelativePathToOSPath(source.c_str(), CONVERTER_BASE_PATH);
    destination = fileSystem->RelativePathToOSPath(destination.c_str(), CONVERTER_BASE_PATH);
    zkStr directory;
    destination.GetFilePath(directory);
    if (directory.Length() > 0) {
        fileSystem->CreateOSPath(destination.c_str());
    }
    const zkStr base = fileSystem->RelativePathToOSPath("", CONVERTER_BASE_PATH);
    common->SetScreenUpdateOnPrint(true);
    converterMessage = converterConvert(base.c_str(), commandText.c_str());
    common->SetScreenUpdateOnPrint(false);
    return converterMessage == "Ok";
}

bool zkExportJob::ExportMesh(const char* model) {
    Clear();
    source = model;
    destination = model;
    destination.ReplaceExtension("md5mesh");
    // Unlike listed files, a single mesh names the running game folder, or "base" when fs_game is
    // empty.
    const char* gameFolder = cvarSystem->GetString("fs_game");
    zkStr::FormatTo(commandText, "mesh %s -dest %s -game %s", source.c_str(), destination.c_str(),
                    gameFolder[0] != '\0' ? gameFolder : "base");
    if (RunConverter()) {
        return true;
    }
    gameLocal.Printf("Failed to export '%s' : %s\n", source.c_str(), converterMessage.c_str());
    return false;
}

void zkExportJob::ShutdownConverter() {
    // The shutdown function has to run while its library is still loaded. Clearing the pointers
    // afterwards keeps later jobs from calling into unloaded code and makes a second shutdown do
    // nothing.
    if (converterShutdown != nullptr) {
        converterShutdown();
    }
    if (converterLibrary != nullptr) {
        sys->DLL_Unload(converterLibrary);
    }
    converterLibrary = nullptr;
    converterConvert = nullptr;
    converterShutdown = nullptr;
    converterMessage = "";
    converterChecked = false;
}
