#ifndef GAME_COMMANDS_VIEWNOTES_H
#define GAME_COMMANDS_VIEWNOTES_H

// Text notes bound to view positions: recorded to, shown from and erased
// from notes files in a folder of their own below the save path.

class zkCmdArgs;

void RecordViewNotes_f(const zkCmdArgs& args);
void ShowViewNotes_f(const zkCmdArgs& args);
void CloseViewNotes_f(const zkCmdArgs& args);
void EraseViewNote_f(const zkCmdArgs& args);

// Releases the notes reader and the file it holds (game shutdown).
void ShutdownViewNotes();

#endif
