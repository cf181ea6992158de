// What the world derives from lights and entities: projection and frustum
// planes, world origins, the light-volume surface, fogged portals, area
// references, and the releases and commands that span every world.

#include <cmath>
#include <string>

#include "baselib/geometry/Winding.h"
#include "framework/CmdSystem.h"
#include "renderer/RenderCVars.h"
#include "renderer/material/Material.h"
#include "renderer/model/RenderModelManagerLocal.h"
#include "tests/renderer/world/WorldFixture.h"

namespace {

// Checks what the render world computes from its light and entity definitions, on a map of two
// rooms that meet at x = 128. Some tests call the projection and surface functions directly,
// without adding anything to a world; the others add definitions and read the results back from
// lightDefs and entityDefs. The area models hold entity handles 0 and 1, so the tests work with
// the handles that AddEntityDef returns. Later tests add a second world, because freeing by model,
// freeing everything and regenerating all reach across worlds.
class DerivedData : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    }
    // The six planes of an axis-aligned box, facing out.
    static std::vector<zkPlane> BoxPlanes(const zkVec3& mins, const zkVec3& maxs) {
        // Points inside have a negative distance to each plane. With maxs.x = 10 the point x = 4
        // gives 4 - 10 = -6, and with mins.x = -10 the flipped normal gives -4 - 10 = -14. The
        // four side planes come first, so a caller can pass just those.
        return {zkPlane(1, 0, 0, -maxs.x), zkPlane(-1, 0, 0, mins.x), zkPlane(0, 1, 0, -maxs.y),
                zkPlane(0, -1, 0, mins.y), zkPlane(0, 0, 1, -maxs.z), zkPlane(0, 0, -1, mins.z)};
    }
    static void ExpectPlane(const zkPlane& plane, float a, float b, float c, float d) {
        EXPECT_NEAR(plane.a, a, 1e-6f);
        EXPECT_NEAR(plane.b, b, 1e-6f);
        EXPECT_NEAR(plane.c, c, 1e-6f);
        EXPECT_NEAR(plane.d, d, 1e-6f);
    }
    static bool Inside(const zkPlane frustum[6], const zkVec3& point) {
        for (int i = 0; i < 6; i++) {
            // A point exactly on a plane counts as outside, so the tests pick points clearly off
            // the faces.
            if (frustum[i].Distance(point) >= 0.0f) {
                return false;
            }
        }
        return true;
    }
};

TEST_F(DerivedData, PolytopeOfABoxIsAClosedSurfaceWithFaceWindings) {
    const std::vector<zkPlane> planes = BoxPlanes(zkVec3(-10, -20, -30), zkVec3(10, 20, 30));
    zkWinding* windings[6] = {};
    triSurface_t* tri = R_PolytopeSurface(6, planes.data(), windings);
    // Faces do not share corners: six faces of four corners give 24 vertices, and two triangles
    // for each face give 6 * 2 * 3 = 36 indexes.
    EXPECT_EQ(tri->numVerts, 24);
    EXPECT_EQ(tri->numIndexes, 36);
    EXPECT_FLOAT_EQ(tri->bounds.min.y, -20.0f);
    EXPECT_FLOAT_EQ(tri->bounds.max.z, 30.0f);
    for (int i = 0; i < tri->numIndexes; i++) {
        ASSERT_LT(tri->indexes[i], tri->numVerts);
    }
    for (int i = 0; i < 6; i++) {
        ASSERT_NE(windings[i], nullptr);
        EXPECT_EQ(windings[i]->numPoints, 4);
        // Each face lies in its own plane.
        for (int p = 0; p < 4; p++) {
            const zkVec5& point = windings[i]->p[p];
            EXPECT_NEAR(planes[i].Distance(zkVec3(point.x, point.y, point.z)), 0.0f, 1e-3f);
        }
        // The windings belong to the caller and are freed apart from the surface.
        delete windings[i];
    }
    EXPECT_FLOAT_EQ(tri->verts[0].normal.x, 0.0f);
    EXPECT_EQ(tri->verts[0].color[3], 0);
    R_FreeStaticTriSurf(tri);

    // Four side planes: an open tube of four faces, each cut only by its neighbours.
    triSurface_t* open = R_PolytopeSurface(4, planes.data(), nullptr);
    // Without top and bottom the counts fall to 4 * 4 = 16 vertices and 4 * 2 * 3 = 24 indexes. A
    // null winding array is accepted.
    EXPECT_EQ(open->numVerts, 16);
    EXPECT_EQ(open->numIndexes, 24);
    R_FreeStaticTriSurf(open);

    std::vector<zkPlane> seven = planes;
    seven.push_back(zkPlane(1, 1, 0, -5));
    EXPECT_EQ(ErrorOf([&] { R_PolytopeSurface(7, seven.data(), nullptr); }), "R_PolytopeSurface: more than 6 planes");
}

