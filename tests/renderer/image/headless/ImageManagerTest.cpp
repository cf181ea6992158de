/*
 * Runs the image manager against a test file system and replaced GL functions, following a request
 * from its name to the uploaded pixels. A requested name is normalised and matched to a record; a
 * new record loads from its generated cache file or from its source, which also writes the cache,
 * and the upload hook keeps the level-0 bytes for comparison. The fixture starts the manager after
 * the hooks are in place, so the built-in images are captured too. Tests that shut the manager
 * down and start it again imitate a second run, because the files survive while the records do
 * not. Printed lines and warnings accumulate, so tests clear them before the step they judge.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "renderer/GLCaps.h"
#include "renderer/image/BinaryImage.h"
#include "renderer/image/ImageManager.h"
#include "tests/renderer/image/ImageFileBuilders.h"
#include "tests/renderer/image/ImageFixture.h"
#include "engine/session/Session.h"
#include "tests/support/GLRecorder.h"
#include "tests/support/NullSession.h"

namespace {

// Builds an uncompressed 32-bit TGA with every pixel alike. The format stores blue first, so the
// arguments are written in the order b, g, r, a.
std::string SolidTGA(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::string body;
    for (int i = 0; i < width * height; i++) {
        body += std::string{static_cast<char>(b), static_cast<char>(g), static_cast<char>(r), static_cast<char>(a)};
    }
    return MakeTGA(2, width, height, 32, 0, body);
}

// Every level-0 upload of 4-byte pixels, by texture name.
std::map<unsigned, std::vector<uint8_t>> uploads;
// The GL hooks capture nothing, so the name last bound is kept here for the upload hook to file
// its pixels under. One value serves all texture units.
unsigned boundTexture = 0;

// Counts the steps the loading bar is moved by.
class ProgressSession : public zkNullSession {
public:
    void AddLoadingProgress(int count) override { added += count; }
    int added = 0;
};

class ImageManagerTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        glCaps.glRunning = true;
        glCaps.textureUnits = 8;
        // The map outlives a test and texture names can repeat, so old pixels must not answer for
        // a new image.
        uploads.clear();
        // The two replaced functions add to the recorder's call list themselves, since otherwise
        // their calls would be missing from its counts.
        glApi.BindTexture = [](GLenum target, GLuint texture) {
            boundTexture = texture;
            GLRecorder::current->calls.push_back("glBindTexture(" + std::to_string(target) + ", " +
                                                 std::to_string(texture) + ")");
        };
        glApi.TexSubImage2D = [](GLenum, GLint level, GLint, GLint, GLsizei w, GLsizei h, GLenum format, GLenum,
                                 const void* pixels) {
            if (level == 0) {
                // Anything but GL_RGBA is kept as one byte per pixel, which suits the alpha and
                // intensity tables: 128 by 128 gives 16384 bytes.
                const size_t bytes = static_cast<size_t>(w) * h * (format == GL_RGBA ? 4 : 1);
                const auto* p = static_cast<const uint8_t*>(pixels);
                // Assigning replaces what was there. The faces of a cube map share one texture
                // name, so the last face uploaded is the one that remains.
                uploads[boundTexture].assign(p, p + bytes);
            }
            GLRecorder::current->calls.push_back("glTexSubImage2D");
        };
        // Has to come after the hooks, or the pixels of the images made here would not be
        // captured.
        imageManager->Init();
    }
    void TearDown() override {
        // The manager goes first, while GL still counts as running, so that its textures are
        // released in the ordinary way.
        imageManager->Shutdown();
        glCaps.glRunning = false;
        ImageTest::TearDown();
    }
    // Looking up a texture that had no captured upload adds an empty entry and returns it, so
    // check the size before indexing when an upload is in doubt. The reference stays valid, but
    // its contents change with the next upload to that texture.
    static const std::vector<uint8_t>& Uploaded(const zkImage* image) { return uploads[image->texnum]; }
    bool PrintedContaining(const std::string& text) const {
        for (const std::string& line : Lines()) {
            if (line.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    GLRecorder recorder;
};

}  // namespace

TEST_F(ImageManagerTest, DefaultNamesGiveTheDefaultImage) {
    ASSERT_NE(imageManager->defaultImage, nullptr);
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // let it be deduced.
    for (const char* name : {static_cast<const char*>(nullptr), "", "default", "_DEFAULT"}) {
        EXPECT_EQ(imageManager->ImageFromFile(name, IF_MIPMAP, IR_REPEAT, IU_DEFAULT), imageManager->defaultImage);
        EXPECT_EQ(imageManager->FindImage(name), imageManager->defaultImage);
    }
    EXPECT_TRUE(imageManager->defaultImage->defaulted);
}

TEST_F(ImageManagerTest, NamesAreNormalisedBeforeLookup) {
    TestHost().fileSystem.AddFile("textures/a.tga", SolidTGA(2, 2, 1, 2, 3, 4));
    zkImage* a = imageManager->ImageFromFile("textures/a.tga", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    // The extension is dropped and the backslash turned round, so both spellings reach the same
    // record.
    EXPECT_EQ(imageManager->ImageFromFile("textures\\a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT), a);
    // A name that carries a cache suffix after '#' still finds the record of the plain name.
    EXPECT_EQ(imageManager->FindImage("_scratch#__0100"), imageManager->scratchImage);
    EXPECT_EQ(imageManager->FindImage("_menushot"), imageManager->currentRenderImage);
    // Two rewrites meet here: the old gfx/guis folder becomes guis/assets, and the horizontal bar
    // takes the vertical bar's picture.
    EXPECT_STREQ(zkImageManager::NormalizeImageName("gfx/guis/scrollbarh", true).c_str(), "guis/assets/scrollbarv");
    EXPECT_STREQ(zkImageManager::NormalizeImageName("GFX/guis/loadscreens/Game/Vozaravur", true).c_str(),
                 "guis/assets/loading/vozaravur");
    // Only listed loading screens are moved; this one keeps its old path.
    EXPECT_STREQ(zkImageManager::NormalizeImageName("gfx/guis/loadscreens/other", true).c_str(),
                 "gfx/guis/loadscreens/other");
    // Occurrences are removed where they stand in the name; one that the removal
    // forms from the text around it stays.
    EXPECT_STREQ(zkImageManager::NormalizeImageName("a.tga/b.t.tgaga.tga", false).c_str(), "a/b.tga");
    // A name of a million occurrences (from a GUI file, say) takes one pass,
    // not one move of the rest of the name per occurrence.
    std::string repeated;
    // 1 << 20 repeats of four characters make about 4 MB of text, where a quadratic removal would
    // take far too long.
    for (int i = 0; i < (1 << 20); i++) {
        repeated += ".tga";
    }
    EXPECT_STREQ(zkImageManager::NormalizeImageName((repeated + "textures\\x").c_str(), true).c_str(), "textures/x");
}

TEST_F(ImageManagerTest, OtherSettingsMakeASecondRecordAndCubeConflictsAreErrors) {
    TestHost().fileSystem.AddFile("textures/d.tga", SolidTGA(2, 2, 1, 2, 3, 4));
    zkImage* linear = imageManager->ImageFromFile("textures/d", IF_LINEAR, IR_REPEAT, IU_DEFAULT);
    zkImage* mipmap = imageManager->ImageFromFile("textures/d", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    // The filter is part of what makes a record match, so a request that differs only there gets a
    // record of its own.
    EXPECT_NE(linear, mipmap);
    TestHost().common.Clear();
    Run("listImages duplicated");
    EXPECT_TRUE(PrintedContaining(" 1 images ("));
    // The earlier record of the name is the one listed.
    const auto& images = imageManager->Images();
    // The list numbers its lines by position in Images(), so the expected index comes from there.
    const int first = static_cast<int>(std::find(images.begin(), images.end(), linear) - images.begin());
    char line[16];
    std::snprintf(line, sizeof(line), "%4i:", first);
    EXPECT_TRUE(PrintedContaining(line));
    // The mipmapped record was made right after the linear one, so it holds the next index.
    std::snprintf(line, sizeof(line), "%4i:", first + 1);
    EXPECT_FALSE(PrintedContaining(line));
    // The name already belongs to a 2D picture, and asking for it as a cube is an error whatever
    // the other settings are.
    EXPECT_THROW(imageManager->ImageFromFile("textures/d", IF_NEAREST, IR_CLAMP, IU_LIGHT, CF_NATIVE), zkException);
}

// A resident record is listed when a later record has its name in any case;
// a name that only shares the part before a dot is another name.
TEST_F(ImageManagerTest, DuplicatedListsTheRecordsWhoseNameComesAgainInAnyCase) {
    // Init has already made records, so the first new one gets this index.
    const int base = static_cast<int>(imageManager->Images().size());
    const char* const names[] = {"textures/Rep", "textures/other", "textures/rep", "textures/rep.extra",
                                 "textures/REP", "textures/other2"};
    std::vector<zkImage*> made;
    for (const char* name : names) {
        made.push_back(imageManager->AllocImage(name));
        // Only resident records are listed without "unloaded", so each gets a made-up texture
        // name, 901 to 906.
        made.back()->texnum = static_cast<uint32_t>(900 + made.size());
    }
    TestHost().common.Clear();
    Run("listImages duplicated");
    EXPECT_TRUE(PrintedContaining(" 2 images ("));
    // "Rep" is followed by "rep", and "rep" by "REP", which has no later match. "rep.extra" and
    // "other2" are names of their own.
    const bool listed[] = {true, false, true, false, false, false};
    for (int i = 0; i < static_cast<int>(made.size()); i++) {
        char line[16];
        std::snprintf(line, sizeof(line), "%4i:", base + i);
        EXPECT_EQ(PrintedContaining(line), listed[i]) << names[i];
    }
    // The texture names were never given out by GL, so they are withdrawn before the manager shuts
    // down and tries to delete them.
    for (zkImage* image : made) {
        image->texnum = TEXNUM_NOT_RESIDENT;
    }
}

TEST_F(ImageManagerTest, LevelLoadsMarkThenLoadAndReleaseWhatTheNextMapSkips) {
    TestHost().fileSystem.AddFile("maps/a.tga", SolidTGA(2, 2, 9, 9, 9, 9));
    TestHost().fileSystem.AddFile("maps/b.tga", SolidTGA(2, 2, 9, 9, 9, 9));
    TestHost().fileSystem.AddFile("maps/c.tga", SolidTGA(2, 2, 9, 9, 9, 9));
    ProgressSession progress;
    // The session is a global pointer and the replacement lives on this stack, so the old one is
    // put back as soon as the load ends and before the checks.
    zkSession* savedSession = session;
    session = &progress;
    imageManager->BeginLevelLoad();
    // Between the begin and end calls a request just makes a record; the file is read in
    // EndLevelLoad.
    zkImage* a = imageManager->ImageFromFile("maps/a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    imageManager->ImageFromFile("maps/c", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    EXPECT_FALSE(a->IsResident());
    EXPECT_EQ(imageManager->NumImagesToLoad(), 2);
    imageManager->EndLevelLoad();
    session = savedSession;
    EXPECT_EQ(progress.added, 2) << "the bar moves one step per image";
    EXPECT_TRUE(a->IsResident());
    EXPECT_TRUE(PrintedContaining("    2 images loaded in"));
    // Requested again outside a level load while resident: still the map's.
    imageManager->ImageFromFile("maps/a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    imageManager->BeginLevelLoad();
    // The second map asks for b alone, so ending its load releases a.
    imageManager->ImageFromFile("maps/b", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    imageManager->EndLevelLoad();
    EXPECT_FALSE(a->IsResident());
    EXPECT_TRUE(imageManager->whiteImage->IsResident()) << "intrinsic images survive level loads";
}

TEST_F(ImageManagerTest, FirstLoadWritesTheCacheAndTheNextRunReadsOnlyIt) {
    TestHost().fileSystem.AddFile("textures/a.tga", SolidTGA(4, 4, 200, 100, 50, 255), 21);
    zkImage* first = imageManager->ImageFromFile("textures/a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    EXPECT_TRUE(first->IsResident());
    // A full chain for 4 by 4 pixels: 4, 2 and 1.
    EXPECT_EQ(first->opts.levels, 3);
    EXPECT_TRUE(TestHost().fileSystem.HasFile("generated/images/textures/a#__0200.bimage"));
    EXPECT_TRUE(PrintedContaining("Writing generated/images/textures/a#__0200.bimage"));
    // The first byte uploaded is red although the TGA stores blue first, so the loader has
    // reordered the channels.
    EXPECT_EQ(Uploaded(first)[0], 200);

    // Drops every record but leaves the files, so the next request can be met from the cache
    // written above.
    imageManager->Shutdown();
    imageManager->Init();
    TestHost().common.Clear();
    zkImage* second = imageManager->ImageFromFile("textures/a", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    EXPECT_TRUE(second->IsResident());
    EXPECT_FALSE(PrintedContaining("Writing")) << "the cache file was accepted";
    EXPECT_NE(second->binaryFileTime, FILE_NOT_FOUND_TIMESTAMP);
    EXPECT_EQ(Uploaded(second)[0], 200);

    // Unchanged sources reload nothing; a newer source makes the cache
    // stale: it is rebuilt.
    const uint32_t texture = second->texnum;
    // An unforced reload keeps the texture too. A matching name alone would not prove much, but no
    // cache file was written either.
    Run("reloadImages");
    EXPECT_FALSE(PrintedContaining("Writing"));
    EXPECT_EQ(second->texnum, texture) << "the texture was kept";
    // The cache was built from a source stamped 21; with 22 the two no longer agree.
    TestHost().fileSystem.SetTimestamp("textures/a.tga", 22);
    Run("reloadImages");
    EXPECT_TRUE(PrintedContaining("Writing generated/images/textures/a#__0200.bimage"));
}

// A damaged cache file is not read half way: the image comes from its
// source, shows the source's pixels and the cache file is written again.
TEST_F(ImageManagerTest, DamagedCacheFilesAreRebuiltFromTheSources) {
    const std::string cacheFile = "generated/images/textures/c#__0200.bimage";
    TestHost().fileSystem.AddFile("textures/c.tga", SolidTGA(4, 4, 200, 100, 50, 255), 6);
    imageManager->ImageFromFile("textures/c", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    // The undamaged bytes are both the base for each case and the result expected from each
    // rebuild.
    const std::string good = TestHost().fileSystem.Contents(cacheFile);
    // The last case cuts at byte 60, so the file has to be longer than that for the damage to fall
    // inside its data.
    ASSERT_GT(good.size(), 60u);
    // Each case breaks a different check: the file's identity, the number of levels, a size that
    // runs past the end, and data that stops early.
    const struct {
        const char* name;
        size_t offset;  // the byte set to `value`, or where the file is cut
        uint8_t value;
        bool cut;
    } cases[] = {
        {"magic", 9, 'X', false},
        {"level count", 35, 99, false},
        {"data size beyond the file", 36 + 16, 0x7F, false},
        {"cut inside the first level", 60, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string damaged = good;
        if (c.cut) {
            damaged.resize(c.offset);
        } else {
            damaged[c.offset] = static_cast<char>(c.value);
        }
        // A fresh manager is needed each time, since the resident record would otherwise be
        // returned without opening the cache file.
        imageManager->Shutdown();
        imageManager->Init();
        // Overwrites the cache file that the previous round rebuilt, so the cases do not depend on
        // each other.
        TestHost().fileSystem.AddFile(cacheFile, damaged, 7);
        TestHost().common.Clear();
        zkImage* image = imageManager->ImageFromFile("textures/c", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
        EXPECT_TRUE(image->IsResident());
        EXPECT_EQ(image->opts.width, 4);
        EXPECT_EQ(image->opts.levels, 3);
        ASSERT_EQ(Uploaded(image).size(), 4u * 4u * 4u);
        EXPECT_EQ(Uploaded(image)[0], 200);
        EXPECT_TRUE(PrintedContaining("Writing " + cacheFile));
        // The rebuild gives the very same bytes, so nothing in the file may depend on the time or
        // the run in which it is written.
        EXPECT_EQ(TestHost().fileSystem.Contents(cacheFile), good);
    }
}

TEST_F(ImageManagerTest, MissingSourcesGiveAnUncachedPlaceholder) {
    zkImage* image = imageManager->ImageFromFile("textures/none", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    EXPECT_TRUE(image->IsResident());
    // The placeholder is 8 by 8 with one level, even though a mipmapped image was requested. Other
    // tests tell it from a real picture by that width.
    EXPECT_EQ(image->opts.width, 8);
    EXPECT_EQ(image->opts.levels, 1);
    EXPECT_EQ(image->binaryFileTime, FILE_NOT_FOUND_TIMESTAMP);
    ASSERT_FALSE(TestHost().common.warnings.empty());
    // The warning gives the requested name and then the cache name, which carries the usage
    // suffix.
    EXPECT_NE(TestHost().common.warnings.back().find("Couldn't load image: textures/none : textures/none#__0200"),
              std::string::npos);
    EXPECT_FALSE(TestHost().fileSystem.HasFile("generated/images/textures/none#__0200.bimage"));
}

// Sources and cache file deleted while the game runs: the reload's
// placeholder no longer claims the cache file the first load wrote.
TEST_F(ImageManagerTest, APlaceholderAfterACachedLoadHasNoCacheFile) {
    const std::string cacheFile = "generated/images/textures/gone#__0200.bimage";
    TestHost().fileSystem.AddFile("textures/gone.tga", SolidTGA(4, 4, 10, 20, 30, 255), 4);
    zkImage* image = imageManager->ImageFromFile("textures/gone", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    ASSERT_TRUE(TestHost().fileSystem.HasFile(cacheFile));
    // Makes sure there is a timestamp to be cleared; without it the check after the reload would
    // pass for nothing.
    ASSERT_NE(image->binaryFileTime, FILE_NOT_FOUND_TIMESTAMP);

    TestHost().fileSystem.RemoveFile("textures/gone.tga");
    TestHost().fileSystem.RemoveFile(cacheFile.c_str());
    // The forced reload finds neither the cache file nor the source and has to fall back to the
    // placeholder.
    image->Reload(true);
    EXPECT_TRUE(image->IsResident());
    EXPECT_EQ(image->opts.width, 8);
    EXPECT_EQ(image->binaryFileTime, FILE_NOT_FOUND_TIMESTAMP);
    EXPECT_FALSE(TestHost().fileSystem.HasFile(cacheFile)) << "a placeholder is never cached";
}

TEST_F(ImageManagerTest, AWhiteGuiImageFallsBackToTheDefaultUsageCache) {
    // Build "guis/assets/white#__0200" first, then ask with IU_SPECULAR.
    TestHost().fileSystem.AddFile("guis/assets/white.tga", SolidTGA(2, 2, 255, 255, 255, 255), 3);
    imageManager->ImageFromFile("guis/assets/white", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    TestHost().common.Clear();
    // A different usage would normally have a cache name of its own. For this image the default
    // usage's file is tried as well, so no second one is built.
    zkImage* specular = imageManager->ImageFromFile("guis/assets/white", IF_MIPMAP, IR_REPEAT, IU_SPECULAR);
    EXPECT_TRUE(specular->IsResident());
    EXPECT_FALSE(PrintedContaining("Writing")) << "the #__0200 cache file served the request";
}

// A production build ships cache files without their sources: the cache is
// taken as it is, in the format its header names, and nothing is rebuilt.
TEST_F(ImageManagerTest, ProductionModeTakesTheCacheWhateverItsFormatWithoutTheSources) {
    class ProductionFileSystem : public zkTestFileSystem {
    public:
        bool IsProductionMode() override { return true; }
    };
    TestHost().fileSystem.AddFile("textures/p.tga", SolidTGA(4, 4, 200, 100, 50, 255), 5);
    // The light usage stores its pixels as 565, which gives a cache file whose format differs from
    // what the default usage would choose.
    imageManager->ImageFromFile("textures/p", IF_MIPMAP, IR_REPEAT, IU_LIGHT);
    const std::string lightCache =
        zkBinaryImage::GeneratedFileName(R_ImageCacheName("textures/p", IU_LIGHT, CF_2D).c_str());
    ASSERT_TRUE(TestHost().fileSystem.HasFile(lightCache));
    imageManager->Shutdown();
    imageManager->Init();

    // The shipped cache holds the 565 pixels under the default usage's name.
    ProductionFileSystem shipped;
    const std::string defaultCache =
        zkBinaryImage::GeneratedFileName(R_ImageCacheName("textures/p", IU_DEFAULT, CF_2D).c_str());
    // This is the only file in the shipped system, so any attempt to read the source finds
    // nothing.
    shipped.AddFile(defaultCache, TestHost().fileSystem.Contents(lightCache), 9);
    zkFileSystem* const savedFileSystem = fileSystem;
    // The global pointer now refers to a local object. It is restored right after the request,
    // ahead of any check that could end the test.
    fileSystem = &shipped;
    cvars->SetString("com_productionMode", "1");
    TestHost().common.Clear();
    zkImage* image = imageManager->ImageFromFile("textures/p", IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    cvars->SetString("com_productionMode", "0");
    fileSystem = savedFileSystem;

    EXPECT_TRUE(image->IsResident());
    // The default usage gives RGBA8 when built from a source, so 565 can only have come from the
    // header of the file.
    EXPECT_EQ(image->opts.format, FMT_RGB565);
    EXPECT_EQ(image->opts.width, 4);
    // The record takes the cache file's own timestamp, the 9 passed to AddFile.
    EXPECT_EQ(image->binaryFileTime, 9);
    EXPECT_TRUE(TestHost().common.warnings.empty());
    EXPECT_FALSE(PrintedContaining("Writing"));
    // The file list is unchanged, so nothing was written back.
    EXPECT_EQ(shipped.Paths(), std::vector<std::string>{defaultCache});
}

TEST_F(ImageManagerTest, MissingSourcesOfListedNamesLoadTheirStandIns) {
    const struct {
        const char* requested;
        const char* standIn;
    } cases[] = {
        {"textures/vozaravur/barside_cap_s", "textures/vozaravur/barside1_s"},
        {"textures/organic_wall/g_bonewall_001_h", "textures/organic_wall/g_bonewall_001b_h"},
        {"textures/organic_wall/hybridwall2_local", "textures/organic_wall/bio_organic_005_local"},
        {"textures/organic_wall/bio_organic_001_s", "textures/organic_wall/bio_organic_001_plain_s"},
    };
    // Red goes 10, 20, 30, 40, so a picture left over from an earlier case cannot pass for the
    // right one.
    uint8_t red = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested);
        TestHost().fileSystem.AddFile((std::string(c.standIn) + ".tga").c_str(), SolidTGA(2, 2, red, 0, 0, 255), 5);
        TestHost().common.Clear();
        zkImage* image = imageManager->ImageFromFile(c.requested, IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
        EXPECT_EQ(image->opts.width, 2) << "not the placeholder";
        EXPECT_EQ(Uploaded(image)[0], red);
        // Using a listed replacement is not reported as a missing image.
        EXPECT_TRUE(TestHost().common.warnings.empty());
        EXPECT_TRUE(TestHost().fileSystem.HasFile(
            ("generated/images/" + std::string(c.standIn) + "#__0200.bimage").c_str()))
            << "cached under the stand-in's name";
        red += 10;
    }
}

TEST_F(ImageManagerTest, PlaceholdersOfCodeNamesAndTheFlickerFlareAreQuiet) {
    for (const char* name : {"textures/common_misc/flickerflare", "TEXTURES/Common_Misc/FlickerFlare"}) {
        SCOPED_TRACE(name);
        TestHost().common.Clear();
        zkImage* image = imageManager->ImageFromFile(name, IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
        EXPECT_TRUE(image->IsResident());
        // The width shows that it is the placeholder, reached here without the usual warning.
        EXPECT_EQ(image->opts.width, 8);
        EXPECT_TRUE(TestHost().common.warnings.empty());
    }
}

TEST_F(ImageManagerTest, ListImagesLinesAndUsage) {
    imageOptions_t opts;
    opts.width = opts.height = 256;
    opts.format = FMT_RGBA8;
    // Nine levels take 256 down to 1.
    opts.levels = 9;
    zkImage* big = imageManager->ScratchImage("scratchBig", &opts, IF_MIPMAP, IR_REPEAT, IU_DEFAULT);
    // The whole chain has 65536 * 4 / 3 = 87381 pixels, in integer arithmetic, at 4 bytes each:
    // 349524 bytes, which the list shows as 341k.
    EXPECT_EQ(big->StorageSize(), 65536 * 4 / 3 * 4);
    TestHost().common.Clear();
    Run("listImages sorted");
    // Index 30: after the 30 records Init made.
    EXPECT_TRUE(Printed("  30:   256  256 RGBA8  mip  rept  341k  scratchBig"));
    // The options exclude each other, so two of them give the usage line instead of a list.
    Run("listImages sorted unloaded");
    EXPECT_TRUE(Printed("usage: listImages [ sorted | namesort | unloaded | duplicated | showOverSized ]"));

    // An image requested inside a level load is not resident yet: only "unloaded" lists it.
    TestHost().fileSystem.AddFile("maps/waiting.tga", SolidTGA(2, 2, 9, 9, 9, 9));
    // Kept open until both lists have been printed, because ending the level load would make the
    // image resident.
    imageManager->BeginLevelLoad();
    ASSERT_FALSE(imageManager->ImageFromFile("maps/waiting", IF_MIPMAP, IR_REPEAT, IU_DEFAULT)->IsResident());
    TestHost().common.Clear();
    Run("listImages");
    EXPECT_TRUE(PrintedContaining(" _white"));
    EXPECT_FALSE(PrintedContaining(" maps/waiting"));
    TestHost().common.Clear();
    Run("listImages unloaded");
    EXPECT_TRUE(PrintedContaining(" maps/waiting"));
    EXPECT_FALSE(PrintedContaining(" _white"));
    imageManager->EndLevelLoad();
    // An argument that is not recognised is answered with the usage line.
    Run("reloadImages now");
    EXPECT_TRUE(Printed("USAGE: reloadImages <all>"));
}

TEST_F(ImageManagerTest, ScratchImagesNeedANameAndOptions) {
    imageOptions_t opts;
    // A missing name or missing options is a fatal error, while an overlong name, 256 characters
    // here, raises the ordinary exception.
    EXPECT_THROW(imageManager->ScratchImage("", &opts, IF_LINEAR, IR_CLAMP, IU_DEFAULT), zkTestFatalError);
    EXPECT_THROW(imageManager->ScratchImage("x", nullptr, IF_LINEAR, IR_CLAMP, IU_DEFAULT), zkTestFatalError);
    const std::string tooLong(256, 'a');
    EXPECT_THROW(imageManager->AllocImage(tooLong.c_str()), zkException);
}

TEST_F(ImageManagerTest, IntrinsicImagesExistWithTheirContents) {
    EXPECT_EQ(imageManager->Images().size(), 30u);  // 31 registrations, two repeated, plus the loading image
    EXPECT_EQ(imageManager->loadingImage, imageManager->loadingImage2);
    EXPECT_EQ(imageManager->currentRenderImage2, imageManager->currentRenderImage);
    const auto& specular = Uploaded(imageManager->specularTableImage);
    ASSERT_EQ(specular.size(), 256u * 4);
    // The table is 0 up to column 195 and reaches 255 at the last. Column 223 holds 63 where a
    // straight line would give about 119, so the climb starts slowly and steepens.
    EXPECT_EQ(specular[195 * 4], 0);
    EXPECT_EQ(specular[196 * 4], 1);
    EXPECT_EQ(specular[223 * 4], 63);
    EXPECT_EQ(specular[255 * 4], 255);
    // Two separate records, one for each use, filled with the same pixels.
    EXPECT_NE(imageManager->rampImage, imageManager->alphaRampImage);
    EXPECT_EQ(Uploaded(imageManager->rampImage), Uploaded(imageManager->alphaRampImage));
    const auto& fog = Uploaded(imageManager->fogImage);
    ASSERT_EQ(fog.size(), 128u * 128);  // FMT_ALPHA: one byte per pixel
    // The fog is 255 at the edges and 0 in the middle, row 64, column 64.
    EXPECT_EQ(fog[0], 255);
    EXPECT_EQ(fog[64 * 128 + 64], 0);
    EXPECT_EQ(fog[127 * 128 + 5], 255);
    const auto& threshold = Uploaded(imageManager->FindImage("_threshold"));
    EXPECT_EQ(threshold[0], 82);
    const float ambientDir[3] = {0.5f, 0.115f, 0.8925f};
    // The direction is read when the image is generated, so it has to be written before the forced
    // reload.
    std::copy(ambientDir, ambientDir + 3, renderSystemLocal.ambientLightDir);
    imageManager->ambientNormalMap->Reload(true);
    const auto& ambient = Uploaded(imageManager->ambientNormalMap);
    // The first component sits in alpha, 0.5 * 255 = 127 after truncation, and red is a constant
    // 255. The other two stay in place: 0.115 gives 29 and 0.8925 gives 227. All four pixels are
    // alike.
    EXPECT_EQ(ambient, (std::vector<uint8_t>{255, 29, 227, 127, 255, 29, 227, 127, 255, 29, 227, 127, 255, 29, 227, 127}));
    EXPECT_EQ(imageManager->noFalloffImage->opts.format, FMT_INT8);
    EXPECT_EQ(imageManager->currentDepthImage->opts.format, FMT_RGBA8);
    EXPECT_EQ(imageManager->whiteImage->opts.levels, 5);
    EXPECT_EQ(imageManager->flatNormalMap->opts.levels, 2);
    // The picture ambient occlusion draws for the bloom is read as a screen
    // copy is: one level, filtered, clamped, eight bits a channel.
    const zkImage* occluded = imageManager->occludedSceneImage;
    ASSERT_NE(occluded, nullptr);
    EXPECT_EQ(occluded, imageManager->FindImage("_occludedScene"));
    EXPECT_EQ(occluded->opts.levels, 1);
    EXPECT_EQ(occluded->filter, IF_LINEAR);
    EXPECT_EQ(occluded->repeat, IR_CLAMP);
    EXPECT_EQ(occluded->opts.format, FMT_RGBA8);
    const auto& quadratic = Uploaded(imageManager->FindImage("_quadratic"));
    EXPECT_EQ(quadratic[15 * 4], 255);
    EXPECT_EQ(quadratic[0], 0);
}

// The lighting and fog tables the back end samples, texel by texel where
// their formulas turn.
TEST_F(ImageManagerTest, LightingAndFogTablesHoldTheirFormulas) {
    // A signed component is stored around 128, as "_flat" shows with 128 for zero and 255 for one.
    // In "_normalCubeMap" red 200 is therefore positive and blue 53 negative, matching the
    // direction named below.
    const struct {
        const char* name;
        size_t offset;  // byte of the level-0 upload
        uint8_t value;
    } cases[] = {
        // The last face uploaded, (−t, −s, −1), at row 0, column 0.
        {"_normalCubeMap", 0, 200},
        {"_normalCubeMap", 2, 53},
        {"_normalCubeMap", 3, 255},
        // One alpha byte per texel, 64 wide: row, column.
        {"_fogEnter", 0 * 64 + 0, 255},
        {"_fogEnter", 40 * 64 + 40, 0},
        {"_fogEnter", 32 * 64 + 32, 0},
        {"_fogEnter", 32 * 64 + 24, 161},
        {"_fogEnter", 20 * 64 + 40, 163},
        // One intensity byte per texel, 64 wide: a white field in a black border.
        {"_noFalloff", 0, 0},
        {"_noFalloff", 1 * 64 + 1, 255},
        {"_noFalloff", 14 * 64 + 62, 255},
        {"_noFalloff", 15 * 64 + 63, 0},
        {"_noFalloff", 7 * 64 + 0, 0},
        {"_alphaNotch", 0, 0},
        {"_alphaNotch", 1, 255},
        {"_flat", 0, 128},
        {"_flat", 2, 255},
        {"_black", 0, 0},
        {"_black", 3, 255},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t>& texels = Uploaded(imageManager->FindImage(c.name));
        // Uploaded gives an empty vector for an image without a captured upload, so the size is
        // checked before the byte is read.
        ASSERT_GT(texels.size(), c.offset) << c.name;
        EXPECT_EQ(texels[c.offset], c.value) << c.name << " byte " << c.offset;
    }
}

TEST_F(ImageManagerTest, TheDefaultImageFollowsDeveloperMode) {
    // Outside developer mode the default image is 16 by 16 with every byte zero, alpha included,
    // so it does not show up.
    EXPECT_EQ(Uploaded(imageManager->defaultImage), std::vector<uint8_t>(16 * 16 * 4, 0));
    cvars->SetBool("developer", true);
    // The generator looks at the setting when it runs, so changing the variable has no effect on
    // the picture until it is reloaded.
    imageManager->defaultImage->Reload(true);
    const auto& framed = Uploaded(imageManager->defaultImage);
    EXPECT_EQ(framed[0], 255);
    // Row 5, column 5 lies inside the frame and is dark grey, while the corner pixel above belongs
    // to the bright border.
    EXPECT_EQ(framed[(5 * 16 + 5) * 4], 32);
    EXPECT_TRUE(imageManager->defaultImage->defaulted);
    cvars->SetBool("developer", false);
}

TEST_F(ImageManagerTest, CubeImagesLoadFromSixFacesOrStayNotResident) {
    const char* suffixes[] = {"_px", "_nx", "_py", "_ny", "_pz", "_nz"};
    // Stops after five faces, leaving out "_nz".
    for (int face = 0; face < 5; face++) {
        TestHost().fileSystem.AddFile(std::string("env/box") + suffixes[face] + ".tga", SolidTGA(4, 4, 10, 20, 30, 255));
    }
    zkImage* incomplete = imageManager->ImageFromFile("env/box", IF_LINEAR, IR_REPEAT, IU_DEFAULT, CF_NATIVE);
    // Unlike a flat picture, a cube map gets no placeholder when its sources are missing.
    EXPECT_FALSE(incomplete->IsResident());
    EXPECT_NE(TestHost().common.warnings.back().find("Couldn't load cube image: env/box"), std::string::npos);

    TestHost().fileSystem.AddFile("env/box_nz.tga", SolidTGA(4, 4, 10, 20, 30, 255));
    recorder.Clear();
    // The failed record is kept and can load once the last face is there.
    incomplete->LoadFromSource();
    EXPECT_TRUE(incomplete->IsResident());
    EXPECT_EQ(incomplete->opts.textureType, IT_CUBE);
    // The request said IR_REPEAT; cube maps are clamped regardless.
    EXPECT_EQ(incomplete->repeat, IR_CLAMP);
    // The text stops before the level number, so it would match every level of the last face. One
    // match means one level, as IF_LINEAR asks.
    EXPECT_EQ(recorder.Count("glTexImage2D(0x851a"), 1) << "six faces of storage";
    // The last digit of the suffix differs from the "#__0200" of a flat picture, so the two
    // layouts of a name never share a cache file.
    EXPECT_TRUE(TestHost().fileSystem.HasFile("generated/images/env/box#__0201.bimage"));
}

TEST_F(ImageManagerTest, MemoryReportListsImagesLargestFirst) {
    imageOptions_t opts;
    opts.width = opts.height = 256;
    opts.format = FMT_RGBA8;
    opts.levels = 1;
    // The reference count is set by hand so that its column can be recognised. The size is 256 *
    // 256 * 4 = 262144 bytes, more than any built-in image.
    imageManager->ScratchImage("big", &opts, IF_LINEAR, IR_CLAMP, IU_DEFAULT)->refCount = 3;
    const int total = imageManager->PrintMemInfo("report");
    const std::string text = TestHost().fileSystem.Contents("report_images.txt");
    const std::string firstLine = text.substr(0, text.find('\n'));
    EXPECT_NE(firstLine.find("262,144   3 big"), std::string::npos) << firstLine;
    EXPECT_NE(text.find("\nTotal image bytes allocated: " + std::string(zkStr::FormatThousands(total).c_str())),
              std::string::npos);
    // When the report file cannot be opened the result is 0 instead of the total.
    TestHost().fileSystem.refuseWrites = true;
    EXPECT_EQ(imageManager->PrintMemInfo("none"), 0);
    TestHost().fileSystem.refuseWrites = false;
}

TEST_F(ImageManagerTest, CombineCubeImagesWritesOneStripPerFrame) {
    for (int side = 1; side <= 6; side++) {
        for (int frame = 1; frame <= 2; frame++) {
            char name[64];
            // The side number comes first and then a four-digit frame, so side 1 of frame 2 is
            // "cam10002.tga".
            std::snprintf(name, sizeof(name), "shots/cam%i%04i.tga", side, frame);
            // The side number is also the red value, which lets the strip show where each face
            // ended up.
            TestHost().fileSystem.AddFile(name, SolidTGA(2, 2, static_cast<uint8_t>(side), 0, 0, 255));
        }
    }
    Run("combineCubeImages shots/cam");
    ASSERT_TRUE(TestHost().fileSystem.HasFile("shots/camCM0001.tga"));
    ASSERT_TRUE(TestHost().fileSystem.HasFile("shots/camCM0002.tga"));
    // Frames are taken in turn until a file is missing, so the "not found." message is the normal
    // end of the command.
    EXPECT_FALSE(TestHost().fileSystem.HasFile("shots/camCM0003.tga"));
    EXPECT_TRUE(Printed("not found."));
    const std::string strip = TestHost().fileSystem.Contents("shots/camCM0001.tga");
    // An 18-byte header, then a strip 2 pixels wide and six faces of 2 rows high, 12 rows, at 4
    // bytes a pixel.
    ASSERT_EQ(strip.size(), 18u + 2 * 12 * 4);
    // Faces in the order 1, 3, 4, 2, 5, 6; TGA pixels are BGRA.
    const int order[6] = {1, 3, 4, 2, 5, 6};
    for (int i = 0; i < 6; i++) {
        // Each face takes 2 * 2 * 4 = 16 bytes and red is the third byte of a pixel. The second
        // face starts at 18 + 16 = 34, so byte 36 holds its side number, 3.
        EXPECT_EQ(strip[18 + i * 16 + 2], order[i]) << i;
    }
    Run("combineCubeImages");
    EXPECT_TRUE(Printed("usage: combineCubeImages <baseName>"));
}

TEST_F(ImageManagerTest, PurgesKeepPersistentStorageAndReloadsReallocateIt) {
    imageOptions_t opts;
    opts.width = opts.height = 32;
    opts.persistent = true;
    zkImage* target = imageManager->ScratchImage("target", &opts, IF_LINEAR, IR_CLAMP, IU_DEFAULT);
    // No format was given, so the default usage chose this one.
    EXPECT_EQ(target->opts.format, FMT_RGBA8);
    // Purging spares storage marked persistent, because a render target has no source to load it
    // from again.
    imageManager->PurgeAllImages();
    EXPECT_TRUE(target->IsResident());
    EXPECT_FALSE(imageManager->whiteImage->IsResident());
    recorder.Clear();
    imageManager->ReloadAllImages(true);
    EXPECT_TRUE(imageManager->whiteImage->IsResident());
    // The forced reload does not spare it: the storage is allocated afresh in the same size and
    // format.
    EXPECT_TRUE(recorder.Made("glTexImage2D(0xde1, 0, 0x8058, 32, 32, 0x1908, 0x1401)")) << "storage made again";
}
