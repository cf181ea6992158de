/*
 * Keeps one list of models and turns a name into a loaded model, through a hash index that holds
 * list positions. A lookup first searches the list, then picks a class by file extension, loads it
 * and appends it. Level loads run in two halves: the first clears each model's referenced mark,
 * lookups in between set it again, and the second purges what stayed unmarked. Functions that walk
 * the list or follow the index call CloseHoles first, because removal leaves null entries behind.
 * The console commands and the R_ModelManager functions at the end are thin entries into the same
 * object.
 */
#include "renderer/model/RenderModelManagerLocal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <unordered_set>
#include <vector>

#include "baselib/file/File.h"
#include "baselib/text/CmdArgs.h"
#include "framework/CVar.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "engine/session/Session.h"
#include "renderer/FrameMemory.h"
#include "renderer/RenderHooks.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/ModelBeam.h"
#include "renderer/model/ModelMd5.h"
#include "renderer/model/ModelLiquid.h"
#include "renderer/model/ModelParticle.h"
#include "renderer/model/ModelSprite.h"
#include "renderer/model/ModelWorldHooks.h"
#include "renderer/model/RenderModelMD3.h"
#include "sys/info/SystemInfo.h"

// Read in BeginLevelLoad: when set, reloadable models lose their data at the start of a level
// load, instead of only the unused ones at its end.
extern zkCVar com_purgeAll;

// Constructed before main runs, so the constructor only prepares containers; everything that needs
// the command system or model memory waits for Init.
zkRenderModelManagerLocal renderModelManagerLocal;
zkRenderModelManager* renderModelManager = &renderModelManagerLocal;

namespace {

// These names carry no extension, so no model class claims them; a lookup finds them only because
// Init has put the models in the list.
constexpr const char* DEFAULT_MODEL_NAME = "_DEFAULT";
constexpr const char* BEAM_MODEL_NAME = "_BEAM";
constexpr const char* SPRITE_MODEL_NAME = "_SPRITE";

zkStr LowerCased(const char* name) {
    zkStr lower = name;
    lower.ToLower();
    return lower;
}

// The model class for a file extension, or null when no class reads it.
zkRenderModel* AllocModelForExtension(const zkStr& extension) {
    // These are the extensions zkRenderModelStatic::InitFromFile accepts. One added here but not
    // there would load as the default box with a warning.
    static const char* const STATIC_EXTENSIONS[] = {"ase", "lwo", "flt", "ma"};
    for (const char* candidate : STATIC_EXTENSIONS) {
        if (zkStr::CompareNoCase(extension.c_str(), candidate) == 0) {
            // The model returned is still empty and belongs to the caller, which has to run
            // InitFromFile on it and then list or delete it.
            return new zkRenderModelStatic;
        }
    }
    if (zkStr::CompareNoCase(extension.c_str(), "md3") == 0) {
        return new zkRenderModelMD3;
    }
    if (zkStr::CompareNoCase(extension.c_str(), "md5mesh") == 0) {
        return new zkRenderModelMD5;
    }
    if (zkStr::CompareNoCase(extension.c_str(), "beam") == 0) {
        return new wqRenderModelBeam;
    }
    if (zkStr::CompareNoCase(extension.c_str(), "prt") == 0) {
        return new zkRenderModelPrt;
    }
    if (zkStr::CompareNoCase(extension.c_str(), "liquid") == 0) {
        return new zkRenderModelLiquid;
    }
    // Null covers both an unknown extension and an empty one; LookupModel tells them apart and
    // warns only about the former.
    return nullptr;
}

// Completion offers fewer types than AllocModelForExtension can read; a name typed in full still
// works for the others.
void CompleteModelFileNames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "models/", 0, ".lwo", ".ase", ".md5mesh", ".ma", nullptr);
}

}  // namespace

zkRenderModelManagerLocal::zkRenderModelManagerLocal()
    : holeCount(0), defaultModel(nullptr), beamModel(nullptr), spriteModel(nullptr), insideLevelLoad(false) {
    models.SetGranularity(MODEL_GRANULARITY);
    hash.Init(HASH_BUCKETS, HASH_INDEX_SIZE);
}

// Frees the list and the index but no model: the models themselves are deleted by Shutdown, which
// has to run before this.
zkRenderModelManagerLocal::~zkRenderModelManagerLocal() {
    hash.Free();
    models.Clear();
}

