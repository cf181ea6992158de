// Precaching what spawn dictionaries name, the shake sounds of a release
// build and the developer's Ogg conversion batch.

#include <cstring>

#include "baselib/core/SizeUnits.h"
#include "baselib/file/File.h"
#include "collision/CollisionModel.h"
#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/gamesys/Utils.h"
#include "game/EngineAccess.h"
#include "ui/UserInterface.h"

namespace {
constexpr const char* BATCH_FILE = "makeogg.bat";

bool MakingBuild() { return cvarSystem->GetBool("com_makingBuild"); }

// The gui walk matches on the prefix "gui" alone, so it also meets these keys, whose values must
// not be loaded as GUIs. The first two names must match in full, while gui_parm matches as a
// prefix: gui_parm1 is excluded, gui_inventory2 is not.
bool IsExcludedGuiKey(const char* key) {
    return zkStr::CompareNoCase(key, "gui_noninteractive") == 0 || zkStr::CompareNoCase(key, "gui_inventory") == 0 ||
           zkStr::CompareNoCaseN(key, "gui_parm", static_cast<int>(strlen("gui_parm"))) == 0;
}

// The particle system a smoke key names: the value cut before its first '-' unless that leads.
zkStr SmokeParticleName(const char* value) {
    const char* dash = strchr(value, '-');
    zkStr name;
    // For "smoke-10" the dash is at index 5, so five characters are copied and the name is
    // "smoke". A leading dash switches the cut off altogether, so "-a-b" is kept whole, later dash
    // included.
    for (const char* c = value; *c != '\0' && (dash == nullptr || dash == value || c < dash); c++) {
        name += *c;
    }
    return name;
}

// The sound lists hold names in this form, so that folder tests such as "/weapons/" and the
// duplicate checks work whichever slash a sound shader used.
zkStr ForwardSlashes(const char* name) {
    zkStr out = name;
    for (int i = 0; i < out.Length(); i++) {
        if (out[i] == '\\') {
            out[i] = '/';
        }
    }
    return out;
}

// Meant for text written to the batch only; the file system is still asked with the forward-slash
// name.
zkStr BackSlashes(const char* name) {
    zkStr out = name;
    for (int i = 0; i < out.Length(); i++) {
        if (out[i] == '/') {
            out[i] = '\\';
        }
    }
    return out;
}

// Tries the comparison at each position of the text. An empty text gives false even for an empty
// part, because the loop body never runs.
bool ContainsNoCase(const char* text, const char* part) {
    const int partLength = static_cast<int>(strlen(part));
    for (const char* c = text; *c != '\0'; c++) {
        if (zkStr::CompareNoCaseN(c, part, partLength) == 0) {
            return true;
        }
    }
    return false;
}

// The scan keeps the order of first appearance, which is also the order of the lines in the batch.
// It makes filling a list quadratic in its length.
void AppendUnique(zkList<zkStr>& list, const zkStr& name) {
    for (int i = 0; i < list.Num(); i++) {
        if (list[i] == name) {
            return;
        }
    }
    list.Append(name);
}

// Compares by path, unlike the plain equality of AppendUnique; WriteOggBatch uses it to keep shake
// sounds out of the conversion list.
bool ContainsPath(const zkList<zkStr>& list, const zkStr& name) {
    for (int i = 0; i < list.Num(); i++) {
        if (zkStr::ComparePath(list[i].c_str(), name.c_str()) == 0) {
            return true;
        }
    }
    return false;
}

bool IsOggName(const zkStr& name) {
    constexpr int EXTENSION_LENGTH = 4;
    // The tail of "a.ogg" starts at index 1. A name of four characters or fewer is compared whole,
    // so the pointer never moves in front of the string.
    const char* tail = name.Length() > EXTENSION_LENGTH ? name.c_str() + name.Length() - EXTENSION_LENGTH : name.c_str();
    return zkStr::CompareNoCase(tail, ".ogg") == 0;
}

// Sounds that stay uncompressed: weapons, lights, monster fire, footsteps and pain.
bool IsSkippedSound(const zkStr& name) {
    // A monster sound counts only if "fire" occurs as well. Each part may match anywhere in the
    // path, folder names included.
    return ContainsNoCase(name, "/weapons/") || ContainsNoCase(name, "/lights/") ||
           (ContainsNoCase(name, "/monsters/") && ContainsNoCase(name, "fire")) || ContainsNoCase(name, "foot") ||
           ContainsNoCase(name, "pain");
}

// Writes one list's lines and its total; the total is a 32-bit sum, as the batch always showed it.
void WriteSizedList(zkFile* file, const zkList<zkStr>& list, const char* what) {
    int total = 0;
    for (int i = 0; i < list.Num(); i++) {
        const int length = fileSystem->ReadFile(list[i].c_str(), nullptr, nullptr);
        total += length;
        // A negative length means the file could not be read and is printed undivided; after the
        // division, -1 would show as 0 kB and look like a tiny file.
        file->Printf("echo \"%s\" (%d kB)\n", BackSlashes(list[i].c_str()).c_str(),
                     length < 0 ? length : length / BYTES_PER_KB);
    }
    // Bytes are summed before the division, so the total can exceed the sum of the lines above it:
    // two files of one and a half kB print 1 kB each but 3 kB in total.
    file->Printf("echo %d kB in %s\n\n\n", total / BYTES_PER_KB, what);
}
}  // namespace

