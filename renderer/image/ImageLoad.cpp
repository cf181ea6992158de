// Image records: sizes, the listImages line, reloading and the load path
// (generator, cache file, image program over sources, or a placeholder).

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/Common.h"
#include "framework/CVar.h"
#include "framework/CVarSystem.h"
#include "framework/FileSystem.h"
#include "renderer/FrameMemory.h"
#include "renderer/GLCaps.h"
#include "renderer/image/BinaryImage.h"
#include "renderer/image/Image.h"
#include "renderer/image/ImageFiles.h"
#include "renderer/image/ImageProgram.h"

namespace {

// Whether the built levels hold nothing but opaque white in plain RGBA bytes
// (a colour layout other than the default could swizzle the channels).
bool AllLevelsOpaqueWhite(const zkBinaryImage& built, const imageOptions_t& opts) {
    // An image with no levels must be ruled out here, or the loop would run zero times and report
    // white.
    if (opts.format != FMT_RGBA8 || opts.colorFormat != COLOR_DEFAULT || opts.textureType != IT_2D ||
        built.Levels().empty()) {
        return false;
    }
    for (const binaryImageLevel_t& record : built.Levels()) {
        if (record.data.empty() ||
            std::any_of(record.data.begin(), record.data.end(), [](uint8_t byte) { return byte != 0xFF; })) {
            return false;
        }
    }
    return true;
}

constexpr int PLACEHOLDER_SIZE = 8;
// Bits in a kilobyte, 1024 * 8, so that a bit count divides straight into kilobytes.
constexpr int BYTES_PER_KILOBYTE_BITS = 8192;

// Unused entries stay null: a null `contains` matches nothing and a null pair is skipped.
struct replacementRow {
    const char* contains[2];               // the row applies when the name contains either
    std::pair<const char*, const char*> replace[4];
};

// Cache files that stand in for others: tried when an image has no cache
// file of its own. Source names use rows 4 to 10 (from the fifth on).
const replacementRow cacheReplacements[] = {
    {{"guis/assets/white#__0000", nullptr}, {{"white#__0000", "white#__0200"}}},
    {{"guis/assets/white#__0100", nullptr}, {{"white#__0100", "white#__0200"}}},
    {{"textures/black#__0100", nullptr}, {{"black#__0100", "black#__0200"}}},
    {{"textures/decals/bulletglass1_d#__0100", nullptr}, {{"bulletglass1_d#__0100", "bulletglass1_d#__0200"}}},
    {{"textures/vozaravur/barside_cap_d", nullptr}, {{"barside_cap_d", "barside1_d"}}},
    {{"textures/vozaravur/barside_cap_s", nullptr}, {{"barside_cap_s", "barside1_s"}}},
    {{"textures/vozaravur/barside_cap_local", nullptr}, {{"barside_cap_local", "barside1_local"}}},
    {{"textures/organic_wall/g_bonewall_001", nullptr},
     {{"g_bonewall_001_d", "g_bonewall_001b_d"},
      {"g_bonewall_001_s", "g_bonewall_001b_s"},
      {"g_bonewall_001_local", "g_bonewall_001b_local"},
      {"g_bonewall_001_h", "g_bonewall_001b_h"}}},
    {{"textures/organic_wall/hybridwall2", nullptr},
     {{"hybridwall2_d", "bio_organic_005_d"},
      {"hybridwall2_s", "bio_organic_005_s"},
      {"hybridwall2_local", "bio_organic_005_local"},
      {"hybridwall2_h", "bio_organic_005_h"}}},
    {{"textures/organic_wall/bio_organic_004", nullptr},
     {{"bio_organic_004_d", "bio_organic_005_d"},
      {"bio_organic_004_s", "bio_organic_005_s"},
      {"bio_organic_004_local", "bio_organic_005_local"}}},
    {{"textures/organic_wall/bio_organic_001_d", "textures/organic_wall/bio_organic_001_s"},
     {{"bio_organic_001_d", "bio_organic_001_plain_d"}, {"bio_organic_001_s", "bio_organic_001_plain_s"}}},
    {{"models/monsters/skeleton/skeleton01_d#__1000", nullptr}, {{"skeleton01_d#__1000", "skeleton01_d#__0100"}}},
};
// Both bounds are zero-based and inclusive, so adding or moving rows in the table means adjusting
// them. The rows outside this range match names with a "#__" suffix.
constexpr size_t FIRST_SOURCE_ROW = 4;
constexpr size_t LAST_SOURCE_ROW = 10;

// The casts to unsigned char keep bytes above 127 from reaching CharToLower as negative values.
bool ContainsNoCase(const std::string& text, const char* part) {
    if (part == nullptr) {
        return false;
    }
    std::string lowerText = text;
    std::string lowerPart = part;
    for (char& c : lowerText) {
        c = static_cast<char>(zkStr::CharToLower(static_cast<unsigned char>(c)));
    }
    for (char& c : lowerPart) {
        c = static_cast<char>(zkStr::CharToLower(static_cast<unsigned char>(c)));
    }
    return lowerText.find(lowerPart) != std::string::npos;
}

// Matches case exactly, unlike ContainsNoCase, so a row can apply and still leave the name as it
// was. The search resumes after the inserted text, so a replacement that contains `from` cannot
// loop forever. `from` must not be empty.
void ReplaceAll(std::string& text, const char* from, const char* to) {
    const size_t length = std::strlen(from);
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::strlen(to))) {
        text.replace(at, length, to);
    }
}

