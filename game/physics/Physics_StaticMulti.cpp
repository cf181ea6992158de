/*
 * Keeps placements and clip models in two parallel lists, where one index names the same piece in
 * both. The setters write a piece's world and master-relative placement and then relink its model,
 * so the clip world follows. While bound, Evaluate rebuilds the world placements from the relative
 * ones and the master's present transform. Index -1 addresses the whole object: bounds and
 * contents combine the pieces, and SetOrigin and SetAxis move them together with piece 0 as the
 * reference. Save and Restore must go through the same fields in the same order.
 */
#include "game/physics/Physics_StaticMulti.h"

#include "baselib/message/BitMsgDelta.h"
#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"
#include "game/physics/clip/Clip.h"
#include "game/physics/forces/Force.h"
#include "game/entity/Entity.h"

ZK_CLASS_DECLARATION(zkPhysics, zkPhysics_StaticMulti)
ZK_END_CLASS

namespace {
constexpr int LIST_GROWTH = 16;
// Bytes a saved placement takes: two vectors and two matrices.
constexpr int SAVED_PLACEMENT_BYTES = 2 * 12 + 2 * 36;
// A saved clip model takes at least its presence byte.
constexpr int SAVED_MODEL_MIN_BYTES = 1;

// The two extreme corners are enough to make an axis-aligned box enclose another one.
void AddBounds(zkBounds& bounds, const zkBounds& more) {
    bounds.AddPoint(more.min);
    bounds.AddPoint(more.max);
}
}  // namespace

zkPhysics_StaticMulti::zkPhysics_StaticMulti() {
    current.SetGranularity(LIST_GROWTH);
    clipModels.SetGranularity(LIST_GROWTH);
    // One piece with a default placement exists from the start, so piece 0 can be placed before
    // any model is installed.
    ResizeLists(1);
}

zkPhysics_StaticMulti::~zkPhysics_StaticMulti() {
    // The owner may have been given another physics object by now; only if it still uses this one
    // is it told to let go.
    if (self != nullptr && self->GetPhysics() == this) {
        self->SetPhysics(nullptr);
    }
    zkForce::RemovePhysicsFromAll(this);
    DeleteModels();
}

// Empties the entries but keeps the list length, so the models stay in step with the placements.
void zkPhysics_StaticMulti::DeleteModels() {
    for (int i = 0; i < clipModels.Num(); i++) {
        delete clipModels[i];
        clipModels[i] = nullptr;
    }
}

// Brings both lists to the same length, cutting or adding at the end so that the remaining indices
// keep their meaning. It does not delete the models it cuts: SetClipModel cuts only null entries,
// and Restore calls DeleteModels first.
void zkPhysics_StaticMulti::ResizeLists(int num) {
    while (current.Num() > num) {
        current.RemoveIndex(current.Num() - 1);
    }
    while (clipModels.Num() > num) {
        clipModels.RemoveIndex(clipModels.Num() - 1);
    }
    while (current.Num() < num) {
        current.Append(staticState_t{});
    }
    while (clipModels.Num() < num) {
        clipModels.Append(nullptr);
    }
}

// Needed after a placement or model changes, since the clip model holds its own linked position. A
// piece without a model has nothing to link.
void zkPhysics_StaticMulti::Relink(int index) {
    if (clipModels[index] != nullptr) {
        clipModels[index]->Link(gameLocal.clip, self, index, current[index].origin, current[index].axis);
    }
}

void zkPhysics_StaticMulti::MasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const {
    masterOrigin = vec3Zero;
    masterAxis = mat3Identity;
    if (hasMaster && self != nullptr) {
        self->GetMasterTransform(masterOrigin, masterAxis);
    }
}

zkVec3 zkPhysics_StaticMulti::PlacedOrigin(const zkVec3& origin) const {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    MasterTransform(masterOrigin, masterAxis);
    return hasMaster ? masterOrigin + origin * masterAxis : origin;
}

