/*
 * Keeps clip models in a grid of map columns and answers which of them, or which entities, lie
 * near a box. Init sizes the sectors and the search grid from the world bounds; LinkModel and
 * UnlinkModel then keep both in step, along with the link counts and contents bits. A box query
 * becomes a cell range, gathers candidates by sector scan or search grid, and drops those whose
 * bounds miss the box. Trace and entity queries filter that result further. Without sectors,
 * before Init or after Shutdown, linking does nothing and queries find nothing.
 */
#include "game/physics/clip/Clip.h"

#include <algorithm>
#include <cmath>

#include "collision/CollisionModel.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/physics/clip/ClipSearchGrid.h"
#include "game/physics/Physics.h"
#include "game/entity/Entity.h"

namespace {
// Half the edge length: the default box runs from -8 to 8 on each axis, 16 units wide.
constexpr float DEFAULT_CLIP_SIZE = 8.0f;

// Widened by one unit on every side, as links and gathering agree.
zkBounds Widened(const zkBounds& bounds, float amount) {
    return zkBounds(bounds.min - zkVec3(amount, amount, amount), bounds.max + zkVec3(amount, amount, amount));
}

bool BoundsOverlap(const zkBounds& a, const zkBounds& b) { return zkClipSearchGrid::Touch(a, b); }

// A model the search near a box found, with its place in the sector scan.
struct nearModel_t {
    int cell;       // in the scan of the cells
    uint64_t link;  // newer links come first in a sector
    zkClipModel* model;
};

// The results index clipSectors directly, so they must lie between 0 and 63 even for boxes that
// reach outside the map.
int ClampedCell(float value) { return zkClipSearchGrid::ClampedCell(value, zkClip::SECTOR_GRID); }

// The world model's bounds; a point at the origin when the map has none.
zkBounds ModelBounds(const char* name) {
    zkBounds bounds(vec3Zero, vec3Zero);
    const zkCollisionModel* model = zkClipModel::CheckModel(name);
    if (model != nullptr) {
        model->GetBounds(bounds);
    }
    return bounds;
}
}  // namespace

zkClip::zkClip() = default;

// The cache may be gone at exit: the embedded models only forget their entries.
zkClip::~zkClip() {
    // The embedded models are destroyed after this body runs. With their index at -1 their
    // destructors skip FreeTraceModel and so never reach into the cache.
    DropTraceModels();
    DetachLinkedModels();
    delete[] clipSectors;
    delete searchGrid;
}

// Sets the indexes to -1 without lowering any reference count, unlike ReleaseTraceModel. It fits
// only where the cache entries are going away or may be gone already.
void zkClip::DropTraceModels() {
    temporaryClipModel.traceModelIndex = -1;
    defaultClipModel.traceModelIndex = -1;
}

void zkClip::LoadDefaultModel() {
    zkTraceModel box;
    box.SetupBox(zkBounds(zkVec3(-DEFAULT_CLIP_SIZE, -DEFAULT_CLIP_SIZE, -DEFAULT_CLIP_SIZE),
                          zkVec3(DEFAULT_CLIP_SIZE, DEFAULT_CLIP_SIZE, DEFAULT_CLIP_SIZE)));
    // LoadModel first releases an index the model still holds, so repeated calls keep a single
    // reference. After the cache is cleared the index must already be -1, which DropTraceModels
    // sees to.
    defaultClipModel.LoadModel(box);
}

void zkClip::Init() {
    // Has to run before the old sector array is deleted, because it finds the linked models by
    // walking that array's lists.
    DetachLinkedModels();
    delete[] clipSectors;
    // The trailing parentheses zero every sector: no contents, an empty list and no links.
    clipSectors = new clipSector_t[NUM_SECTORS]();
    worldBounds = ModelBounds(zkCollisionModelManager::WORLD_MODEL_NAME);
    if (gameLocal.deathWalkMapFile != nullptr) {
        const zkBounds deathWalk = ModelBounds(DEATH_WALK_WORLD_MODEL);
        // The two corners are enough to grow the box around the whole second world, so models in
        // either one spread over the same grid.
        worldBounds.AddPoint(deathWalk.min);
        worldBounds.AddPoint(deathWalk.max);
    }
    delete searchGrid;
    searchGrid = new zkClipSearchGrid(worldBounds);
    const zkVec3 size = worldBounds.max - worldBounds.min;
    for (int i = 0; i < 3; i++) {
        // A map flat on an axis (or without a world) counts as one unit wide there.
        const float extent = size[i] > 0.0f ? size[i] : 1.0f;
        scale[i] = SECTOR_GRID / extent;
        // The offset is the centre of the first cell, half a cell in from the edge. With bounds
        // from -4096 to 4096 the scale is 64 / 8192 = 1/128 cell per unit and the offset is -4096
        // + 64 = -4032.
        offset[i] = worldBounds.min[i] + 0.5f / scale[i];
    }
    gameLocal.Printf("map bounds are (%1.1f, %1.1f, %1.1f)\n", size.x, size.y, size.z);
    gameLocal.Printf("max clip sector is (%1.1f, %1.1f, %1.1f)\n", size.x / SECTOR_GRID, size.y / SECTOR_GRID,
                     size.z);
    LoadDefaultModel();
    numTranslations = numRotations = numMotions = numRenderModelTraces = numContents = numContacts = 0;
}

