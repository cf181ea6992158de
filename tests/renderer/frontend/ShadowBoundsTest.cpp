// Box polytopes, their shadows from a point, segment clipping and the
// screen rectangle of an interaction's shadow.

#include "renderer/RenderCVars.h"
#include "renderer/debug/DebugTools.h"
#include "renderer/frontend/ShadowBounds.h"
#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

const zkBounds UNIT(zkVec3(-1, -1, -1), zkVec3(1, 1, 1));

bool Inside(const convexPolytope_t& polytope, const zkVec3& p) {
    for (int f = 0; f < polytope.numFaces; f++) {
        if (polytope.faces[f].plane * zkVec4(p.x, p.y, p.z, 1.0f) > 0.0f) {
            return false;
        }
    }
    return true;
}

TEST(Polytopes, BoxHasOutwardFacesAndTwelveEdges) {
    const convexPolytope_t box = R_PolytopeFromBounds(zkBounds(zkVec3(0, 0, 0), zkVec3(2, 4, 6)));
    EXPECT_EQ(box.numVerts, 8);
    EXPECT_EQ(box.numFaces, 6);
    EXPECT_EQ(box.numEdges, 12);
    EXPECT_TRUE(Inside(box, zkVec3(1, 2, 3)));
    EXPECT_FALSE(Inside(box, zkVec3(1, 2, 7)));
    EXPECT_FALSE(Inside(box, zkVec3(-0.5f, 2, 3)));
    // Face 0 is the top (max z) face.
    EXPECT_NEAR(box.faces[0].plane.z, 1.0f, 1e-6f);
    EXPECT_NEAR(box.faces[0].plane.w, -6.0f, 1e-5f);
}

TEST(Polytopes, ShadowTopologyFollowsTheFacesTheLightSees) {
    const convexPolytope_t box = R_PolytopeFromBounds(UNIT);
    struct shadowCase_t {
        const char* name;
        zkVec3 light;
        int faces;
        int edges;
    };
    const shadowCase_t cases[] = {
        {"one face", zkVec3(0, 0, 10), 5, 8},
        {"two faces", zkVec3(0, 10, 10), 8, 13},
        {"three faces", zkVec3(10, 10, 10), 9, 15},
        {"inside", zkVec3(0, 0.5f, 0), 0, 0},
    };
    for (const shadowCase_t& c : cases) {
        const convexPolytope_t shadow =
            R_ExtrudePolytopeFromPoint(box, zkVec4(c.light.x, c.light.y, c.light.z, 1.0f));
        EXPECT_EQ(shadow.numFaces, c.faces) << c.name;
        EXPECT_EQ(shadow.numEdges, c.edges) << c.name;
        EXPECT_EQ(shadow.numVerts, c.faces > 0 ? 16 : 0) << c.name;
    }
    // From above: the box and the widening region below it.
    const convexPolytope_t shadow = R_ExtrudePolytopeFromPoint(box, zkVec4(0, 0, 10, 1));
    EXPECT_TRUE(Inside(shadow, zkVec3(0, 0, 0)));
    EXPECT_TRUE(Inside(shadow, zkVec3(5, 0, -100)));   // within 110 / 9 of the axis
    EXPECT_FALSE(Inside(shadow, zkVec3(20, 0, -100)));
    EXPECT_FALSE(Inside(shadow, zkVec3(0, 0, 5)));      // between the light and the box
    // Points at infinity lie away from the light.
    EXPECT_EQ(shadow.verts[8 + 4].w, 0.0f);
    EXPECT_LT(shadow.verts[8 + 4].z, 0.0f);
}

TEST(Polytopes, SegmentsKeepOnlyTheirInsideParts) {
    const convexPolytope_t box = R_PolytopeFromBounds(UNIT);
    polytopeSegments_t in{};
    const zkVec4 ends[] = {zkVec4(-3, 0, 0, 1), zkVec4(3, 0, 0, 1),   // crosses: clipped at both faces
                           zkVec4(0, 5, 0, 1), zkVec4(0, 7, 0, 1),    // outside: dropped
                           zkVec4(0, 0, 0, 1), zkVec4(0.5f, 0, 0, 1)};  // inside: kept whole
    for (const zkVec4& p : ends) {
        in.points[in.numPoints++] = p;
    }
    polytopeSegments_t out{};
    R_ClipSegmentsToPolytope(box, in, out);
    ASSERT_EQ(out.numPoints, 4);
    EXPECT_NEAR(out.points[0].x / out.points[0].w, -1.0f, 1e-5f);
    EXPECT_NEAR(out.points[1].x / out.points[1].w, 1.0f, 1e-5f);
    EXPECT_EQ(out.points[3].x, 0.5f);
}

TEST(Polytopes, PlanesThroughPointsAtInfinityRotateToAFinitePoint) {
    const zkVec4 previous(9, 9, 9, 9);
    // z = 0 plane through a finite point and two directions.
    const zkVec4 plane =
        R_PlaneFromHomogeneousPoints(zkVec4(1, 0, 0, 0), zkVec4(0, 1, 0, 0), zkVec4(0, 0, 0, 1), previous);
    EXPECT_NEAR(std::fabs(plane.z), 1.0f, 1e-6f);
    EXPECT_NEAR(plane.w, 0.0f, 1e-6f);
    const zkVec4 none =
        R_PlaneFromHomogeneousPoints(zkVec4(1, 0, 0, 0), zkVec4(0, 1, 0, 0), zkVec4(0, 0, 1, 0), previous);
    EXPECT_EQ(none, previous);
}

