// The game's own layer over this code is game/specific/anim/MD5Anim.cpp.

#include "game/anim/MD5Anim.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "baselib/parse/Lexer.h"
#include "baselib/parse/Token.h"
#include "baselib/simd/SIMDProcessor.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/anim/Md5Text.h"
#include "game/anim/AnimListUtils.h"
#include "game/anim/AnimManager.h"
#include "game/anim/AnimScratch.h"

namespace {

// The fewest bytes of text one frame takes: its bounds "(0 0 0)(0 0 0)", its block "frame 0{" and, for each
// component, a digit and what separates it from the next.
constexpr int64_t MIN_FRAME_BOUNDS_BYTES = 14;
constexpr int64_t MIN_FRAME_BLOCK_BYTES = 8;
constexpr int64_t MIN_COMPONENT_BYTES = 2;

// Rebuilds the w that the file leaves out, from the unit length of a rotation: x = 0.6 with y = z
// = 0 gives 0.8. The fabs keeps the root real when rounding lifts the sum of squares above 1. The
// result is never negative.
float QuatW(const zkQuat& q) { return std::sqrt(std::fabs(1.0f - (q.x * q.x + q.y * q.y + q.z * q.z))); }

// Overwrites the animated components of one joint from src, in file order,
// advancing src; recomputes w when a rotation component was read.
void ReadComponents(const float*& src, int bits, zkJointQuat& joint) {
    // Only components whose bit is set occupy a float, packed without gaps. With x and z set, two
    // floats are read and y keeps the value the caller put in, normally the base frame's. The
    // shift relies on the three translation bits being adjacent, as are the three for rotation.
    for (int axis = 0; axis < 3; axis++) {
        if ((bits & (ANIM_TX << axis)) != 0) {
            joint.t[axis] = *src++;
        }
    }
    // With no rotation component read, q and its w stay as the caller set them.
    if ((bits & ANIM_ROTATION_BITS) == 0) {
        return;
    }
    for (int axis = 0; axis < 3; axis++) {
        if ((bits & (ANIM_QX << axis)) != 0) {
            joint.q[axis] = *src++;
        }
    }
    // Has to follow the loop, because w depends on the new components together with those kept
    // from the caller.
    joint.q.w = QuatW(joint.q);
}

}  // namespace

// Counts the floats a joint takes in each frame, one for each set bit: two translation bits and
// one rotation bit give 3. Bits outside the mask are ignored.
int AnimComponentCount(int animBits) { return std::popcount(static_cast<unsigned>(animBits & ANIM_ALL_BITS)); }

zkMD5Anim::zkMD5Anim()
    : numFrames(0),
      frameRate(ANIM_DEFAULT_FRAME_RATE),
      animLength(0),
      numJoints(0),
      numAnimatedComponents(0),
      totalDelta(vec3Zero),
      refCount(0) {}

// Resets the anim to an empty state. GetBounds, GetOrigin and GetOriginRotation recognise that
// state by numJoints being 0. refCount is left alone, so references taken before a reload still
// count after it.
void zkMD5Anim::Free() {
    numFrames = 0;
    numJoints = 0;
    numAnimatedComponents = 0;
    frameRate = ANIM_DEFAULT_FRAME_RATE;
    animLength = 0;
    name = "";
    totalDelta = vec3Zero;
    jointInfo.Clear();
    bounds.Clear();
    componentFrames.Clear();
}

size_t zkMD5Anim::Size() const {
    size_t size = sizeof(*this);
    size += static_cast<size_t>(bounds.Allocated()) * sizeof(zkBounds);
    size += static_cast<size_t>(jointInfo.Allocated()) * sizeof(animJointInfo_t);
    size += static_cast<size_t>(componentFrames.Allocated()) * sizeof(float);
    size += AnimStrHeapBytes(name);
    return size;
}

bool zkMD5Anim::Reload() {
    // A copy is needed because Free, called here and again inside LoadAnim, empties name; passing
    // name's own buffer along would lose the path.
    const zkStr fileName = name;
    Free();
    // Named still when the file has gone, so a later reload reads it again once it is back.
    name = fileName;
    return LoadAnim(fileName.c_str());
}

