// The console commands of the cvar system: toggle, the set family, reset,
// listCvars and cvar_restart.

#include "baselib/math/Math.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVarSystemLocal.h"
#include "framework/Common.h"

namespace {

constexpr const char* TOGGLE_USAGE =
    "usage:\n"
    "   toggle <variable>  - toggles between 0 and 1\n"
    "   toggle <variable> <value> - toggles between 0 and <value>\n"
    "   toggle <variable> [string 1] [string 2]...[string n] - cycles through all strings\n";

constexpr const char* LIST_USAGE =
    "listCvar [search string]          = list cvar values\n"
    "listCvar -help [search string]    = list cvar descriptions\n"
    "listCvar -type [search string]    = list cvar types\n"
    "listCvar -flags [search string]   = list cvar flags\n";

// Descriptions are laid out in a column of this width, continued lines
// indented to the column.
constexpr int DESCRIPTION_WIDTH = 44;
constexpr const char* DESCRIPTION_INDENT = "\n                                 ";

enum class ListMode { Values, Descriptions, Types, Flags };

// Marks of the flags listing, in column order after the type and group marks.
struct FlagMark {
    int flag;
    const char* mark;
};
// Each mark is "^7" plus five characters, as is NO_GROUP_MARK, so the columns after it line up.
// FlagsLine takes the first match, so the order here decides which group a cvar with several group
// bits shows.
constexpr FlagMark GROUP_MARKS[] = {
    {CVAR_SYSTEM, "^7SYS  "}, {CVAR_RENDERER, "^7RNDR "}, {CVAR_SOUND, "^7SND  "},
    {CVAR_GUI, "^7GUI  "},    {CVAR_GAME, "^7GAME "},     {CVAR_TOOL, "^7TOOL "},
};
constexpr const char* NO_GROUP_MARK = "^7     ";
// Unlike the groups, every entry gets its own column. Marks are three characters wide to match
// EMPTY_COLUMN; a mark of another width would shift the columns after it.
constexpr FlagMark COLUMN_MARKS[] = {
    {CVAR_USERINFO, "UI "}, {CVAR_SERVERINFO, "SI "}, {CVAR_STATIC, "ST "}, {CVAR_CHEAT, "CH "},
    {CVAR_INIT, "IN "},     {CVAR_ROM, "RO "},        {CVAR_ARCHIVE, "AR "}, {CVAR_MODIFIED, "MO "},
};
constexpr const char* EMPTY_COLUMN = "   ";

// The cast matters where char is signed: bytes above 127 would be negative there, compare below '
// ' and wrongly count as places to break.
bool IsColumnBreak(char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '/' || c == '\\';
}

void AppendRange(zkStr& out, const char* text, int from, int to) {
    for (int i = from; i < to; i++) {
        out += text[i];
    }
}

// Breaks the text where a line reaches the column width or at a line break:
// at the last blank, control character, ',', '/' or '\' of the line, which is
// dropped. A line without any such character breaks at the width and keeps
// every character.
zkStr DescriptionColumn(const char* text) {
    zkStr out;
    int lineStart = 0;
    int i = 0;
    for (; text[i] != '\0'; i++) {
        // The width test is made before the character at i is taken, so a line can hold the full
        // 44 characters, and a text of exactly 44 without line breaks is never split.
        if (i - lineStart < DESCRIPTION_WIDTH && text[i] != '\n') {
            continue;
        }
        // The search starts at i itself, so a line break ends the line right there. With 60
        // characters whose last blank before the limit is at index 40, the stop comes at i = 44,
        // the line takes 0 to 39 and the next starts at 41.
        int breakAt = i;
        while (breakAt > lineStart && !IsColumnBreak(text[breakAt])) {
            breakAt--;
        }
        if (IsColumnBreak(text[breakAt])) {
            AppendRange(out, text, lineStart, breakAt);
            lineStart = breakAt + 1;
        } else {
            // No break character was found, so i is at the width limit: 50 unbroken letters give a
            // line of 44 and one of 6. Both branches move lineStart forward, which guarantees that
            // the loop ends.
            AppendRange(out, text, lineStart, i);
            lineStart = i;
        }
        out += DESCRIPTION_INDENT;
        // The loop's i++ then resumes at lineStart, so characters carried over from the broken
        // line are counted towards the new one.
        i = lineStart - 1;
    }
    AppendRange(out, text, lineStart, i);
    return out;
}

// Tests the type bits in the same order as PrintType, so both listings agree on a cvar that
// carries more than one. No type bit means string.
const char* TypeMark(int flags) {
    if ((flags & CVAR_BOOL) != 0) {
        return "^5B ";
    }
    if ((flags & CVAR_INTEGER) != 0) {
        return "^2I ";
    }
    if ((flags & CVAR_FLOAT) != 0) {
        return "^1F ";
    }
    return "^7S ";
}

zkStr FlagsLine(int flags) {
    zkStr line = TypeMark(flags);
    const char* group = NO_GROUP_MARK;
    for (const FlagMark& mark : GROUP_MARKS) {
        if ((flags & mark.flag) != 0) {
            group = mark.mark;
            break;
        }
    }
    line += group;
    for (const FlagMark& mark : COLUMN_MARKS) {
        line += (flags & mark.flag) != 0 ? mark.mark : EMPTY_COLUMN;
    }
    return line;
}

void PrintType(const zkInternalCVar* cvar) {
    const int flags = cvar->GetFlags();
    // A cvar declared without a range has bounds 1 and -1, which fails this test; equal bounds
    // also count as no range.
    const bool hasRange = cvar->GetMaxValue() > cvar->GetMinValue();
    if ((flags & CVAR_BOOL) != 0) {
        common->Printf("%-32s ^5bool\n", cvar->GetName());
    } else if ((flags & CVAR_INTEGER) != 0) {
        if (hasRange) {
            common->Printf("%-32s ^2int ^7[%d, %d]\n", cvar->GetName(),
                           TruncateToInt(cvar->GetMinValue()),
                           TruncateToInt(cvar->GetMaxValue()));
        } else {
            common->Printf("%-32s ^2int\n", cvar->GetName());
        }
    } else if ((flags & CVAR_FLOAT) != 0) {
        if (hasRange) {
            common->Printf("%-32s ^1float ^7[%s, %s]\n", cvar->GetName(),
                           zkInternalCVar::FloatText(cvar->GetMinValue()).c_str(),
                           zkInternalCVar::FloatText(cvar->GetMaxValue()).c_str());
        } else {
            common->Printf("%-32s ^1float\n", cvar->GetName());
        }
    } else if (cvar->GetAllowedValues() != nullptr && cvar->GetAllowedValues()[0] != nullptr) {
        const char** values = cvar->GetAllowedValues();
        common->Printf("%-32s ^7string ^7[", cvar->GetName());
        common->Printf("^7%s", values[0]);
        for (int i = 1; values[i] != nullptr; i++) {
            common->Printf("^7, %s", values[i]);
        }
        common->Printf("^7]\n");
    } else {
        common->Printf("%-32s ^7string\n", cvar->GetName());
    }
}

// The list holds pointers and the sort passes pointers to its elements, hence the double
// indirection.
int CompareCVarNames(zkInternalCVar* const* a, zkInternalCVar* const* b) {
    return zkStr::CompareNoCase((*a)->GetName(), (*b)->GetName());
}

// The words after the command joined and stripped of every blank, so that a
// pattern the tokeniser split ("r_", "*") is whole again.
zkStr ListFilter(const zkCmdArgs& args, int start) {
    zkStr filter = args.Args(start, -1);
    filter.ReplaceAll(" ", "");
    return filter;
}

}  // namespace

