#ifndef FRAMEWORK_INPUT_KEYNAMES_H
#define FRAMEWORK_INPUT_KEYNAMES_H

// Key names and numbers for the console, the configuration file and the
// menus. Names of keys without a printable character come from one table,
// searched in a fixed order: several names may share a number (LEFTALT and
// ALT), and a number is always written back by its first name.

struct keyNameEntry_t {
    const char* name;
    int key;
    const char* localizationId;   // language-table identifier of the localised name
};

// -1 for null or ""; a single character is its own code (so "A" is 65, not
// the key of the letter a); "0x" and two hexadecimal digits is that number
// (only 0-9 and a-f count, any other character counts as 0); otherwise the
// first table row with the name, compared without case; else -1.
int KeyNumberForName(const char* name);
// "<KEY NOT FOUND>" for -1, "<OUT OF RANGE>" above 255. Generated names
// ("0x22", single characters) share one static buffer that the next call
// overwrites.
const char* KeyName(int key, bool localized);

// The table in search order.
int KeyNameCount();
const keyNameEntry_t& KeyNameAt(int index);

#endif
