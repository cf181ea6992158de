/*
 * Hands out the renderer's image records by name and decides when their textures are loaded and
 * dropped. A request first brings the name into a common form, then walks its hash chain, and
 * reuses a record or adds one through AllocImage, which enters it in both the list and the hash.
 * Between BeginLevelLoad and EndLevelLoad, ImageFromFile just marks records as wanted, and
 * EndLevelLoad loads the marked ones together; at other times it loads at once. Records with a
 * generator take no part in that cycle. Dropping a texture leaves its record in place, so image
 * pointers held elsewhere stay valid until Shutdown.
 */
#include "renderer/image/ImageManager.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>

#include "baselib/containers/TextHash.h"
#include "baselib/file/File.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "engine/session/Session.h"

namespace {

constexpr int IMAGE_LIST_STEP = 1024;
constexpr int IMAGE_HASH_SIZE = 1024;
constexpr int MAX_IMAGE_NAME = 255;

zkImageManager imageManagerLocal;

struct aliasRow {
    const char* requested;
    const char* used;
};

// Matched against the whole normalised name in any case, so the left column needs forward slashes
// and no ".tga". The result is not looked up again: "gfx/guis/scrollbarh" becomes
// "guis/assets/scrollbarv" and stops there.
const aliasRow imageAliases[] = {
    {"_menushot", "_currentRender"},
    {"_replay", "_currentRender"},
    {"gfx/guis/loadscreens/generic", "guis/assets/loading/loading"},
    {"gfx/splashscreen", "guis/assets/loading/loading"},
    {"gfx/guis/white", "guis/assets/white"},
    {"gfx/guis/guicursor_arrow", "guis/assets/guicursor_arrow"},
    {"gfx/guis/guicursor_hand", "guis/assets/guicursor_hand"},
    {"gfx/guis/guicursor_menu", "guis/assets/guicursor_menu"},
    {"gfx/guis/scrollbarh", "guis/assets/scrollbarv"},
    {"gfx/guis/scrollbarv", "guis/assets/scrollbarv"},
    {"gfx/guis/scrollbar_thumb", "guis/assets/scrollbar_thumb"},
    {"gfx/guis/scrollbar_right", "guis/assets/scrollbarv_cap"},
    {"gfx/guis/scrollbar_left", "guis/assets/scrollbarv_cap"},
    {"gfx/guis/scrollbar_up", "guis/assets/scrollbarv_cap"},
    {"gfx/guis/scrollbar_down", "guis/assets/scrollbarv_cap"},
};

constexpr const char* LOADSCREEN_PREFIX = "gfx/guis/loadscreens/";

void DeclShow(const char* fmt, const char* text) {
    if (declManager != nullptr) {
        declManager->DeclShowPrintf(fmt, text);
    }
}

// Null and empty count as default names too, so callers that test this first and return need no
// null check of their own.
bool IsDefaultName(const char* name) {
    return name == nullptr || name[0] == '\0' || zkStr::CompareNoCase(name, "default") == 0 ||
           zkStr::CompareNoCase(name, "_default") == 0;
}

// One pass over the text: erasing each occurrence in place would move the
// rest of the text once per occurrence.
std::string RemoveAll(const char* text, const char* part) {
    const std::string_view whole = text;
    const size_t length = std::strlen(part);
    std::string kept;
    kept.reserve(whole.size());
    size_t from = 0;
    // Text joined up by a removal is not searched again: taking ".tga" out of "a.t.tgaga" leaves
    // "a.tga".
    for (size_t at = whole.find(part); at != std::string_view::npos; at = whole.find(part, from)) {
        kept.append(whole, from, at - from);
        from = at + length;
    }
    // With a string_view the second argument is a start position, so this copies the tail from
    // there to the end, or nothing when the text ended in a removed part.
    kept.append(whole, from);
    return kept;
}

}  // namespace

zkImageManager* imageManager = &imageManagerLocal;

