#ifndef GAME_PHYSICS_AF_AF_CONTACT_H
#define GAME_PHYSICS_AF_AF_CONTACT_H

// A contact of a figure's body with the world or with another body of the
// same figure, kept in the figure's pool and rewritten every step, and the
// friction rows it adds for the step. The friction rows take their bounds
// from the contact's normal force (the LCP's box index).

#include "framework/TraceResult.h"
#include "game/physics/af/AF_Constraint.h"

class zkAFConstraint_ContactFriction;

// Contact friction along the tangents of a normal: t1 = (-n.y, n.x, 0)
// normalised ((1, 0, 0) when n is along z), t2 = t1 x n.
void AFContactTangents(const zkVec3& normal, zkVec3& t1, zkVec3& t2);

class zkAFConstraint_Contact : public zkAFConstraint {
public:
    zkAFConstraint_Contact();
    ~zkAFConstraint_Contact() override;

    void Setup(zkAFBody* b1, zkAFBody* b2, const contactPoint_t& contactPoint);
    const contactPoint_t& GetContact() const { return contact; }
    zkAFConstraint_ContactFriction* GetFrictionConstraint() const { return frictionConstraint; }

    void DebugDraw() override;
    void GetCenter(zkVec3& center) override;
    void ApplyFriction(float invTimeStep) override;

private:
    // The impulse form of contact friction: changes body 1's velocity directly.
    void ApplyImpulseFriction(float friction);

    contactPoint_t contact{};
    zkAFConstraint_ContactFriction* frictionConstraint = nullptr;
};

class zkAFConstraint_ContactFriction : public zkAFConstraint {
public:
    zkAFConstraint_ContactFriction();

    void Setup(zkAFConstraint_Contact* owner) { contactConstraint = owner; }
    // Fills the rows for the contact and joins the figure's frame constraints.
    bool Add(zkPhysics_AF* figure);

private:
    // A row pair for body 1 and body 2 along the world direction d at P.
    void SetDirectionRow(int row, const zkVec3& direction, bool sameSignForBody2);
    void AddContactMotionRow(int row);

    zkAFConstraint_Contact* contactConstraint = nullptr;
};

#endif
