#ifndef FRAMEWORK_INPUT_USERCMDACTIONS_H
#define FRAMEWORK_INPUT_USERCMDACTIONS_H

// The user-command action names: a key bound to exactly one of these texts
// (compared without case) drives that held action of the user-command
// generator instead of running as a console command.

// Code of the first action whose name equals `name` without regard to case;
// 0 (no action) for anything else, null included.
int GetActionCode(const char* name);
// Rows of the action table, the closing row included.
int GetNumActions();
// Name of row `index`; null for the closing row, "" outside the table.
const char* GetActionName(int index);

#endif
