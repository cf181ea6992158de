// Linked into every test program that links the engine: before the first
// test, the decl manager learns who owns the material and sound-shader
// types, as the program entry tells it, so every fixture's decl manager
// Init recognises them. An environment, not a static constructor: the decl
// manager itself is a static object that may not be built yet.

#include <gtest/gtest.h>

#include "engine/main/EngineDeclTypes.h"

namespace {

class EngineWiring : public testing::Environment {
public:
    void SetUp() override { InstallEngineDeclTypes(); }
};

testing::Environment* const engineWiring = testing::AddGlobalTestEnvironment(new EngineWiring);

}  // namespace
