// How an entity keeps its render entity in step with its model, skin,
// colour, shader parameters, visibility and position. Every change only
// marks THINK_PRESENT; the record reaches the render world once, when the
// entity presents itself during its Think.

#include <cmath>

#include "baselib/math/Math.h"
#include "baselib/math/Plane.h"
#include "framework/DeclManager.h"
#include "game/entity/Entity.h"
#include "game/EngineAccess.h"
#include "game/GameLocal.h"
#include "game/entity/RestoredPresent.h"
#include "game/anim/Animator.h"
#include "renderer/model/RenderModel.h"

namespace {
// The slots SetDeformation writes, so the numbers must stay the same in both places.
constexpr int DEFORM_PARM_TYPE = 9;
constexpr int DEFORM_PARM_FIRST = 10;
constexpr int DYNAMIC_MODEL_CACHED = 1;

// The restored entity being presented again, null at any other time.
const zkEntity* presentingRestored = nullptr;
}  // namespace

// The pointer is set only around RefreshVisuals, which then marks the entity for presenting but
// leaves its transform alone. It is cleared before presenting so that later refreshes follow the
// physics again.
void PresentRestoredEntity(zkEntity* ent) {
    presentingRestored = ent;
    ent->RefreshVisuals();
    presentingRestored = nullptr;
    ent->PresentRenderEntity();
}

// Setters in this file change the record first and call this last, so the refresh works on the new
// values.
void zkEntity::RefreshVisuals() {
    UpdateVisuals();
    UpdateSoundOrigin();
    UpdateDeformCallback();
}

// There is one set of deformation slots, so a new modifier replaces the previous one, a spawn
// scale included.
void zkEntity::ApplyModifier(int kind, float value, float secondValue) {
    SetDeformation(&renderEntity, kind, value, secondValue);
    RefreshVisuals();
}

void zkEntity::UpdateVisuals() {
    if (this != presentingRestored) {
        UpdateModelTransform();
    }
    zkAnimator* animator = GetAnimator();
    // SetModel clears the callback, so it is put back here on a refresh whenever the animator has
    // a model.
    if (animator != nullptr && animator->ModelHandle() != nullptr) {
        renderEntity.modelCallback = ModelCallback;
    }
    numPVSAreas = -1;
    BecomeActive(THINK_PRESENT);
}

void zkEntity::UpdateModelTransform() { ComputeRenderTransform(renderEntity.origin, renderEntity.axis); }

// Without a visual offset the result is the physics transform itself. With one, the offset is
// applied in the entity's own space: physics origin (100, 0, 0), yaw 90, no offset rotation and an
// offset of (10, 0, 0) give an origin of (100, 10, 0).
void zkEntity::ComputeRenderTransform(zkVec3& origin, zkMat3& axis) {
    zkVec3 offsetOrigin;
    zkMat3 offsetAxis;
    if (!GetVisualOffset(offsetOrigin, offsetAxis)) {
        axis = GetPhysics()->GetAxis(0);
        origin = GetPhysics()->GetOrigin(0);
        return;
    }
    // The axis has to be final before the origin, which turns the offset by the combined axis.
    axis = offsetAxis * GetPhysics()->GetAxis(0);
    origin = GetPhysics()->GetOrigin(0) + offsetOrigin * axis;
}

// A null or empty name removes the model. Freeing the old definition first sets the handle to -1,
// so the next present adds a fresh definition instead of updating one made for the previous model.
void zkEntity::SetModel(const char* modelName) {
    FreeModelDef();
    renderEntity.hModel = modelName != nullptr && modelName[0] != '\0' ? FindRenderModel(modelName) : nullptr;
    if (renderEntity.hModel != nullptr) {
        RenderModelReset(renderEntity.hModel);
    }
    // Callback and joints belong to the previous model. They are cleared before the bounds are
    // computed, because that call is given the whole record.
    renderEntity.modelCallback = nullptr;
    renderEntity.numJoints = 0;
    renderEntity.joints = nullptr;
    if (renderEntity.hModel != nullptr) {
        renderEntity.bounds = RenderModelEntityBounds(renderEntity.hModel, &renderEntity);
    } else {
        renderEntity.bounds = zkBounds(vec3Zero, vec3Zero);
    }
    RefreshVisuals();
}

void zkEntity::SetSkin(const zkDeclSkin* skin) {
    renderEntity.skinOverride = skin;
    RefreshVisuals();
}