bool zkMD5Anim::LoadAnim(const char* fileName) {
    zkLexer parser(MD5_LEXER_FLAGS);
    // The file is opened before anything is freed, so a direct call that cannot open it returns
    // false with the present data intact.
    if (!parser.LoadFile(fileName)) {
        return false;
    }
    Free();
    name = fileName;
    try {
        // The parse steps follow the order of the file, and each relies on those before it: the
        // header supplies the counts that size the lists, and the hierarchy needs the component
        // count to check its offsets.
        ParseHeader(parser);
        ParseHierarchy(parser);
        ParseBounds(parser);
        ParseBaseFrame(parser);
        ParseFrames(parser);
    } catch (...) {
        // A reload that fails part-way must not leave counts that promise data never read; the
        // name stays, so a later reload reads the file again once it is mended.
        const zkStr fileNameKept = name;
        Free();
        name = fileNameKept;
        // Passed on to the caller: a file that opens but does not parse ends in an exception,
        // while false means that it could not be opened.
        throw;
    }
    // Must run before the root's base translation is zeroed below, since it subtracts that
    // translation from the root's keys.
    ExtractRootMotion();
    // The root's base translation is zero, so poses start at the model origin.
    baseFrame[0].t.Zero();
    // A clip of n frames spans n - 1 intervals, so a single frame lasts 0 ms. The division rounds
    // up: 2 frames at 24 a second give (1000 + 23) / 24 = 42 ms, not 41.
    const int64_t intervals = static_cast<int64_t>(numFrames - 1) * MSEC_PER_SECOND;
    animLength = static_cast<int>((intervals + frameRate - 1) / frameRate);
    return true;
}

void zkMD5Anim::ParseHeader(zkLexer& parser) {
    Md5Expect(parser, "MD5Version");
    const int version = parser.ParseInt();
    if (version != MD5_VERSION) {
        Md5LoadError(parser, "Invalid version %d.  Should be version %d\n", version, MD5_VERSION);
    }
    Md5Expect(parser, "commandline");
    zkToken token;
    // The command line is read to get past it; its text is not kept.
    if (!parser.ExpectAnyToken(&token)) {
        Md5LoadError(parser, "Unexpected end of file");
    }
    Md5Expect(parser, "numFrames");
    numFrames = parser.ParseInt();
    if (numFrames <= 0 || numFrames > ANIM_MAX_FRAMES) {
        Md5LoadError(parser, "Invalid number of frames: %d", numFrames);
    }
    Md5Expect(parser, "numJoints");
    numJoints = parser.ParseInt();
    if (numJoints <= 0 || numJoints > ANIM_MAX_JOINTS) {
        Md5LoadError(parser, "Invalid number of joints: %d", numJoints);
    }
    Md5Expect(parser, "frameRate");
    frameRate = parser.ParseInt();
    if (frameRate <= 0) {
        Md5LoadError(parser, "Invalid frame rate: %d", frameRate);
    }
    Md5Expect(parser, "numAnimatedComponents");
    numAnimatedComponents = parser.ParseInt();
    // A joint has at most six animated components, three of translation and three of rotation.
    if (numAnimatedComponents < 0 || numAnimatedComponents > numJoints * 6) {
        Md5LoadError(parser, "Invalid number of animated components: %d", numAnimatedComponents);
    }
    // Checked in 64 bits before anything is sized by it.
    if (static_cast<int64_t>(numFrames) * numAnimatedComponents > ANIM_MAX_COMPONENT_FLOATS) {
        Md5LoadError(parser, "Too many animated components: %d frames of %d", numFrames, numAnimatedComponents);
    }
    // Nothing is sized by the counts before the rest of the file could hold that many frames.
    const int64_t frameBytes = MIN_FRAME_BOUNDS_BYTES + MIN_FRAME_BLOCK_BYTES +
                               MIN_COMPONENT_BYTES * static_cast<int64_t>(numAnimatedComponents);
    // With 10 components a frame needs at least 14 + 8 + 20 = 42 bytes, so a header that claims
    // 100 frames must have 4200 bytes after it. A short file with huge counts is thus refused
    // before any list is allocated.
    if (static_cast<int64_t>(numFrames) * frameBytes > parser.BytesLeft()) {
        Md5LoadError(parser, "The file is too short for %d frames of %d components", numFrames,
                     numAnimatedComponents);
    }
}