// The sector heads still point at freed links when this returns, so each caller deletes the array
// straight after. A model over several cells is simply reset several times.
void zkClip::DetachLinkedModels() {
    if (clipSectors == nullptr) {
        return;
    }
    for (int i = 0; i < NUM_SECTORS; i++) {
        for (const clipLink_t* link = clipSectors[i].clipLinks; link != nullptr; link = link->nextInSector) {
            link->clipModel->clipLinks = nullptr;
        }
    }
    searchGrid->Clear();
    linkAllocator.Shutdown();
    linkedModels = 0;
}

// Unlike the destructor, this gives the embedded models' references back, so the trace model cache
// must still be alive here.
void zkClip::Shutdown() {
    DetachLinkedModels();
    delete[] clipSectors;
    clipSectors = nullptr;
    delete searchGrid;
    searchGrid = nullptr;
    // The embedded models' links die with the allocator below.
    temporaryClipModel.clipLinks = nullptr;
    defaultClipModel.clipLinks = nullptr;
    temporaryClipModel.ReleaseTraceModel();
    defaultClipModel.ReleaseTraceModel();
    linkAllocator.Shutdown();
}

// Cells are stored row by row. Neither x nor y is checked, so both must be from 0 to 63.
const clipSector_t* zkClip::Sector(int x, int y) const {
    return clipSectors != nullptr ? &clipSectors[y * SECTOR_GRID + x] : nullptr;
}

// Rounding down and up around cell centres pads the range by up to a cell. With a scale of 1/128
// and an offset of -4032, a box from -100 to 100 gives floor(30.7) = 30 and ceil(32.3) = 33,
// though it only covers cells 31 and 32. Linking and searching must both use this function, or
// their cells would not agree.
zkClip::cellRange_t zkClip::CellRange(const zkBounds& bounds) const {
    cellRange_t range;
    range.x0 = ClampedCell(std::floor((bounds.min.x - offset.x) * scale.x));
    range.x1 = ClampedCell(std::ceil((bounds.max.x - offset.x) * scale.x));
    range.y0 = ClampedCell(std::floor((bounds.min.y - offset.y) * scale.y));
    range.y1 = ClampedCell(std::ceil((bounds.max.y - offset.y) * scale.y));
    return range;
}

// A bit cannot simply be taken out of the combined mask, since another model in the sector may
// carry it too, so the mask is rebuilt from the links that remain. Disabled models count as well.
void zkClip::RecomputeSector(clipSector_t* sector) {
    sector->dynamicContents = 0;
    for (const clipLink_t* link = sector->clipLinks; link != nullptr; link = link->nextInSector) {
        sector->dynamicContents |= link->clipModel->contents;
    }
}

