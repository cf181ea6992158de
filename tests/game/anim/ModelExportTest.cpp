// Export jobs from definition files: the command line a section's options
// and a file's options make, the mask that picks sections, outputs that are
// up to date or sources that are missing, and the converter's absence.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/GameCVars.h"
#include "game/anim/ModelExport.h"
#include "tests/game/GameWorldFixture.h"

namespace {

// Kept in a function-local static because the converter is called through a plain function
// pointer, which has no test object to write to. It outlives a single test, so SetUp empties it.
std::vector<std::string>& ConverterCalls() {
    static std::vector<std::string> calls;
    return calls;
}

// Matches the converter's signature and notes both arguments joined by " | ", so one string
// comparison covers the base path and the command line. The "Ok" reply is what makes the job count
// the export as done.
const char* FakeConvert(const char* osBasePath, const char* commandLine) {
    ConverterCalls().push_back(std::string(osBasePath) + " | " + commandLine);
    return "Ok";
}

// Points the export mask at a record holding the text, and back at itself when it ends.
class ScopedExportMask : public zkCVar {
public:
    // The record's value points into the text member, so the two must live and die together. The
    // name is taken from the real cvar, and SetInternalVar then redirects g_exportMask's reads to
    // this object.
    explicit ScopedExportMask(const char* mask) : text(mask) {
        name = g_exportMask.GetName();
        description = "";
        value = text.c_str();
        internal = this;
        g_exportMask.SetInternalVar(this);
    }
    // Without this, g_exportMask would go on reading a record whose text has been destroyed, and a
    // later export would still be masked.
    ~ScopedExportMask() override { g_exportMask.SetInternalVar(&g_exportMask); }

private:
    std::string text;
};

int shutdownCalls = 0;
void FakeShutdown() { shutdownCalls++; }

// One section with both kinds of option line and a file that has its own -dest, written without an
// extension.
const char* OPTIONS_SECTION =
    "export pc {\n"
    "  options -rotate 90\n"
    "  addoptions -scale 2\n"
    "  mesh models/a.mb -dest models/b\n"
    "}\n";
// The file's own arguments come first, with models/b completed to models/b.md5mesh for a mesh. The
// game name follows, then the section's options in the order they were read.
const char* EXPECTED_COMMAND = "mesh models/a.mb -dest models/b.md5mesh -game Vantrel -rotate 90 -scale 2";

class ModelExportTest : public GameWorldTest {
protected:
    void SetUp() override {
        GameWorldTest::SetUp();
        StartGame();
        // The converter state is static and shared between tests. Shutting down first leaves
        // converterChecked false; the counter is reset afterwards, so a shutdown made here is not
        // counted in the test.
        zkExportJob::ShutdownConverter();
        ConverterCalls().clear();
        shutdownCalls = 0;
    }
    void TearDown() override {
        // Forcing is static too. Left on, it would make later up-to-date cases call the converter.
        zkExportJob::exportForced = false;
        zkExportJob::ShutdownConverter();
        GameWorldTest::TearDown();
    }

    static void InstallFakeConverter() {
        // Marking the lookup as done makes the job use the pointers set here instead of searching
        // for an installed Maya.
        zkExportJob::converterChecked = true;
        zkExportJob::converterConvert = FakeConvert;
        zkExportJob::converterShutdown = FakeShutdown;
    }