void zkMD5Anim::ParseHierarchy(zkLexer& parser) {
    AnimSizeList(jointInfo, numJoints);
    Md5Expect(parser, "hierarchy");
    Md5Expect(parser, "{");
    for (int i = 0; i < numJoints; i++) {
        zkToken token;
        if (!parser.ReadToken(&token)) {
            Md5LoadError(parser, "Unexpected end of file");
        }
        animJointInfo_t& joint = jointInfo[i];
        joint.nameIndex = animManager.JointIndex(token.text.c_str());
        joint.parentNum = parser.ParseInt();
        // Parents come before their children, so a single forward pass can build on finished
        // parents. For joint 0 this leaves only a negative parent, which makes it the root.
        if (joint.parentNum >= i) {
            Md5LoadError(parser, "Invalid parent num: %d", joint.parentNum);
        }
        if (i != 0 && joint.parentNum < 0) {
            Md5LoadError(parser, "Animations may have only one root joint");
        }
        joint.animBits = parser.ParseInt();
        // The unsigned comparison refuses negative values too, as they turn into very large ones.
        if (static_cast<unsigned>(joint.animBits) > static_cast<unsigned>(ANIM_ALL_BITS)) {
            Md5LoadError(parser, "Invalid anim bits: %d", joint.animBits);
        }
        joint.firstComponent = parser.ParseInt();
        if (numAnimatedComponents > 0 &&
            (joint.firstComponent < 0 || joint.firstComponent >= numAnimatedComponents)) {
            Md5LoadError(parser, "Invalid first component: %d", joint.firstComponent);
        }
        // Evaluation reads the joint's floats from firstComponent on: they must lie inside a frame.
        if (joint.animBits != 0 &&
            (joint.firstComponent < 0 ||
             joint.firstComponent + AnimComponentCount(joint.animBits) > numAnimatedComponents)) {
            // With 10 components in a frame, a joint starting at 8 with three animated bits would
            // end at 11 and is refused; with two it ends at 10 and passes.
            Md5LoadError(parser, "Components of joint %d pass the end of a frame", i);
        }
    }
    Md5Expect(parser, "}");
}

void zkMD5Anim::ParseBounds(zkLexer& parser) {
    Md5Expect(parser, "bounds");
    Md5Expect(parser, "{");
    // One box for each frame, so any frame number valid for the components is also valid here.
    AnimSizeList(bounds, numFrames);
    for (int i = 0; i < numFrames; i++) {
        parser.Parse1DMatrix(3, bounds[i].min.ToFloatPtr());
        parser.Parse1DMatrix(3, bounds[i].max.ToFloatPtr());
    }
    Md5Expect(parser, "}");
}

void zkMD5Anim::ParseBaseFrame(zkLexer& parser) {
    AnimSizeList(baseFrame, numJoints);
    Md5Expect(parser, "baseframe");
    Md5Expect(parser, "{");
    for (int i = 0; i < numJoints; i++) {
        zkJointQuat& joint = baseFrame[i];
        float rotation[3];
        parser.Parse1DMatrix(3, joint.t.ToFloatPtr());
        parser.Parse1DMatrix(3, rotation);
        joint.q.Set(rotation[0], rotation[1], rotation[2], 0.0f);
        // The file gives three rotation values; the fourth is derived just as for animated keys,
        // so both kinds blend alike.
        joint.q.w = QuatW(joint.q);
        // Poses start as a byte copy of these structs, this member included, so it is given a
        // defined value.
        joint.w = 0.0f;
    }
    Md5Expect(parser, "}");
}