zkMat3 zkPhysics_StaticMulti::PlacedAxis(const zkMat3& axis) const {
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    MasterTransform(masterOrigin, masterAxis);
    return hasMaster ? axis * masterAxis : axis;
}

// The object owns the model from here on, and a refused one is deleted as well, so the caller must
// not use it after the warning. With freeOld false the replaced model is left to the caller.
void zkPhysics_StaticMulti::SetClipModel(zkClipModel* model, float, int index, bool freeOld) {
    if (index < 0 || index >= MAX_PIECES) {
        gameLocal.Warning("zkPhysics_StaticMulti::SetClipModel: piece %d is outside 0..%d", index, MAX_PIECES - 1);
        delete model;
        return;
    }
    if (index >= clipModels.Num()) {
        ResizeLists(index + 1);
    }
    // Installing the model that is already there must not delete it.
    if (clipModels[index] != nullptr && clipModels[index] != model && freeOld) {
        delete clipModels[index];
    }
    clipModels[index] = model;
    Relink(index);

    // Only empty pieces at the end are cut, together with their placements; gaps in the middle
    // stay, so indices do not shift. With models at 0 and 3, clearing 3 brings last from 3 down to
    // 0 and leaves one piece. Piece 0 stays even when it is empty.
    int last = clipModels.Num() - 1;
    while (last > 0 && clipModels[last] == nullptr) {
        last--;
    }
    ResizeLists(last + 1);
}

// An empty piece or an index out of range gets the clip world's default model, so the result does
// not tell whether the piece has a model of its own.
zkClipModel* zkPhysics_StaticMulti::GetClipModel(int index) const {
    if (index >= 0 && index < clipModels.Num() && clipModels[index] != nullptr) {
        return clipModels[index];
    }
    return gameLocal.clip.DefaultClipModel();
}

void zkPhysics_StaticMulti::SetContents(int contents, int index) {
    for (int i = 0; i < clipModels.Num(); i++) {
        if ((index == -1 || index == i) && clipModels[i] != nullptr) {
            clipModels[i]->SetContents(contents);
            clipModels[i]->UpdateDynamicContents();
        }
    }
}

// The flags of the chosen pieces are combined with a bitwise or; an index that matches no model
// gives 0.
int zkPhysics_StaticMulti::GetContents(int index) const {
    int contents = 0;
    for (int i = 0; i < clipModels.Num(); i++) {
        if ((index == -1 || index == i) && clipModels[i] != nullptr) {
            contents |= clipModels[i]->GetContents();
        }
    }
    return contents;
}

const zkBounds& zkPhysics_StaticMulti::GetBounds(int index) const {
    static const zkBounds zero(vec3Zero, vec3Zero);
    static zkBounds all;
    if (index == -1) {
        all.Clear();
        const zkClipModel* first = nullptr;
        for (int i = 0; i < clipModels.Num(); i++) {
            if (clipModels[i] != nullptr) {
                AddBounds(all, clipModels[i]->GetAbsBounds());
                first = first != nullptr ? first : clipModels[i];
            }
        }
        // Shifts the union from world space to the origin of the first piece that has a model,
        // without turning it back. A union from 10 to 20 on one axis with that origin at 12
        // becomes -2 to 8.
        if (first != nullptr) {
            all.min -= first->GetOrigin();
            all.max -= first->GetOrigin();
        }
        return all;
    }
    if (index >= 0 && index < clipModels.Num() && clipModels[index] != nullptr) {
        return clipModels[index]->GetBounds();
    }
    return zero;
}

// The union is gathered anew on each call with -1, into a record separate from the one GetBounds
// uses, so a caller that keeps the reference sees it change on the next such call.
const zkBounds& zkPhysics_StaticMulti::GetAbsBounds(int index) const {
    static const zkBounds zero(vec3Zero, vec3Zero);
    static zkBounds all;
    if (index == -1) {
        all.Clear();
        for (int i = 0; i < clipModels.Num(); i++) {
            if (clipModels[i] != nullptr) {
                AddBounds(all, clipModels[i]->GetAbsBounds());
            }
        }
        return all;
    }
    if (index >= 0 && index < clipModels.Num() && clipModels[index] != nullptr) {
        return clipModels[index]->GetAbsBounds();
    }
    return zero;
}

