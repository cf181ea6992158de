#ifndef TESTS_DATA_SET_DATASETGUIFIXTURE_H
#define TESTS_DATA_SET_DATASETGUIFIXTURE_H

// The built data set read through the GUI manager as the session reads it:
// the engine's declaration manager finds the materials and the English
// language table gives the texts. Every GUI loaded is freed after the test.

#include "baselib/text/LangDict.h"
#include "tests/data_set/DataSetFixture.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"

class DataSetGuiTest : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        savedDecls = declManager;
        declManager = &declManagerLocal;
        ASSERT_TRUE(language.Load("strings/english.lang"));
        TestHost().common.languageDict = &language;
    }
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        declManager = savedDecls;
        TestHost().common.languageDict = nullptr;
        DataSetTest::TearDown();
    }
    static zkUserInterfaceLocal* Load(const char* path) {
        return static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, false, true));
    }

    zkDeclManager* savedDecls = nullptr;
    zkLangDict language;
};

#endif
