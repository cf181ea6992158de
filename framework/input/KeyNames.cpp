/*
 * Translates key names to numbers and back through one table that is built on first use and then
 * only read. Both directions scan it from the top, so where rows share a number the earliest gives
 * the name, while each of their names still finds the number. Characters and hexadecimal codes are
 * handled outside the table, and names made for them go into one shared buffer.
 */
#include "framework/input/KeyNames.h"

#include <cstring>

#include "baselib/text/LangDict.h"
#include "baselib/text/Str.h"
#include "framework/Common.h"
#include "framework/input/KeyNumbers.h"

namespace {

// Exactly what the constructor adds: 85 rows through JOY32, 16 AUX, 13 keypad and 8 more. Add does
// not test the index, so a new row needs this raised with it.
constexpr int KEY_NAME_ROWS = 122;
constexpr int NAME_SIZE = 16;
constexpr int ID_SIZE = 16;
// Keys 33-126 name themselves except these, which would break a quoted
// configuration line or a command line.
constexpr int DOUBLE_QUOTE = '"';
constexpr int APOSTROPHE = '\'';
constexpr int SEMICOLON = ';';
constexpr int FIRST_PRINTABLE = 33;
constexpr int LAST_PRINTABLE = 126;
// Without a row, localised names of the upper half are the character itself.
constexpr int FIRST_LOCALIZED_CHARACTER = 161;
constexpr int HEX_NAME_LENGTH = 4;
constexpr int GENERATED_NAME_SIZE = 8;

// Storage for the text that the public rows point into. Those pointers refer to the same table
// object, so a copied table would still point into the original.
struct zkOwnedRow {
    char name[NAME_SIZE];
    char id[ID_SIZE];
};

class zkKeyNameTable {
public:
    zkKeyNameTable() {
        // Left column of the table, then the right one: this order decides
        // which name a number is written back with.
        Add("TAB", K_TAB, 7018);
        Add("ENTER", K_ENTER, 7019);
        Add("ESCAPE", K_ESCAPE, 7020);
        Add("SPACE", K_SPACE, 7021);
        Add("BACKSPACE", K_BACKSPACE, 7022);
        Add("UPARROW", K_UPARROW, 7023);
        Add("DOWNARROW", K_DOWNARROW, 7024);
        Add("LEFTARROW", K_LEFTARROW, 7025);
        Add("RIGHTARROW", K_RIGHTARROW, 7026);
        Add("ALT", K_ALT, 7027);
        Add("RIGHTALT", K_RIGHTALT, 7027);
        Add("LEFTALT", K_ALT, 7027);
        Add("CTRL", K_CTRL, 7028);
        Add("LEFTCTRL", K_CTRL, 7028);
        Add("RIGHTCTRL", K_CTRL, 7028);
        Add("SHIFT", K_SHIFT, 7029);
        Add("LEFTSHIFT", K_SHIFT, 7029);
        Add("RIGHTSHIFT", K_SHIFT, 7029);
        Add("LWIN", K_LWIN, 7030);
        Add("RWIN", K_RWIN, 7031);
        Add("MENU", K_MENU, 7032);
        Add("COMMAND", K_COMMAND, 7033);
        Add("CAPSLOCK", K_CAPSLOCK, 7034);
        Add("SCROLL", K_SCROLL, 7035);
        Add("PRINTSCREEN", K_PRINTSCREEN, 7179);
        AddRun("F", 1, 12, K_F1, 7036);
        Add("INS", K_INS, 7048);
        Add("DEL", K_DEL, 7049);
        Add("PGDN", K_PGDN, 7050);
        Add("PGUP", K_PGUP, 7051);
        Add("HOME", K_HOME, 7052);
        Add("END", K_END, 7053);
        AddRun("MOUSE", 1, 8, K_MOUSE1, 7054);
        Add("MWHEELUP", K_MWHEELUP, 7131);
        Add("MWHEELDOWN", K_MWHEELDOWN, 7132);
        AddRun("JOY", 1, 27, K_JOY1, 7062);
        // JOY1 to JOY27 end at 223 and 224 is skipped, so a second run starts at 225. The string
        // numbers have no gap: 7062 + 27 is 7089.
        AddRun("JOY", 28, 5, K_JOY28, 7089);
        // The AUX numbers are scattered, so each is a run of one: i = 1 gives AUX2, key 233,
        // string 7095.
        for (int i = 0; i < AUX_KEY_COUNT; i++) {
            AddRun("AUX", i + 1, 1, AUX_KEYS[i], 7094 + i);
        }
        static const char* const KEYPAD[] = {
            "KP_HOME", "KP_UPARROW", "KP_PGUP", "KP_LEFTARROW", "KP_5", "KP_RIGHTARROW", "KP_END",
            "KP_DOWNARROW", "KP_PGDN", "KP_ENTER", "KP_INS", "KP_DEL", "KP_SLASH",
        };
        // Relies on the names standing in the order of the consecutive numbers 165 to 177;
        // KP_SLASH, at i = 12, gets 177 and string 7122.
        for (int i = 0; i < static_cast<int>(sizeof(KEYPAD) / sizeof(KEYPAD[0])); i++) {
            Add(KEYPAD[i], K_KP_HOME + i, 7110 + i);
        }
        Add("KP_MINUS", K_KP_MINUS, 7123);
        Add("KP_PLUS", K_KP_PLUS, 7124);
        Add("KP_NUMLOCK", K_KP_NUMLOCK, 7125);
        Add("KP_STAR", K_KP_STAR, 7126);
        Add("KP_EQUALS", K_KP_EQUALS, 7127);
        Add("PAUSE", K_PAUSE, 7128);
        Add("SEMICOLON", SEMICOLON, 7129);
        Add("APOSTROPHE", APOSTROPHE, 7130);
    }