void zkMD5Anim::ParseFrames(zkLexer& parser) {
    // One flat array, frame after frame: with 10 components, component 4 of frame 3 is at 3 * 10 +
    // 4 = 34. ParseHeader has already limited the product.
    AnimSizeList(componentFrames, numFrames * numAnimatedComponents);
    float* values = AnimListPtr(componentFrames);
    for (int i = 0; i < numFrames; i++) {
        Md5Expect(parser, "frame");
        const int num = parser.ParseInt();
        // Frames must be numbered from 0 without gaps, because the values are stored in reading
        // order and the number is not used to place them.
        if (num != i) {
            Md5LoadError(parser, "Expected frame number %d", i);
        }
        Md5Expect(parser, "{");
        for (int j = 0; j < numAnimatedComponents; j++) {
            *values++ = parser.ParseFloat();
        }
        Md5Expect(parser, "}");
    }
}

// Makes the root's translation keys relative to its base position and records the last key as the
// movement of one full cycle. With base x = 5, keys 5, 8 and 11 become 0, 3 and 6, and
// totalDelta.x is 6. Axes without keys contribute 0.
void zkMD5Anim::ExtractRootMotion() {
    totalDelta.Zero();
    if (numAnimatedComponents == 0) {
        return;
    }
    const animJointInfo_t& root = jointInfo[0];
    int component = root.firstComponent;
    for (int axis = 0; axis < 3; axis++) {
        if ((root.animBits & (ANIM_TX << axis)) == 0) {
            continue;
        }
        const float base = baseFrame[0].t[axis];
        for (int frame = 0; frame < numFrames; frame++) {
            componentFrames[frame * numAnimatedComponents + component] -= base;
        }
        totalDelta[axis] = componentFrames[(numFrames - 1) * numAnimatedComponents + component];
        // Advances only past axes that have keys: if x and z are animated, z is the float right
        // after x.
        component++;
    }
}

void zkMD5Anim::ConvertTimeToFrame(int time, int cycleLimit, animFrameBlend_t& frame) const {
    BaseConvertTimeToFrame(time, cycleLimit, frame);
}

void zkMD5Anim::BaseConvertTimeToFrame(int time, int cycleLimit, animFrameBlend_t& frame) const {
    // The default answer is frame 0 at full weight without blending. It stands for anims of one
    // frame, which also keeps the number of intervals below from being zero.
    frame = animFrameBlend_t{0, 0, 0, 1.0f, 0.0f};
    if (numFrames <= 1) {
        return;
    }
    if (time <= 0) {
        frame.frame2 = 1;
        return;
    }
    // 64 bits: a long game time times a large frame rate passes 32.
    const int64_t frameTime = static_cast<int64_t>(time) * frameRate;
    const int64_t frameNum = frameTime / MSEC_PER_SECOND;
    // A cycle covers the intervals between frames. For 25 frames at 24 a second and a time of 1520
    // ms, frameTime is 36480 and frameNum 36; with 24 intervals that is cycle 1, frame 12,
    // fraction 0.48.
    const int64_t intervals = numFrames - 1;
    const int64_t cycles = frameNum / intervals;
    // A limit of 0 or less repeats without end. At the limit the last frame is held with
    // cycleCount one below the limit, because that frame already contains the last cycle's
    // movement: with a limit of 2, one totalDelta plus the last key makes two cycles.
    if (cycleLimit > 0 && cycles >= cycleLimit) {
        frame.cycleCount = cycleLimit - 1;
        frame.frame1 = numFrames - 1;
        frame.frame2 = numFrames - 1;
        return;
    }
    frame.cycleCount = static_cast<int>(cycles);
    frame.frame1 = static_cast<int>(frameNum % intervals);
    // frame1 is at most numFrames - 2, so its successor exists and needs no wrap.
    frame.frame2 = frame.frame1 + 1;
    frame.fraction = static_cast<float>(frameTime % MSEC_PER_SECOND) * MS_TO_SECONDS;
    frame.frame1Weight = 1.0f - frame.fraction;
}