// Works in a fixed order: ".tga" goes first, then backslashes turn, then the '_' cut, and the
// aliases come last because they are written in that cleaned form. "gfx\guis\white.tga" becomes
// "gfx/guis/white" and, with the full table, "guis/assets/white".
zkStr zkImageManager::NormalizeImageName(const char* name, bool fullTable) {
    std::string s = RemoveAll(name, ".tga");
    std::replace(s.begin(), s.end(), '\\', '/');
    if (!s.empty() && s[0] == '_') {
        const size_t cut = s.find("#__");
        if (cut != std::string::npos) {
            s.erase(cut);
        }
    }
    if (!fullTable) {
        return zkStr(s.c_str());
    }
    for (const aliasRow& row : imageAliases) {
        if (zkStr::CompareNoCase(s.c_str(), row.requested) == 0) {
            return zkStr(row.used);
        }
    }
    // Only names with something after the prefix get here with a remainder to compare.
    // "gfx/guis/loadscreens/game/vozaravur" leaves "game/vozaravur" and maps to
    // "guis/assets/loading/vozaravur"; a remainder that matches nothing keeps its full name.
    const size_t prefixLength = std::strlen(LOADSCREEN_PREFIX);
    if (s.size() > prefixLength && zkStr::CompareNoCaseN(s.c_str(), LOADSCREEN_PREFIX, static_cast<int>(prefixLength)) == 0) {
        const char* rest = s.c_str() + prefixLength;
        if (zkStr::CompareNoCase(rest, "generic") == 0) {
            return zkStr("guis/assets/loading/loading");
        }
        if (zkStr::CompareNoCase(rest, "vozaravur") == 0 || zkStr::CompareNoCase(rest, "game/vozaravur") == 0) {
            return zkStr("guis/assets/loading/vozaravur");
        }
    }
    return zkStr(s.c_str());
}

// The list and the hash are prepared before the intrinsic images, because AllocImage writes to
// both and clearing the hash afterwards would lose its entries. The commands are registered only
// when there is a command system.
void zkImageManager::Init() {
    images.reserve(IMAGE_LIST_STEP);
    imageHash.Clear(IMAGE_HASH_SIZE, IMAGE_HASH_SIZE);
    imageHash.SetGranularity(IMAGE_LIST_STEP);
    CreateIntrinsicImages();
    if (cmdSystem != nullptr) {
        cmdSystem->AddCommand("reloadImages", R_ReloadImages_f, CMD_FL_RENDERER, "reloads images");
        cmdSystem->AddCommand("listImages", R_ListImages_f, CMD_FL_RENDERER, "lists images");
        cmdSystem->AddCommand("combineCubeImages", R_CombineCubeImages_f, CMD_FL_RENDERER,
                              "combines six images for roq compression");
    }
}

void zkImageManager::Shutdown() {
    for (zkImage* image : images) {
        delete image;
    }
    // The list must be empty before the assignment below. That assignment puts each member back to
    // its initial value, so the intrinsic image pointers become null instead of pointing at
    // deleted records.
    images.clear();
    imageHash.Clear(IMAGE_HASH_SIZE, IMAGE_HASH_SIZE);
    *this = zkImageManager{};
}

// Does not look for an existing record of the same name; callers search first and add a second one
// on purpose when the settings differ. A name of 255 characters passes, one of 256 is an error.
zkImage* zkImageManager::AllocImage(const char* name) {
    if (std::strlen(name) > MAX_IMAGE_NAME) {
        common->Error("zkImageManager::AllocImage: \"%s\" is too long\n", name);
    }
    zkImage* image = new zkImage(name);
    // The hash stores positions in the list, so the index is taken before the push. Removing or
    // reordering entries in the list would make the hash point at the wrong records.
    const int index = static_cast<int>(images.size());
    images.push_back(image);
    imageHash.Add(image->name.FileNameHash(), index);
    return image;
}

// A chain can also hold other names with the same hash, hence the comparison. Filter, wrap and
// usage are ignored here, so where several records share the name the first in the chain is
// returned; callers that care about settings walk the chain themselves.
zkImage* zkImageManager::FindInChain(const zkStr& name) const {
    for (int i = imageHash.First(name.FileNameHash()); i != -1; i = imageHash.Next(i)) {
        if (zkStr::CompareNoCase(images[i]->name.c_str(), name.c_str()) == 0) {
            return images[i];
        }
    }
    return nullptr;
}

// Records of one name share its hash chain, so only that chain is searched.
std::vector<bool> zkImageManager::NamesRecurringLater() const {
    // The hash and the equality must both ignore case, or names differing only in case would be
    // taken as distinct.
    struct NoCaseHash {
        size_t operator()(const char* text) const { return static_cast<size_t>(zkTextHash::NoCase(text)); }
    };
    struct NoCaseEqual {
        bool operator()(const char* a, const char* b) const { return zkStr::CompareNoCase(a, b) == 0; }
    };
    std::vector<bool> recurs(images.size(), false);
    std::unordered_set<const char*, NoCaseHash, NoCaseEqual> later;
    // Going backwards, an insert fails exactly when an equal name was met at a higher index. For
    // the names "A", "b", "a" the result is true, false, false. The set holds pointers into the
    // records' own names, so no text is copied.
    for (size_t i = images.size(); i-- > 0;) {
        recurs[i] = !later.insert(images[i]->name.c_str()).second;
    }
    return recurs;
}