void zkClip::LinkModel(zkClipModel* model) {
    if (model->entity == nullptr) {
        return;
    }
    // Must come before absBounds is recomputed: UnlinkModel removes the model from the search grid
    // by the bounds it was added with.
    if (model->clipLinks != nullptr) {
        UnlinkModel(model);
    }
    if (model->bounds.min.x > model->bounds.max.x || clipSectors == nullptr) {
        return;
    }
    const zkMat3& axis = model->axis;
    // A rotation matrix with ones all along its diagonal is the identity, so moving the box by the
    // origin is enough.
    if (axis[0][0] == 1.0f && axis[1][1] == 1.0f && axis[2][2] == 1.0f) {
        model->absBounds = zkBounds(model->bounds.min + model->origin, model->bounds.max + model->origin);
    } else {
        model->absBounds.FromTransformedBounds(model->bounds, model->origin, axis);
    }
    model->absBounds = Widened(model->absBounds, 1.0f);
    // The rising number records link order. SearchNearBox sorts by it to reproduce the
    // newest-first order of the sector lists.
    searchGrid->Add(model, model->absBounds, ++linksMade);
    linkedModels++;
    const cellRange_t range = CellRange(model->absBounds);
    for (int x = range.x0; x <= range.x1; x++) {
        for (int y = range.y0; y <= range.y1; y++) {
            clipSector_t* sector = &clipSectors[y * SECTOR_GRID + x];
            sector->dynamicContents |= model->contents;
            clipLink_t* link = linkAllocator.Alloc();
            link->clipModel = model;
            link->sector = sector;
            link->prevInSector = nullptr;
            // Pushing at the head keeps the list newest first. Appending at the tail would make
            // ScanSectors and SearchNearBox return different orders.
            link->nextInSector = sector->clipLinks;
            if (sector->clipLinks != nullptr) {
                sector->clipLinks->prevInSector = link;
            }
            sector->clipLinks = link;
            sector->numLinks++;
            link->nextInModel = model->clipLinks;
            model->clipLinks = link;
        }
    }
}

void zkClip::UnlinkModel(zkClipModel* model) {
    if (model->clipLinks != nullptr) {
        // The grid looks the model up by absBounds, so these must not change while the model is
        // linked. Both this removal and the count apply once per model, not once per link.
        searchGrid->Remove(model, model->absBounds);
        linkedModels--;
    }
    while (model->clipLinks != nullptr) {
        clipLink_t* link = model->clipLinks;
        model->clipLinks = link->nextInModel;
        if (link->prevInSector != nullptr) {
            link->prevInSector->nextInSector = link->nextInSector;
        } else {
            link->sector->clipLinks = link->nextInSector;
        }
        if (link->nextInSector != nullptr) {
            link->nextInSector->prevInSector = link->prevInSector;
        }
        link->sector->numLinks--;
        // Runs once the link is out of the sector's list, so its contents no longer count, and
        // before Free, because the sector is still read from the link.
        RecomputeSector(link->sector);
        linkAllocator.Free(link);
    }
}

// Needed after the contents of a linked model change. Searches skip a sector whose mask lacks the
// wanted bits, so a stale mask could hide the model.
void zkClip::UpdateModelContents(zkClipModel* model) {
    for (clipLink_t* link = model->clipLinks; link != nullptr; link = link->nextInModel) {
        RecomputeSector(link->sector);
    }
}

void zkClipModel::Link(zkClip& clip) { clip.LinkModel(this); }

void zkClipModel::Unlink() {
    if (clipLinks != nullptr) {
        gameLocal.clip.UnlinkModel(this);
    }
}

void zkClipModel::UpdateDynamicContents() { gameLocal.clip.UpdateModelContents(this); }

int zkClip::GatherModels(const zkBounds& bounds, int contentMask, zkClipModel** list) const {
    if (clipSectors == nullptr) {
        return 0;
    }
    const cellRange_t range = CellRange(bounds);
    // Only with as many models linked, and as many links in the cells, as the list holds can the scan
    // fill it before it reaches a model that touches the box; short of that, the models near the box are
    // all it would keep. A model over many cells counts once among the linked models.
    if (linkedModels >= MAX_GATHERED && LinksInCells(range) >= MAX_GATHERED) {
        return ScanSectors(range, contentMask, list);
    }
    return SearchNearBox(bounds, range, contentMask, list);
}

// A model is met once in each cell it covers; the collected mark lets only the first meeting
// through. The marks are cleared before returning, because a model left marked would be missing
// from every later search.
int zkClip::ScanSectors(const cellRange_t& range, int contentMask, zkClipModel** list) const {
    int count = 0;
    for (int x = range.x0; x <= range.x1; x++) {
        for (int y = range.y0; y <= range.y1; y++) {
            const clipSector_t& sector = clipSectors[y * SECTOR_GRID + x];
            if ((sector.dynamicContents & contentMask) == 0) {
                continue;
            }
            for (const clipLink_t* link = sector.clipLinks; link != nullptr && count < MAX_GATHERED;
                 link = link->nextInSector) {
                zkClipModel* model = link->clipModel;
                if (model->collected || !model->enabled || (model->contents & contentMask) == 0) {
                    continue;
                }
                model->collected = true;
                list[count++] = model;
            }
        }
    }
    for (int i = 0; i < count; i++) {
        list[i]->collected = false;
    }
    return count;
}