void zkCVarSystemLocal::Toggle_f(const zkCmdArgs& args) {
    const int argc = args.Argc();
    if (argc < 2) {
        common->Printf("%s", TOGGLE_USAGE);
        return;
    }
    zkInternalCVar* cvar = commandTarget->FindInternal(args.Argv(1));
    if (cvar == nullptr) {
        common->Warning("Toggle_f: cvar \"%s\" not found", args.Argv(1));
        return;
    }
    if (argc > 3) {
        int next = 2;
        // Finds the current value among the words and picks the one after it. The last word is
        // left out of the search, so i + 1 stays in range, and a cvar holding the last word, or
        // none of them, goes to the first. With "toggle x a b c", b gives c and c gives a. A
        // repeated word is matched at its first place.
        for (int i = 2; i < argc - 1; i++) {
            if (zkStr::CompareNoCase(cvar->GetString(), args.Argv(i)) == 0) {
                next = i + 1;
                break;
            }
        }
        const zkStr text = args.Argv(next);
        common->Printf("set %s = %s\n", args.Argv(1), text.c_str());
        cvar->Set(text, false, false);
        return;
    }
    // The given value, or 1, applies only when the cvar is at zero; any other value goes to 0. So
    // "toggle x 5" takes 0 to 5, and both 5 and 3 to 0.
    float target = argc == 3 ? zkInternalCVar::TextToFloat(args.Argv(2)) : 1.0f;
    if (cvar->GetFloat() != 0.0f) {
        target = 0.0f;
    }
    // Printed before the set, so this is the requested value; the cvar's range may still clamp it.
    common->Printf("set %s = %f\n", args.Argv(1), target);
    cvar->Set(zkInternalCVar::FloatText(target), false, false);
}

// Shared by the set family. The words from the third on are joined into one value, so "set x a b"
// needs no quotes. Returns null when no name was given, so callers that add flags must test the
// result.
zkInternalCVar* zkCVarSystemLocal::SetFromCommand(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        return nullptr;
    }
    const zkStr value = args.Args(2, -1);
    return commandTarget->SetInternal(args.Argv(1), value, 0);
}

void zkCVarSystemLocal::Set_f(const zkCmdArgs& args) {
    SetFromCommand(args);
}