void zkImageManager::MakeResident(zkImage* image) {
    image->LoadFromSource();
}

zkImage* zkImageManager::ImageFromFile(const char* requested, imageFilter_t filter, imageRepeat_t repeat,
                                       imageUsage_t usage, cubeFiles_t cubeMap) {
    if (IsDefaultName(requested)) {
        DeclShow("%s", "DEFAULTED\n");
        return defaultImage;
    }
    const zkStr name = NormalizeImageName(requested, true);
    // Done before the search because usage is part of what makes a record match. With the caller's
    // usage left in place, a repeated font or light request would miss its own record and add
    // another.
    if (zkStr::CompareNoCaseN(name.c_str(), "fonts", 5) == 0 || zkStr::CompareNoCaseN(name.c_str(), "newfonts", 8) == 0) {
        usage = IU_FONT;
    }
    if (zkStr::CompareNoCaseN(name.c_str(), "lights", 6) == 0) {
        usage = IU_LIGHT;
    }
    for (int i = imageHash.First(name.FileNameHash()); i != -1; i = imageHash.Next(i)) {
        zkImage* image = images[i];
        if (zkStr::CompareNoCase(image->name.c_str(), name.c_str()) != 0) {
            continue;
        }
        // For '_' names the first record found is returned as it is, whatever cube layout, filter,
        // wrap or usage was asked for.
        if (name.c_str()[0] == '_') {
            return image;
        }
        // Tested before the other settings, so a name used both as a cube map and as a flat image
        // is reported even when its filter or usage differs as well.
        if (image->cubeFiles != cubeMap) {
            common->Error("Image '%s' has been referenced with conflicting cube map states", requested);
        }
        // Same name but other settings: keep looking, and if the chain has no exact match a
        // further record is made under this name.
        if (image->filter != filter || image->repeat != repeat || image->usage != usage) {
            continue;
        }
        // The mark tells EndLevelLoad to load this image. Outside a level load nothing will come
        // along later to do so, so a missing texture is loaded here, and the second flag keeps the
        // next BeginLevelLoad from dropping it.
        image->levelLoadReferenced = true;
        if (!insideLevelLoad && !image->IsResident()) {
            image->referencedOutsideLevelLoad = true;
            MakeResident(image);
            if (declManager != nullptr) {
                declManager->DeclShowPrintf("%ix%i %s (reload for mixed referneces)\n", image->opts.width,
                                            image->opts.height, image->name.c_str());
            }
        }
        return image;
    }
    zkImage* image = AllocImage(name.c_str());
    // The settings go into the record before MakeResident, since LoadFromSource takes no arguments
    // and has just the record to work from.
    image->cubeFiles = cubeMap;
    image->usage = usage;
    image->filter = filter;
    image->repeat = repeat;
    image->levelLoadReferenced = true;
    // The caller gets a record without a texture; EndLevelLoad fills it in.
    if (insideLevelLoad) {
        DeclShow("%s\n", image->name.c_str());
        return image;
    }
    image->referencedOutsideLevelLoad = true;
    MakeResident(image);
    if (declManager != nullptr) {
        declManager->DeclShowPrintf("%ix%i %s\n", image->opts.width, image->opts.height, image->name.c_str());
    }
    return image;
}

zkImage* zkImageManager::ImageFromFunction(const char* requested, imageGenerator_t generator) {
    // While defaultImage is still null a default name is built like any other, which lets the
    // default image itself come from a generator.
    if (IsDefaultName(requested) && defaultImage != nullptr) {
        DeclShow("%s", "DEFAULTED\n");
        return defaultImage;
    }
    // Without the full table, so a generated image keeps its own name and is not redirected by an
    // alias.
    const zkStr name = NormalizeImageName(requested, false);
    zkImage* existing = FindInChain(name);
    if (existing != nullptr) {
        // The first generator stays in force; a different one on a later request just brings a
        // warning.
        if (existing->generator != generator) {
            common->DeveloperPrintf("WARNING: reused image %s with mixed generators\n", name.c_str());
        }
        return existing;
    }
    zkImage* image = AllocImage(name.c_str());
    image->generator = generator;
    image->referencedOutsideLevelLoad = true;
    MakeResident(image);
    return image;
}

// Never creates or loads anything: an unknown name gives null, and the record found may have no
// texture yet.
zkImage* zkImageManager::FindImage(const char* requested) {
    if (IsDefaultName(requested)) {
        DeclShow("%s", "DEFAULTED\n");
        return defaultImage;
    }
    return FindInChain(NormalizeImageName(requested, true));
}