// The first matching row's replacements, or the name unchanged.
std::string ApplyReplacementRows(const std::string& name, size_t firstRow, size_t lastRow) {
    // The first match ends the search, even if its pairs change nothing. For example
    // "textures/vozaravur/barside_cap_d#__0200" matches row 4 and becomes
    // "textures/vozaravur/barside1_d#__0200".
    for (size_t row = firstRow; row <= lastRow; row++) {
        const replacementRow& r = cacheReplacements[row];
        if (!ContainsNoCase(name, r.contains[0]) && !ContainsNoCase(name, r.contains[1])) {
            continue;
        }
        std::string replaced = name;
        for (const auto& pair : r.replace) {
            if (pair.first != nullptr) {
                ReplaceAll(replaced, pair.first, pair.second);
            }
        }
        return replaced;
    }
    return name;
}

bool ProductionMode() {
    const zkCVar* production = cvarSystem != nullptr ? cvarSystem->Find("com_productionMode") : nullptr;
    return production != nullptr && production->GetInteger() != 0;
}

// Names whose placeholder is used without a warning, compared without regard to case.
const char* const quietPlaceholderNames[] = {"", "_emptyname", "textures/common_misc/flickerflare"};

}  // namespace

// Creates no texture; the first Bind loads the image.
zkImage::zkImage(const char* imageName) : name(imageName) {
    opts.textureType = IT_2D;
}

// Estimates the bytes held, or 0 without a texture. A full mip chain adds about a third: 256 by
// 256 DXT1 with mipmaps is 65536 * 4 / 3 = 87381 pixels, at 4 bits each 43690 bytes.
int zkImage::StorageSize() const {
    if (!IsResident()) {
        return 0;
    }
    long long pixels = static_cast<long long>(opts.width) * opts.height;
    if (opts.levels > 1) {
        pixels = pixels * 4 / 3;
    }
    return static_cast<int>(pixels * R_BitsPerPixel(opts.format) / 8);
}

void zkImage::Print() const {
    common->Printf(generator != nullptr ? "F" : " ");
    switch (opts.textureType) {
        case IT_2D:
            common->Printf(" ");
            break;
        case IT_CUBE:
            common->Printf("C");
            break;
        default:
            common->Printf("<BAD TYPE:%i>", opts.textureType);
            break;
    }
    common->Printf("%4i %4i ", opts.width, opts.height);
    const char* formatName = R_ImageFormatName(opts.format);
    if (formatName != nullptr) {
        common->Printf("%-6s ", formatName);
    } else {
        // Reached for formats that R_ImageFormatName has no name for, which are listed by number.
        common->Printf("<%3i>", opts.format);
    }
    // Indexed by the filter value, so the order must follow the enum from IF_LINEAR to IF_MIPMAP.
    static const char* const filterNames[] = {"linr ", "nrst ", "mip  "};
    if (filter >= IF_LINEAR && filter <= IF_MIPMAP) {
        common->Printf("%s", filterNames[filter]);
    } else {
        common->Printf("<BAD FILTER:%i>", filter);
    }
    switch (repeat) {
        case IR_REPEAT:
            common->Printf("rept ");
            break;
        case IR_MIRRORED:
            common->Printf("mrrr ");
            break;
        case IR_CLAMP:
            common->Printf("clmp ");
            break;
        case IR_CLAMP_TO_ZERO:
            common->Printf("zero ");
            break;
        case IR_CLAMP_TO_ZERO_ALPHA:
            common->Printf("azro ");
            break;
        default:
            common->Printf("<BAD REPEAT:%i>", repeat);
            break;
    }
    long long kilobytes = 0;
    if (IsResident()) {
        long long pixels = static_cast<long long>(opts.width) * opts.height;
        if (opts.levels > 1) {
            pixels = pixels * 4 / 3;
        }
        // Rounds down: 256 by 256 RGBA8 with one level prints 256k, while an 8 by 8 placeholder in
        // that format prints 0k.
        kilobytes = pixels * R_BitsPerPixel(opts.format) / BYTES_PER_KILOBYTE_BITS;
    }
    common->Printf("%4ik ", static_cast<int>(kilobytes));
    common->Printf(" %s\n", name.c_str());
}

