#ifndef GAME_ANIM_ANIMSCRATCH_H
#define GAME_ANIM_ANIMSCRATCH_H

// Scratch poses for evaluating, blending and building frames. Their size
// follows the joint count of a file or a mesh, which outside data sets, so
// they are not stack arrays: each use has a heap buffer of its own that grows
// to the largest count seen (never past ANIM_MAX_JOINTS) and is reused after
// that, so building a frame allocates nothing once warm. Game thread only.

#include "baselib/math/JointTransform.h"

enum animScratchSlot_t : int {
    SCRATCH_FRAME = 0,    // the pose being built by the animator
    SCRATCH_BLEND,        // one blend's pose on a channel
    SCRATCH_MIX,          // one synced animation of a blend
    SCRATCH_INTERPOLATE,  // the second frame of an interpolation
    SCRATCH_AFPOSE,       // the articulated-figure pose while it is finished
    SCRATCH_NUM_SLOTS
};

class zkAnimScratch {
public:
    // A 16-byte aligned buffer of at least count joints for the slot; null
    // when count is negative or above ANIM_MAX_JOINTS. Invalidates earlier
    // pointers of the same slot when it grows.
    static zkJointQuat* Joints(animScratchSlot_t slot, int count);
    // An index buffer for the interpolation's joint list; same rules.
    static int* Indexes(int count);
    // Frees every buffer (module shutdown).
    static void Free();
};

// Joint matrices for an animator's frame: a 16-byte aligned block the caller
// frees with AnimFreeJointMats; null for a count outside 1..ANIM_MAX_JOINTS.
zkJointMat* AnimAllocJointMats(int count);
void AnimFreeJointMats(zkJointMat* joints);

#endif
