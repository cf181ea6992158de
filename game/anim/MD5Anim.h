#ifndef GAME_ANIM_MD5ANIM_H
#define GAME_ANIM_MD5ANIM_H

// One md5anim file: a base frame holding every joint's values, and per
// frame only the floats the file animates. Evaluation writes the base frame
// and overlays the listed joints. The root joint's base translation is
// zeroed at load, so poses start at the model origin and the root's travel
// over one pass (totalDelta) is added per completed cycle.
//
// Loading trusts nothing in the file: every joint's components must lie
// inside a frame and the frame data is sized from checked 64-bit products,
// so evaluation never reads past what was loaded.
//
// The game's own layer over this code is game/specific/anim/MD5Anim.h.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/math/JointTransform.h"
#include "baselib/text/Str.h"
#include "game/anim/AnimTypes.h"

class zkLexer;
class zkRenderModel;

class zkMD5Anim {
public:
    zkMD5Anim();
    virtual ~zkMD5Anim() = default;
    zkMD5Anim(const zkMD5Anim&) = delete;
    zkMD5Anim& operator=(const zkMD5Anim&) = delete;

    // Virtual operations in their fixed order; the game's subclass plays a sub-range.
    virtual int Length() const { return animLength; }
    virtual void ConvertTimeToFrame(int time, int cycleLimit, animFrameBlend_t& frame) const;
    virtual void SetPlayRange(float /*from*/, float /*to*/) {}

    // False only when the file cannot be opened; a malformed file is a game error.
    bool LoadAnim(const char* fileName);
    void Free();
    // Frees and loads the same file again; when that fails the anim stays freed under its name.
    bool Reload();
    void IncreaseRefs() { refCount++; }
    void DecreaseRefs() { refCount--; }
    int NumRefs() const { return refCount; }
    int NumFrames() const { return numFrames; }
    int NumJoints() const { return numJoints; }
    int FrameRate() const { return frameRate; }
    const char* Name() const { return name.c_str(); }
    const zkVec3& TotalMovementDelta() const { return totalDelta; }
    size_t Size() const;

    void GetInterpolatedFrame(const animFrameBlend_t& frame, zkJointQuat* joints, const int* index,
                              int numIndexes) const;
    void GetSingleFrame(int framenum, zkJointQuat* joints, const int* index, int numIndexes) const;
    void GetBounds(zkBounds& bnds, int time, int cycleLimit) const;
    void GetOrigin(zkVec3& offset, int time, int cycleLimit) const;
    void GetOriginRotation(zkQuat& rotation, int time, int cycleLimit) const;
    // A game error unless the model's skeleton matches this animation's.
    void CheckModelHierarchy(const zkRenderModel* model) const;

protected:
    // The time converted by the base rule, for subclasses that shift it first.
    void BaseConvertTimeToFrame(int time, int cycleLimit, animFrameBlend_t& frame) const;
    int FullLength() const { return animLength; }

private:
    void ParseHeader(zkLexer& parser);
    void ParseHierarchy(zkLexer& parser);
    void ParseBounds(zkLexer& parser);
    void ParseBaseFrame(zkLexer& parser);
    void ParseFrames(zkLexer& parser);
    void ExtractRootMotion();
    const float* FrameComponents(int frame, int joint) const;
    // The root's translation between the two frames (animated axes interpolated).
    zkVec3 RootPosition(const animFrameBlend_t& frame) const;

    int numFrames;
    int frameRate;
    int animLength;
    int numJoints;
    int numAnimatedComponents;
    zkList<zkBounds> bounds;
    zkList<animJointInfo_t> jointInfo;
    zkList<zkJointQuat> baseFrame;
    zkList<float> componentFrames;
    zkStr name;
    zkVec3 totalDelta;
    int refCount;
};

// Number of set bits of a joint's component mask.
int AnimComponentCount(int animBits);

#endif