// A null dictionary is the signal that a build run has named everything: the batch is written from
// what earlier calls collected. For a real dictionary, shake sounds are gathered first and then
// the media named by its keys are looked up.
void zkGameLocal::PrecacheDictMedia(const zkDict* dict) {
    if (dict == nullptr) {
        if (MakingBuild()) {
            WriteOggBatch();
        }
        return;
    }
    if (MakingBuild()) {
        CollectShakeSounds(dict);
    }
    // Any one of the three settings is enough to go on, so a build run loads the media even with
    // both cvars off.
    if (!com_precache.GetBool() && !sys_forceCache.GetBool() && !MakingBuild()) {
        return;
    }

    // Each walk visits the pairs whose key starts with the prefix and whose value is not empty.
    auto walk = [dict](const char* prefix, auto&& visit) {
        // Passing the last pair back resumes the search behind it, so keys that share a prefix,
        // such as snd_a and snd_b, are all visited.
        for (const zkDictPair* kv = dict->MatchPrefix(prefix); kv != nullptr; kv = dict->MatchPrefix(prefix, kv)) {
            if (kv->GetValue()[0] != '\0') {
                visit(kv);
            }
        }
    };
    // The value may name a model definition or a model itself. The false asks for no default
    // definition, so null really means that none exists, and the value is then loaded as a render
    // model and, if there is a manager for it, as a collision model.
    walk("model", [](const zkDictPair* kv) {
        declManager->DeclShowPrintf("Precaching model %s\n", kv->GetValue());
        if (declManager->FindType(DECL_MODELDEF, kv->GetValue(), false) == nullptr) {
            FindRenderModel(kv->GetValue());
            if (collisionModelManager != nullptr) {
                collisionModelManager->LoadModel(nullptr, kv->GetValue(), true);
            }
        }
    });
    // Read by its full name because s_shader does not begin with "snd" and the walk below would
    // miss it.
    if (const char* shader = dict->GetString("s_shader"); shader[0] != '\0') {
        declManager->FindType(DECL_SOUND, shader);
    }
    walk("snd", [](const zkDictPair* kv) { declManager->FindType(DECL_SOUND, kv->GetValue()); });
    walk("gui", [](const zkDictPair* kv) {
        if (!IsExcludedGuiKey(kv->GetKey())) {
            declManager->DeclShowPrintf("Precaching gui %s\n", kv->GetValue());
            if (userInterfaceManager != nullptr) {
                userInterfaceManager->FindGui(kv->GetValue(), true, false, false);
            }
        }
    });
    if (const char* texture = dict->GetString("texture"); texture[0] != '\0') {
        declManager->FindType(DECL_MATERIAL, texture);
    }
    walk("mtr", [](const zkDictPair* kv) {
        // One value can name several materials separated by commas: "a,b" looks up b first and
        // then a.
        zkList<zkStr> pieces;
        wqUtils::SplitString(kv->GetValue(), pieces, ',');
        for (int i = pieces.Num() - 1; i >= 0; i--) {
            declManager->FindType(DECL_MATERIAL, pieces[i].c_str());
        }
    });
    walk("inv_icon", [](const zkDictPair* kv) { declManager->FindType(DECL_MATERIAL, kv->GetValue()); });
    walk("fx", [](const zkDictPair* kv) {
        declManager->DeclShowPrintf("Precaching fx %s\n", kv->GetValue());
        declManager->FindType(DECL_FX, kv->GetValue());
    });
    walk("smoke", [](const zkDictPair* kv) {
        declManager->FindType(DECL_PARTICLE, SmokeParticleName(kv->GetValue()).c_str());
    });
    walk("skin", [](const zkDictPair* kv) {
        declManager->DeclShowPrintf("Precaching skin %s\n", kv->GetValue());
        declManager->FindType(DECL_SKIN, kv->GetValue());
    });
    // FindEntityDef tries the multiplayer and no-gore variants first, so the definition precached
    // is the one this game mode will use. The false keeps an unknown name from producing a default
    // definition.
    walk("def", [this](const zkDictPair* kv) { FindEntityDef(kv->GetValue(), false); });
}

