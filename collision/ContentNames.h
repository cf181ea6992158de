#ifndef COLLISION_CONTENTNAMES_H
#define COLLISION_CONTENTNAMES_H

// The content names of collision models and materials. Row 0 ("none", all
// bits) serves only the debug drawing mask; the name lookups use rows 1 on.

#include "framework/CmdSystem.h"

struct contentName_t {
    const char* name;
    int contents;
};

constexpr int NUM_CONTENT_NAMES = 29;
extern const contentName_t contentNameTable[NUM_CONTENT_NAMES];

// The bits named in the text (names separated by "," or white space);
// unknown names add nothing.
int ContentsFromString(const char* text);

// Value completion of cm_drawMask: every content name, in table order.
void CompleteContentNames(const zkCmdArgs& args, argCompletionCallback_t callback);

#endif