// Answers true on every step while bound, without checking whether the master has moved.
bool zkPhysics_StaticMulti::Evaluate(int, int) {
    if (!hasMaster) {
        return false;
    }
    zkVec3 masterOrigin;
    zkMat3 masterAxis;
    MasterTransform(masterOrigin, masterAxis);
    for (int i = 0; i < current.Num(); i++) {
        staticState_t& piece = current[i];
        // The relative origin is turned by the master's axis and then shifted: with the master
        // unturned at (100, 0, 0), a relative (10, 0, 0) lands at (110, 0, 0). A piece that is not
        // orientated still circles the master this way, but keeps its own axis.
        piece.origin = masterOrigin + piece.localOrigin * masterAxis;
        piece.axis = isOrientated ? piece.localAxis * masterAxis : piece.localAxis;
        Relink(i);
    }
    return true;
}

// The origin is taken as relative to the master while bound, and as a world position otherwise.
void zkPhysics_StaticMulti::SetPieceOrigin(int index, const zkVec3& origin) {
    current[index].localOrigin = origin;
    current[index].origin = PlacedOrigin(origin);
    Relink(index);
}

void zkPhysics_StaticMulti::SetOrigin(const zkVec3& origin, int index) {
    if (IsPiece(index)) {
        SetPieceOrigin(index, origin);
        return;
    }
    if (index != -1 || current.Num() == 0) {
        return;
    }
    // All pieces shift by the offset that brings piece 0 to the target, so their arrangement is
    // kept. Unbound, with piece 0 at x = 10 and a target of 15, a piece at 12 goes to 17.
    Translate(PlacedOrigin(origin) - current[0].origin, -1);
}

void zkPhysics_StaticMulti::SetPieceAxis(int index, const zkMat3& axis) {
    current[index].localAxis = axis;
    current[index].axis = isOrientated ? PlacedAxis(axis) : axis;
    Relink(index);
}

void zkPhysics_StaticMulti::SetAxis(const zkMat3& axis, int index) {
    if (IsPiece(index)) {
        SetPieceAxis(index, axis);
        return;
    }
    if (index != -1 || current.Num() == 0) {
        return;
    }
    const zkMat3 target = PlacedAxis(axis);
    // The transpose undoes the present axis of piece 0, so multiplying that axis by this rotation
    // gives the target. Turning about the origin of piece 0 leaves that piece in place while the
    // others swing around it.
    zkRotation rotation = (current[0].axis.Transpose() * target).ToRotation();
    rotation.SetOrigin(current[0].origin);
    Rotate(rotation, -1);
}

void zkPhysics_StaticMulti::Translate(const zkVec3& translation, int index) {
    for (int i = 0; i < current.Num(); i++) {
        if (index == -1 || index == i) {
            current[i].localOrigin += translation;
            current[i].origin += translation;
            Relink(i);
        }
    }
}

void zkPhysics_StaticMulti::RotatePiece(int index, const zkRotation& rotation) {
    staticState_t& piece = current[index];
    const zkMat3& r = rotation.ToMat3();
    // The origin is turned about the rotation's own centre, not about the piece: half a turn about
    // the vertical through (4, 0, 0) takes (10, 0, 0) to (-2, 0, 0).
    piece.origin = (piece.origin - rotation.GetOrigin()) * r + rotation.GetOrigin();
    piece.axis = piece.axis * r;
    if (hasMaster) {
        zkVec3 masterOrigin;
        zkMat3 masterAxis;
        MasterTransform(masterOrigin, masterAxis);
        piece.localAxis = piece.localAxis * r;
        // The relative origin is derived again from the new world origin, so the next Evaluate
        // gives the same position as long as the master stays put. The transpose serves as the
        // inverse because the master's axis is a pure rotation.
        piece.localOrigin = (piece.origin - masterOrigin) * masterAxis.Transpose();
    } else {
        piece.localOrigin = piece.origin;
        piece.localAxis = piece.axis;
    }
    Relink(index);
}