// Case is folded in the hash, so a model stored under a mixed-case name lands in the same bucket
// as the lower-cased name a lookup uses.
int zkRenderModelManagerLocal::NameKey(const char* name) {
    return zkStr::HashNoCase(name);
}

void zkRenderModelManagerLocal::RegisterCommands() {
    cmdSystem->AddCommand("listModels", ListModels_f, CMD_FL_RENDERER, "lists all models");
    cmdSystem->AddCommand("printModel", PrintModel_f, CMD_FL_RENDERER, "prints model info", CompleteModelFileNames);
    cmdSystem->AddCommand("reloadModels", ReloadModels_f, CMD_FL_RENDERER | CMD_FL_CHEAT, "reloads models");
    cmdSystem->AddCommand("touchModel", TouchModel_f, CMD_FL_RENDERER, "touches a model", CompleteModelFileNames);
}

// The default model has to be added first: ReloadModels starts at position 1 and relies on the box
// being at position 0. The order of the list survives CloseHoles, so it stays there as long as it
// is not removed.
void zkRenderModelManagerLocal::Init() {
    RegisterCommands();
    insideLevelLoad = false;

    zkRenderModelStatic* model = new zkRenderModelStatic;
    // InitEmpty also marks the model as not reloadable, which keeps the box out of the purges
    // around level loads.
    model->InitEmpty(DEFAULT_MODEL_NAME);
    model->BuildDefaultBox();
    model->SetLevelLoadReferenced(true);
    defaultModel = model;
    AddModel(model);

    model = new zkRenderModelBeam;
    model->InitEmpty(BEAM_MODEL_NAME);
    model->SetLevelLoadReferenced(true);
    beamModel = model;
    AddModel(model);

    model = new zkRenderModelSprite;
    model->InitEmpty(SPRITE_MODEL_NAME);
    model->SetLevelLoadReferenced(true);
    spriteModel = model;
    AddModel(model);
}

// Leaves the manager as the constructor does, so that Init can run again afterwards.
void zkRenderModelManagerLocal::Shutdown() {
    // Besides packing the list this resets holeCount; a count left over after the list is cleared
    // would make NumListedModels negative.
    CloseHoles();
    for (int i = 0; i < models.Num(); i++) {
        delete models[i];
    }
    models.Clear();
    firstPositions.clear();
    models.SetGranularity(MODEL_GRANULARITY);
    hash.Free();
    hash.Init(HASH_BUCKETS, HASH_INDEX_SIZE);
    defaultModel = nullptr;
    beamModel = nullptr;
    spriteModel = nullptr;
}

// The key must be NameKey of the same name. Different names can share a bucket, so each
// candidate's name is compared as well.
zkRenderModel* zkRenderModelManagerLocal::FindListedModel(const char* lowerName, int key) {
    // The index still holds the positions of removed models until the holes close, and following
    // one would dereference a null entry.
    CloseHoles();
    for (int i = hash.First(key); i != -1; i = hash.Next(i)) {
        if (zkStr::CompareNoCase(models[i]->Name(), lowerName) == 0) {
            return models[i];
        }
    }
    return nullptr;
}