class ShadowScissor : public FrontEndTest {
protected:
    void TearDown() override {
        r_useShadowSurfaceScissor.SetBool(true);
        r_useInteractionScissors.SetInteger(2);
        RB_ExpireDebugLines(0);
        FrontEndTest::TearDown();
    }
    // Renders the two rooms with a light over an entity box; keeps the view.
    void Scene(const zkVec3& lightOrigin, const zkVec3& entityOrigin,
               const renderViewParms_t& viewParms = View(zkVec3(0, 64, 64))) {
        Materials("lights/white { { map _white } }\n");
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        renderLightParms_t light = PointLight(lightOrigin, zkVec3(60, 60, 60));
        light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        lightDef = world->lightDefs[world->AddLightDef(&light)];
        renderEntity_t ent = Entity(BoxModel("caster", 8), entityOrigin, Box(8));
        entityDef = world->entityDefs[world->AddEntityDef(&ent)];
        r_useShadowSurfaceScissor.SetBool(false);
        view = Render(viewParms);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(lightDef->viewCount, renderSystemLocal.viewSerial);
    }

    zkRenderLightLocal* lightDef = nullptr;
    zkRenderEntityLocal* entityDef = nullptr;
    const frameView_t* view = nullptr;
};

TEST_F(ShadowScissor, ShadowRectangleLiesWithinTheLightsAndBelowTheCaster) {
    Scene(zkVec3(96, 64, 100), zkVec3(96, 64, 64));
    const zkPixelRect lightRect = lightDef->viewLight->scissor;
    ASSERT_FALSE(lightRect.IsEmpty());
    const zkPixelRect rect = R_ShadowIntersectionScissor(lightDef, entityDef, view);
    ASSERT_FALSE(rect.IsEmpty());
    EXPECT_GE(rect.x1, lightRect.x1);
    EXPECT_LE(rect.x2, lightRect.x2);
    EXPECT_GE(rect.y1, lightRect.y1);
    EXPECT_LE(rect.y2, lightRect.y2);
    // The shadow falls down from the box: nothing of it above the box's top.
    EXPECT_LT(rect.y2, lightRect.y2);
    EXPECT_EQ(rect.zmin, lightRect.zmin);
    EXPECT_EQ(rect.zmax, lightRect.zmax);
}

// Looking away from the caster, the shadow lies behind the eye: it has no
// screen rectangle of its own, and the light's is kept.
TEST_F(ShadowScissor, AShadowBehindTheEyeGivesTheLightsRectangle) {
    renderViewParms_t away = View(zkVec3(60, 64, 48));
    away.viewAxis = zkMat3(zkVec3(-1, 0, 0), zkVec3(0, -1, 0), zkVec3(0, 0, 1));
    Scene(zkVec3(96, 64, 100), zkVec3(96, 64, 64), away);
    const zkPixelRect lightRect = lightDef->viewLight->scissor;
    ASSERT_FALSE(lightRect.IsEmpty());
    const zkPixelRect rect = R_ShadowIntersectionScissor(lightDef, entityDef, view);
    EXPECT_TRUE(rect.Equals(lightRect)) << rect.x1 << " " << rect.y1 << " " << rect.x2 << " " << rect.y2;
}

TEST_F(ShadowScissor, LightInsideTheCasterGivesTheLightsRectangle) {
    Scene(zkVec3(96, 64, 64), zkVec3(96, 64, 64));
    const zkPixelRect lightRect = lightDef->viewLight->scissor;
    const zkPixelRect rect = R_ShadowIntersectionScissor(lightDef, entityDef, view);
    EXPECT_TRUE(rect.Equals(lightRect));
    EXPECT_EQ(rect.zmin, lightRect.zmin);
}

// The construction drawing shows through walls: every line it queues asks
// for no depth test, the light box red, the caster's box blue, the clipped
// segments green, and the rectangle found yellow.
TEST_F(ShadowScissor, TheConstructionDrawingIsNotDepthTested) {
    Scene(zkVec3(96, 64, 100), zkVec3(96, 64, 64));
    RB_ExpireDebugLines(0);
    r_useInteractionScissors.SetInteger(-2);
    const zkPixelRect rect = R_ShadowIntersectionScissor(lightDef, entityDef, view);
    ASSERT_FALSE(rect.IsEmpty());
    int red = 0;
    int green = 0;
    int blue = 0;
    int yellow = 0;
    for (int i = 0; i < rb_debugLines.count; i++) {
        const queuedLine_t& line = rb_debugLines.entries[i];
        EXPECT_FALSE(line.depthTest) << i;
        red += line.rgba[0] == 1.0f && line.rgba[1] == 0.0f && line.rgba[2] == 0.0f;
        green += line.rgba[0] == 0.0f && line.rgba[1] == 1.0f && line.rgba[2] == 0.0f;
        blue += line.rgba[0] == 0.0f && line.rgba[1] == 0.0f && line.rgba[2] == 1.0f;
        yellow += line.rgba[0] == 1.0f && line.rgba[1] == 1.0f && line.rgba[2] == 0.0f;
    }
    EXPECT_EQ(red, 12);
    EXPECT_EQ(blue, 12);
    EXPECT_GT(green, 0);
    EXPECT_EQ(yellow, 4);
}

}  // namespace