zkImage* zkImageManager::ScratchImage(const char* requested, const imageOptions_t* opts, imageFilter_t filter,
                                      imageRepeat_t repeat, imageUsage_t usage) {
    if (requested == nullptr || requested[0] == '\0') {
        common->FatalError("zkImageManager::ScratchImage called with empty name");
    }
    if (opts == nullptr) {
        common->FatalError("zkImageManager::ScratchImage called with NULL imgOpts");
    }
    // Cleans the name separately from NormalizeImageName: aliases are not applied and ".tga" is
    // kept. "_scratch#__0001" is cut to "_scratch".
    std::string s = requested;
    std::replace(s.begin(), s.end(), '\\', '/');
    if (s[0] == '_') {
        const size_t cut = s.find("#__");
        if (cut != std::string::npos) {
            s.erase(cut);
        }
    }
    const zkStr name(s.c_str());
    for (int i = imageHash.First(name.FileNameHash()); i != -1; i = imageHash.Next(i)) {
        zkImage* image = images[i];
        if (zkStr::CompareNoCase(image->name.c_str(), name.c_str()) != 0) {
            continue;
        }
        // A reused record is returned with the storage it has; opts is applied to new records
        // alone.
        if (name.c_str()[0] == '_') {
            return image;
        }
        if (image->filter == filter && image->repeat == repeat && image->usage == usage) {
            image->referencedOutsideLevelLoad = true;
            image->levelLoadReferenced = true;
            return image;
        }
    }
    if (opts->textureType == IT_CUBE) {
        repeat = IR_CLAMP;
    }
    zkImage* image = AllocImage(name.c_str());
    image->SetOptionsAndAllocate(*opts, filter, repeat);
    return image;
}

// Run before the level's images are requested. It clears the marks that ImageFromFile then sets
// again, so after loading a mark means that this level asked for the image.
void zkImageManager::BeginLevelLoad() {
    insideLevelLoad = true;
    for (zkImage* image : images) {
        if (image->generator != nullptr) {
            continue;
        }
        // Images requested outside a level load keep their textures across levels; the others are
        // freed and come back only if they are marked again.
        if (image->IsResident() && !image->referencedOutsideLevelLoad) {
            image->DeleteTexture();
        }
        image->levelLoadReferenced = false;
    }
}

void zkImageManager::EndLevelLoad() {
    insideLevelLoad = false;
    common->Printf("----- zkImageManager::EndLevelLoad -----\n");
    const auto start = std::chrono::steady_clock::now();
    int loaded = 0;
    // Loading must not add records to the list, because growing the vector would invalidate this
    // loop's iterators.
    for (zkImage* image : images) {
        if (image->generator == nullptr && image->levelLoadReferenced && !image->IsResident()) {
            MakeResident(image);
            // Counts load attempts, one progress step each, whether or not the image became
            // resident.
            loaded++;
            if (session != nullptr) {
                session->AddLoadingProgress(1);
            }
        }
    }
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    common->Printf("%5i images loaded in %5.1f seconds\n", loaded, elapsedMs * 0.001);
    common->Printf("----------------------------------------\n");
}

int zkImageManager::NumImagesToLoad() const {
    // The same test as in EndLevelLoad. The two must change together, or the expected count and
    // the progress steps would differ.
    return static_cast<int>(std::count_if(images.begin(), images.end(), [](const zkImage* image) {
        return image->generator == nullptr && image->levelLoadReferenced && !image->IsResident();
    }));
}

// Generated images lose their textures here too; just the persistent option protects one.
void zkImageManager::PurgeAllImages() {
    for (zkImage* image : images) {
        if (!image->opts.persistent) {
            image->DeleteTexture();
        }
    }
}

void zkImageManager::ReloadAllImages(bool all) {
    for (zkImage* image : images) {
        image->Reload(all);
    }
}

int zkImageManager::PrintMemInfo(const char* fileBase) {
    const std::string fileName = std::string(fileBase) + "_images.txt";
    zkFile* file = fileSystem->OpenFileWrite(fileName.c_str(), "fs_savepath");
    if (file == nullptr) {
        return 0;
    }
    // Sorts a copy of the pointers, since the hash relies on the order of the list itself. Largest
    // comes first, and equal sizes stay in creation order.
    std::vector<const zkImage*> sorted(images.begin(), images.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const zkImage* a, const zkImage* b) { return a->StorageSize() > b->StorageSize(); });
    int total = 0;
    for (const zkImage* image : sorted) {
        const int size = image->StorageSize();
        total += size;
        file->Printf("%s %3i %s\n", zkStr::FormatThousands(size).c_str(), image->refCount, image->name.c_str());
    }
    file->Printf("\nTotal image bytes allocated: %s\n", zkStr::FormatThousands(total).c_str());
    fileSystem->CloseFile(file);
    return total;
}
