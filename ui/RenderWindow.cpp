/*
 * Draws a small 3D scene inside a GUI rectangle. Each Draw first lets BuildScene recreate the
 * light and entity if needsRender is set, then UpdateScene copies the current variables into those
 * records, poses the model and pushes both to the world, and last a fresh view is filled and
 * rendered. The entity record and its joint buffer are shared by these steps: a rebuild drops the
 * buffer and raises animPending, and the next update that has a model sets the animation up anew.
 */
#include "ui/RenderWindow.h"

#include <cmath>
#include <cstring>

#include "baselib/containers/Dict.h"
#include "baselib/math/Angles.h"
#include "baselib/math/JointTransform.h"
#include "baselib/math/Math.h"
#include "baselib/memory/Heap.h"
#include "framework/Common.h"
#include "renderer/RenderSystem.h"
#include "renderer/RenderWorld.h"
#include "renderer/model/RenderModel.h"
#include "ui/UserInterfaceLocal.h"

namespace {

// Digits kept when vectors become spawn text. The rounding does not stay on the light, since
// UpdateScene writes origin and colour straight from the variables afterwards.
constexpr int SPAWN_PRECISION = 2;

}  // namespace

zkRenderWindow::zkRenderWindow(zkGuiCanvas* dc, zkUserInterfaceLocal* gui) : zkWindow(dc, gui) {
    ResetRenderState();
}

zkRenderWindow::~zkRenderWindow() {
    if (world != nullptr && renderSystem != nullptr) {
        renderSystem->FreeRenderWorld(world);
    }
    FreeJoints();
}

void zkRenderWindow::ResetRenderState() {
    world = renderSystem != nullptr ? renderSystem->CreateRenderWorld() : nullptr;
    needsRender = true;
    lightOrigin = zkVec4(-128.0f, 0.0f, 0.0f, 1.0f);
    lightColor = zkVec4(1.0f, 1.0f, 1.0f, 1.0f);
    modelOrigin = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    // No rotation until a definition or a script gives one.
    modelRotate = zkVec4(0.0f, 0.0f, 0.0f, 0.0f);
    viewOffset = zkVec4(-128.0f, 0.0f, 0.0f, 1.0f);
    animation = nullptr;
    animLength = 0;
    animEndTime = -1;
    entityHandle = -1;
    animPending = true;
}

zkWinVar* zkRenderWindow::LookupWinVar(const char* name, bool fixup, zkWindow** owner) {
    // NAMES and vars are parallel arrays: the index of a name that matches, ignoring case, picks
    // the variable, so a new entry goes at the same place in both and the loop bound grows with
    // them. The owner argument is not written for these names.
    static const char* const NAMES[] = {"model",       "anim",        "lightOrigin", "lightColor",
                                        "modelOrigin", "modelRotate", "viewOffset",  "needsRender"};
    zkWinVar* const vars[] = {&model, &anim, &lightOrigin, &lightColor, &modelOrigin, &modelRotate, &viewOffset,
                              &needsRender};
    for (int i = 0; i < 8; i++) {
        if (zkStr::CompareNoCase(name, NAMES[i]) == 0) {
            return vars[i];
        }
    }
    return zkWindow::LookupWinVar(name, fixup, owner);
}

bool zkRenderWindow::ParseWindowKeyword(const char* name, zkParser* src) {
    if (zkStr::CompareNoCase(name, "animClass") == 0) {
        ParseString(src, animClass);
        return true;
    }
    return zkWindow::ParseWindowKeyword(name, src);
}

void zkRenderWindow::FreeJoints() {
    Mem_Free16(entity.joints);
    entity.joints = nullptr;
    entity.numJoints = 0;
}