// The added flags go on top of those the cvar has. The archive bit means the cvar is also saved in
// the configuration file, as with SetU_f but not SetT_f.
void zkCVarSystemLocal::SetS_f(const zkCmdArgs& args) {
    if (zkInternalCVar* cvar = SetFromCommand(args)) {
        cvar->AddFlagsKeepingCheat(CVAR_SERVERINFO | CVAR_ARCHIVE);
    }
}

void zkCVarSystemLocal::SetU_f(const zkCmdArgs& args) {
    if (zkInternalCVar* cvar = SetFromCommand(args)) {
        cvar->AddFlagsKeepingCheat(CVAR_USERINFO | CVAR_ARCHIVE);
    }
}

void zkCVarSystemLocal::SetT_f(const zkCmdArgs& args) {
    if (zkInternalCVar* cvar = SetFromCommand(args)) {
        cvar->AddFlagsKeepingCheat(CVAR_TOOL);
    }
}

// Adds no flag: a name set this way before its declaration stays a plain
// (cheat) cvar until the declaration brings its own flags.
void zkCVarSystemLocal::SetA_f(const zkCmdArgs& args) {
    SetFromCommand(args);
}

void zkCVarSystemLocal::Reset_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("usage: reset <variable>\n");
        return;
    }
    if (zkInternalCVar* cvar = commandTarget->FindInternal(args.Argv(1))) {
        cvar->Reset();
    }
}

void zkCVarSystemLocal::List_f(const zkCmdArgs& args) {
    commandTarget->ListCvars(args);
}

void zkCVarSystemLocal::Restart_f(const zkCmdArgs&) {
    commandTarget->Restart();
}

void zkCVarSystemLocal::ListCvars(const zkCmdArgs& args) const {
    ListMode mode = ListMode::Values;
    int filterStart = 1;
    // The tokeniser splits "-type" into "-" and "type", so the switch takes two words and the
    // filter starts at the third: "listCvars -type r_*" filters by "r_*". An unknown switch word
    // leaves the mode and start alone, so "-foo" as a whole becomes the filter.
    if (zkStr::Compare(args.Argv(1), "-") == 0 || zkStr::Compare(args.Argv(1), "/") == 0) {
        const char* word = args.Argv(2);
        if (zkStr::CompareNoCase(word, "help") == 0 || zkStr::CompareNoCase(word, "?") == 0) {
            mode = ListMode::Descriptions;
        } else if (zkStr::CompareNoCase(word, "type") == 0 || zkStr::CompareNoCase(word, "range") == 0) {
            mode = ListMode::Types;
        } else if (zkStr::CompareNoCase(word, "flags") == 0) {
            mode = ListMode::Flags;
        }
        if (mode != ListMode::Values) {
            filterStart = 3;
        }
    }
    const zkStr filter = ListFilter(args, filterStart);

    // A separate list is sorted because cvarHash refers to cvars by their index in the main list;
    // sorting that one would break the lookups.
    zkList<zkInternalCVar*> listed;
    for (int i = 0; i < cvars.Num(); i++) {
        if (filter.Length() == 0 || zkStr::MatchWildcard(filter, cvars[i]->GetName(), false)) {
            listed.Append(cvars[i]);
        }
    }
    listed.Sort(CompareCVarNames);

    for (int i = 0; i < listed.Num(); i++) {
        const zkInternalCVar* cvar = listed[i];
        switch (mode) {
            case ListMode::Values:
                common->Printf("%-32s ^7\"%s\"\n", cvar->GetName(), Shown(cvar, cvar->GetString()));
                break;
            case ListMode::Descriptions:
                common->Printf("%-32s ^7%s\n", cvar->GetName(), DescriptionColumn(cvar->GetDescription()).c_str());
                break;
            case ListMode::Types:
                PrintType(cvar);
                break;
            case ListMode::Flags:
                common->Printf("%-32s %s\n", cvar->GetName(), FlagsLine(cvar->GetFlags()).c_str());
                break;
        }
    }
    common->Printf("\n%i cvars listed\n\n", listed.Num());
    common->Printf("%s", LIST_USAGE);
}

void zkCVarSystemLocal::Restart() {
    // Write-protected and read-only cvars are kept as they are, cvars declared in code return to
    // their reset value, and those made at run time are deleted. The loop header has no increment
    // because a removal moves the next cvar into slot i: after deleting index 4, the former 5 is
    // examined at 4.
    for (int i = 0; i < cvars.Num();) {
        zkInternalCVar* cvar = cvars[i];
        const int flags = cvar->GetFlags();
        if ((flags & (CVAR_INIT | CVAR_ROM)) != 0) {
            i++;
        } else if ((flags & CVAR_STATIC) != 0) {
            cvar->Reset();
            i++;
        } else {
            // The hash entry goes first, while the name can still be read and i is still this
            // cvar's index. After the delete, any pointer kept to this record is invalid.
            cvarHash.RemoveIndex(zkStr::HashNoCase(cvar->GetName()), i);
            cvars.RemoveIndex(i);
            delete cvar;
        }
    }
}
