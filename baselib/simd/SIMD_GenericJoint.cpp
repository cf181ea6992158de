/*
 * Every kernel defined here ends in a fatal error that carries its own name. The bodies read no
 * argument and write no output, so even a count of zero reaches the error. They share one helper,
 * which builds the message from the method name each passes in.
 */
#include "baselib/simd/SIMD_Generic.h"

#include "baselib/core/Lib.h"

// The joint and skinning kernels are not built yet; nothing calls them before they are.

namespace {

// The attribute promises that control never comes back, so FatalError must not return; if it did,
// the behaviour would be undefined.
[[noreturn]] void NotBuiltYet(const char* name) {
    // The format supplies the class prefix, so callers pass the bare method name: "BlendJoints"
    // gives "zkSIMD_Generic::BlendJoints: not built yet".
    zkLib::FatalError("zkSIMD_Generic::%s: not built yet", name);
}

}  // namespace

void zkSIMD_Generic::BlendJoints(zkJointQuat*, const zkJointQuat*, float, const int*, int) {
    // The name is a plain literal, so renaming a method means changing its string by hand.
    NotBuiltYet("BlendJoints");
}

void zkSIMD_Generic::ConvertJointQuatsToJointMats(zkJointMat*, const zkJointQuat*, int) {
    NotBuiltYet("ConvertJointQuatsToJointMats");
}

void zkSIMD_Generic::ConvertJointMatsToJointQuats(zkJointQuat*, const zkJointMat*, int) {
    NotBuiltYet("ConvertJointMatsToJointQuats");
}

void zkSIMD_Generic::TransformJoints(zkJointMat*, const int*, int, int) {
    NotBuiltYet("TransformJoints");
}

void zkSIMD_Generic::UntransformJoints(zkJointMat*, const int*, int, int) {
    NotBuiltYet("UntransformJoints");
}

void zkSIMD_Generic::MultiplyJointMats(zkJointMat*, const zkJointMat*, const zkJointMat*, int) {
    NotBuiltYet("MultiplyJointMats");
}

void zkSIMD_Generic::TransformVertsNew(zkDrawVert*, int, zkBounds&, const zkJointMat*, const zkVec4*,
                                       const vertexWeight_t*, int) {
    NotBuiltYet("TransformVertsNew");
}

void zkSIMD_Generic::TransformVertsAndTangents(zkDrawVert*, int, zkBounds&, const zkJointMat*, const zkVec4*,
                                               const vertexWeight_t*, int) {
    NotBuiltYet("TransformVertsAndTangents");
}

void zkSIMD_Generic::TransformVertsAndTangentsFast(zkDrawVert*, int, zkBounds&, const zkJointMat*, const zkVec4*,
                                                   const vertexWeight_t*, int) {
    NotBuiltYet("TransformVertsAndTangentsFast");
}

void zkSIMD_Generic::TransformVertsWeighted(zkDrawVert*, int, const zkJointMat*, const zkVec4*, const int*, int) {
    NotBuiltYet("TransformVertsWeighted");
}