void zkPhysics_StaticMulti::Rotate(const zkRotation& rotation, int index) {
    for (int i = 0; i < current.Num(); i++) {
        if (index == -1 || index == i) {
            RotatePiece(i, rotation);
        }
    }
}

// Index -1, or one out of range, falls back to piece 0, and to the zero origin once RemoveIndex
// has taken the last piece away.
const zkVec3& zkPhysics_StaticMulti::GetOrigin(int index) const {
    if (IsPiece(index)) {
        return current[index].origin;
    }
    return current.Num() > 0 ? current[0].origin : vec3Zero;
}

const zkMat3& zkPhysics_StaticMulti::GetAxis(int index) const {
    if (IsPiece(index)) {
        return current[index].axis;
    }
    return current.Num() > 0 ? current[0].axis : mat3Identity;
}

void zkPhysics_StaticMulti::ClipTranslation(traceResult_t& results, const zkVec3&, const zkClipModel*) const {
    results = traceResult_t{};
    gameLocal.Warning("zkPhysics_StaticMulti::ClipTranslation called");
}

void zkPhysics_StaticMulti::ClipRotation(traceResult_t& results, const zkRotation&, const zkClipModel*) const {
    results = traceResult_t{};
    gameLocal.Warning("zkPhysics_StaticMulti::ClipRotation called");
}

int zkPhysics_StaticMulti::ClipContents(const zkClipModel* model) const {
    int contents = 0;
    for (int i = 0; i < clipModels.Num(); i++) {
        const zkClipModel* piece = clipModels[i];
        if (piece == nullptr) {
            continue;
        }
        // With a model given, each piece is tested against that model alone; with null it is
        // tested against the clip world. The mask of -1 has every contents bit set.
        if (model != nullptr) {
            contents |= gameLocal.clip.ContentsModel(piece->GetOrigin(), piece, piece->GetAxis(), -1, model->Handle(),
                                                     model->GetOrigin(), model->GetAxis());
        } else {
            contents |= gameLocal.clip.Contents(piece->GetOrigin(), piece, piece->GetAxis(), -1, nullptr);
        }
    }
    return contents;
}

void zkPhysics_StaticMulti::DisableClip() {
    for (int i = 0; i < clipModels.Num(); i++) {
        if (clipModels[i] != nullptr) {
            clipModels[i]->Disable();
        }
    }
}

void zkPhysics_StaticMulti::EnableClip() {
    for (int i = 0; i < clipModels.Num(); i++) {
        if (clipModels[i] != nullptr) {
            clipModels[i]->Enable();
        }
    }
}

void zkPhysics_StaticMulti::UnlinkClip() {
    for (int i = 0; i < clipModels.Num(); i++) {
        if (clipModels[i] != nullptr) {
            clipModels[i]->Unlink();
        }
    }
}

// Links each model at the placement now held in its piece, including any change made while it was
// unlinked.
void zkPhysics_StaticMulti::LinkClip() {
    for (int i = 0; i < clipModels.Num(); i++) {
        Relink(i);
    }
}

void zkPhysics_StaticMulti::SetMaster(zkEntity* master, bool orientated) {
    // Unbinding leaves the world placements as they are, and Evaluate stops updating them.
    if (master == nullptr) {
        hasMaster = false;
        return;
    }
    // While bound, another bind is ignored, so the relative placements and the orientation choice
    // of the first one stay in force.
    if (hasMaster) {
        return;
    }
    zkVec3 masterOrigin = vec3Zero;
    zkMat3 masterAxis = mat3Identity;
    if (self != nullptr) {
        // The master argument is only tested for null; its transform is asked of the owner, as in
        // Evaluate.
        self->GetMasterTransform(masterOrigin, masterAxis);
    }
    const zkMat3 toMaster = masterAxis.Transpose();
    for (int i = 0; i < current.Num(); i++) {
        // This is the inverse of what Evaluate does, so binding by itself moves nothing: a piece
        // at x = 110 with an unturned master at 100 is stored as 10 and comes back as 110. Without
        // orientation the world axis is stored, because Evaluate then copies it unturned.
        current[i].localOrigin = (current[i].origin - masterOrigin) * toMaster;
        current[i].localAxis = orientated ? current[i].axis * toMaster : current[i].axis;
    }
    hasMaster = true;
    isOrientated = orientated;
}