// The base runs first and also deals with the null dictionary that ends a build. The gate is
// tested again here because an early return in the base leaves only the base.
void wqGameLocal::PrecacheDictMedia(const zkDict* dict) {
    zkGameLocal::PrecacheDictMedia(dict);
    if (dict == nullptr || !(com_precache.GetBool() || sys_forceCache.GetBool() || MakingBuild())) {
        return;
    }
    for (const zkDictPair* kv = dict->MatchPrefix("clipmodel"); kv != nullptr; kv = dict->MatchPrefix("clipmodel", kv)) {
        if (kv->GetValue()[0] != '\0') {
            declManager->DeclShowPrintf("Precaching clipmodel: %s\n", kv->GetValue());
            FindRenderModel(kv->GetValue());
        }
    }
    for (const zkDictPair* kv = dict->MatchPrefix("beam"); kv != nullptr; kv = dict->MatchPrefix("beam", kv)) {
        if (kv->GetValue()[0] == '\0') {
            continue;
        }
        // A value with ".beam" anywhere in it is looked up as a beam declaration and again as a
        // render model; any other value is taken as the name of an entity definition.
        if (strstr(kv->GetValue(), ".beam") == nullptr) {
            declManager->DeclShowPrintf("Precaching beam entityDef %s\n", kv->GetValue());
            FindEntityDef(kv->GetValue(), false);
        } else {
            declManager->DeclShowPrintf("Precaching beam %s\n", kv->GetValue());
            declManager->FindType(DECL_BEAM, kv->GetValue(), true);
            FindRenderModel(kv->GetValue());
        }
    }
}

// Acts on the dictionary's own s_shakes, whereas WriteOggBatch asks the sound shader. The names
// must be collected before the batch is written, since they are then held back from conversion.
void zkGameLocal::CollectShakeSounds(const zkDict* dict) {
    const char* shaderName = dict->GetString("s_shader");
    if (shaderName[0] == '\0' || dict->GetFloat("s_shakes", "0") == 0.0f) {
        return;
    }
    const zkDecl* shader = declManager->FindType(DECL_SOUND, shaderName, true);
    if (shader == nullptr) {
        return;
    }
    for (int i = 0; i < SoundShaderSoundCount(shader); i++) {
        AppendUnique(shakeSounds, ForwardSlashes(SoundShaderSoundName(shader, i)));
    }
}

// Sorts the sounds of referenced, properly defined sound declarations into four lists. Three are
// local; shakeSounds is a member and already holds what CollectShakeSounds gathered.
void zkGameLocal::WriteOggBatch() {
    zkList<zkStr> skipped;
    zkList<zkStr> existingOgg;
    zkList<zkStr> toConvert;
    const int count = declManager->GetNumDecls(DECL_SOUND);
    for (int i = 0; i < count; i++) {
        // Fetched without forcing a parse, so that declarations nobody used are passed over
        // cheaply. The second fetch below forces it, because the sounds can be read only from a
        // parsed shader.
        const zkDecl* decl = declManager->DeclByIndex(DECL_SOUND, i, false);
        if (decl == nullptr || !decl->base->WasEverReferenced() || decl->GetState() == DS_DEFAULTED) {
            continue;
        }
        const zkDecl* shader = declManager->DeclByIndex(DECL_SOUND, i, true);
        const bool shakes = SoundShaderShakes(shader);
        for (int s = 0; s < SoundShaderSoundCount(shader); s++) {
            const zkStr name = ForwardSlashes(SoundShaderSoundName(shader, s));
            // The first match decides, so the order matters. An Ogg file is never converted again,
            // even in a shaking shader. A name under "/vo/" that contains "pain" is not skipped
            // but goes on to the conversion test.
            if (IsOggName(name)) {
                AppendUnique(existingOgg, name);
            } else if (shakes) {
                AppendUnique(shakeSounds, name);
            } else if (!ContainsNoCase(name, "/elements/") && !ContainsNoCase(name, "/music/") &&
                       !ContainsNoCase(name, "/vo/") && IsSkippedSound(name)) {
                AppendUnique(skipped, name);
            } else if (!ContainsPath(shakeSounds, name)) {
                AppendUnique(toConvert, name);
            }
        }
    }

    zkFile* file = fileSystem->OpenFileWrite(BATCH_FILE, "fs_savepath");
    if (file == nullptr) {
        common->Warning("Couldn't open %s", BATCH_FILE);
        return;
    }
    // These three lists yield echo lines only; encode and delete commands are written for
    // toConvert alone.
    WriteSizedList(file, shakeSounds, "shake sounds");
    WriteSizedList(file, skipped, "miscellaneous skipped sounds");
    WriteSizedList(file, existingOgg, "pre-existing OGG sounds");
    const char* savePath = cvarSystem->GetString("fs_savepath");
    int total = 0;
    for (int i = 0; i < toConvert.Num(); i++) {
        const zkStr name = BackSlashes(toConvert[i].c_str());
        total += fileSystem->ReadFile(toConvert[i].c_str(), nullptr, nullptr);
        // The encode line must come before the delete line, which removes its source. The quotes
        // keep a save path with spaces in one argument.
        file->Printf("p:\\tools\\ogg\\oggenc -q 2 \"%s\\base\\%s\"\n", savePath, name.c_str());
        file->Printf("del \"%s\\base\\%s\"\n", savePath, name.c_str());
    }
    file->Printf("\n\necho %d kB in OGG sounds\n\n\n", total / BYTES_PER_KB);
    fileSystem->CloseFile(file);
    // Cleared only once a batch has been written; if the file could not be opened, the collected
    // names stay for a later call.
    shakeSounds.Clear();
}