// Does no range check. Callers make sure that the frame and joint exist and that the joint has
// animated bits, and read no more floats than those bits call for.
const float* zkMD5Anim::FrameComponents(int frame, int joint) const {
    return AnimListPtr(componentFrames) + frame * numAnimatedComponents + jointInfo[joint].firstComponent;
}

void zkMD5Anim::GetInterpolatedFrame(const animFrameBlend_t& frame, zkJointQuat* joints, const int* index,
                                     int numIndexes) const {
    // Fills the whole pose with the base frame, so joints must have room for numJoints entries.
    // Joints that are not listed, or have no animated bits, keep these values.
    simdProcessor->CopyBytes(joints, AnimListPtr(baseFrame), numJoints * static_cast<int>(sizeof(joints[0])));
    if (numAnimatedComponents == 0) {
        return;
    }
    zkJointQuat* blendJoints = zkAnimScratch::Joints(SCRATCH_INTERPOLATE, numJoints);
    int* lerpIndex = zkAnimScratch::Indexes(numJoints);
    int numLerpJoints = 0;
    for (int i = 0; i < numIndexes; i++) {
        const int j = index[i];
        if (j < 0 || j >= numJoints) {
            continue;  // a channel list of a larger mesh; CheckModelHierarchy keeps this from happening
        }
        const int bits = jointInfo[j].animBits;
        // The second test keeps lerpIndex, which has room for numJoints entries, from overflowing
        // if the list repeats joints.
        if (bits == 0 || numLerpJoints == numJoints) {
            continue;
        }
        lerpIndex[numLerpJoints++] = j;
        const float* frame1 = FrameComponents(frame.frame1, j);
        const float* frame2 = FrameComponents(frame.frame2, j);
        // Must come before the first frame is read into joints[j]: here it still holds the base
        // pose, which the second frame needs for its components without keys.
        blendJoints[j] = joints[j];
        ReadComponents(frame1, bits, joints[j]);
        ReadComponents(frame2, bits, blendJoints[j]);
    }
    // Blends only the joints gathered above, from the first frame in joints towards the second in
    // blendJoints, and leaves the result in joints.
    simdProcessor->BlendJoints(joints, blendJoints, frame.fraction, lerpIndex, numLerpJoints);
    // Keys restart with each cycle, so the finished cycles are added here: with a totalDelta of 6
    // units, cycle 2 moves the root by 12. This happens even if the index list leaves out joint 0.
    if (frame.cycleCount != 0) {
        joints[0].t += totalDelta * static_cast<float>(frame.cycleCount);
    }
}

void zkMD5Anim::GetSingleFrame(int framenum, zkJointQuat* joints, const int* index, int numIndexes) const {
    simdProcessor->CopyBytes(joints, AnimListPtr(baseFrame), numJoints * static_cast<int>(sizeof(joints[0])));
    // Keys are read for frames 1 to numFrames - 1; any other number, 0 included, yields the base
    // frame.
    if (framenum <= 0 || framenum >= numFrames || numAnimatedComponents == 0) {
        return;
    }
    for (int i = 0; i < numIndexes; i++) {
        const int j = index[i];
        if (j < 0 || j >= numJoints || jointInfo[j].animBits == 0) {
            continue;
        }
        const float* src = FrameComponents(framenum, j);
        ReadComponents(src, jointInfo[j].animBits, joints[j]);
    }
}

// Gives the root's position within the current cycle, without the finished ones; GetOrigin adds
// those. A freed anim has no joint 0, so callers test numJoints first.
zkVec3 zkMD5Anim::RootPosition(const animFrameBlend_t& frame) const {
    zkVec3 position = baseFrame[0].t;
    const animJointInfo_t& root = jointInfo[0];
    if ((root.animBits & ANIM_TRANSLATION_BITS) == 0) {
        return position;
    }
    const float* frame1 = FrameComponents(frame.frame1, 0);
    const float* frame2 = FrameComponents(frame.frame2, 0);
    for (int axis = 0; axis < 3; axis++) {
        if ((root.animBits & (ANIM_TX << axis)) != 0) {
            // Both pointers move only on axes that have keys. Keys 3 and 6 at fraction 0.25 give
            // 0.75 * 3 + 0.25 * 6 = 3.75.
            position[axis] = frame.frame1Weight * *frame1++ + frame.fraction * *frame2++;
        }
    }
    return position;
}

