#ifndef TESTS_GAME_AI_NAVIGATIONFIXTURE_H
#define TESTS_GAME_AI_NAVIGATIONFIXTURE_H

// Navigation objects over files from the test writer, loaded by the
// engine's own navigation file manager through the in-memory file system.

#include <memory>
#include <string>

#include "collision/AASFile.h"
#include "game/ai/AASLocal.h"
#include "tests/game/GameTestFixture.h"
#include "tests/game/support/AASWriter.h"
#include "tests/game/support/CollisionService.h"

extern zkAASFileManager* aasFileManager;

class NavigationTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
        savedManager = aasFileManager;
        aasFileManager = CollisionServiceAASFileManager();
    }

    void TearDown() override {
        aas.reset();
        aasFileManager = savedManager;
        StopCollisionService();
        GameTest::TearDown();
    }

    // Loads the writer's file into a fresh navigation object; fails the test when it does not load.
    zkAASLocal& Load(const zkAASWriter& writer, const char* name = "maps/test.aas48", unsigned int crc = 0) {
        TestHost().fileSystem.AddFile(name, writer.Text(crc));
        aas = std::make_unique<zkAASLocal>();
        EXPECT_TRUE(aas->Init(name, crc)) << TestHost().common.Output();
        TestHost().common.Clear();
        return *aas;
    }

    const zkAASFile& File() const { return *aas->GetFile(); }

    std::unique_ptr<zkAASLocal> aas;

private:
    zkAASFileManager* savedManager = nullptr;
};

#endif
