/*
 * Copies the data set from disk into the in-memory file system before each test, then restarts the
 * managers so that they read only those files. The environment variable gives the root, and paths
 * are stored relative to its base folder. Tear-down stops the managers before the parent fixture
 * cleans up.
 */
#ifndef TESTS_DATA_SET_DATASETFIXTURE_H
#define TESTS_DATA_SET_DATASETFIXTURE_H

// The built demo data set (<build>/data/base, named by VANTREL_DATA_SET)
// loaded whole into the test host's file system, with the engine's
// declaration manager and image manager running over it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "framework/decl/DeclManagerLocal.h"
#include "renderer/image/ImageManager.h"
#include "tests/renderer/model/ModelFixture.h"

// An unset variable gives an empty path, which SetUp turns into a test failure.
inline std::filesystem::path DataSetRoot() {
    const char* root = std::getenv("VANTREL_DATA_SET");
    return root != nullptr ? std::filesystem::path(root) : std::filesystem::path();
}

// Binary mode keeps the bytes unchanged; a file that can't be opened reads as an empty string.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DataSetTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_FALSE(DataSetRoot().empty()) << "VANTREL_DATA_SET is not set";
        ASSERT_TRUE(std::filesystem::is_directory(Base())) << Base();
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Base())) {
            if (entry.is_regular_file()) {
                // Forward slashes on every platform: <root>/base/maps/demo.map is stored as
                // "maps/demo.map".
                const std::string relative = std::filesystem::relative(entry.path(), Base()).generic_string();
                TestHost().fileSystem.AddFile(relative, ReadWholeFile(entry.path()));
            }
        }
        imageManager->Init();
        declManagerLocal.Init();
        renderSystemLocal.fallbackMaterial = declManager->FindMaterial("_default", true);
        // Drops messages from set-up, so Warnings() reports only what the test itself causes.
        TestHost().common.Clear();
    }
    void TearDown() override {
        // Materials point at images, so the declarations go first.
        declManagerLocal.Shutdown();
        imageManager->Shutdown();
        ModelTest::TearDown();
    }

    static std::filesystem::path Base() { return DataSetRoot() / "base"; }
    static bool HasFile(const std::string& path) { return TestHost().fileSystem.HasFile(path); }
    static std::string Warnings() {
        std::string all;
        for (const auto& warning : TestHost().common.warnings) {
            all += warning + "\n";
        }
        return all;
    }
};

#endif