void zkMD5Anim::GetBounds(zkBounds& bnds, int time, int cycleLimit) const {
    if (numJoints == 0) {
        bnds.Clear();  // freed: its file went away on a reload
        return;
    }
    animFrameBlend_t frame;
    ConvertTimeToFrame(time, cycleLimit, frame);
    bnds = bounds[frame.frame1];
    // The box covers both frames being blended, whatever the fraction.
    AnimAddBounds(bnds, bounds[frame.frame2]);
    // Takes out the root's movement to make the box relative to the root. The stored boxes do not
    // grow with the cycle count, so finished cycles are not subtracted either.
    const zkVec3 offset = RootPosition(frame);
    bnds.min -= offset;
    bnds.max -= offset;
}

void zkMD5Anim::GetOrigin(zkVec3& offset, int time, int cycleLimit) const {
    if (numJoints == 0) {
        offset.Zero();
        return;
    }
    offset = baseFrame[0].t;
    if ((jointInfo[0].animBits & ANIM_TRANSLATION_BITS) == 0) {
        return;
    }
    animFrameBlend_t frame;
    ConvertTimeToFrame(time, cycleLimit, frame);
    // Position in this cycle plus the finished cycles: 3 units in, after two cycles of 6, makes
    // 15. It agrees with what GetInterpolatedFrame gives the root.
    offset = RootPosition(frame) + totalDelta * static_cast<float>(frame.cycleCount);
}

void zkMD5Anim::GetOriginRotation(zkQuat& rotation, int time, int cycleLimit) const {
    if (numJoints == 0) {
        // A freed anim answers with the identity rotation.
        rotation.Set(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    const int bits = jointInfo[0].animBits;
    if ((bits & ANIM_ROTATION_BITS) == 0) {
        rotation = baseFrame[0].q;
        return;
    }
    animFrameBlend_t frame;
    ConvertTimeToFrame(time, cycleLimit, frame);
    // Both start from the base frame, so a rotation component without keys is the same on each
    // side of the blend.
    zkJointQuat joint1 = baseFrame[0];
    zkJointQuat joint2 = baseFrame[0];
    const float* frame1 = FrameComponents(frame.frame1, 0);
    const float* frame2 = FrameComponents(frame.frame2, 0);
    // ReadComponents also consumes the translation floats, which precede the rotation; reading q
    // straight from frame1 would pick up translation on a root that has both.
    ReadComponents(frame1, bits, joint1);
    ReadComponents(frame2, bits, joint2);
    rotation.Slerp(joint1.q, joint2.q, frame.fraction);
}

// Poses are indexed by joint number for the mesh and the anim alike, so count, order, names and
// parents must all agree; a mismatch is raised through gameLocal.Error. ParseAnimFiles calls this
// for each file before accepting it.
void zkMD5Anim::CheckModelHierarchy(const zkRenderModel* model) const {
    if (RenderModelNumJoints(model) != jointInfo.Num()) {
        gameLocal.Error("Model '%s' has different # of joints than anim '%s'", RenderModelName(model), name.c_str());
    }
    for (int i = 0; i < jointInfo.Num(); i++) {
        const char* jointName = animManager.JointName(jointInfo[i].nameIndex);
        if (zkStr::Compare(RenderModelJointName(model, i), jointName) != 0) {
            gameLocal.Error("Model '%s''s joint names don't match anim '%s''s", RenderModelName(model), name.c_str());
        }
        if (RenderModelJointParent(model, i) != jointInfo[i].parentNum) {
            gameLocal.Error("Model '%s' has different joint hierarchy than anim '%s'", RenderModelName(model),
                            name.c_str());
        }
    }
}
