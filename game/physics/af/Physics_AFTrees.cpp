// Tree building: which constraints a figure solves inside its trees (the
// first qualifying constraint of each body, in list order) and which go to
// the auxiliary LCP.

#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/physics/af/AF_Tree.h"
#include "game/physics/af/Physics_AF.h"
#include "game/entity/Entity.h"

namespace {

// Ends only if the parent links form no loop, which BuildLinearTimeTrees ensures by never joining
// two bodies that already share a root.
zkAFBody* RootOf(zkAFBody* body) {
    while (body->parent != nullptr) {
        body = body->parent;
    }
    return body;
}

void ClearList(zkList<zkAFConstraint*>& list) {
    while (list.Num() > 0) {
        list.RemoveIndex(list.Num() - 1);
    }
}

}  // namespace

// The figure owns its trees. Each body's tree pointer dangles after this until it is reset, as
// BuildTrees does right away.
void zkPhysics_AF::DeleteTrees() {
    for (int i = 0; i < trees.Num(); i++) {
        delete trees[i];
    }
    trees.Clear();
}

void zkPhysics_AF::ApplyForcedTotalMass() {
    // Written as a negation so that a value that is no number also leaves the masses alone.
    if (!(forceTotalMass > 0.0f)) {
        return;
    }
    // A forced mass of 150 on bodies that sum to 100 scales each by 1.5. BuildTrees must have
    // summed totalMass first.
    const float scale = forceTotalMass / totalMass;
    for (int i = 0; i < bodies.Num(); i++) {
        bodies[i]->ScaleMass(scale);
    }
    totalMass = forceTotalMass;
}

void zkPhysics_AF::BuildTrees() {
    ClearList(primaryConstraints);
    ClearList(auxiliaryConstraints);
    DeleteTrees();
    totalMass = 0.0f;
    // All links are cleared before any tree is built, as the builders take a null parent, primary
    // constraint or tree to mean not yet assigned.
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        body->parent = nullptr;
        body->primaryConstraint = nullptr;
        body->constraints.Clear();
        body->children.Clear();
        body->tree = nullptr;
        totalMass += body->mass;
    }
    ApplyForcedTotalMass();
    if (af_useLinearTime.GetBool()) {
        BuildLinearTimeTrees();
    } else {
        BuildOneTreePerBody();
    }
}

void zkPhysics_AF::BuildLinearTimeTrees() {
    for (int i = 0; i < constraints.Num(); i++) {
        zkAFConstraint* c = constraints[i];
        c->body1->constraints.Append(c);
        if (c->body2 != nullptr) {
            c->body2->constraints.Append(c);
        }
        // A constraint becomes primary only if it joins two separate trees. For constraints A-B,
        // B-C and C-A, the first two make B the parent of A and C the parent of B. The third finds
        // C as the root of both its bodies and becomes auxiliary, which avoids a loop.
        if (c->body1->primaryConstraint == nullptr && c->fl.allowPrimary && c->body2 != nullptr &&
            RootOf(c->body1) != RootOf(c->body2)) {
            c->body1->primaryConstraint = c;
            c->body1->parent = c->body2;
            c->body2->children.Append(c->body1);
            c->fl.isPrimary = true;
            c->firstIndex = 0;
            primaryConstraints.Append(c);
        } else {
            c->fl.isPrimary = false;
            auxiliaryConstraints.Append(c);
        }
    }
    // Roots get their trees before other bodies are placed, so the climb in the next loop is
    // certain to meet an ancestor with a tree.
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        if (body->parent == nullptr) {
            auto* tree = new zkAFTree();
            tree->sortedBodies.Append(body);
            body->tree = tree;
            trees.Append(tree);
        }
    }
    for (int i = 0; i < bodies.Num(); i++) {
        zkAFBody* body = bodies[i];
        if (body->parent == nullptr) {
            continue;
        }
        zkAFBody* ancestor = body->parent;
        while (ancestor->tree == nullptr) {
            ancestor = ancestor->parent;
        }
        ancestor->tree->sortedBodies.Append(body);
        body->tree = ancestor->tree;
    }
    if (trees.Num() > 1) {
        gameLocal.Warning("Articulated figure has multiple seperate tree structures for entity '%s' type '%s'.",
                          self != nullptr ? self->GetName() : "", self != nullptr ? self->GetClassname() : "");
    }
    // Bodies were added in the figure's list order, where a child can come before its parent, so
    // each tree is sorted once it is complete.
    for (int i = 0; i < trees.Num(); i++) {
        trees[i]->SortBodies();
    }
}

// No body gets a parent or primary constraint here, so each tree holds a single body and all
// constraints go to the auxiliary solve. Having many trees is normal in this mode and gives no
// warning.
void zkPhysics_AF::BuildOneTreePerBody() {
    for (int i = 0; i < bodies.Num(); i++) {
        auto* tree = new zkAFTree();
        tree->sortedBodies.Append(bodies[i]);
        bodies[i]->tree = tree;
        trees.Append(tree);
    }
    for (int i = 0; i < constraints.Num(); i++) {
        zkAFConstraint* c = constraints[i];
        c->body1->constraints.Append(c);
        if (c->body2 != nullptr) {
            c->body2->constraints.Append(c);
        }
        c->fl.isPrimary = false;
        auxiliaryConstraints.Append(c);
    }
}