// The path behind both FindModel and CheckModel. With createIfNotFound the result is null only for
// a null or empty name, since failures become a listed default box; without it, an unknown type or
// a file that ends up as the box gives null and lists nothing. A box already in the list is
// returned in both cases.
zkRenderModel* zkRenderModelManagerLocal::LookupModel(const char* name, bool createIfNotFound) {
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    const zkStr lowerName = LowerCased(name);
    zkRenderModel* model = FindListedModel(lowerName.c_str(), NameKey(lowerName.c_str()));
    if (model != nullptr) {
        // A purged model stays listed without its data, so a hit may have to read the file again.
        // The object is the same one, and pointers held elsewhere stay valid.
        if (!model->IsLoaded()) {
            model->LoadModel();
        } else if (insideLevelLoad && !model->IsLevelLoadReferenced()) {
            // A model kept from the previous level brings its materials into this one.
            model->TouchData();
        }
        // Set on every hit, also outside a level load; without the mark EndLevelLoad would purge a
        // reloadable model that the new level uses.
        model->SetLevelLoadReferenced(true);
        return model;
    }

    zkStr extension;
    lowerName.GetFileExtension(extension);
    model = AllocModelForExtension(extension);
    if (model == nullptr) {
        if (extension.Length() > 0) {
            common->Warning("unknown model type '%s'", lowerName.c_str());
        }
        if (!createIfNotFound) {
            return nullptr;
        }
        zkRenderModelStatic* box = new zkRenderModelStatic;
        // The box is listed under the requested name, so the next lookup finds it at once and the
        // warning above is not repeated. InitEmpty makes it not reloadable, as there is no file
        // type to read it with.
        box->InitEmpty(name);
        box->BuildDefaultBox();
        box->SetLevelLoadReferenced(true);
        AddModel(box);
        return box;
    }

    // A load that raises an error leaves nothing behind.
    try {
        model->InitFromFile(name);
    } catch (...) {
        delete model;
        throw;
    }
    model->SetLevelLoadReferenced(true);
    // The model is not listed yet at this point, so deleting it needs no RemoveModel and leaves no
    // trace in the index.
    if (!createIfNotFound && model->IsDefaultModel()) {
        delete model;
        return nullptr;
    }
    AddModel(model);
    return model;
}

zkRenderModel* zkRenderModelManagerLocal::FindModel(const char* name) {
    return LookupModel(name, true);
}

// Asks whether a usable model exists, but is no passive test: a file that loads is added to the
// list and marked as referenced.
zkRenderModel* zkRenderModelManagerLocal::CheckModel(const char* name) {
    return LookupModel(name, false);
}

zkRenderModel* zkRenderModelManagerLocal::DefaultModel() {
    return defaultModel;
}

// The new model is owned by the caller and is not listed; it can be found by name only after
// AddModel.
zkRenderModel* zkRenderModelManagerLocal::AllocModel() {
    return new zkRenderModelStatic;
}

// Deletes the model without touching the list, so a listed model has to go through RemoveModel
// first; otherwise the list keeps a pointer to freed memory that the next walk would follow.
void zkRenderModelManagerLocal::FreeModel(zkRenderModel* model) {
    if (model == nullptr) {
        return;
    }
    if (dynamic_cast<zkRenderModelStatic*>(model) == nullptr) {
        common->Error("zkRenderModelManager::FreeModel: model '%s' is not a static model", model->Name());
    }
    // The three built-in models are shared and the manager keeps its own pointers to them until
    // Shutdown.
    if (model == defaultModel) {
        common->Error("zkRenderModelManager::FreeModel: can't free the default model");
    }
    if (model == beamModel) {
        common->Error("zkRenderModelManager::FreeModel: can't free the beam model");
    }
    if (model == spriteModel) {
        common->Error("zkRenderModelManager::FreeModel: can't free the sprite model");
    }
    // Entities drop what they derived from the model while its surfaces still exist; after the
    // delete those references would dangle.
    R_FreeEntityDefsUsingModel(model);
    delete model;
}

// Appending after holes is fine: the position is the one the model has
// until the holes close.
void zkRenderModelManagerLocal::AddModel(zkRenderModel* model) {
    // Names are not checked for duplicates. As the index chains run from higher to lower
    // positions, of two models with one name at positions 3 and 9 a lookup finds the one at 9.
    const int position = models.Append(model);
    hash.Add(NameKey(model->Name()), position);
    // emplace leaves an existing entry alone, so a model added twice keeps its first position
    // here.
    firstPositions.emplace(model, position);
}

// A model listed twice is only known at its first position; once that one
// is a hole, closing the holes finds the later listing.
void zkRenderModelManagerLocal::RemoveModel(zkRenderModel* model) {
    // The model is only taken off the list, not deleted; it belongs to the caller afterwards. A
    // model that was never listed is ignored.
    auto found = firstPositions.find(model);
    if (found == firstPositions.end() && holeCount > 0) {
        CloseHoles();
        found = firstPositions.find(model);
    }
    if (found == firstPositions.end()) {
        return;
    }
    // The index keeps this position until the holes close, which is why readers must close them
    // before they follow a chain.
    models[found->second] = nullptr;
    firstPositions.erase(found);
    holeCount++;
    // Adds and removals with no read in between must not grow the list
    // without end; closing at half holes keeps each removal's share constant.
    if (holeCount * 2 > models.Num()) {
        CloseHoles();
    }
}

