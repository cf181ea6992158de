// Stand-in render model manager: holds no models; every lookup says so and
// finds nothing.

#include "framework/standins/RenderSystemStandin.h"

#include "framework/Common.h"

namespace {

class zkRenderModelManagerStandin : public zkRenderModelManager {
public:
    void Init() override {}
    void Shutdown() override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    int NumModelsToLoad() const override { return 0; }
    zkRenderModel* AllocModel() override { return NotBuilt("AllocModel", ""); }
    // Nothing to free, since AllocModel hands out no model.
    void FreeModel(zkRenderModel*) override {}
    zkRenderModel* FindModel(const char* name) override { return NotBuilt("FindModel", name); }
    zkRenderModel* CheckModel(const char* name) override { return NotBuilt("CheckModel", name); }
    // Null without a message, so a caller cannot count on a default model as its fallback.
    zkRenderModel* DefaultModel() override { return nullptr; }
    void AddModel(zkRenderModel*) override {}
    void RemoveModel(zkRenderModel*) override {}
    void ReloadModels(bool) override {}
    void WritePrecacheCommands(zkFile*) override {}
    void FreeModelVertexCaches() override {}

private:
    // Shared by the three lookups that report. FindModel("a") prints "FindModel a finds nothing"
    // after the prefix and returns null. The name goes to a %s, so it must not be null; AllocModel
    // has no name and passes an empty one.
    static zkRenderModel* NotBuilt(const char* operation, const char* name) {
        common->Printf("render models are not built yet: %s %s finds nothing\n", operation, name);
        return nullptr;
    }
};

zkRenderModelManagerStandin renderModelManagerStandin;

}  // namespace

zkRenderModelManager* renderModelManager = &renderModelManagerStandin;