void zkRenderWindow::BuildScene() {
    if (!needsRender || world == nullptr) {
        return;
    }
    world->InitFromMap(nullptr);

    zkDict lightArgs;
    lightArgs.Set("classname", "light");
    lightArgs.Set("name", "light_1");
    lightArgs.Set("origin", zkStr::FormatFloatArray(&lightOrigin.Value().x, 3, SPAWN_PRECISION));
    lightArgs.Set("_color", zkStr::FormatFloatArray(&lightColor.Value().x, 3, SPAWN_PRECISION));
    guiModelServices->SpawnArgsToRenderLight(&lightArgs, &light);
    lightHandle = world->AddLightDef(&light);

    if (model.Length() == 0) {
        common->Warning("Window '%s' in gui '%s': no model set", name.c_str(), GuiName());
    }
    // The rebuilt entity has no joints: free the old pose buffer and set
    // the animation up again, or every later pose would be asked for zero
    // joints into no buffer.
    FreeJoints();
    animPending = true;
    // Clearing wipes the joint pointer, so FreeJoints has to run first. It also leaves hModel null
    // unless the spawn arguments yield a model, which is what UpdateScene tests before it animates
    // or places anything.
    std::memset(static_cast<void*>(&entity), 0, sizeof(entity));
    zkDict entityArgs;
    entityArgs.Set("classname", "func_static");
    entityArgs.Set("model", model.GetText());
    entityArgs.Set("origin", modelOrigin.GetText());
    guiModelServices->SpawnArgsToRenderEntity(&entityArgs, &entity);
    if (entity.hModel != nullptr) {
        for (int i = 0; i < 4; i++) {
            entity.materialParms[i] = 1.0f;
        }
        entityHandle = world->AddEntityDef(&entity);
    }
    // Cleared even without a model, so the warning above comes once per requested rebuild and not
    // every frame.
    needsRender = false;
}

void zkRenderWindow::SetUpAnimation(int time) {
    if (anim.IsBound() && anim.ResolvedKey()[0] != '\0') {
        anim.Update();
    }
    // Cleared before the early return, so a window without an animation or class does not come
    // back here on each frame.
    animPending = false;
    animation = nullptr;
    if (anim.Length() == 0 || animClass.Length() == 0) {
        return;
    }
    FreeJoints();
    entity.numJoints = entity.hModel->NumJoints();
    entity.joints = static_cast<zkJointMat*>(Mem_Alloc16(entity.numJoints * static_cast<int>(sizeof(zkJointMat))));
    animation = guiModelServices->AnimForEntityDef(animClass.c_str(), anim.GetText());
    if (animation != nullptr) {
        animLength = guiModelServices->AnimLength(animation);
        animEndTime = time + animLength;
    }
}

void zkRenderWindow::UpdateScene(int time) {
    if (world == nullptr) {
        return;
    }
    const zkVec4& origin = lightOrigin.Value();
    const zkVec4& colour = lightColor.Value();
    light.origin = zkVec3(origin.x, origin.y, origin.z);
    light.materialParms[0] = colour.x;
    light.materialParms[1] = colour.y;
    light.materialParms[2] = colour.z;
    world->UpdateLightDef(lightHandle, &light);
    if (entity.hModel == nullptr) {
        return;
    }
    if (animPending) {
        SetUpAnimation(time);
    }
    if (animation != nullptr) {
        if (animEndTime < time) {
            animEndTime = time + animLength;  // the animation loops
        }
        // With time moving forward the offset runs from 0 up to animLength. A length of 1000 set
        // up at time 5000 ends at 6000, so time 5250 gives 1000 - 750 = 250; at 6001 the end moves
        // to 7001 and the offset is 0.
        guiModelServices->CreateAnimFrame(entity.hModel, animation, entity.numJoints, entity.joints,
                                          animLength - (animEndTime - time), zkVec3(0.0f, 0.0f, 0.0f), false);
    }
    const zkVec4& rotation = modelRotate.Value();
    entity.axis = zkAngles(rotation.x, rotation.y, rotation.z).ToMat3();
    world->UpdateEntityDef(entityHandle, &entity);
}

void zkRenderWindow::Draw(int time, float, float) {
    BuildScene();
    UpdateScene(time);
    if (world == nullptr) {
        return;
    }
    std::memset(static_cast<void*>(&view), 0, sizeof(view));
    const zkVec4& camera = viewOffset.Value();
    view.viewOrigin = zkVec3(camera.x, camera.y, camera.z);
    view.viewAxis.Identity();
    for (int i = 0; i < 4; i++) {
        view.materialParms[i] = 1.0f;
    }
    view.x = TruncateToInt(drawRect.x);
    view.y = TruncateToInt(drawRect.y);
    view.width = TruncateToInt(drawRect.w);
    view.height = TruncateToInt(drawRect.h);
    view.fov_horizontal = FOV_HORIZONTAL;
    view.viewTimeMs = time;
    // A window without area has no field of view to render.
    if (drawRect.w <= 0.0f || drawRect.h <= 0.0f) {
        return;
    }
    // A horizontal field of 90 degrees has a half-angle tangent of 1, so the vertical half angle
    // is atan(h / w): 640 by 480 gives 2 * 36.87 = 73.74 degrees. Changing FOV_HORIZONTAL would
    // need a factor here.
    view.fov_y = 2.0f * std::atan(drawRect.h / drawRect.w) * zkMath::RAD2DEG_FLOAT_PI;
    world->RenderScene(&view);
}
