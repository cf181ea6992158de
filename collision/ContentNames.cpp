// Content bits by name, both ways: ".cm" files store brush contents as names.

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "baselib/parse/Lexer.h"
#include "collision/CollisionModelManagerLocal.h"
#include "collision/ContentNames.h"

const contentName_t contentNameTable[NUM_CONTENT_NAMES] = {
    {"none", -1},
    {"solid", 0x1},
    {"opaque", 0x2},
    {"water", 0x4},
    {"playerclip", 0x8},
    {"monsterclip", 0x10},
    {"moveableclip", 0x20},
    {"ikclip", 0x40},
    {"blood", 0x80},
    {"body", 0x100},
    {"shotclip", 0x200},
    {"corpse", 0x400},
    {"rendermodel", 0x800},
    {"trigger", 0x1000},
    {"aas_solid", 0x2000},
    {"aas_obstacle", 0x4000},
    {"flashlight_trigger", 0x8000},
    {"forcefield", 0x10000},
    {"spiritbridge", 0x20000},
    {"areaportal", 0x40000},
    {"nocsg", 0x80000},
    {"block_radiusdamage", 0x100000},
    {"shootable", 0x200000},
    {"deathvolume", 0x400000},
    {"vehicleclip", 0x800000},
    {"owner_to_owner", 0x1000000},
    {"game_portal", 0x2000000},
    {"shootablebyarrow", 0x4000000},
    {"hunterclip", 0x8000000},
};

namespace {

// Spellings the reader also accepts; the writer never produces them.
const contentName_t EXTRA_SPELLINGS[] = {
    {"blockradiusdamage", 0x100000},
    {"ownertoowner", 0x1000000},
    {"gameportal", 0x2000000},
};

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

const char* zkCollisionModelManagerLocal::ContentsToString(int contents) const {
    const size_t size = sizeof(contentsText);
    size_t length = 0;
    contentsText[0] = '\0';
    auto append = [&](const char* text) {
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
