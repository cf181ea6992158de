/*
 * Keeps the working state of a cvar: its text, the numbers parsed from it, its default, range,
 * accepted values and flags. The Store methods go through Set, which applies the session and
 * write-protection rules, has UpdateValue parse and normalise the text, then reports the flags to
 * the owner. A cvar can exist by name before it is declared; UpdateFromDeclaration then merges the
 * declaration in and keeps the current value. SyncTexts must follow a change to the strings,
 * because the inherited text pointers point into them.
 */
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "baselib/math/Math.h"
#include "framework/CVarSystemLocal.h"
#include "framework/Common.h"
#include "framework/SessionState.h"

namespace {

// Any of these makes a cvar no cheat; every other cvar is one.
constexpr int NOT_CHEAT_FLAGS = CVAR_NOCHEAT | CVAR_INIT | CVAR_ROM | CVAR_ARCHIVE | CVAR_USERINFO |
                                CVAR_SERVERINFO | CVAR_NETWORKSYNC;
// Pins the combined bits, so renumbering a flag stops the build instead of quietly changing which
// cvars count as cheats.
static_assert(NOT_CHEAT_FLAGS == 0x3CE00);

constexpr int TYPE_FLAGS = CVAR_BOOL | CVAR_INTEGER | CVAR_FLOAT;

// Plain strings shorter than this also carry their numeric value.
constexpr int MAX_NUMERIC_STRING_LENGTH = 32;

// Changes of these two are logged: they drive the one-shot diagnostic screenshot.
constexpr const char* LOGGED_CVARS[] = {"g_autoScreenshot", "com_autoScreenshot"};

// The entry of an allowed-values list the text names: an entry equal to it
// in any letter case, else an entry number ("3" selects the fourth entry),
// else the first entry.
int AllowedValueIndex(const char* const* allowed, const char* text) {
    // When no entry matches, count ends as the list length and bounds the entry number below.
    int count = 0;
    for (; allowed[count] != nullptr; count++) {
        if (zkStr::CompareNoCase(text, allowed[count]) == 0) {
            return count;
        }
    }
    // Text with a dot is not taken as an entry number, so "1.5" selects the first entry.
    if (text[0] == '\0' || !zkStr::IsNumeric(text) || std::strchr(text, '.') != nullptr) {
        return 0;
    }
    const int number = zkStr::ToInt(text);
    return number >= 0 && number < count ? number : 0;
}

bool IsLoggedCVar(const char* name) {
    for (const char* logged : LOGGED_CVARS) {
        if (zkStr::CompareNoCase(name, logged) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The flags, range and allowed values must be in place before UpdateValue, which reads them to
// parse the text.
zkInternalCVar::zkInternalCVar(zkCVarSystemLocal* owner, const zkCVar& declared) : owner(owner) {
    nameText = declared.GetName();
    valueText = declared.GetString();
    defaultText = declared.GetString();
    descriptionText = declared.GetDescription();
    flags = declared.GetFlags() | CVAR_MODIFIED;
    minValue = declared.GetMinValue();
    maxValue = declared.GetMaxValue();
    CopyAllowedValues(declared.GetAllowedValues());
    completion = declared.GetCompletion();
    internal = this;
    SyncTexts();
    UpdateValue();
    UpdateCheat();
}

// The first value doubles as the default until a static declaration replaces it.
zkInternalCVar::zkInternalCVar(zkCVarSystemLocal* owner, const char* newName, const char* newValue, int newFlags)
    : owner(owner) {
    nameText = newName;
    valueText = newValue;
    defaultText = newValue;
    flags = newFlags | CVAR_MODIFIED;
    internal = this;
    SyncTexts();
    UpdateValue();
    UpdateCheat();
}

zkInternalCVar::~zkInternalCVar() {
    FreeAllowedValues();
}

// "nan" is no number: it reads as 0, like any word, so that it cannot slip
// past a range (every comparison with it is false) into code that reads the cvar.
float zkInternalCVar::TextToFloat(const char* text) {
    const float number = std::strtof(text, nullptr);
    return std::isnan(number) ? 0.0f : number;
}

// "%f" gives six decimals, then the padding goes: 0.5 prints as "0.500000" and becomes "0.5"; 10
// becomes "10." and then "10". The dot stops the first trim from eating the zeros of whole
// numbers.
zkStr zkInternalCVar::FloatText(float number) {
    zkStr text;
    zkStr::FormatTo(text, "%f", number);
    text.TrimTrailingChar('0');
    text.TrimTrailingChar('.');
    return text;
}

void zkInternalCVar::SyncTexts() {
    name = nameText.c_str();
    value = valueText.c_str();
    description = descriptionText.c_str();
}

// Makes a deep, null-terminated copy, so the cvar owns both the array and its strings. A null list
// leaves the cvar without one.
void zkInternalCVar::CopyAllowedValues(const char** values) {
    FreeAllowedValues();
    if (values == nullptr) {
        return;
    }
    int count = 0;
    while (values[count] != nullptr) {
        count++;
    }
    const char** copy = new const char*[count + 1];
    for (int i = 0; i < count; i++) {
        const size_t length = std::strlen(values[i]);
        char* text = new char[length + 1];
        std::memcpy(text, values[i], length + 1);
        copy[i] = text;
    }
    copy[count] = nullptr;
    allowedValues = copy;
}

void zkInternalCVar::FreeAllowedValues() {
    if (allowedValues == nullptr) {
        return;
    }
    for (int i = 0; allowedValues[i] != nullptr; i++) {
        delete[] allowedValues[i];
    }
    delete[] allowedValues;
    allowedValues = nullptr;
}

// The cheat bit is derived from the other flags and overrides whatever a declaration said, so this
// must run again whenever flags are added.
void zkInternalCVar::UpdateCheat() {
    if ((flags & NOT_CHEAT_FLAGS) != 0) {
        flags &= ~CVAR_CHEAT;
    } else {
        flags |= CVAR_CHEAT;
    }
}

// The first type flag found decides the parsing, in the order bool, integer, float; an untyped
// cvar uses its allowed values or, failing that, plain text. A range applies only to integers and
// floats, and equal bounds mean there is none.
void zkInternalCVar::UpdateValue() {
    const bool hasRange = maxValue > minValue;
    bool clamped = false;
    if ((flags & CVAR_BOOL) != 0) {
        parsedInt = zkStr::ToInt(valueText) != 0 ? 1 : 0;
        parsedFloat = static_cast<float>(parsedInt);
        // Any text but "0" or "1" is rewritten, so "5" is stored as "1".
        if (zkStr::CompareNoCase(valueText, "0") != 0 && zkStr::CompareNoCase(valueText, "1") != 0) {
            valueText = parsedInt != 0 ? "1" : "0";
        }
    } else if ((flags & CVAR_INTEGER) != 0) {
        parsedInt = zkStr::ToInt(valueText);
        if (hasRange && parsedInt < minValue) {
            parsedInt = TruncateToInt(minValue);
            clamped = true;
        } else if (hasRange && parsedInt > maxValue) {
            parsedInt = TruncateToInt(maxValue);
            clamped = true;
        }
        // The text is rewritten to agree with the number: with a range of 0 to 1, "3" is clamped
        // and stored as "1".
        if (clamped || !zkStr::IsNumeric(valueText) || zkStr::FindChar(valueText, '.', 0) >= 0) {
            zkStr::FormatTo(valueText, "%d", parsedInt);
        }
        parsedFloat = static_cast<float>(parsedInt);
    } else if ((flags & CVAR_FLOAT) != 0) {
        parsedFloat = TextToFloat(valueText);
        if (hasRange && parsedFloat < minValue) {
            parsedFloat = minValue;
            clamped = true;
        } else if (hasRange && parsedFloat > maxValue) {
            parsedFloat = maxValue;
            clamped = true;
        }
        // In-range numeric text stays as typed, so "0.50" keeps its zero, while "50" against a
        // maximum of 10 becomes "10".
        if (clamped || !zkStr::IsNumeric(valueText)) {
            valueText = FloatText(parsedFloat);
        }
        parsedInt = TruncateToInt(parsedFloat);
    } else if (allowedValues != nullptr && allowedValues[0] != nullptr) {
        // The number is the entry's index, and the text takes the list's own spelling.
        parsedInt = AllowedValueIndex(allowedValues, valueText);
        valueText = allowedValues[parsedInt];
        parsedFloat = static_cast<float>(parsedInt);
    } else if (valueText.Length() < MAX_NUMERIC_STRING_LENGTH) {
        parsedFloat = TextToFloat(valueText);
        parsedInt = TruncateToInt(parsedFloat);
    } else {
        parsedFloat = 0.0f;
        parsedInt = 0;
    }
    SyncTexts();
}

// The force argument lifts only the read-only and write-protected checks; the multiplayer checks
// are lifted by fromServer alone. Null text selects the default.
void zkInternalCVar::Set(const char* text, bool force, bool fromServer) {
    if (IsLoggedCVar(nameText)) {
        common->Printf("CVar change: %s -> %s (fromServer=%d, force=%d, flags=0x%x)\n", nameText.c_str(),
                       text != nullptr ? text : "<null>", fromServer ? 1 : 0, force ? 1 : 0, flags);
    }
    if (!fromServer && sessionState != nullptr && sessionState->IsMultiplayer()) {
        if ((flags & CVAR_NETWORKSYNC) != 0 && sessionState->IsAsyncClientActive()) {
            common->Printf("%s is a synced over the network and cannot be changed on a multiplayer client.\n",
                           nameText.c_str());
            return;
        }
        if ((flags & CVAR_CHEAT) != 0 && CheatsForbiddenInMultiplayer()) {
            common->Printf("%s cannot be changed in multiplayer.\n", nameText.c_str());
            return;
        }
    }
    if (text == nullptr) {
        text = defaultText;
    }
    if (!force) {
        if ((flags & CVAR_ROM) != 0) {
            common->Printf("%s is read only.\n", nameText.c_str());
            return;
        }
        if ((flags & CVAR_INIT) != 0) {
            common->Printf("%s is write protected.\n", nameText.c_str());
            return;
        }
    }
    // A change of letter case alone is ignored. The comparison is with the normalised text, before
    // the new text is parsed.
    if (zkStr::CompareNoCase(text, valueText) == 0) {
        return;
    }
    valueText = text;
    UpdateValue();
    flags |= CVAR_MODIFIED;
    owner->SetModifiedFlags(flags);
}

// Bypasses Set, so none of its checks apply; UpdateValue still normalises the default and
// refreshes the text pointers.
void zkInternalCVar::Reset() {
    valueText = defaultText;
    UpdateValue();
}

void zkInternalCVar::AddFlags(int added) {
    flags |= added;
    UpdateCheat();
}

void zkInternalCVar::UpdateFromDeclaration(const zkCVar& declared) {
    const int declaredFlags = declared.GetFlags();
    const char* declaredText = declared.GetString();
    if ((declaredFlags & CVAR_STATIC) != 0) {
        // Conflicts are reported only between two static declarations; a cvar first created by
        // name has no declared type or range to contradict.
        if ((flags & CVAR_STATIC) != 0) {
            if (zkStr::CompareNoCase(defaultText, declaredText) != 0) {
                common->Warning("CVar '%s' declared multiple times with different initial value", nameText.c_str());
            }
            if ((flags & TYPE_FLAGS) != (declaredFlags & TYPE_FLAGS)) {
                common->Warning("CVar '%s' declared multiple times with different type", nameText.c_str());
            }
            if (minValue != declared.GetMinValue() || maxValue != declared.GetMaxValue()) {
                common->Warning("CVar '%s' declared multiple times with different minimum/maximum",
                                nameText.c_str());
            }
        }
        defaultText = declaredText;
        descriptionText = declared.GetDescription();
        minValue = declared.GetMinValue();
        maxValue = declared.GetMaxValue();
        CopyAllowedValues(declared.GetAllowedValues());
        completion = declared.GetCompletion();
        // The declared type and range must apply to the kept value, so the
        // flags join before it is parsed again.
        flags |= declaredFlags;
        // A value of "5" set before a bool declaration becomes "1" here.
        UpdateValue();
        owner->SetModifiedFlags(declaredFlags);
    }
    AddFlags(declaredFlags);
    // A static declaration has already made both texts equal, so the warning below can come only
    // from a non-static one, which fills an empty default but never replaces another.
    if (defaultText.Length() == 0) {
        defaultText = declaredText;
    } else if (declaredText[0] != '\0' && zkStr::Compare(declaredText, defaultText) != 0) {
        common->Warning("cvar \"%s\" given initial values: \"%s\" and \"%s\"\n", nameText.c_str(),
                        defaultText.c_str(), declaredText);
    }
    SyncTexts();
}

// Forced, so code may write read-only and init cvars, yet the multiplayer checks still hold.
void zkInternalCVar::StoreString(const char* text) {
    Set(text, true, false);
}

void zkInternalCVar::StoreBool(bool on) {
    Set(on ? "1" : "0", true, false);
}

void zkInternalCVar::StoreInteger(int number) {
    Set(FormatTemp("%d", number), true, false);
}

// FloatText limits the stored value to six decimals.
void zkInternalCVar::StoreFloat(float number) {
    Set(FloatText(number), true, false);
}

// Marked as coming from the server, so a multiplayer client accepts synced and cheat cvars it
// could not change itself.
void zkInternalCVar::ServerStoreString(const char* text) {
    Set(text, true, true);
}