    int Count() const { return count; }
    const keyNameEntry_t& At(int index) const { return rows[index]; }

private:
    // Copies the name, because AddRun passes a local buffer that is gone after each pass. String
    // number 7018 becomes "#str_07018".
    void Add(const char* name, int key, int stringNumber) {
        zkStr::Copynz(owned[count].name, name, NAME_SIZE);
        zkStr::snPrintf(owned[count].id, ID_SIZE, "#str_%05d", stringNumber);
        rows[count] = {owned[count].name, key, owned[count].id};
        count++;
    }
    void AddRun(const char* prefix, int firstIndex, int length, int firstKey, int firstId) {
        for (int i = 0; i < length; i++) {
            char name[NAME_SIZE];
            zkStr::snPrintf(name, NAME_SIZE, "%s%d", prefix, firstIndex + i);
            Add(name, firstKey + i, firstId + i);
        }
    }

    keyNameEntry_t rows[KEY_NAME_ROWS] = {};
    zkOwnedRow owned[KEY_NAME_ROWS] = {};
    int count = 0;
};

// A function-local static is built on the first call, so even a caller running during static
// initialisation finds a filled table.
const zkKeyNameTable& Table() {
    static const zkKeyNameTable table;
    return table;
}

char generatedName[GENERATED_NAME_SIZE];

// Takes lower-case digits only, which is what the "0x%02x" in KeyName writes.
int HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return 0;
}

const keyNameEntry_t* FirstRowForKey(int key) {
    for (int i = 0; i < Table().Count(); i++) {
        if (Table().At(i).key == key) {
            return &Table().At(i);
        }
    }
    return nullptr;
}

}  // namespace

int KeyNameCount() {
    return Table().Count();
}

// The index is not checked: it must be from 0 to KeyNameCount() - 1.
const keyNameEntry_t& KeyNameAt(int index) {
    return Table().At(index);
}

int KeyNumberForName(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        return -1;
    }
    if (name[1] == '\0') {
        // Without the cast, a character above 127 would come out negative where char is signed.
        return static_cast<unsigned char>(name[0]);
    }
    if (std::strlen(name) == static_cast<size_t>(HEX_NAME_LENGTH) && name[0] == '0' && name[1] == 'x') {
        return HexDigitValue(name[2]) * 16 + HexDigitValue(name[3]);
    }
    for (int i = 0; i < Table().Count(); i++) {
        if (zkStr::CompareNoCase(Table().At(i).name, name) == 0) {
            return Table().At(i).key;
        }
    }
    return -1;
}

const char* KeyName(int key, bool localized) {
    if (key == -1) {
        return "<KEY NOT FOUND>";
    }
    if (key > KEY_NUMBER_COUNT - 1) {
        return "<OUT OF RANGE>";
    }
    // The excluded characters fall through: 39 and 59 find their rows, while 34 has none and ends
    // as "0x22", which KeyNumberForName reads back as 2 * 16 + 2 = 34.
    if (key >= FIRST_PRINTABLE && key <= LAST_PRINTABLE && key != DOUBLE_QUOTE && key != APOSTROPHE &&
        key != SEMICOLON) {
        generatedName[0] = static_cast<char>(key);
        generatedName[1] = '\0';
        return generatedName;
    }
    const keyNameEntry_t* row = FirstRowForKey(key);
    if (row != nullptr) {
        // KeyNumberForName does not search translated text, so a name meant to be read back needs
        // localized false.
        if (localized && row->localizationId[0] == '#') {
            return common->GetLanguageDict().GetString(row->localizationId);
        }
        return row->name;
    }
    // Must follow the table search, or MOUSE1 (187) would show as a character. Key 161 has no row:
    // it is a character here, but "0xa1" when not localized.
    if (localized && key >= FIRST_LOCALIZED_CHARACTER) {
        generatedName[0] = static_cast<char>(key);
        generatedName[1] = '\0';
        return generatedName;
    }
    zkStr::snPrintf(generatedName, GENERATED_NAME_SIZE, "0x%02x", key & 0xff);
    return generatedName;
}