// The kept models move down in list order; the rebuilt hash chains run from
// higher to lower positions as the appends made them.
void zkRenderModelManagerLocal::CloseHoles() const {
    // Makes the call nearly free when nothing was removed, so readers can make it without a check
    // of their own.
    if (holeCount == 0) {
        return;
    }
    int kept = 0;
    for (int i = 0; i < models.Num(); i++) {
        if (models[i] != nullptr) {
            // kept never passes i, so no entry is overwritten before it is read: A, null, B, null,
            // C becomes A, B, C with kept at 3.
            models[kept++] = models[i];
        }
    }
    // Cutting from the end moves no entries; what is cut are leftover pointers whose models have
    // already moved down.
    while (models.Num() > kept) {
        models.RemoveIndex(models.Num() - 1);
    }
    // Has to follow the move, because the callback reads the name of the model at each new
    // position. Each listed model must therefore still be alive.
    hash.Rebuild(hash.BucketCount(), kept, [this](int position) { return NameKey(models[position]->Name()); });
    firstPositions.clear();
    // Runs upwards so that emplace again records the lowest position of a model listed twice.
    for (int i = 0; i < kept; i++) {
        firstPositions.emplace(models[i], i);
    }
    holeCount = 0;
}

// Needs no closing: the holes are simply subtracted, so 12 entries with 3 holes give 9.
int zkRenderModelManagerLocal::NumListedModels() const {
    return models.Num() - holeCount;
}

// After the holes close, the valid indexes are 0 up to NumListedModels() - 1; an index held across
// a RemoveModel may then mean another model.
zkRenderModel* zkRenderModelManagerLocal::ListedModel(int index) const {
    CloseHoles();
    return models[index];
}

// Entities lose what they derived from the models in one pass over the
// worlds, before any model frees its data: a level load purges hundreds of
// models while the worlds hold thousands of entities.
void zkRenderModelManagerLocal::PurgeModels(const std::vector<zkRenderModel*>& purged) {
    if (purged.empty()) {
        return;
    }
    R_FreeEntityDefsUsingModels(std::unordered_set<const zkRenderModel*>(purged.begin(), purged.end()));
    for (zkRenderModel* model : purged) {
        // Only the data goes. The models stay listed, and a later lookup or EndLevelLoad can load
        // them again.
        model->PurgeModel();
    }
}

void zkRenderModelManagerLocal::BeginLevelLoad() {
    CloseHoles();
    // From here to EndLevelLoad a lookup that hits a loaded, unmarked model also touches its
    // materials.
    insideLevelLoad = true;
    std::vector<zkRenderModel*> purged;
    for (int i = 0; i < models.Num(); i++) {
        zkRenderModel* model = models[i];
        if (com_purgeAll.GetBool() && model->IsReloadable()) {
            purged.push_back(model);
        }
        // Cleared on every model, built-in ones included; those outlive the load by not being
        // reloadable, not by this mark.
        model->SetLevelLoadReferenced(false);
    }
    PurgeModels(purged);
    // Comes after the purge, when the surfaces of the purged models have already been given back.
    R_PurgeTriSurfAllocators(frameData);
}

void zkRenderModelManagerLocal::EndLevelLoad() {
    common->Printf("----- zkRenderModelManagerLocal::EndLevelLoad -----\n");
    const int start = Sys_Milliseconds();
    CloseHoles();
    insideLevelLoad = false;
    std::vector<zkRenderModel*> purged;
    for (int i = 0; i < models.Num(); i++) {
        zkRenderModel* model = models[i];
        // Models built in code fail the last test and are kept, since there is no file to bring
        // them back from.
        if (!model->IsLevelLoadReferenced() && model->IsLoaded() && model->IsReloadable()) {
            purged.push_back(model);
        }
    }
    // Purging before the loads below keeps the old level's unused models from sharing memory with
    // the new ones.
    PurgeModels(purged);
    const int purgeCount = static_cast<int>(purged.size());
    // Counts the whole rest of the list, built-in and not yet loaded models included: 300 listed
    // and 120 purged print as 180 kept.
    const int keepCount = models.Num() - purgeCount;
    R_PurgeTriSurfAllocators(frameData);

    int loadCount = 0;
    for (int i = 0; i < models.Num(); i++) {
        zkRenderModel* model = models[i];
        // Lookups load at once, so this finds models that were marked but have no data at the end
        // of the level load. The test must stay the same as in NumModelsToLoad, whose count
        // matches the progress steps added here.
        if (model->IsLevelLoadReferenced() && !model->IsLoaded() && model->IsReloadable()) {
            model->LoadModel();
            loadCount++;
            // Without a session the models still load; only the progress display is left out.
            if (session == nullptr) {
                continue;
            }
            session->AddLoadingProgress(1);
            if (loadCount % LOADS_PER_SCREEN_UPDATE == 0) {
                session->UpdateLoadingProgress();
            }
        }
    }
    common->Printf("%5i models purged from previous level, ", purgeCount);
    common->Printf("%5i models kept.\n", keepCount);
    if (loadCount > 0) {
        common->Printf("%5i new models loaded in %5.1f seconds\n", loadCount,
                       static_cast<float>(Sys_Milliseconds() - start) * 0.001f);
    }
    common->Printf("---------------------------------------------------\n");
}