TEST_F(DerivedData, PointLightProjectionAndVolume) {
    zkRenderLightLocal light;
    light.stored = PointLight(zkVec3(0, 0, 0), zkVec3(100, 200, 300));
    zkPlane project[4];
    R_LightLocalProjection(&light, project);
    // The coordinate runs from 0 at -radius over 0.5 at the centre to 1 at +radius, so the slope
    // is 0.5 / radius: 0.5 / 100 = 0.005 in x and 0.5 / 200 = 0.0025 in y. The third plane is a
    // constant 1, so dividing by it changes nothing.
    ExpectPlane(project[0], 0.005f, 0, 0, 0.5f);
    ExpectPlane(project[1], 0, 0.0025f, 0, 0.5f);
    ExpectPlane(project[2], 0, 0, 0, 1);
    ExpectPlane(project[3], 0, 0, 0.5f / 300.0f, 0.5f);
    EXPECT_NEAR(project[3].c, 0.0016667f, 1e-7f);

    // Placed in the world, the volume is the box of the radius about the origin.
    renderLightParms_t parms = PointLight(zkVec3(64, 64, 64), zkVec3(30, 20, 10));
    const int handle = world->AddLightDef(&parms);
    const zkRenderLightLocal* def = world->lightDefs[handle];
    // The box runs from 34 to 94 in x, 44 to 84 in y and 54 to 74 in z. This point, (93, 45, 73),
    // is one unit inside three faces; the next two are one unit outside, at x = 95 and z = 53.
    EXPECT_TRUE(Inside(def->frustum, zkVec3(64 + 29, 64 - 19, 64 + 9)));
    EXPECT_FALSE(Inside(def->frustum, zkVec3(64 + 31, 64, 64)));
    EXPECT_FALSE(Inside(def->frustum, zkVec3(64, 64, 64 - 11)));
    EXPECT_EQ(def->frustumTris->numVerts, 24);
    EXPECT_NEAR(def->frustumTris->bounds.min.x, 34.0f, 1e-3f);
    EXPECT_NEAR(def->frustumTris->bounds.max.z, 74.0f, 1e-3f);
    EXPECT_STREQ(def->lightShader->GetName(), "lights/defaultpointlight");
    EXPECT_EQ(def->areaNum, 0);
}

TEST_F(DerivedData, WorldOriginsOfParallelAndShiftedLights) {
    struct originCase_t {
        const char* name;
        bool parallel;
        zkVec3 centre;
        zkVec3 expected;
    };
    // A parallel light is moved 100000 units along the direction of its centre, whose length does
    // not count, or along +z when the centre is zero: 30 + 100000 = 100030. Otherwise the turned
    // centre is added as it is, here 20 + 5 = 25 in y.
    const originCase_t cases[] = {
        {"parallel without centre", true, zkVec3(0, 0, 0), zkVec3(10, 20, 100030)},
        {"parallel along x", true, zkVec3(5, 0, 0), zkVec3(100010, 20, 30)},
        // The light's axis turns x into y for the shifted centre, not for parallel lights.
        {"shifted centre", false, zkVec3(5, 0, 0), zkVec3(10, 25, 30)},
    };
    for (const originCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        zkRenderLightLocal light;
        light.stored = PointLight(zkVec3(10, 20, 30), zkVec3(8, 8, 8));
        // The first row sends x to +y, so using the axis where it does not belong, or leaving it
        // out, changes a different coordinate.
        light.stored.axis = zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1);
        light.stored.parallel = c.parallel;
        light.stored.shadowCenter = c.centre;
        const zkVec3 origin = R_LightGlobalOrigin(&light);
        // Floats near 100000 are about 0.008 apart, so a much tighter tolerance could fail through
        // rounding alone.
        EXPECT_NEAR(origin.x, c.expected.x, 1e-2f);
        EXPECT_NEAR(origin.y, c.expected.y, 1e-2f);
        EXPECT_NEAR(origin.z, c.expected.z, 1e-2f);
    }
}

