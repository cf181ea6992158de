#ifndef FRAMEWORK_COMMON_KFXMANAGER_H
#define FRAMEWORK_COMMON_KFXMANAGER_H

// The effects manager that an optional outside effects runtime may supply
// through its entry point GetKFXAPI. The engine never depends on it: when the
// library is absent or refuses, the do-nothing manager below stands in and
// the engine's own FX and particle declarations keep working.
//
// The outside library calls and implements this interface by slot, so the
// order below is a binary contract: never reorder, insert or remove a slot.

#include <cstddef>

#include "baselib/containers/List.h"
#include "framework/GameAPI.h"

class zkRenderModel;
class zkSession;
struct renderEffect_t;
struct renderViewParms_t;

class xjKFXManager {
public:
    virtual ~xjKFXManager() = default;                                                        // 0
    // False gives the library up.
    virtual bool Init() = 0;                                                                  // 1
    virtual bool Shutdown() = 0;                                                              // 2
    virtual bool PlayEffect(renderEffect_t* effect, float startSeconds) = 0;                  // 3
    // True when the effect has finished.
    virtual bool ServiceEffect(renderEffect_t* effect, float seconds) = 0;                    // 4
    virtual zkRenderModel* RenderEffect(renderEffect_t* effect, const renderViewParms_t* view) = 0;  // 5
    virtual void StopEffect(renderEffect_t* effect, bool immediately) = 0;                    // 6
    virtual void FreeEffect(renderEffect_t* effect) = 0;                                      // 7
    virtual float EffectDuration(renderEffect_t* effect) = 0;                                 // 8
    virtual bool EffectQuery3(void* first, void* second, void* third) = 0;                    // 9
    virtual void BeginLevelLoad() = 0;                                                        // 10
    virtual void EndLevelLoad() = 0;                                                          // 11
    virtual void EmptyHook12() = 0;                                                           // 12
    virtual void EmptyHook13() = 0;                                                           // 13
    virtual bool DefaultTrueQuery14() = 0;                                                    // 14
    virtual void EmptyHook15() = 0;                                                           // 15
    virtual bool DefaultFalseQuery16() = 0;                                                   // 16
    // The manager owns the items handed to it and deletes them.
    virtual int AddToList(void* item) = 0;                                                    // 17
    // Null when the index is out of range.
    virtual void* GetFromList(int index) = 0;                                                 // 18
    // Deletes the item and empties its slot; the count does not change.
    virtual void FreeFromList(int index) = 0;                                                 // 19
};

// The manager used while no effects library is bound: plays nothing, keeps
// the items it is given.
class xjKFXManagerDisabled : public xjKFXManager {
public:
    ~xjKFXManagerDisabled() override;
    bool Init() override { return true; }
    bool Shutdown() override;
    bool PlayEffect(renderEffect_t*, float) override { return false; }
    bool ServiceEffect(renderEffect_t*, float) override { return false; }
    zkRenderModel* RenderEffect(renderEffect_t*, const renderViewParms_t*) override { return nullptr; }
    void StopEffect(renderEffect_t*, bool) override {}
    void FreeEffect(renderEffect_t*) override {}
    float EffectDuration(renderEffect_t*) override { return 0.0f; }
    bool EffectQuery3(void*, void*, void*) override { return false; }
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    void EmptyHook12() override {}
    void EmptyHook13() override {}
    bool DefaultTrueQuery14() override { return true; }
    void EmptyHook15() override {}
    bool DefaultFalseQuery16() override { return false; }
    int AddToList(void* item) override;
    void* GetFromList(int index) override;
    void FreeFromList(int index) override;

private:
    // Items are plain blocks of the library's making, freed with operator delete.
    zkList<void*> items;
};

// Never null: the do-nothing manager unless a library manager is bound.
extern xjKFXManager* effectsManager;
extern xjKFXManagerDisabled effectsManagerDisabled;

using kfxGameHook_t = void (*)(zkGame* game, zkGameEdit* gameEdit, zkSession* session);
// Builds an effect declaration for the declaration manager, or null.
using kfxDeclFactory_t = void* (*)();

// The version both sides must agree on.
constexpr int KFX_DLL_API_VERSION = 2;

struct kfxAPIImports_t {
    int version;                                       // 0: KFX_DLL_API_VERSION (+4 reserved)
    zkSys* sys;                                        // 8
    zkCommon* common;                                  // 16
    zkCmdSystem* cmdSystem;                            // 24
    zkCVarSystem* cvarSystem;                          // 32
    zkFileSystem* fileSystem;                          // 40
    zkNetworkSystem* networkSystem;                    // 48
    zkRenderSystem* renderSystem;                      // 56
    zkSoundSystem* soundSystem;                        // 64
    zkRenderModelManager* renderModelManager;          // 72
    zkUserInterfaceManager* userInterfaceManager;      // 80
    zkDeclManager* declManager;                        // 88
    zkAASFileManager* aasFileManager;                  // 96
    zkCollisionModelManager* collisionModelManager;    // 104
    zkGame* game;                                      // 112
    zkGameEdit* gameEdit;                              // 120
    zkSession* session;                                // 128
};
static_assert(offsetof(kfxAPIImports_t, sys) == 8);
static_assert(offsetof(kfxAPIImports_t, collisionModelManager) == 104);
static_assert(offsetof(kfxAPIImports_t, game) == 112);
static_assert(offsetof(kfxAPIImports_t, gameEdit) == 120);
static_assert(offsetof(kfxAPIImports_t, session) == 128);
static_assert(sizeof(kfxAPIImports_t) == 136);

struct kfxAPIExports_t {
    int version;                          // 0: must be KFX_DLL_API_VERSION (+4 reserved)
    xjKFXManager* manager;                // 8: must not be null
    void* opaque;                         // 16: kept, never used by the engine
    kfxGameHook_t effectsGameHook;        // 24: may be null
    kfxDeclFactory_t effectDeclFactory;   // 32: must not be null
};
static_assert(offsetof(kfxAPIExports_t, manager) == 8);
static_assert(offsetof(kfxAPIExports_t, opaque) == 16);
static_assert(offsetof(kfxAPIExports_t, effectsGameHook) == 24);
static_assert(offsetof(kfxAPIExports_t, effectDeclFactory) == 32);
static_assert(sizeof(kfxAPIExports_t) == 40);

using GetKFXAPI_t = kfxAPIExports_t* (*)(kfxAPIImports_t* imports);

// The bound library's declaration factory, or null.
extern kfxDeclFactory_t effectDeclFactory;

#endif
