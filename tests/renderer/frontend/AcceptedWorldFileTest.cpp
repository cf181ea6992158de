// World files the loader accepts although they are odd in one way each:
// every one must give a whole lit frame, seen from both rooms and from
// outside the map, after the load.

#include <cmath>
#include <functional>
#include <string>

#include "tests/renderer/frontend/FrontEndFixture.h"

namespace {

// Loads a small two-room map once for each odd case and renders it from three eye points. A case
// edits the builder of the intact map, which is then loaded under the same name with a higher
// stamp. Populate has to follow the load, because it adds the light and the box to the loaded
// world and keeps their handles, which ExpectFrame then looks for in the queued view.
struct oddFileCase_t {
    const char* name;
    std::function<void(ProcBuilder&)> change;
    int areas;  // areas after the load
};

class AcceptedWorldFile : public FrontEndTest {
protected:
    // The light reaches 200 units each way from (160, 64, 100), so the box around (192, 64, 64)
    // lies well inside it. The model comes from the caller because all cases share one.
    void Populate(zkRenderModel* boxModel) {
        renderLightParms_t point = PointLight(zkVec3(160, 64, 100), zkVec3(200, 200, 200));
        point.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        lightHandle = world->AddLightDef(&point);
        renderEntity_t box = Entity(boxModel, zkVec3(192, 64, 64), Box(8));
        boxHandle = world->AddEntityDef(&box);
    }
    // A frame looking along +x; the box ahead of the eye and the light over it
    // are in it when seesBox.
    void ExpectFrame(const zkVec3& eye, bool seesBox) {
        SCOPED_TRACE(eye.ToString());
        const frameView_t* view = Render(View(eye));
        ASSERT_NE(view, nullptr);
        if (seesBox) {
            EXPECT_TRUE(HasEntity(view, boxHandle));
            EXPECT_TRUE(HasLight(view, lightHandle));
            EXPECT_GT(view->numSurfaces, 0);
        }
    }

    int boxHandle = -1;
    int lightHandle = -1;
};

// A portal polygon of many points on the circle of the given radius around
// (x, 64, 64) in the plane of constant x.
procPortal_t RoundPortal(int points, float x, float radius) {
    procPortal_t portal{0, 1, {}, ""};
    for (int i = 0; i < points; i++) {
        // The last step stops short of the full turn, so the first point is not repeated. With 80
        // points and radius 60, point 0 lies at y = 124, z = 64 and point 20, a quarter turn on,
        // at y = 64, z = 124.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(points);
        portal.points.push_back(ProcBuilder::Point(x, 64 + radius * std::cos(angle), 64 + radius * std::sin(angle)));
    }
    return portal;
}

TEST_F(AcceptedWorldFile, OddButValidFilesRenderALitFrame) {
    Materials("lights/white { { map _white } }\n"
              "textures/lit { { blend diffusemap map _white } }\n"
              "textures/base/floor { { blend diffusemap map _white } }\n");
    const oddFileCase_t cases[] = {
        {"area model without surfaces", [](ProcBuilder& p) { p.models[1] = "model { \"_area1\" 0 }\n"; }, 2},
        {"surface without vertices or indexes",
         [](ProcBuilder& p) {
             // The empty surface comes first and a whole floor square follows, so the reader has
             // to get past zero vertices and indexes and still take the next surface.
             p.models[0] = "model { \"_area0\" 2 { \"textures/base/floor\" 0 0 } { \"textures/base/floor\" 4 6 "
                           "( 0 0 0 0 0 0 0 1 ) ( 128 0 0 1 0 0 0 1 ) ( 128 128 128 1 1 0 0 1 ) "
                           "( 0 128 0 0 1 0 0 1 ) 0 1 2 0 2 3 } }\n";
         },
         2},
        {"degenerate triangles and zero normals",
         [](ProcBuilder& p) {
             // Vertices 1 and 2 share the position (128, 0, 0), so triangle 0 1 2 has no area, and
             // neither has 0 0 0.
             p.models[0] = "model { \"_area0\" 1 { \"textures/base/floor\" 3 6 ( 0 0 0 0 0 0 0 0 ) "
                           "( 128 0 0 1 0 0 0 0 ) ( 128 0 0 1 0 0 0 0 ) 0 0 0 0 1 2 } }\n";
         },
         2},
        {"portal of more points than a clipped polygon holds",
         [](ProcBuilder& p) { p.portals[0] = RoundPortal(80, ROOM_SIZE, 60); }, 2},
        {"portal whose points lie on one line",
         [](ProcBuilder& p) {
             p.portals[0].points = {ProcBuilder::Point(128, 0, 0), ProcBuilder::Point(128, 64, 64),
                                    ProcBuilder::Point(128, 128, 128)};
         },
         2},
        {"portal from an area into itself",
         [](ProcBuilder& p) {
             p.portals.push_back(ProcBuilder::PortalAlongY(0, 0, 64, 0));
         },
         2},
        {"portal with a fade image", [](ProcBuilder& p) { p.portals[0].fade = "( \"_black\" 10 20 )"; }, 2},
        {"vertices at and beyond the float range",
         [](ProcBuilder& p) {
             p.models[0] = "model { \"_area0\" 1 { \"textures/base/floor\" 3 3 ( 0 0 0 0 0 0 0 1 ) "
                           "( 1e30 0 0 1e30 0 0 0 1 ) ( 1e39 128 1e39 1 1e39 0 0 1 ) 0 1 2 } }\n";
         },
         2},
        {"portal points at and beyond the float range",
         [](ProcBuilder& p) {
             // 1e30 fits a float but 1e39 does not, the largest being about 3.4e38, so the second
             // point is written as text.
             p.portals[0].points = {ProcBuilder::Point(128, -1e30f, -1e30f), "( 128 1e39 -1e30 )",
                                    ProcBuilder::Point(128, 1e30f, 1e30f), ProcBuilder::Point(128, -1e30f, 1e30f)};
         },
         2},
        {"areas without a tree", [](ProcBuilder& p) { p.writeNodes = false; }, 2},
        {"models without areas", [](ProcBuilder& p) { p.models.pop_back(); p.writePortals = p.writeNodes = false; },
         1},
    };
    zkRenderModel* boxModel = BoxModel("caster", 8, "textures/lit");
    long long stamp = 1;
    for (const oddFileCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        ProcBuilder proc = ProcBuilder::TwoRooms();
        c.change(proc);
        ASSERT_TRUE(Load(proc, "odd", ++stamp));
        EXPECT_EQ(world->NumAreas(), c.areas);
        Populate(boxModel);
        // This eye and the box at x = 192 are on opposite sides of the portal at x = 128, which
        // some cases reshape, so the box is not demanded here. From x = 140 and from outside the
        // map it must be found in every case.
        ExpectFrame(zkVec3(32, 64, 64), false);
        ExpectFrame(zkVec3(140, 64, 64), true);
        ExpectFrame(zkVec3(-500, 64, 64), true);
    }
}

}  // namespace