// Returns the models in the order ScanSectors would meet them, but only those the search grid
// reports near the box. The static buffer is shared by all calls, so two searches must not
// overlap.
int zkClip::SearchNearBox(const zkBounds& bounds, const cellRange_t& range, int contentMask,
                          zkClipModel** list) const {
    static nearModel_t found[MAX_GATHERED];
    int count = 0;
    searchGrid->Search(bounds, [&](const zkClipSearchGrid::entry_t& entry) {
        zkClipModel* model = entry.model;
        if (model->collected || !model->enabled || (model->contents & contentMask) == 0) {
            return;
        }
        // Linked over the same cells as the sectors hold it (the same bounds, the same arithmetic).
        const int cell = FirstScannedCell(range, CellRange(entry.bounds), contentMask);
        if (cell < 0) {
            return;
        }
        model->collected = true;
        // No limit check is needed here. Each model is stored once and has a link in the range,
        // and GatherModels comes here only when the linked models or those links number fewer than
        // MAX_GATHERED.
        found[count++] = nearModel_t{cell, entry.link, model};
    });
    // Link numbers are unique, so no two entries tie and the order is fully determined even though
    // std::sort is not stable.
    std::sort(found, found + count, [](const nearModel_t& a, const nearModel_t& b) {
        return a.cell != b.cell ? a.cell < b.cell : a.link > b.link;
    });
    for (int i = 0; i < count; i++) {
        found[i].model->collected = false;
        list[i] = found[i].model;
    }
    return count;
}

// Counts cells as ScanSectors visits them, column by column. For a range of x 10 to 12 and y 20 to
// 23 there are 4 rows; a model linked over x 11 to 15 and y 18 to 21 is first met at (11, 20),
// place (11 - 10) * 4 + 0 = 4. If that sector's mask does not match, (11, 21) gives 5.
int zkClip::FirstScannedCell(const cellRange_t& range, const cellRange_t& linked, int contentMask) const {
    const int rows = range.y1 - range.y0 + 1;
    for (int x = std::max(range.x0, linked.x0); x <= std::min(range.x1, linked.x1); x++) {
        for (int y = std::max(range.y0, linked.y0); y <= std::min(range.y1, linked.y1); y++) {
            if ((clipSectors[y * SECTOR_GRID + x].dynamicContents & contentMask) != 0) {
                return (x - range.x0) * rows + (y - range.y0);
            }
        }
    }
    return -1;
}

// A model counts once for every cell it covers, so this is an upper bound on the distinct models
// in the range.
int zkClip::LinksInCells(const cellRange_t& range) const {
    int links = 0;
    for (int x = range.x0; x <= range.x1; x++) {
        for (int y = range.y0; y <= range.y1; y++) {
            links += clipSectors[y * SECTOR_GRID + x].numLinks;
        }
    }
    return links;
}

int zkClip::ClipModelsTouchingBounds(const zkBounds& bounds, int contentMask, zkClipModel** list,
                                     int maxCount) const {
    if (bounds.min.x > bounds.max.x || bounds.min.y > bounds.max.y || bounds.min.z > bounds.max.z) {
        return 0;
    }
    // Linked bounds are widened by one unit too, so a model can be listed at a gap of just under
    // two units. A model ending at 10 counts as 11, and a box starting at 11.5 counts from 10.5.
    const zkBounds widened = Widened(bounds, 1.0f);
    static zkClipModel* gathered[MAX_GATHERED];
    const int count = GatherModels(widened, contentMask, gathered);
    const int limit = maxCount < MAX_GATHERED ? maxCount : MAX_GATHERED;
    int copied = 0;
    for (int i = 0; i < count && copied < limit; i++) {
        // Sectors know nothing of height, so a scan also returns models far above or below the
        // box. They are dropped here.
        if (BoundsOverlap(gathered[i]->absBounds, widened)) {
            list[copied++] = gathered[i];
        }
    }
    return copied;
}

