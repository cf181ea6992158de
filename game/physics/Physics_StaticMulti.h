#ifndef GAME_PHYSICS_PHYSICS_STATICMULTI_H
#define GAME_PHYSICS_PHYSICS_STATICMULTI_H

// The static physics of an entity made of several separate pieces that
// never move by themselves (breakable glass): each piece has its own clip
// model, linked with the piece's index as its number, and its own
// placement; all pieces may follow one bind master together. Sweeping the
// whole object is not supported.
//
// A snapshot sends the piece count in 8 bits, so an object holds at most
// MAX_PIECES pieces; a model for a piece beyond that is refused.

#include "baselib/containers/List.h"
#include "game/physics/Physics_Static.h"

class zkRestoreGame;
class zkSaveGame;

class zkPhysics_StaticMulti : public zkPhysics_StaticBase {
    ZK_CLASS_PROTOTYPE(zkPhysics_StaticMulti)

public:
    static constexpr int MAX_PIECES = 255;
    static constexpr int PIECE_COUNT_BITS = 8;

    zkPhysics_StaticMulti();
    ~zkPhysics_StaticMulti() override;

    // Grows the lists to the index, installs and links the model, then cuts trailing empty pieces.
    void SetClipModel(zkClipModel* model, float density, int index = 0, bool freeOld = true) override;
    zkClipModel* GetClipModel(int index = 0) const override;
    int GetNumClipModels() const override { return clipModels.Num(); }
    void SetContents(int contents, int index = -1) override;
    int GetContents(int index = -1) const override;
    // With -1 the union of the pieces relative to the first model's origin; a shared record.
    const zkBounds& GetBounds(int index = -1) const override;
    // With -1 the union of the pieces; a shared record.
    const zkBounds& GetAbsBounds(int index = -1) const override;
    bool Evaluate(int timeStepMSec, int endTimeMSec) override;
    void SetOrigin(const zkVec3& origin, int index = -1) override;
    void SetAxis(const zkMat3& axis, int index = -1) override;
    void Translate(const zkVec3& translation, int index = -1) override;
    void Rotate(const zkRotation& rotation, int index = -1) override;
    const zkVec3& GetOrigin(int index = 0) const override;
    const zkMat3& GetAxis(int index = 0) const override;
    // Not supported: a zeroed result and a warning.
    void ClipTranslation(traceResult_t& results, const zkVec3& translation,
                         const zkClipModel* model) const override;
    void ClipRotation(traceResult_t& results, const zkRotation& rotation, const zkClipModel* model) const override;
    int ClipContents(const zkClipModel* model) const override;
    void DisableClip() override;
    void EnableClip() override;
    void UnlinkClip() override;
    void LinkClip() override;
    void SetMaster(zkEntity* master, bool orientated = true) override;
    void WriteToSnapshot(zkBitMsgDelta& msg) const override;
    // Reads every piece sent; pieces this object lacks are read and dropped, so the stream stays aligned.
    void ReadFromSnapshot(zkBitMsgDelta& msg) override;

    // Takes a piece away; later pieces move down one place.
    void RemoveIndex(int index, bool freeModel = true);

    const staticState_t& GetState(int index) const { return current[index]; }

    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

private:
    bool IsPiece(int index) const { return index >= 0 && index < current.Num(); }
    void Relink(int index);
    void SetPieceOrigin(int index, const zkVec3& origin);
    void SetPieceAxis(int index, const zkMat3& axis);
    void RotatePiece(int index, const zkRotation& rotation);
    // The master's origin and axis, or the zero origin and identity while unbound.
    void MasterTransform(zkVec3& masterOrigin, zkMat3& masterAxis) const;
    // A placement given relative to the master, in the world; itself without a master.
    zkVec3 PlacedOrigin(const zkVec3& origin) const;
    zkMat3 PlacedAxis(const zkMat3& axis) const;
    void ResizeLists(int num);
    void DeleteModels();

    zkList<staticState_t> current;
    zkList<zkClipModel*> clipModels;  // owned; entries may be null
};

#endif