// Both lists lose the same index and so stay in step. With freeModel false the caller takes over
// the model.
void zkPhysics_StaticMulti::RemoveIndex(int index, bool freeModel) {
    if (index < 0 || index >= clipModels.Num()) {
        return;
    }
    if (freeModel) {
        delete clipModels[index];
    }
    clipModels.RemoveIndex(index);
    current.RemoveIndex(index);
}

void zkPhysics_StaticMulti::WriteToSnapshot(zkBitMsgDelta& msg) const {
    // SetClipModel keeps the count within the 8 bits.
    msg.WriteBits(current.Num(), PIECE_COUNT_BITS);
    for (int i = 0; i < current.Num(); i++) {
        WriteStaticState(msg, current[i]);
    }
}

void zkPhysics_StaticMulti::ReadFromSnapshot(zkBitMsgDelta& msg) {
    const int sent = msg.ReadBits(PIECE_COUNT_BITS);
    // If fewer pieces are sent than are held, the rest keep their placements: with 3 sent and 5
    // held, pieces 3 and 4 are untouched.
    for (int i = 0; i < sent; i++) {
        staticState_t dropped;
        ReadStaticState(msg, i < current.Num() ? current[i] : dropped);
    }
}

void zkPhysics_StaticMulti::Save(zkSaveGame* savefile) const {
    savefile->WriteObject(self);
    savefile->WriteInt(current.Num());
    for (int i = 0; i < current.Num(); i++) {
        SaveStaticState(savefile, current[i]);
    }
    savefile->WriteInt(clipModels.Num());
    for (int i = 0; i < clipModels.Num(); i++) {
        savefile->WriteClipModel(clipModels[i]);
    }
    savefile->WriteBool(hasMaster);
    savefile->WriteBool(isOrientated);
}

void zkPhysics_StaticMulti::Restore(zkRestoreGame* savefile) {
    RestoreSelf(savefile, self);
    int numPlacements = 0;
    savefile->ReadInt(numPlacements);
    // The same limit as in SetClipModel, so that a restored object still fits the snapshot's piece
    // count.
    if (numPlacements > MAX_PIECES) {
        savefile->Error("zkPhysics_StaticMulti::Restore: %d pieces, more than %d", numPlacements, MAX_PIECES);
    }
    // The count is checked at 96 bytes for each placement before the lists are sized by it.
    savefile->CheckCount(numPlacements, SAVED_PLACEMENT_BYTES, "zkPhysics_StaticMulti::Restore: bad placement count");
    // The old models must go before the resize, which would drop their pointers without deleting
    // them.
    DeleteModels();
    ResizeLists(numPlacements);
    for (int i = 0; i < numPlacements; i++) {
        RestoreStaticState(savefile, current[i]);
    }
    int numModels = 0;
    savefile->ReadInt(numModels);
    // The two counts are saved separately but must agree, because each index is used on both
    // lists.
    if (numModels != numPlacements) {
        savefile->Error("zkPhysics_StaticMulti::Restore: %d models for %d pieces", numModels, numPlacements);
    }
    savefile->CheckCount(numModels, SAVED_MODEL_MIN_BYTES, "zkPhysics_StaticMulti::Restore: bad model count");
    for (int i = 0; i < numModels; i++) {
        savefile->ReadClipModel(clipModels[i]);
        RefuseForeignClipModel(savefile, clipModels[i], self);
    }
    savefile->ReadBool(hasMaster);
    savefile->ReadBool(isOrientated);
}
