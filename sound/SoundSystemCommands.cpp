// The sound system's console commands.

#include "baselib/core/SizeUnits.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "sound/SoundSystemLocal.h"

namespace {


void TestSound(const zkCmdArgs& args) {
    // Argc counts the command's own name, so 2 means exactly one argument.
    if (args.Argc() != 2) {
        common->Printf("Usage: testSound <file>\n");
        return;
    }
    // Without a playing world the command does nothing.
    if (zkSoundWorld* world = soundSystemLocal.GetPlayingSoundWorld()) {
        world->PlayShaderDirectly(args.Argv(1), -1);
    }
}

void CompleteSoundFiles(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "sound/", 0, ".wav", ".ogg", nullptr);
}

void RestartSound(const zkCmdArgs&) {
    soundSystemLocal.RestartHardware();
}

void ListSamples(const zkCmdArgs&) {
    soundSystemLocal.ListSamples();
}

// With no argument an empty name is passed on, which ListSubtitles takes as "all tables".
void ListSubtitles(const zkCmdArgs& args) {
    soundSystemLocal.ListSubtitles(args.Argc() > 1 ? args.Argv(1) : "");
}

}  // namespace

// The leading :: on two of the handlers picks the free functions above; inside this method the
// bare names would find the members of the same name.
void zkSoundSystemLocal::RegisterCommands() {
    cmdSystem->AddCommand("testSound", TestSound, 0, "tests a sound", CompleteSoundFiles);
    cmdSystem->AddCommand("s_restart", RestartSound, 0, "restart sound system");
    cmdSystem->AddCommand("listSamples", ::ListSamples, 0, "lists all loaded sound samples");
    cmdSystem->AddCommand("listSubtitles", ::ListSubtitles, 0, "lists registered subtitle entries");
}

void zkSoundSystemLocal::ListSamples() const {
    common->Printf("Sound samples\n-------------\n");
    // Bytes are summed in a wide type and divided once at the end, so the total can exceed the sum
    // of the rows: two samples of one and a half KB print as 1 each but total 3.
    long long total = 0;
    for (const zkSoundSample* sample : samples) {
        common->Printf("%05dkb\t%s\n", sample->dataBytes / BYTES_PER_KB, sample->name.c_str());
        total += sample->dataBytes;
    }
    common->Printf("--------------------------\n");
    common->Printf("%05dkb total size\n", static_cast<int>(total / BYTES_PER_KB));
}

// The name filter ignores case but must match the whole table name. It must not be null, as its
// first character is read.
void zkSoundSystemLocal::ListSubtitles(const char* name) const {
    if (subtitleTables.empty()) {
        common->Printf("No subtitles registered.\n");
        return;
    }
    int tables = 0;
    int lines = 0;
    for (size_t i = 0; i < subtitleTables.size(); i++) {
        const subtitleTable_t& table = subtitleTables[i];
        if (name[0] != '\0' && zkStr::CompareNoCase(table.name.c_str(), name) != 0) {
            continue;
        }
        tables++;
        // Tables are printed counting from 1, so table index 0 appears as 1.
        common->Printf("%5d: %s\n", static_cast<int>(i) + 1, table.name.c_str());
        for (size_t j = 0; j < table.lines.size(); j++) {
            const subtitleLine_t& line = table.lines[j];
            // The columns are the position in the table, the line's declared number, its delay in
            // seconds and its text.
            common->Printf("\t%3d: %3d %6.3f %s\n", static_cast<int>(j) + 1, line.lineNumber, line.delay,
                           line.text.c_str());
            lines++;
        }
    }
    common->Printf("%5d current total sounds with subtitles\n", tables);
    common->Printf("%5d current total subtitle entries\n", lines);
}
