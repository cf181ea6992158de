#include <gtest/gtest.h>

#include "baselib/mapfile/MapFile.h"
#include "framework/FileSystem.h"
#include "framework/common/EngineServices.h"
#include "sys/SysLocal.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/EnginePaths.h"

namespace {

// The service start and stop of the engine on the test host's file system,
// with the good game fixture and without a window.
class ServiceStart : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedSys = zkLib::sys;
        zkLib::sys = sys;
        savedMapDecls = zkMapFile::declManager;
        zkMapFile::declManager = nullptr;
        // The engine's services read through the engine's file-system
        // pointer too (fonts, programs); here it is the test host's.
        savedFileSystem = fileSystem;
        fileSystem = &files;
        files.AddFile("default.cfg", "\n");
        // The render system does not start without its fallback material.
        files.AddFile("materials/renderer.mtr", "_default { }\n");
        files.AddFile("config.spec", "");
        files.dllPaths["game_x64"] = enginetest::FixtureModule("game_fixture_good");
        cvars->SetBool("com_skipRenderer", true);
    }
    void TearDown() override {
        zkMapFile::declManager = savedMapDecls;
        fileSystem = savedFileSystem;
        zkLib::sys = savedSys;
        EngineTest::TearDown();
    }

    zkTestFileSystem& files = TestHost().fileSystem;
    zkSys* savedSys = nullptr;
    zkDeclManager* savedMapDecls = nullptr;
    zkFileSystem* savedFileSystem = nullptr;
};

// Map files read by the engine find their materials through the engine's
// own declaration manager, from the service start to the service stop.
TEST_F(ServiceStart, TheMapFileAsksTheEnginesDeclarationManagerWhileTheServicesRun) {
    subject->InitServices();
    EXPECT_EQ(zkMapFile::declManager, declManager);
    subject->ShutdownServices(false);
    EXPECT_EQ(zkMapFile::declManager, nullptr);
}

}  // namespace
