#ifndef TESTS_FRAMEWORK_DECL_DECLFIXTURE_H
#define TESTS_FRAMEWORK_DECL_DECLFIXTURE_H

// The engine's declaration manager over the test host's in-memory file
// system: each test writes its decl tree, starts the manager and shuts it
// down afterwards. A recording decl type (number 25, "probe", folder
// "probes" with ".prb") counts parses and keeps the text it was given.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/decl/DeclManagerLocal.h"
#include "tests/framework/FrameworkFixture.h"

constexpr zkDeclType PROBE_TYPE = static_cast<zkDeclType>(25);

class ProbeDecl : public zkDecl {
public:
    bool Parse(const char* text, int length) override {
        parses++;
        lastText.assign(text, static_cast<size_t>(length));
        return zkDecl::Parse(text, length);
    }
    const char* DefaultDefinition() const override { return "{ probe default }"; }
    void FreeData() override { frees++; }

    int parses = 0;
    int frees = 0;
    std::string lastText;
};

inline zkDecl* AllocProbe() {
    return new ProbeDecl;
}

class DeclTest : public FrameworkTest {
protected:
    void TearDown() override {
        declManagerLocal.Shutdown();
        FrameworkTest::TearDown();
    }

    void AddFile(const std::string& path, const std::string& text, long long timestamp = 1) {
        TestHost().fileSystem.AddFile(path, text, timestamp);
    }
    // Between the cases of a table: the manager shut down, no files, no messages.
    void Reset() {
        declManagerLocal.Shutdown();
        TestHost().fileSystem.Clear();
        TestHost().common.Clear();
    }
    // Starts the manager, registers the probe type and adds its folder.
    void Start() {
        declManagerLocal.Init();
        declManagerLocal.RegisterDeclType("probe", PROBE_TYPE, AllocProbe);
        declManagerLocal.AddDeclFolder("probes", ".prb", PROBE_TYPE);
    }
    const ProbeDecl* FindProbe(const char* name, bool makeDefault = true) {
        return static_cast<const ProbeDecl*>(declManagerLocal.FindType(PROBE_TYPE, name, makeDefault));
    }
    zkDeclLocal* Record(zkDeclType type, const char* name) {
        return declManagerLocal.FindTypeWithoutParsing(type, name, false);
    }
    std::string Text(const zkDeclLocal* decl) const { return decl->UnpackedText().c_str(); }
    const std::vector<std::string>& Warnings() const { return TestHost().common.warnings; }
    // How many warnings hold the fragment.
    int CountWarnings(const std::string& fragment) const {
        int count = 0;
        for (const std::string& warning : Warnings()) {
            count += warning.find(fragment) != std::string::npos ? 1 : 0;
        }
        return count;
    }
    bool Warned(const std::string& fragment) const {
        for (const std::string& warning : Warnings()) {
            if (warning.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::string Output() const { return TestHost().common.Output(); }
    void ClearOutput() { TestHost().common.Clear(); }
};

#endif