TEST_F(DerivedData, ProjectedLightFrustumHoldsItsBeam) {
    zkPlane project[4];
    // Shines down -z from the origin, 100 units to the target, falloff 10 to 200.
    R_BuildLightProjection(project, zkVec3(0, 0, 0), zkVec3(0, 0, -100), zkVec3(50, 0, 0), zkVec3(0, 50, 0),
                           zkVec3(0, 0, -10), zkVec3(0, 0, -200));
    // The texture runs 0 to 1 from target - right to target + right, and
    // from target + up to target - up.
    auto s = [&project](const zkVec3& p) { return project[0].Distance(p) / project[2].Distance(p); };
    // The third plane grows with the depth along the beam, and dividing by it is what makes the
    // beam widen.
    auto t = [&project](const zkVec3& p) { return project[1].Distance(p) / project[2].Distance(p); };
    const zkVec3 target(0, 0, -100);
    EXPECT_NEAR(s(target), 0.5f, 1e-5f);
    EXPECT_NEAR(t(target), 0.5f, 1e-5f);
    EXPECT_NEAR(s(target + zkVec3(50, 0, 0)), 1.0f, 1e-5f);
    EXPECT_NEAR(s(target - zkVec3(50, 0, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(t(target + zkVec3(0, 50, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(t(target - zkVec3(0, 50, 0)), 1.0f, 1e-5f);
    // Falloff runs from 0 at the start to 1 at the end.
    EXPECT_NEAR(project[3].Distance(zkVec3(0, 0, -10)), 0.0f, 1e-5f);
    EXPECT_NEAR(project[3].Distance(zkVec3(0, 0, -200)), 1.0f, 1e-5f);
    zkPlane frustum[6];
    R_BuildLightFrustumPlanes(project, frustum);
    EXPECT_TRUE(Inside(frustum, zkVec3(0, 0, -100)));
    // At depth 150 the beam reaches 50 * 150 / 100 = 75 to each side, so 20 is well inside. The
    // next three points each fail in another way: behind the light, beyond the falloff end at 200,
    // and sideways, where 90 exceeds the 50 allowed at depth 100.
    EXPECT_TRUE(Inside(frustum, zkVec3(20, -20, -150)));
    EXPECT_FALSE(Inside(frustum, zkVec3(0, 0, 50)));
    EXPECT_FALSE(Inside(frustum, zkVec3(0, 0, -250)));
    EXPECT_FALSE(Inside(frustum, zkVec3(90, 0, -100)));
    for (int i = 0; i < 6; i++) {
        EXPECT_NEAR(frustum[i].Normal().Length(), 1.0f, 1e-5f);
    }

    // Coinciding start and end: the length counts as 1, nothing turns into NaN.
    R_BuildLightProjection(project, zkVec3(0, 0, 0), zkVec3(0, 0, -100), zkVec3(50, 0, 0), zkVec3(0, 50, 0),
                           zkVec3(0, 0, -10), zkVec3(0, 0, -10));
    // The direction from start to end is zero, and dividing it by 1 leaves all four coefficients
    // at zero.
    ExpectPlane(project[3], 0, 0, 0, 0);
}

TEST_F(DerivedData, EntitiesLinkByTheirPlacedBoundsUnlessInverted) {
    TestRenderModel* inverted = models.MakeModel("inverted", zkBounds());
    inverted->bounds.Clear();
    renderEntity_t nothing = Entity(inverted, zkVec3(64, 64, 64), Box(8));
    const int hidden = world->AddEntityDef(&nothing);
    // The entity's own Box(8) would fit the first room, so the missing reference shows that the
    // model's cleared bounds decide. The definition and its handle remain.
    EXPECT_EQ(world->entityDefs[hidden]->entityRefs, nullptr);

    // A long box turned a quarter about z reaches across the doorway.
    TestRenderModel* beam = models.MakeModel("beam", zkBounds(zkVec3(-4, -40, -4), zkVec3(4, 40, 4)));
    renderEntity_t along = Entity(beam, zkVec3(110, 64, 64), Box(1));
    // Unturned, the beam covers x from 106 to 114 and stops short of the doorway at 128.
    const int straight = world->AddEntityDef(&along);
    EXPECT_EQ(RefAreas(world->entityDefs[straight]->entityRefs), std::vector<int>{0});
    along.axis = zkMat3(0, 1, 0, -1, 0, 0, 0, 0, 1);
    // The 40 units along y now lie along x, so the entity spans 70 to 150 and crosses 128. Its own
    // Box(1) would not reach that far.
    world->UpdateEntityDef(straight, &along);
    EXPECT_EQ(RefAreas(world->entityDefs[straight]->entityRefs), (std::vector<int>{0, 1}));
}

TEST_F(DerivedData, FogLightRecordsThePortalsInsideItsVolume) {
    TestHost().fileSystem.AddFile("materials/fog.mtr", "lights/fog { fogLight }\nlights/fogNoPortal { fogLight noPortalFog }\n");
    // The declarations are loaded again so that the material file added above is found.
    declManagerLocal.Shutdown();
    declManagerLocal.Init();
    // The portal spans 0 to 128 in y and z. A radius of 80 about 64 covers -16 to 144, so the
    // whole portal lies inside.
    renderLightParms_t fog = PointLight(zkVec3(128, 64, 64), zkVec3(80, 80, 80));
    fog.lightMaterial = declManagerLocal.FindMaterial("lights/fog");
    const int handle = world->AddLightDef(&fog);
    zkRenderLightLocal* light = world->lightDefs[handle];
    // The link is kept on both sides: the portal names its light and the light lists the portal.
    // Freeing the light must clear the portal's side, or it would point at a freed light.
    EXPECT_EQ(world->portalPairs[0].fogLight, light);
    ASSERT_EQ(light->foggedPortals.Num(), 1);

    // A second fog light finds the portal taken.
    const int second = world->AddLightDef(&fog);
    EXPECT_EQ(world->lightDefs[second]->foggedPortals.Num(), 0);
    world->FreeLightDef(handle);
    // The second light is still in the world but does not take over the portal.
    EXPECT_EQ(world->portalPairs[0].fogLight, nullptr);

    struct fogCase_t {
        const char* name;
        const char* material;
        zkVec3 radius;
    };
    // With a y radius of 40 the volume covers only 24 to 104 of the portal's 0 to 128. The second
    // case covers it fully, so only the material can keep the portal free.
    const fogCase_t cases[] = {
        {"portal only partly inside", "lights/fog", zkVec3(80, 40, 80)},
        {"material without portal fog", "lights/fogNoPortal", zkVec3(80, 80, 80)},
    };
    for (const fogCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        renderLightParms_t parms = PointLight(zkVec3(128, 64, 64), c.radius);
        parms.lightMaterial = declManagerLocal.FindMaterial(c.material);
        const int other = world->AddLightDef(&parms);
        EXPECT_EQ(world->portalPairs[0].fogLight, nullptr);
        world->FreeLightDef(other);
    }
}

TEST_F(DerivedData, OnlyTheFirstSixteenLightReferencesAreReportedAndOnlyWhenUpdatesAreShown) {
    TestHost().common.Clear();
    TestHost().common.developer = true;
    renderLightParms_t quiet = PointLight(zkVec3(20.0f, 64, 64), zkVec3(8, 8, 8));
    // Freed at once, this light leaves handle 0 for the first light of the loop. It must not use
    // up one of the sixteen reports either.
    world->FreeLightDef(world->AddLightDef(&quiet));
    TestHost().common.developer = false;
    EXPECT_EQ(TestHost().common.Output().find("LightRefs:"), std::string::npos) << "a developer alone sees none";
    r_showUpdates.SetBool(true);
    // At x = 20 to 39 with radius 8 every light stays below 128 and touches one area, so twenty
    // lights would give twenty reports without the limit.
    for (int i = 0; i < 20; i++) {
        renderLightParms_t light = PointLight(zkVec3(20.0f + i, 64, 64), zkVec3(8, 8, 8));
        world->AddLightDef(&light);
    }
    const std::string output = TestHost().common.Output();
    int reports = 0;
    for (size_t at = output.find("LightRefs:"); at != std::string::npos; at = output.find("LightRefs:", at + 1)) {
        reports++;
    }
    r_showUpdates.SetBool(false);
    EXPECT_EQ(reports, 16);
    EXPECT_NE(output.find("LightRefs: index=0 area=0 numAreas=2 frustumVerts=24 refs=1 "
                          "shader='lights/defaultpointlight' point=1 radius=(8.0 8.0 8.0) origin=(20.0 64.0 64.0)\n"),
              std::string::npos);
}

TEST_F(DerivedData, ReleasesAndRegenerationSpanEveryWorld) {
    zkRenderWorldLocal* other = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
    ASSERT_TRUE(other->InitFromMap(""));
    TestRenderModel* crate = models.MakeModel("crate", Box(8));
    TestRenderModel* barrel = models.MakeModel("barrel", Box(8));
    renderEntity_t crateEnt = Entity(crate, zkVec3(64, 64, 64), Box(8));
    renderEntity_t barrelEnt = Entity(barrel, zkVec3(64, 64, 64), Box(8));
    const int inWorld = world->AddEntityDef(&crateEnt);
    const int barrelHandle = world->AddEntityDef(&barrelEnt);
    const int inOther = other->AddEntityDef(&crateEnt);
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(8, 8, 8));
    const int lightHandle = world->AddLightDef(&light);

    // Only the area references go, while the definitions and handles stay. The barrel at the same
    // spot keeps its references, so the choice is made by model and not by place.
    R_FreeEntityDefsUsingModel(crate);
    EXPECT_EQ(world->entityDefs[inWorld]->entityRefs, nullptr);
    EXPECT_EQ(other->entityDefs[inOther]->entityRefs, nullptr);
    EXPECT_NE(world->entityDefs[barrelHandle]->entityRefs, nullptr);

    // This also unlinks the area models, such as entity 0, and drops the light's frustum surface,
    // which regeneration has to build again.
    R_FreeAllDerivedData();
    EXPECT_EQ(world->entityDefs[0]->entityRefs, nullptr);
    EXPECT_EQ(world->lightDefs[lightHandle]->lightRefs, nullptr);
    EXPECT_EQ(world->lightDefs[lightHandle]->frustumTris, nullptr);

    TestHost().common.Clear();
    world->RegenerateWorld();
    EXPECT_NE(TestHost().common.Output().find("Regenerated world, staticAllocCount = "), std::string::npos);
    // Area models go straight back to their own areas; the rest are linked again.
    EXPECT_EQ(EntitiesInArea(1), (std::vector<int>{1}));
    EXPECT_EQ(RefAreas(world->entityDefs[inWorld]->entityRefs), std::vector<int>{0});
    // RegenerateWorld was called on the first world only, yet the entity of the other one is
    // linked again too.
    EXPECT_EQ(RefAreas(other->entityDefs[inOther]->entityRefs), std::vector<int>{0});
    EXPECT_EQ(RefAreas(world->lightDefs[lightHandle]->lightRefs), std::vector<int>{0});
    EXPECT_NE(world->lightDefs[lightHandle]->frustumTris, nullptr);
}

// Entities of two models the new level did not ask for, of one it did and
// of one the manager does not list, in two worlds: only the first two lose
// their area references, and only after all of them the models purge.
TEST_F(DerivedData, ALevelEndReleasesTheEntitiesOfEveryPurgedModelOnly) {
    zkRenderWorldLocal* other = static_cast<zkRenderWorldLocal*>(renderSystemLocal.CreateRenderWorld());
    ASSERT_TRUE(other->InitFromMap(""));
    PurgeableModel oldCrate;
    PurgeableModel oldBarrel;
    PurgeableModel kept;
    for (PurgeableModel* model : {&oldCrate, &oldBarrel, &kept}) {
        model->bounds = Box(8);
    }
    kept.SetLevelLoadReferenced(true);
    TestRenderModel* unlisted = models.MakeModel("unlisted", Box(8));
    zkRenderModelManagerLocal manager;
    manager.AddModel(&oldCrate);
    manager.AddModel(&kept);
    manager.AddModel(&oldBarrel);
    const zkVec3 origin(64, 64, 64);
    // The handles follow this order: 0 kept, 1 oldBarrel, 2 unlisted, 3 oldCrate. Released and
    // untouched entities alternate, so a release that stops early or takes a neighbour shows up.
    renderEntity_t ents[] = {Entity(&kept, origin, Box(8)), Entity(&oldBarrel, origin, Box(8)),
                             Entity(unlisted, origin, Box(8)), Entity(&oldCrate, origin, Box(8))};
    std::vector<int> handles;
    for (const renderEntity_t& ent : ents) {
        handles.push_back(world->AddEntityDef(&ent));
    }
    const int otherCrate = other->AddEntityDef(&ents[3]);

    manager.EndLevelLoad();
    EXPECT_NE(world->entityDefs[handles[0]]->entityRefs, nullptr);
    EXPECT_EQ(world->entityDefs[handles[1]]->entityRefs, nullptr);
    EXPECT_NE(world->entityDefs[handles[2]]->entityRefs, nullptr);
    EXPECT_EQ(world->entityDefs[handles[3]]->entityRefs, nullptr);
    EXPECT_EQ(other->entityDefs[otherCrate]->entityRefs, nullptr);
    EXPECT_FALSE(oldCrate.loaded);
    EXPECT_FALSE(oldBarrel.loaded);
    EXPECT_TRUE(kept.loaded);
    const std::string out = TestHost().common.Output();
    EXPECT_NE(out.find("    2 models purged from previous level,     1 models kept.\n"), std::string::npos) << out;
    // The models live on this function's stack while both worlds outlive it, so the entities must
    // go before the models do.
    for (int handle : handles) {
        world->FreeEntityDef(handle);
    }
    other->FreeEntityDef(otherCrate);
}

TEST_F(DerivedData, ModulateLightsScalesTheColourOfThePrimaryWorld) {
    R_AddRenderWorldCommands();
    renderLightParms_t light = PointLight(zkVec3(64, 64, 64), zkVec3(8, 8, 8));
    for (int i = 0; i < 4; i++) {
        light.materialParms[i] = 1.0f;
    }
    world->AddLightDef(&light);
    world->AddLightDef(&light);

    // Without a primary world the command does nothing.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "modulateLights 0.5 0.5 0.5");
    // CMD_EXEC_NOW has run the command by the time the call returns, so the unchanged 1.0 is
    // already its result.
    EXPECT_FLOAT_EQ(world->GetRenderLight(0)->materialParms[0], 1.0f);

    // Set by hand here; otherwise RenderScene makes its world the primary one.
    renderSystemLocal.mainWorld = world;
    TestHost().common.Clear();
    // Two factors instead of three must only print the usage. Had they been applied, red would end
    // at 0.5 * 0.5 = 0.25 below instead of 0.5.
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "modulateLights 0.5 0.5");
    EXPECT_EQ(TestHost().common.Output(), "usage: modulateLights <redFloat> <greenFloat> <blueFloat>\n");
    TestHost().common.Clear();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "modulateLights 0.5 0.25 2");
    EXPECT_EQ(TestHost().common.Output(), "modulated 2 lights\n");
    for (int handle = 0; handle < 2; handle++) {
        const renderLightParms_t* parms = world->GetRenderLight(handle);
        EXPECT_FLOAT_EQ(parms->materialParms[0], 0.5f);
        EXPECT_FLOAT_EQ(parms->materialParms[1], 0.25f);
        EXPECT_FLOAT_EQ(parms->materialParms[2], 2.0f);
        EXPECT_FLOAT_EQ(parms->materialParms[3], 1.0f);
    }
}

}  // namespace