int zkRenderModelManagerLocal::NumModelsToLoad() const {
    CloseHoles();
    int count = 0;
    for (int i = 0; i < models.Num(); i++) {
        const zkRenderModel* model = models[i];
        // The cast is needed because IsLevelLoadReferenced is not a const method; nothing is
        // changed through it.
        if (const_cast<zkRenderModel*>(model)->IsLevelLoadReferenced() && !model->IsLoaded() &&
            model->IsReloadable()) {
            count++;
        }
    }
    return count;
}

// A file's time stamp is asked without reading it; a missing file reports
// 0xFFFFFFFF, newer than any model, so its model is reloaded (as the box).
void zkRenderModelManagerLocal::ReloadModels(bool forceAll) {
    common->Printf(forceAll ? "Reloading all model files...\n" : "Checking for changed model files...\n");
    // Derived data refers to model surfaces that are about to be freed, so it goes before the
    // first reload and the worlds rebuild their references after the last.
    R_FreeAllDerivedData();
    CloseHoles();
    // Starts past the default model, which Init put at position 0.
    for (int i = 1; i < models.Num(); i++) {
        zkRenderModel* model = models[i];
        if (!model->IsReloadable()) {
            continue;
        }
        if (!forceAll) {
            long long current = 0;
            // The null buffer asks for the time stamp alone.
            fileSystem->ReadFile(model->Name(), nullptr, &current);
            if (current <= model->Timestamp()) {
                continue;
            }
        }
        common->DeveloperPrintf("reloading %s.\n", model->Name());
        // Reloads in place, so the pointers that entities and the list hold stay valid while the
        // surfaces behind them are replaced.
        model->LoadModel();
    }
    R_RecreateWorldReferences();
}

// Names too long for a precache line are skipped with a warning rather than
// written cut, which would touch a different model on replay.
void zkRenderModelManagerLocal::WritePrecacheCommands(zkFile* file) {
    CloseHoles();
    for (int i = 0; i < models.Num(); i++) {
        const zkRenderModel* model = models[i];
        if (!model->IsReloadable()) {
            continue;
        }
        char line[PRECACHE_LINE_SIZE];
        const int length = std::snprintf(line, sizeof(line), "touchModel %s\n", model->Name());
        // snprintf returns the length it wanted, without the terminator. The command word, space
        // and newline take 12 characters, so a name of up to 1011 fits the 1024-byte line.
        if (length < 0 || length >= PRECACHE_LINE_SIZE) {
            common->Warning("model name too long for a precache line: '%.64s...'", model->Name());
            continue;
        }
        // The line is passed as an argument, not as the format, so a percent sign in a model name
        // is printed as it is.
        common->Printf("%s", line);
        file->Printf("%s", line);
    }
}

void zkRenderModelManagerLocal::FreeModelVertexCaches() {
    CloseHoles();
    for (int i = 0; i < models.Num(); i++) {
        models[i]->FreeVertexCache();
    }
}

