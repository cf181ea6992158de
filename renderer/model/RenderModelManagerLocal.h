#ifndef RENDERER_MODEL_RENDERMODELMANAGERLOCAL_H
#define RENDERER_MODEL_RENDERMODELMANAGERLOCAL_H

// The model manager: owns every listed model, finds models by
// case-insensitive name through a hash index whose entries are list
// positions, and purges and reloads models around level loads.
//
// RemoveModel leaves a hole in the list and closes nothing up: the holes go
// in one pass over the list, with one rebuild of the hash index, the next
// time anything reads the list. A world giving back its hundreds of area
// models one after the other so costs one pass, not one per model.

#include <unordered_map>
#include <vector>

#include "baselib/containers/HashIndex.h"
#include "baselib/containers/List.h"
#include "renderer/model/RenderModel.h"

class zkCmdArgs;

class zkRenderModelManagerLocal : public zkRenderModelManager {
public:
    static constexpr int HASH_BUCKETS = 1024;
    static constexpr int HASH_INDEX_SIZE = 1024;
    static constexpr int MODEL_GRANULARITY = 16;
    // EndLevelLoad redraws the loading screen after every this many loads.
    static constexpr int LOADS_PER_SCREEN_UPDATE = 16;
    // Bytes of one precache line, terminator included.
    static constexpr int PRECACHE_LINE_SIZE = 1024;

    zkRenderModelManagerLocal();
    ~zkRenderModelManagerLocal() override;

    void Init() override;
    void Shutdown() override;
    void BeginLevelLoad() override;
    void EndLevelLoad() override;
    int NumModelsToLoad() const override;
    zkRenderModel* AllocModel() override;
    void FreeModel(zkRenderModel* model) override;
    zkRenderModel* FindModel(const char* name) override;
    zkRenderModel* CheckModel(const char* name) override;
    zkRenderModel* DefaultModel() override;
    void AddModel(zkRenderModel* model) override;
    void RemoveModel(zkRenderModel* model) override;
    void ReloadModels(bool forceAll = false) override;
    void WritePrecacheCommands(zkFile* file) override;
    void FreeModelVertexCaches() override;
    // Writes "<fileBase>_models.txt" under fs_savepath, largest models first,
    // and stores the byte total; false (total untouched) when the file cannot
    // be opened.
    virtual bool PrintMemInfo(const char* fileBase, int* totalBytes);

    // The hash key of a model name: sum of the case-folded characters
    // weighted by 119 + their position.
    static int NameKey(const char* name);

    int NumListedModels() const;
    zkRenderModel* ListedModel(int index) const;

private:
    // Closing the holes changes nothing a caller can see, so const readers
    // close them as well.
    void CloseHoles() const;
    zkRenderModel* LookupModel(const char* name, bool createIfNotFound);
    zkRenderModel* FindListedModel(const char* lowerName, int key);
    static void PurgeModels(const std::vector<zkRenderModel*>& purged);
    void RegisterCommands();

    static void ListModels_f(const zkCmdArgs& args);
    static void PrintModel_f(const zkCmdArgs& args);
    static void ReloadModels_f(const zkCmdArgs& args);
    static void TouchModel_f(const zkCmdArgs& args);

    // Null entries are the holes RemoveModel left, holeCount of them.
    mutable zkList<zkRenderModel*> models;
    // Keeps the positions of holes until they close.
    mutable zkHashIndex hash;
    // Each listed model's first position in models; a hole moves no position.
    mutable std::unordered_map<const zkRenderModel*, int> firstPositions;
    mutable int holeCount;
    zkRenderModel* defaultModel;
    zkRenderModel* beamModel;
    zkRenderModel* spriteModel;
    bool insideLevelLoad;
};

extern zkRenderModelManagerLocal renderModelManagerLocal;

#endif
