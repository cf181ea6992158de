/*
 * Writes view positions with a text to notes files and steps a player through them again.
 * Recording appends one record; showing loads the current map's file into a shared reader and
 * takes one record per call, so repeated calls walk through the file. Closing clears the HUD text,
 * and erasing copies the file without the records whose text equals the one on the HUD. The HUD
 * state "viewcomments" is thus the link between showing and erasing.
 */
#include "game/commands/ViewNotes.h"

#include <memory>

#include "baselib/file/File.h"
#include "baselib/parse/Lexer.h"
#include "baselib/text/CmdArgs.h"
#include "framework/FileSystem.h"
#include "game/GameLocal.h"
#include "game/edit/GameEdit.h"
#include "game/specific/player/Player.h"
#include "ui/UserInterface.h"

namespace {

// The notes' own folder below the save path; the tool setup's fixed drive
// folders ("p:/base/" and "p:\base\viewnotes\") map to it and below it.
const char* const NOTES_ROOT = "base/";
const char* const NOTES_FOLDER = "base/viewnotes/";
// A record holds "comments" and its text as two neighbouring quoted strings, and ReadNoteRecord
// takes them as two tokens, so strings must not be joined. The writers put backslashes out as they
// are, hence no escapes on reading either.
constexpr int NOTES_LEXER_FLAGS =
    LexFlag_ErrorsAsWarnings | LexFlag_NoStringConcat | LexFlag_NoStringEscapes | LexFlag_AllowPathNames;

struct NoteRecord {
    zkVec3 origin;
    zkMat3 axis;
    zkStr note;
};

// The reader that holds the notes file between calls of showViewNotes.
std::unique_ptr<zkLexer> notesReader;
// True only between a successful load in ShowViewNotes_f and ReleaseNotesFile, which uses
// notesReader without a null check on the strength of it.
bool readerHoldsFile = false;

zkLexer& NotesReader() {
    if (notesReader == nullptr) {
        notesReader = std::make_unique<zkLexer>(NOTES_LEXER_FLAGS);
    }
    return *notesReader;
}

void ReleaseNotesFile() {
    if (readerHoldsFile) {
        notesReader->FreeSource();
        readerHoldsFile = false;
    }
}

// The notes file of the current map: "<map>/<name>.txt" below the notes folder; false for an unsafe name.
bool MapNotesPath(const zkCmdArgs& args, zkStr& osPath) {
    // For the map "game/site.map" and no argument the result is
    // "base/viewnotes/game/site/comments.txt"; with the argument "lights" the last part becomes
    // "lights.txt". The check runs on the joined path, so it covers both the map name and the
    // argument.
    zkStr map = gameLocal.GetMapName();
    map.RemoveExtension();
    zkStr relative = NOTES_FOLDER;
    relative += map;
    relative += "/";
    relative += args.Argc() >= 2 ? args.Argv(1) : "comments";
    relative += ".txt";
    if (!IsSafeRelativePath(relative.c_str())) {
        gameLocal.Warning("view notes name '%s' refused: not a path below the notes folder", args.Argv(1));
        return false;
    }
    osPath = fileSystem->RelativePathToOSPath(relative.c_str(), "fs_savepath");
    return true;
}

// The next "view" record of the reader; false at the end of the file or on a malformed record.
bool ReadNoteRecord(zkLexer& reader, NoteRecord& record) {
    zkToken token;
    // Expects what WriteViewLine and the "comments" line put out: the key "view", three numbers,
    // nine numbers, the key "comments", the text. A change to either side has to be made in both.
    if (!reader.ReadToken(&token) || token != "view") {
        return false;
    }
    float axis[9];
    if (!reader.Parse1DMatrix(3, &record.origin.x) || !reader.Parse1DMatrix(9, axis)) {
        return false;
    }
    record.axis = zkMat3(axis[0], axis[1], axis[2], axis[3], axis[4], axis[5], axis[6], axis[7], axis[8]);
    if (!reader.ReadToken(&token) || token != "comments" || !reader.ReadToken(&token)) {
        return false;
    }
    record.note = token.text.c_str();
    return true;
}

// The view line of a record: origin and axis with two decimals.
void WriteViewLine(zkFile* file, const zkVec3& origin, const zkMat3& axis) {
    const zkStr originText = origin.ToString();
    file->WriteFloatString("\"view\"\t( %s )\t( %s )\r\n", originText.c_str(), axis.ToString());
}

// Sets the text before raising the event, so the HUD's handler finds the new state. Does nothing
// for a player without a HUD.
void SetViewComments(zkPlayer* player, const char* text, const char* eventName) {
    if (player->hud != nullptr) {
        player->hud->SetStateString("viewcomments", text);
        player->hud->HandleNamedEvent(eventName);
    }
}

}  // namespace

void ShutdownViewNotes() {
    // Has to come before the reset, as it still uses the reader. It also clears the flag, so a
    // later show would build a new reader and load again.
    ReleaseNotesFile();
    notesReader.reset();
}

