// Content bits by name, both ways: ".cm" files store brush contents as names.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "baselib/parse/Lexer.h"
#include "collision/CollisionModelManagerLocal.h"
#include "collision/ContentNames.h"
#include "renderer/material/ContentsFlags.h"

// Converts between content bit masks and comma-separated names through one table.
// ContentsFromString splits its text into tokens and ORs together what ContentsOfName finds for
// each, while ContentsToString walks the same rows the other way, so row order is the order of the
// written names. Both directions start at row 1: the -1 of row 0 has every bit set and would match
// any nonzero mask. Command completion does offer row 0.
const contentName_t contentNameTable[NUM_CONTENT_NAMES] = {
    {"none", -1},
    {"solid", CONTENTS_SOLID},
    {"opaque", CONTENTS_OPAQUE},
    {"water", CONTENTS_WATER},
    {"playerclip", CONTENTS_PLAYERCLIP},
    {"monsterclip", CONTENTS_MONSTERCLIP},
    {"moveableclip", CONTENTS_MOVEABLECLIP},
    {"ikclip", CONTENTS_IKCLIP},
    {"blood", CONTENTS_BLOOD},
    {"body", CONTENTS_BODY},
    {"shotclip", CONTENTS_SHOTCLIP},
    {"corpse", CONTENTS_CORPSE},
    {"rendermodel", CONTENTS_RENDERMODEL},
    {"trigger", CONTENTS_TRIGGER},
    {"aas_solid", CONTENTS_AAS_SOLID},
    {"aas_obstacle", CONTENTS_AAS_OBSTACLE},
    {"flashlight_trigger", CONTENTS_FLASHLIGHT_TRIGGER},
    {"forcefield", CONTENTS_FORCEFIELD},
    {"spiritbridge", CONTENTS_SPIRITBRIDGE},
    {"areaportal", CONTENTS_AREAPORTAL},
    {"nocsg", CONTENTS_NOCSG},
    {"block_radiusdamage", CONTENTS_BLOCK_RADIUSDAMAGE},
    {"shootable", CONTENTS_SHOOTABLE},
    {"deathvolume", CONTENTS_DEATHVOLUME},
    {"vehicleclip", CONTENTS_VEHICLECLIP},
    {"owner_to_owner", CONTENTS_OWNER_TO_OWNER},
    {"game_portal", CONTENTS_GAME_PORTAL},
    {"shootablebyarrow", CONTENTS_SHOOTABLEBYARROW},
    {"hunterclip", CONTENTS_HUNTERCLIP},
};

namespace {

// Spellings the reader also accepts; the writer never produces them.
const contentName_t EXTRA_SPELLINGS[] = {
    {"blockradiusdamage", CONTENTS_BLOCK_RADIUSDAMAGE},
    {"ownertoowner", CONTENTS_OWNER_TO_OWNER},
    {"gameportal", CONTENTS_GAME_PORTAL},
};

// Case is ignored. An unknown name, and "none" too, gives 0, which leaves the caller's OR
// unchanged.
int ContentsOfName(const char* name) {
    for (const contentName_t& extra : EXTRA_SPELLINGS) {
        if (strcasecmp(name, extra.name) == 0) {
            return extra.contents;
        }
    }
    for (int i = 1; i < NUM_CONTENT_NAMES; i++) {
        if (strcasecmp(name, contentNameTable[i].name) == 0) {
            return contentNameTable[i].contents;
        }
    }
    return 0;
}

}  // namespace

int ContentsFromString(const char* text) {
    zkLexer src(text, static_cast<int>(std::strlen(text)), "ContentsFromString");
    zkToken token;
    int contents = 0;
    while (src.ReadToken(&token)) {
        if (token.text == ",") {
            continue;
        }
        contents |= ContentsOfName(token.text.c_str());
    }
    return contents;
}

// The result lives in the shared buffer contentsText and the next call overwrites it, so copy it
// before asking for a second mask. A mask with no named bits gives an empty string.
const char* zkCollisionModelManagerLocal::ContentsToString(int contents) const {
    const size_t size = sizeof(contentsText);
    size_t length = 0;
    contentsText[0] = '\0';
    auto append = [&](const char* text) {
        // One byte is held back for the terminator. Text that does not fit is cut, possibly in the
        // middle of a name.
        const size_t room = size - 1 - length;
        const size_t n = std::min(room, std::strlen(text));
        std::memcpy(contentsText + length, text, n);
        length += n;
        contentsText[length] = '\0';
    };
    for (int i = 1; i < NUM_CONTENT_NAMES && contentNameTable[i].contents != 0; i++) {
        if ((contents & contentNameTable[i].contents) == 0) {
            continue;
        }
        // The comma goes in front of each name but the first, so none trails at the end.
        if (length != 0) {
            append(",");
        }
        append(contentNameTable[i].name);
    }
    return contentsText;
}

void CompleteContentNames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    for (const contentName_t& entry : contentNameTable) {
        callback(FormatTemp("%s %s", args.Argv(0), entry.name));
    }
}
