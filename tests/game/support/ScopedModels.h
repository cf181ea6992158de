#ifndef TESTS_GAME_SUPPORT_SCOPEDMODELS_H
#define TESTS_GAME_SUPPORT_SCOPEDMODELS_H

// Render models found by name for the scope of a test: the model manager is
// replaced while the object lives and put back when it goes.

#include <memory>
#include <string>
#include <vector>

#include "renderer/model/RenderModel.h"
#include "tests/game/anim/AnimDoubles.h"

class ScopedModels {
public:
    ScopedModels() : saved(renderModelManager) { renderModelManager = &models; }
    ~ScopedModels() { renderModelManager = saved; }
    ScopedModels(const ScopedModels&) = delete;
    ScopedModels& operator=(const ScopedModels&) = delete;

    const animtest::SkeletonModel* Add(const char* name) {
        auto model = std::make_unique<animtest::SkeletonModel>(name, std::vector<animtest::JointSpec>{});
        const animtest::SkeletonModel* added = model.get();
        models.models[name] = std::move(model);
        return added;
    }
    // The model is kept alive until the scope ends but no longer found.
    void Hide(const char* name) {
        auto found = models.models.find(name);
        if (found != models.models.end()) {
            hidden.push_back(std::move(found->second));
            models.models.erase(found);
        }
    }

private:
    animtest::SkeletonModels models;
    std::vector<std::unique_ptr<zkRenderModel>> hidden;
    zkRenderModelManager* saved;
};

#endif