int zkClip::EntitiesTouchingBounds(const zkBounds& bounds, int contentMask, zkEntity** list, int maxCount) const {
    static zkClipModel* models[MAX_GATHERED];
    const int count = ClipModelsTouchingBounds(bounds, contentMask, models, MAX_GATHERED);
    // An entity of several models is listed once, where its first model comes.
    listedEntities.Begin();
    int numEntities = 0;
    for (int i = 0; i < count; i++) {
        zkEntity* ent = models[i]->entity;
        if (listedEntities.IsListed(ent, list, numEntities)) {
            continue;
        }
        // Tested after the duplicate check, so further models of listed entities raise nothing.
        // Exactly maxCount entities fit; one more distinct entity is an error.
        if (numEntities >= maxCount) {
            gameLocal.Error("zkClip::EntitiesTouchingBounds: max count");
        }
        list[numEntities++] = ent;
        listedEntities.MarkListed(ent);
    }
    return numEntities;
}

int zkClip::GetTraceClipModels(const zkBounds& bounds, int contentMask, const zkEntity* passEntity,
                               zkClipModel** list) const {
    const int count = ClipModelsTouchingBounds(bounds, contentMask, list, MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        if (!list[i]->HasShape()) {
            // Rejected entries become null rather than being closed up, so the returned count
            // includes them and callers must test each entry.
            list[i] = nullptr;
        }
    }
    if (passEntity == nullptr) {
        return count;
    }
    const zkPhysics* passPhysics = passEntity->GetPhysics();
    const zkEntity* passOwner =
        passPhysics->GetNumClipModels() > 0 ? passPhysics->GetClipModel(0)->GetOwner() : nullptr;
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = list[i];
        if (model == nullptr) {
            continue;
        }
        const zkEntity* ent = model->entity;
        // Take a missile as pass entity whose first clip model is owned by a player. Ignored are
        // the missile, the player, whatever is bound to the player, and models the missile owns.
        // Models owned by the same player are ignored too, unless their contents carry
        // CONTENTS_OWNER_TO_OWNER.
        if (ent == passEntity || ent == passOwner || (passOwner != nullptr && ent->GetBindMaster() == passOwner) ||
            model->owner == passEntity ||
            (passOwner != nullptr && model->owner == passOwner && (model->contents & CONTENTS_OWNER_TO_OWNER) == 0)) {
            list[i] = nullptr;
        }
    }
    return count;
}

const trmCache_t* zkClip::TraceModelForClipModel(const zkClipModel* mdl) const {
    if (mdl == nullptr) {
        return nullptr;
    }
    if (!mdl->IsTraceModel()) {
        if (mdl->entity != nullptr) {
            gameLocal.Warning("TraceModelForClipModel: clip model %d on '%s' is not a trace model\n", mdl->bodyId,
                              mdl->entity->GetName());
        } else {
            gameLocal.Warning("TraceModelForClipModel: clip model %d is not a trace model\n", mdl->bodyId);
        }
        return nullptr;
    }
    return zkClipModel::GetCachedTraceModel(mdl->traceModelIndex);
}

void zkClip::PrintStatistics() {
    gameLocal.Printf("t = %-3d, r = %-3d, m = %-3d, render = %-3d, contents = %-3d, contacts = %-3d\n",
                     numTranslations, numRotations, numMotions, numRenderModelTraces, numContents, numContacts);
    // The counters restart here, so each printout covers the queries since the previous one or
    // since Init.
    numTranslations = numRotations = numMotions = numRenderModelTraces = numContents = numContacts = 0;
}

void zkClip::DrawClipModels(const zkVec3& eye, float radius, const zkEntity* passEntity) {
    static zkClipModel* list[MAX_GATHERED];
    const zkBounds box(eye - zkVec3(radius, radius, radius), eye + zkVec3(radius, radius, radius));
    // A mask of -1 has every bit set, so it matches any enabled model whose contents are not zero.
    const int count = ClipModelsTouchingBounds(box, -1, list, MAX_GATHERED);
    for (int i = 0; i < count; i++) {
        const zkClipModel* model = list[i];
        if (model->entity == passEntity || !model->HasShape()) {
            continue;
        }
        // Handle raises an error for a model with neither a collision nor a trace model, so render
        // models are shown by their bounds, which include the one unit added at linking.
        if (model->IsRenderModel()) {
            RenderWorldDebugBounds(gameRenderWorld, zkVec4(0.0f, 1.0f, 1.0f, 1.0f), model->absBounds);
        } else {
            model->Handle()->DrawModel(model->origin, model->axis, eye, radius);
        }
    }
}