// Generated images run their generator again and persistent ones get new, unfilled storage, in
// both cases whatever `force` says. Only images loaded from files compare dates, and `force` skips
// that comparison.
void zkImage::Reload(bool force) {
    if (generator != nullptr) {
        common->DeveloperPrintf("regenerating %s.\n", name.c_str());
        generator(this);
        return;
    }
    if (opts.persistent) {
        common->DeveloperPrintf("reallocating persistent %s.\n", name.c_str());
        R_ChooseFormatForUsage(usage, opts);
        if (opts.levels == 0) {
            opts.levels = filter == IF_MIPMAP ? R_ComputeLevelCount(opts.width, opts.height, filter, opts.format) : 1;
        }
        AllocTextureStorage();
        return;
    }
    if (!force) {
        long long current = 0;
        if (cubeFiles != CF_2D) {
            // Null outputs for pixels and size ask for the source's timestamp alone.
            R_LoadCubeImages(name.c_str(), cubeFiles, nullptr, nullptr, &current);
        } else {
            ImageProgram_Load(name.c_str(), nullptr, nullptr, nullptr, &current, nullptr);
        }
        // An equal time counts as up to date, so only a newer source leads to a reload.
        if (sourceFileTime >= current) {
            return;
        }
    }
    common->DeveloperPrintf("reloading %s.\n", name.c_str());
    DeleteTexture();
    LoadFromSource();
}

// Pass true once the real size is known from the sources: a level count worked out earlier from
// another size is then discarded. With false, a count that is already set is kept.
void zkImage::ChooseFormatAndLevels(bool resetLevels) {
    R_ChooseFormatForUsage(usage, opts);
    if (resetLevels) {
        opts.levels = 1;
    }
    if (opts.levels == 0 || resetLevels) {
        opts.levels = R_ComputeLevelCount(opts.width, opts.height, filter, opts.format);
    }
}

// Tries the generator, then the cache file, then the cache file under a replacement name, and last
// the sources, whose result is written to the cache. Levels from either kind of file end in
// UploadLevels. Without GL nothing is loaded and the image stays not resident.
void zkImage::LoadFromSource() {
    if (!glCaps.glRunning) {
        return;
    }
    if (generator != nullptr) {
        generator(this);
        return;
    }
    // Names beginning with '_' belong to code-made images, never to files:
    // one that has no generator gets the placeholder without any file access.
    if (name.c_str()[0] == '_') {
        LoadPlaceholder(R_ImageCacheName(name.c_str(), usage, cubeFiles).c_str());
        return;
    }
    const bool cube = cubeFiles != CF_2D;
    // Type and format have to be settled before the cache file is read, as its header is compared
    // with them below.
    if (cube) {
        opts.textureType = IT_CUBE;
        repeat = IR_CLAMP;
    } else {
        opts.textureType = IT_2D;
    }
    if (ProductionMode()) {
        // Production mode does not ask the sources for their date.
        sourceFileTime = FILE_NOT_FOUND_STAMP;
    } else if (cube) {
        R_LoadCubeImages(name.c_str(), cubeFiles, nullptr, nullptr, &sourceFileTime);
    } else {
        ImageProgram_Load(name.c_str(), nullptr, nullptr, nullptr, &sourceFileTime, nullptr);
    }
    if (opts.format == FMT_NONE) {
        ChooseFormatAndLevels(false);
    } else if (opts.levels == 0) {
        opts.levels = R_ComputeLevelCount(opts.width, opts.height, filter, opts.format);
    }

    std::string cacheName = R_ImageCacheName(name.c_str(), usage, cubeFiles);
    zkBinaryImage built(cacheName.c_str());
    long long cacheTime = built.LoadGeneratedFile(sourceFileTime);
    if (cacheTime == FILE_NOT_FOUND_STAMP) {
        // Cache names may use the whole table, whereas source names are limited to a part of it.
        const std::string replaced = ApplyReplacementRows(cacheName, 0, std::size(cacheReplacements) - 1);
        if (replaced != cacheName) {
            cacheName = replaced;
            built.SetName(cacheName.c_str());
            cacheTime = built.LoadGeneratedFile(sourceFileTime);
        }
    }
    const bimageHeader_t& header = built.Header();
    const bool matches = header.colorFormat == opts.colorFormat && header.format == opts.format &&
                         header.textureType == opts.textureType;
    // A cache file whose layout, format or type differs from what the image wants is passed over
    // and rebuilt from the sources, unless the file system is in production mode, where the header
    // is accepted as it stands.
    if (cacheTime != FILE_NOT_FOUND_STAMP && (fileSystem->IsProductionMode() || matches)) {
        // The header's values replace the options because UploadLevels allocates from opts, and
        // the storage must fit the levels in the file.
        opts.width = header.width;
        opts.height = header.height;
        opts.levels = header.levels;
        opts.colorFormat = static_cast<imageColorLayout_t>(header.colorFormat);
        opts.format = static_cast<imageFormat_t>(header.format);
        opts.textureType = static_cast<imageType_t>(header.textureType);
        binaryFileTime = cacheTime;
    } else {
        // On false the image has already been dealt with, either by a placeholder or by a warning,
        // so there is nothing to cache or upload.
        if (!ReadSourcePixels(built, cacheName.c_str())) {
            return;
        }
        binaryFileTime = built.WriteGeneratedFile(sourceFileTime);
    }
    UploadLevels(built);
}