void zkEntity::SetSkinByName(const char* skinName) {
    // A missing name means "no override" and clears the current skin.
    if (skinName == nullptr || skinName[0] == '\0' || declManager == nullptr) {
        SetSkin(nullptr);
        return;
    }
    SetSkin(declManager->FindSkin(skinName, true));
}

void zkEntity::SetShaderParm(int index, float value) {
    // The unsigned casts fold both range checks into one: an index of -1 becomes a huge number and
    // fails the same test as one past the end.
    if (static_cast<unsigned int>(index) >= static_cast<unsigned int>(MAX_ENTITY_MATERIAL_PARMS)) {
        gameLocal.Warning("shader parm index (%d) out of range", index);
        return;
    }
    // Setting the value already held does not mark the entity for presenting, so callers may do it
    // every frame at little cost.
    if (renderEntity.materialParms[index] == value) {
        return;
    }
    renderEntity.materialParms[index] = value;
    RefreshVisuals();
}

// Alpha keeps its value; SetColor4 is the setter that changes it too.
void zkEntity::SetColor(float red, float green, float blue) {
    renderEntity.materialParms[MATERIALPARM_RED] = red;
    renderEntity.materialParms[MATERIALPARM_GREEN] = green;
    renderEntity.materialParms[MATERIALPARM_BLUE] = blue;
    RefreshVisuals();
}

void zkEntity::SetColorVec3(const zkVec3& color) {
    SetColor(color.x, color.y, color.z);
    RefreshVisuals();
}

void zkEntity::SetColor4(const zkVec4& color) {
    renderEntity.materialParms[MATERIALPARM_RED] = color.x;
    renderEntity.materialParms[MATERIALPARM_GREEN] = color.y;
    renderEntity.materialParms[MATERIALPARM_BLUE] = color.z;
    renderEntity.materialParms[MATERIALPARM_ALPHA] = color.w;
    RefreshVisuals();
}

void zkEntity::GetColorVec3(zkVec3& out) const {
    out.Set(renderEntity.materialParms[MATERIALPARM_RED], renderEntity.materialParms[MATERIALPARM_GREEN],
            renderEntity.materialParms[MATERIALPARM_BLUE]);
}

void zkEntity::GetColor4(zkVec4& out) const {
    out.Set(renderEntity.materialParms[MATERIALPARM_RED], renderEntity.materialParms[MATERIALPARM_GREEN],
            renderEntity.materialParms[MATERIALPARM_BLUE], renderEntity.materialParms[MATERIALPARM_ALPHA]);
}

// Returns the stored scale as it is, 0 included, and 1 for any other deformation. HasRenderScale
// is stricter: a stored 0.5 counts as a scale, but 0 and 1 do not.
float zkEntity::GetRenderScale() const {
    if (static_cast<int>(renderEntity.materialParms[DEFORM_PARM_TYPE]) == DEFORM_SCALE) {
        return renderEntity.materialParms[DEFORM_PARM_FIRST];
    }
    return 1.0f;
}

bool zkEntity::HasRenderScale() const {
    const float scale = renderEntity.materialParms[DEFORM_PARM_FIRST];
    return static_cast<int>(renderEntity.materialParms[DEFORM_PARM_TYPE]) == DEFORM_SCALE && scale != 0.0f &&
           scale != 1.0f;
}

// The definition goes at once rather than at the next present. The flag stays set, so PushModelDef
// declines to add the entity again when the refresh leads to a present.
void zkEntity::Hide() {
    if (entityFlags.hidden) {
        return;
    }
    entityFlags.hidden = true;
    FreeModelDef();
    RefreshVisuals();
}

void zkEntity::MatchHidden(bool hidden) {
    if (hidden == IsHidden()) {
        return;
    }
    if (hidden) {
        Hide();
    } else {
        Show();
    }
}

void zkEntity::Show() {
    if (!entityFlags.hidden) {
        return;
    }
    // Has to be cleared before the next present, where PushModelDef finds the handle at -1 and
    // adds the entity anew.
    entityFlags.hidden = false;
    LoadGuis();
    RefreshVisuals();
}

void zkEntity::FreeModelDef() {
    if (modelDefHandle == -1) {
        return;
    }
    if (gameRenderWorld != nullptr) {
        RenderWorldFreeEntityDef(gameRenderWorld, modelDefHandle);
    }
    // Reset even when there is no render world, so that a handle from one world is not used on the
    // next.
    modelDefHandle = -1;
}

