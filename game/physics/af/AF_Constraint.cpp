/*
 * Provides the storage and shared behaviour that concrete constraints build on: row matrices,
 * bounds, body links and the type check on restore. A derived constraint first sizes its rows
 * through InitJoint or InitSize, then fills them with SetRow or similar helpers. The multipliers
 * in lm, one per row, are what GetForce turns back into a force on a body.
 */
#include "game/physics/af/AF_Constraint.h"

#include "game/gamesys/SaveGame.h"
#include "game/physics/af/AF_Body.h"
#include "game/physics/af/Physics_AF.h"

void AFZeroMatrix(zkMatX& m, int rows, int columns) {
    m.SetSize(rows, columns);
    for (int i = 0; i < rows * columns; i++) {
        m.mat[i] = 0.0f;
    }
}

void AFZeroVector(zkVecX& v, int size) {
    v.SetSize(size);
    for (int i = 0; i < size; i++) {
        v[i] = 0.0f;
    }
}

zkAFConstraint::zkAFConstraint() {
    name = "noname";
    // Bounds, softness and box indexes are sized for the largest constraint at once, so InitSize
    // leaves them alone. Every row starts unbounded with no box index; a constraint such as joint
    // friction narrows lo and hi itself.
    lo.SetSize(AF_MAX_CONSTRAINT_ROWS);
    hi.SetSize(AF_MAX_CONSTRAINT_ROWS);
    e.SetSize(AF_MAX_CONSTRAINT_ROWS);
    for (int i = 0; i < AF_MAX_CONSTRAINT_ROWS; i++) {
        lo[i] = -AF_NO_BOUND;
        hi[i] = AF_NO_BOUND;
        e[i] = AF_DEFAULT_SOFTNESS;
        boxIndex[i] = -1;
    }
    fl = Flags{};
}

void zkAFConstraint::InitJoint(constraintType_t jointType, const zkStr& jointName, zkAFBody* b1, zkAFBody* b2,
                               int rows) {
    type = jointType;
    name = jointName;
    // Assigned directly, without the change notice that SetBody1 and SetBody2 send to the figure.
    body1 = b1;
    body2 = b2;
    InitSize(rows);
    fl.allowPrimary = true;
    fl.noCollision = true;
}

void zkAFConstraint::InitSize(int rows) {
    AFZeroMatrix(J1, rows, 6);
    AFZeroMatrix(J2, rows, 6);
    AFZeroVector(c1, rows);
    AFZeroVector(c2, rows);
    AFZeroVector(s, rows);
    AFZeroVector(lm, rows);
}

void zkAFConstraint::SetBody1(zkAFBody* body) {
    // The figure is notified only when the body really differs, and only once the constraint has a
    // figure.
    if (body1 != body) {
        body1 = body;
        if (physics != nullptr) {
            physics->SetChanged();
        }
    }
}

void zkAFConstraint::SetBody2(zkAFBody* body) {
    if (body2 != body) {
        body2 = body;
        if (physics != nullptr) {
            physics->SetChanged();
        }
    }
}

void zkAFConstraint::GetForce(zkAFBody* body, zkVec6& force) {
    force.Zero();
    // The extra null test keeps a null body from matching an unset body2 and picking up J2.
    const zkMatX* jacobian = body == body1 ? &J1 : body == body2 && body2 != nullptr ? &J2 : nullptr;
    if (jacobian == nullptr) {
        return;
    }
    for (int r = 0; r < jacobian->GetNumRows() && r < lm.GetSize(); r++) {
        for (int i = 0; i < 6; i++) {
            // Transposed Jacobian times multipliers: a row with angular part (0, 0, 1) and a
            // multiplier of 5 adds 5 to force[5].
            force[i] += (*jacobian)[r][i] * lm[r];
        }
    }
}

void zkAFConstraint::GetCenter(zkVec3& center) {
    // The world origin stands in for constraints that do not override this.
    center = vec3Zero;
}

void zkAFConstraint::Save(zkSaveGame* savefile) const {
    savefile->WriteInt(type);
}

void zkAFConstraint::Restore(zkRestoreGame* savefile) {
    // The record is read into the constraint the owner rebuilt: a record of
    // another kind lays out other fields, so the rest would be misread.
    int saved = CONSTRAINT_INVALID;
    savefile->ReadInt(saved);
    if (saved != type) {
        savefile->Error("zkPhysics_AF::Restore : saved a constraint of type %d for constraint '%s' of type %d", saved,
                        GetName(), static_cast<int>(type));
    }
}

void zkAFConstraint::SetRow(zkMatX& jacobian, int row, const zkVec3& linear, const zkVec3& angular) {
    // The linear part goes first, matching the spatial vectors. The matrix must already have this
    // row and six columns, as InitSize gives it.
    float* r = jacobian[row];
    r[0] = linear.x;
    r[1] = linear.y;
    r[2] = linear.z;
    r[3] = angular.x;
    r[4] = angular.y;
    r[5] = angular.z;
}