bool zkRenderModelManagerLocal::PrintMemInfo(const char* fileBase, int* totalBytes) {
    zkStr fileName = fileBase;
    fileName += "_models.txt";
    zkFile* file = fileSystem->OpenFileWrite(fileName.c_str(), "fs_savepath");
    if (file == nullptr) {
        return false;
    }
    CloseHoles();
    // Largest first; equal sizes keep their list order.
    std::vector<int> order(static_cast<size_t>(models.Num()));
    // Positions are sorted instead of the models, since the list order is what the index and
    // firstPositions depend on.
    std::iota(order.begin(), order.end(), 0);
    std::vector<int> sizes(order.size());
    for (int i = 0; i < models.Num(); i++) {
        // Each size is worked out once, as Memory walks all surfaces of a model and the sort
        // compares sizes many times.
        sizes[static_cast<size_t>(i)] = models[i]->Memory();
    }
    std::stable_sort(order.begin(), order.end(),
                     [&sizes](int a, int b) { return sizes[static_cast<size_t>(a)] > sizes[static_cast<size_t>(b)]; });
    int total = 0;
    for (int index : order) {
        const zkRenderModel* model = models[index];
        // Purged models take part in the sort but are neither written nor added to the total.
        if (!model->IsLoaded()) {
            continue;
        }
        const int bytes = sizes[static_cast<size_t>(index)];
        file->Printf("%s %s\n", zkStr::FormatThousands(bytes).c_str(), model->Name());
        total += bytes;
    }
    *totalBytes = total;
    file->Printf("\nTotal model bytes allocated: %s\n", zkStr::FormatThousands(total).c_str());
    fileSystem->CloseFile(file);
    return true;
}

void R_ModelManagerInit() {
    renderModelManager->Init();
}

void R_ModelManagerShutdown() {
    renderModelManager->Shutdown();
}

void R_ModelManagerBeginLevelLoad() {
    renderModelManager->BeginLevelLoad();
}

void R_ModelManagerEndLevelLoad() {
    renderModelManager->EndLevelLoad();
}

void R_ModelManagerFreeVertexCaches() {
    renderModelManager->FreeModelVertexCaches();
}

void zkRenderModelManagerLocal::ListModels_f(const zkCmdArgs&) {
    common->Printf(" mem   srf verts tris\n");
    common->Printf(" ---   --- ----- ----\n");
    int count = 0;
    int totalMemory = 0;
    // Uses the object itself rather than the interface pointer, because it walks the private list.
    const zkRenderModelManagerLocal& manager = renderModelManagerLocal;
    manager.CloseHoles();
    for (int i = 0; i < manager.models.Num(); i++) {
        const zkRenderModel* model = manager.models[i];
        if (!model->IsLoaded()) {
            continue;
        }
        model->List();
        totalMemory += model->Memory();
        count++;
    }
    common->Printf(" ---   --- ----- ----\n");
    common->Printf(" mem   srf verts tris\n");
    common->Printf("%i loaded models\n", count);
    common->Printf("total memory: %4.1fM\n", static_cast<double>(totalMemory) / (1024.0 * 1024.0));
}

void zkRenderModelManagerLocal::PrintModel_f(const zkCmdArgs& args) {
    if (args.Argc() != 2) {
        common->Printf("usage: printModel <modelName>\n");
        return;
    }
    // A model not listed yet is loaded and stays listed after printing; a file that ends up as the
    // default box is reported as not found.
    const zkRenderModel* model = renderModelManager->CheckModel(args.Argv(1));
    if (model == nullptr) {
        common->Printf("model \"%s\" not found\n", args.Argv(1));
        return;
    }
    model->Print();
}

void zkRenderModelManagerLocal::ReloadModels_f(const zkCmdArgs& args) {
    // Any argument other than "all", or none, reloads only the files that changed.
    renderModelManager->ReloadModels(zkStr::CompareNoCase(args.Argv(1), "all") == 0);
}

void zkRenderModelManagerLocal::TouchModel_f(const zkCmdArgs& args) {
    const char* name = args.Argv(1);
    if (name[0] == '\0') {
        common->Printf("usage: touchModel <modelName>\n");
        return;
    }
    common->Printf("touchModel %s\n", name);
    // Redraws before the lookup so that the line just printed shows while a slow model loads.
    if (session != nullptr) {
        session->UpdateScreen(true);
    }
    // The lookup is the whole effect: it loads the model and marks it as referenced. The lines
    // WritePrecacheCommands writes are replayed through here.
    if (renderModelManager->CheckModel(name) == nullptr) {
        common->Printf("...not found\n");
    }
}