void zkEntity::PresentRenderEntity() {
    // On a frame that is not new the mark stays set, so the change is presented later instead of
    // being lost.
    if (!gameLocal.isNewClientFrame || (thinkFlags & THINK_PRESENT) == 0) {
        return;
    }
    BecomeInactive(THINK_PRESENT);
    // The camera view is fetched only while the player could see this entity; otherwise the record
    // keeps the previous pointer.
    if (cameraTarget != nullptr && gameLocal.InPlayerPVS(this)) {
        renderEntity.remoteCameraView = const_cast<renderViewParms_t*>(cameraTarget->GetRenderView());
    }
    PushModelDef();
}

// Adds the definition the first time and updates it afterwards. Returns false when nothing was
// handed over, as with no model, a hidden entity or no render world.
bool zkEntity::PushModelDef() {
    if (renderEntity.hModel == nullptr || entityFlags.hidden || gameRenderWorld == nullptr) {
        return false;
    }
    if (modelDefHandle == -1) {
        modelDefHandle = RenderWorldAddEntityDef(gameRenderWorld, &renderEntity);
    } else {
        RenderWorldUpdateEntityDef(gameRenderWorld, modelDefHandle, &renderEntity);
    }
    return true;
}

// The renderer knows only the record, so gameEntityNumber is the way back to the owning entity and
// has to match its slot in gameLocal.entities.
bool zkEntity::ModelCallback(renderEntity_t* ent, const frameView_t* view) {
    const int number = ent->gameEntityNumber;
    zkEntity* owner = number >= 0 && number < ENTITY_SLOT_COUNT ? gameLocal.entities[number] : nullptr;
    if (owner == nullptr) {
        gameLocal.Error("zkEntity::ModelCallback: callback with NULL game entity");
    }
    return owner->UpdateAnimationFrame(ent, view);
}

namespace {
// The projection axis of an overlay along dir, turned by a random angle about it.
zkMat3 OverlayAxis(const zkVec3& dir, float angle) {
    // Expects a unit dir: axis[2] and down take their length from it.
    const zkVec3 normal = -dir;
    const float horizontal = std::sqrt(normal.x * normal.x + normal.y * normal.y);
    zkVec3 left(1.0f, 0.0f, 0.0f);
    // A vertical dir has no horizontal part to divide by, so left stays (1, 0, 0). For dir (0, 0,
    // -1) and angle 0 this gives the axes (1, 0, 0), (0, 1, 0) and (0, 0, 1).
    if (horizontal != 0.0f) {
        left = zkVec3(-normal.y / horizontal, normal.x / horizontal, 0.0f);
    }
    const zkVec3 down = left.Cross(normal);
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    zkMat3 axis;
    axis[0] = left * c - down * s;
    axis[1] = -(left * s + down * c);
    axis[2] = normal;
    return axis;
}
}  // namespace

void zkEntity::ProjectOverlay(const zkVec3& origin, const zkVec3& dir, float size, const char* material) {
    // An overlay attaches to an existing definition, so nothing is projected before the entity is
    // first presented or while it is hidden.
    if (modelDefHandle < 0 || renderEntity.hModel == nullptr ||
        RenderModelDynamicKind(renderEntity.hModel) != DYNAMIC_MODEL_CACHED) {
        return;
    }
    const float angle = gameLocal.RandomFraction() * zkMath::TWO_PI;
    const zkMat3 projection = OverlayAxis(dir, angle);
    // The transpose of a rotation is its inverse, so this takes world vectors into the model's
    // space, where the planes are needed.
    const zkMat3 toModel = renderEntity.axis.Transpose();
    const zkVec3 localOrigin = (origin - renderEntity.origin) * toModel;
    const zkMat3 localAxis = projection * toModel;
    // size is a divisor and must not be zero.
    const float scale = 1.0f / size;
    zkPlane planes[2];
    for (int i = 0; i < 2; i++) {
        const zkVec3 texAxis = localAxis[i] * scale;
        // The offset puts the centre of the texture at the overlay's origin. With a size of 32,
        // the origin maps to 0.5, a point 16 units along the axis to 1 and one 16 units the other
        // way to 0.
        planes[i] = zkPlane(texAxis, 0.5f - localOrigin * texAxis);
    }
    if (gameRenderWorld != nullptr && declManager != nullptr) {
        RenderWorldProjectOverlay(gameRenderWorld, modelDefHandle, planes, declManager->FindMaterial(material, true));
    }
    RefreshVisuals();
}