// Fills `built` from the sources; false when the image was left as a
// placeholder or (cube maps) not resident.
bool zkImage::ReadSourcePixels(zkBinaryImage& built, const char* cacheName) {
    if (cubeFiles != CF_2D) {
        uint8_t* faces[CUBE_FACES];
        int size = 0;
        if (!R_LoadCubeImages(name.c_str(), cubeFiles, faces, &size, &sourceFileTime) || size == 0) {
            common->Warning("Couldn't load cube image: %s", name.c_str());
            return false;
        }
        opts.textureType = IT_CUBE;
        repeat = IR_CLAMP;
        opts.width = opts.height = size;
        // The size may differ from the one the earlier level count was based on, so the count is
        // worked out again before building.
        ChooseFormatAndLevels(true);
        built.BuildCubeFromPixels(faces, size, opts.levels, opts.format, opts.gammaMipmaps);
        // The loaded faces belong to this method and can go once the levels are built.
        for (uint8_t* face : faces) {
            R_StaticFree(face);
        }
        return true;
    }
    uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    // The usage is passed by pointer, so loading may change it. The format is therefore chosen
    // again afterwards, in ChooseFormatAndLevels.
    ImageProgram_Load(name.c_str(), &pixels, &width, &height, &sourceFileTime, &usage);
    if (pixels == nullptr) {
        // A second attempt is made only if a row really changes the name; the same name would just
        // fail again.
        const std::string replaced = ApplyReplacementRows(name.c_str(), FIRST_SOURCE_ROW, LAST_SOURCE_ROW);
        if (replaced != name.c_str()) {
            ImageProgram_Load(replaced.c_str(), &pixels, &width, &height, &sourceFileTime, &usage);
        }
    }
    if (pixels == nullptr) {
        // The placeholder is uploaded there, so returning false keeps the caller from writing it
        // to a cache file.
        LoadPlaceholder(cacheName);
        return false;
    }
    opts.width = width;
    opts.height = height;
    ChooseFormatAndLevels(true);
    built.Build2DFromPixels(pixels, width, height, opts.levels, opts.format, opts.colorFormat, opts.gammaMipmaps);
    R_StaticFree(pixels);
    return true;
}

// Missing sources: an 8 by 8 image of zero bytes, resident but never cached.
void zkImage::LoadPlaceholder(const char* cacheName) {
    bool quiet = false;
    for (const char* quietName : quietPlaceholderNames) {
        quiet = quiet || zkStr::CompareNoCase(name.c_str(), quietName) == 0;
    }
    if (!quiet) {
        common->Warning("Couldn't load image: %s : %s", name.c_str(), cacheName);
    }
    // A placeholder never comes from a cache file, whatever the last load of this image read.
    binaryFileTime = FILE_NOT_FOUND_STAMP;
    opts.width = opts.height = PLACEHOLDER_SIZE;
    opts.levels = 1;
    R_ChooseFormatForUsage(usage, opts);
    AllocTextureStorage();
    // At 4 bytes per pixel the 256 zero bytes suffice for any format up to 32 bits per pixel.
    const std::vector<uint8_t> zeros(PLACEHOLDER_SIZE * PLACEHOLDER_SIZE * 4, 0);
    for (int level = 0; level < opts.levels; level++) {
        SubImageUpload(level, 0, 0, 0, PLACEHOLDER_SIZE >> level, PLACEHOLDER_SIZE >> level, zeros.data());
    }
}

// Expects opts to describe `built` already, since the storage is allocated from opts alone.
// Without a running GL the allocation leaves no texture and each upload returns at once.
void zkImage::UploadLevels(const zkBinaryImage& built) {
    AllocTextureStorage();
    for (const binaryImageLevel_t& record : built.Levels()) {
        SubImageUpload(record.level, 0, 0, record.face, record.width, record.height, record.data.data());
    }
    // Has to come last, because both the allocation and each upload clear the flag.
    uniformWhite = IsResident() && AllLevelsOpaqueWhite(built, opts);
}