void RecordViewNotes_f(const zkCmdArgs& args) {
    // The count includes the command itself, so a file name, a label and a text are all required.
    if (args.Argc() <= 3) {
        return;
    }
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    zkVec3 origin;
    zkMat3 axis;
    player->GetEyeTransform(origin, axis);
    // The name is taken from "base/", not from the notes folder: "viewnotes/game/site/comments" is
    // what ends up in the file that ShowViewNotes_f reads by default for the map "game/site".
    zkStr relative = NOTES_ROOT;
    relative += args.Argv(1);
    relative.RemoveExtension();
    relative += ".txt";
    if (!IsSafeRelativePath(relative.c_str())) {
        gameLocal.Warning("view notes name '%s' refused: not a path below the notes folder", args.Argv(1));
        return;
    }
    zkFile* file = fileSystem->OpenExplicitFileAppend(fileSystem->RelativePathToOSPath(relative.c_str(), "fs_savepath"));
    if (file != nullptr) {
        WriteViewLine(file, origin, axis);
        file->WriteFloatString("\"comments\"\t\"%s: %s\"\r\n\r\n", args.Argv(2), args.Argv(3));
        fileSystem->CloseFile(file);
    }
    zkStr shown = args.Argv(1);
    // Drops the ten characters of the folder name from the displayed name, as often as they lead
    // it: "viewnotes/viewnotes/a" is shown as "a".
    while (zkStr::CompareN(shown.c_str(), "viewnotes/", 10) == 0) {
        shown = shown.Right(shown.Length() - 10);
    }
    shown += " -- Loc: ";
    shown += origin.ToString();
    shown += "\n";
    shown += args.Argv(3);
    SetViewComments(player, shown.c_str(), "showViewComments");
}

void ShowViewNotes_f(const zkCmdArgs& args) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    zkLexer& reader = NotesReader();
    // The file name argument counts only when no file is held; otherwise the call goes on with the
    // next record of the held one.
    if (!readerHoldsFile) {
        zkStr path;
        if (!MapNotesPath(args, path)) {
            return;
        }
        if (!reader.LoadFile(path.c_str(), true)) {
            gameLocal.Printf("No view notes for %s\n", gameLocal.GetMapName().c_str());
            return;
        }
        readerHoldsFile = true;
    }
    NoteRecord record;
    if (ReadNoteRecord(reader, record)) {
        SetViewComments(player, record.note.c_str(), "showViewComments");
        player->Teleport(record.origin, record.axis.ToAngles(), nullptr);
    } else {
        // Reached at the end of the file or at a malformed record. Letting the file go makes the
        // next call load it afresh and start at the first record.
        ReleaseNotesFile();
        SetViewComments(player, "", "hideViewComments");
    }
}

void CloseViewNotes_f(const zkCmdArgs&) {
    if (zkPlayer* player = gameLocal.GetLocalPlayer(); player != nullptr) {
        SetViewComments(player, "", "hideViewComments");
    }
}

void EraseViewNote_f(const zkCmdArgs& args) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr) {
        return;
    }
    const zkStr current = player->hud != nullptr ? player->hud->GetStateString("viewcomments") : "";
    if (current.Length() == 0) {
        gameLocal.Warning("No currently displayed comment.\n");
        return;
    }
    zkStr path;
    if (!MapNotesPath(args, path)) {
        return;
    }
    // A reader of its own, so erasing does not move the position the shared reader has reached.
    zkLexer reader(NOTES_LEXER_FLAGS);
    if (!reader.LoadFile(path.c_str(), true)) {
        gameLocal.Printf("No view notes for %s\n", gameLocal.GetMapName().c_str());
        return;
    }
    // The notes are written to a temporary file first and only replace the
    // original once complete, so a failed write never loses the other notes.
    const zkStr temporary = path + ".tmp";
    zkFile* file = fileSystem->OpenExplicitFileWrite(temporary.c_str());
    if (file == nullptr) {
        gameLocal.Warning("Failed to open view notes file for writing.\n");
        return;
    }
    int removed = 0;
    NoteRecord record;
    while (ReadNoteRecord(reader, record)) {
        // Only the text is compared, not the position, so duplicates all go. With three equal
        // notes the warning appears once, at the second.
        if (record.note == current) {
            if (++removed == 2) {
                gameLocal.Warning("Found note more than once...\n");
            }
            continue;
        }
        WriteViewLine(file, record.origin, record.axis);
        file->WriteFloatString("\"comments\"\t\"%s\"\r\n\r\n", record.note.c_str());
    }
    fileSystem->CloseFile(file);
    reader.FreeSource();
    if (!fileSystem->RenameExplicitFile(temporary.c_str(), path.c_str())) {
        gameLocal.Warning("Failed to open view notes file for writing.\n");
        fileSystem->RemoveExplicitFile(temporary.c_str());
    } else {
        gameLocal.Printf(removed > 0 ? "Removed note.\n" : "Couldn't find note.\n");
    }
    SetViewComments(player, current.c_str(), "hideViewComments");
}
