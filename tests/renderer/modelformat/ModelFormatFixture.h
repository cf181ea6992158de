#ifndef TESTS_RENDERER_MODELFORMAT_MODELFORMATFIXTURE_H
#define TESTS_RENDERER_MODELFORMAT_MODELFORMATFIXTURE_H

// The model readers' fixture: the host's in-memory file system and common
// object in place of the engine's, emptied around every test.

#include <gtest/gtest.h>

#include <string>

#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "tests/support/TestHost.h"

class ModelFormatTest : public testing::Test {
protected:
    void SetUp() override {
        savedFileSystem = fileSystem;
        savedCommon = common;
        fileSystem = &TestHost().fileSystem;
        common = &TestHost().common;
        TestHost().Reset();
    }
    void TearDown() override {
        EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0) << "every file the reader opened is closed";
        TestHost().Reset();
        fileSystem = savedFileSystem;
        common = savedCommon;
    }
    static void AddFile(const std::string& name, const std::string& bytes, long long timestamp = 1) {
        TestHost().fileSystem.AddFile(name, bytes, timestamp);
    }

private:
    zkFileSystem* savedFileSystem = nullptr;
    zkCommon* savedCommon = nullptr;
};

#endif