    // Writes the text under a fixed path, replacing what an earlier call left there, and reads it
    // with a new job, so no options carry over between calls. The result counts the files that
    // succeeded, including those that needed no work.
    static int Export(const std::string& text) {
        TestHost().fileSystem.AddFile("def/export.def", text);
        zkExportJob job;
        return job.ExportDefinitionFile("def/export.def");
    }
};

TEST_F(ModelExportTest, SectionOptionsThenFileOptionsMakeTheCommandLine) {
    TestHost().fileSystem.AddFile("models/a.mb", "source");
    InstallFakeConverter();
    EXPECT_EQ(Export(OPTIONS_SECTION), 1);
    ASSERT_EQ(ConverterCalls().size(), 1u);
    EXPECT_EQ(ConverterCalls()[0], std::string("/test/ | ") + EXPECTED_COMMAND);
}

TEST_F(ModelExportTest, AMissingSourceOrAnUpToDateOutputSucceedsWithoutAConverter) {
    EXPECT_EQ(Export(OPTIONS_SECTION), 1) << "no source: nothing to export";
    // The flag still being false proves that the converter was not even looked for.
    EXPECT_FALSE(zkExportJob::converterChecked);

    // Source and output share timestamp 5, and an equal time counts as up to date. The output must
    // also quote the same command line in its header.
    TestHost().fileSystem.AddFile("models/a.mb", "source", 5);
    const std::string output = std::string("MD5Version 10\ncommandline \"") + EXPECTED_COMMAND + "\"\n";
    TestHost().fileSystem.AddFile("models/b.md5mesh", output, 5);
    EXPECT_EQ(Export(OPTIONS_SECTION), 1) << "made from the same line, not older than the source";
    EXPECT_FALSE(zkExportJob::converterChecked);

    // Now 6 is later than 5, so the output is stale. The lookup runs, finds nothing and the count
    // drops to 0.
    TestHost().fileSystem.SetTimestamp("models/a.mb", 6);
    EXPECT_EQ(Export(OPTIONS_SECTION), 0) << "a newer source needs the converter";
    EXPECT_TRUE(zkExportJob::converterChecked);
}

TEST_F(ModelExportTest, WithoutAConverterTheFirstFailureAndEveryLaterOneSaySo) {
    // The source has to exist, since a missing one would count as a success before any lookup.
    TestHost().fileSystem.AddFile("models/a.mb", "source");
    EXPECT_EQ(Export(OPTIONS_SECTION), 0);
    EXPECT_STREQ(zkExportJob::converterMessage.c_str(), "Maya not installed in registry.");
    // The first attempt did the lookup and remembered it, so this one skips the search and gives
    // the other message.
    EXPECT_EQ(Export(OPTIONS_SECTION), 0);
    EXPECT_STREQ(zkExportJob::converterMessage.c_str(), "MayaImport dll not loaded.");
    const std::string output = Output();
    const size_t first = output.find("Failed to export 'models/a.mb' : Maya not installed in registry.");
    const size_t second = output.find("Failed to export 'models/a.mb' : MayaImport dll not loaded.");
    ASSERT_NE(first, std::string::npos) << output;
    ASSERT_NE(second, std::string::npos) << output;
    EXPECT_LT(first, second);
}

// None of the sources exist, so each file reached in a chosen section adds one to the result
// without a converter.
TEST_F(ModelExportTest, TheMaskPicksSectionsByNameInAnyCase) {
    const std::string text =
        "export PC {\n mesh models/one.mb\n anim models/two.mb\n}\n"
        "export xbox {\n mesh models/three.mb\n}\n"
        "export {\n mesh models/four.mb\n}\n"
        "export Pc {\n camera models/five.mb\n}\n"
        "entityDef skipped {\n \"model\" \"x\"\n}\n";
    {
        // "pc" takes the two files under PC and the one under Pc, 3 in all. The xbox section and
        // the one without a name are left out. The block ends the mask before the unmasked run.
        const ScopedExportMask mask("pc");
        EXPECT_EQ(Export(text), 3);
    }
    EXPECT_EQ(Export(text), 5) << "without a mask every section counts; a mask name is read and ignored";
}

TEST_F(ModelExportTest, OutputExtensionsDirectoriesAndForcing) {
    InstallFakeConverter();
    TestHost().fileSystem.AddFile("art/walk.mb", "source");
    // The source is joined from -sourcedir, and the output from -destdir plus the file's base name
    // with the anim extension. Backslashes become slashes, and neither directory option reaches
    // the command line, while -keep does.
    const std::string output =
        "MD5Version 10\ncommandline \"anim art/walk.mb -dest out/anims/walk.md5anim -game Vantrel -keep\"\n";
    TestHost().fileSystem.AddFile("out/anims/walk.md5anim", output, 5);
    const std::string text = "export {\n anim walk.mb -sourcedir art -destdir out\\anims -keep\n}\n";
    EXPECT_EQ(Export(text), 1);
    EXPECT_TRUE(ConverterCalls().empty()) << "up to date";
    // Nothing about the files has changed, so the converter call that follows comes from forcing
    // alone.
    zkExportJob::exportForced = true;
    EXPECT_EQ(Export(text), 1);
    ASSERT_EQ(ConverterCalls().size(), 1u);
    EXPECT_EQ(ConverterCalls()[0], "/test/ | anim art/walk.mb -dest out/anims/walk.md5anim -game Vantrel -keep");
}

TEST_F(ModelExportTest, MalformedFilesAreParserErrors) {
    struct Case {
        const char* what;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"end of file inside a section", "export {\n mesh models/a.mb\n", "Unexpoected end-of-file"},
        {"unknown command", "export {\n model models/a.mb\n}\n", "Unknown token: model"},
        {"mesh without a file", "export {\n mesh\n}\n", "Expected filename"},
        {"option without a word", "export {\n mesh models/a.mb -\n}\n", "Expecting option"},
        {"dest without a file", "export {\n mesh models/a.mb -dest\n}\n", "Missing filename after -dest"},
        {"sourcedir without a path", "export {\n mesh models/a.mb -sourcedir\n}\n",
         "Missing pathname after -sourcedir"},
    };
    for (const Case& c : cases) {
        // Stays empty if nothing is thrown, so a case that parses without an error fails the
        // search below.
        std::string error;
        try {
            Export(c.text);
        } catch (const zkException& e) {
            error = e.error;
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    // A definition file that can't be loaded does not throw: it prints a message and exports
    // nothing.
    zkExportJob job;
    EXPECT_EQ(job.ExportDefinitionFile("def/missing.def"), 0);
    EXPECT_NE(Output().find("Could not load 'def/missing.def'"), std::string::npos);
}

TEST_F(ModelExportTest, AMeshForTheTestModelNamesTheGameFolder) {
    InstallFakeConverter();
    TestHost().fileSystem.AddFile("models/m.ma", "source");
    zkExportJob job;
    // Called without a definition file, the job derives the output by swapping .ma for .md5mesh
    // and passes "base" as the game.
    EXPECT_TRUE(job.ExportMesh("models/m.ma"));
    ASSERT_EQ(ConverterCalls().size(), 1u);
    EXPECT_EQ(ConverterCalls()[0], "/test/ | mesh models/m.ma -dest models/m.md5mesh -game base");

    // Shutdown calls the converter's own shutdown once, then clears the pointer and the checked
    // flag. The next export therefore searches again and gives the lookup's message rather than
    // "dll not loaded".
    zkExportJob::ShutdownConverter();
    EXPECT_EQ(shutdownCalls, 1);
    EXPECT_EQ(zkExportJob::converterConvert, nullptr);
    EXPECT_FALSE(zkExportJob::converterChecked);
    EXPECT_FALSE(job.ExportMesh("models/m.ma")) << "the converter is gone again";
    EXPECT_NE(Output().find("Failed to export 'models/m.ma' : Maya not installed in registry."), std::string::npos);
}

}  // namespace
