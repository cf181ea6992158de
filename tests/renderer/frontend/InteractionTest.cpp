// Interactions of the two-room world: creation when a light is seen, the
// lit copies and shadow volumes each adds to the view light's lists,
// empty interactions at the tails, the table, deferred lit copies and the
// test of whether the view may be inside a shadow.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/GLCaps.h"
#include "renderer/RenderCVars.h"
#include "renderer/frontend/FrontEndMath.h"
#include "renderer/frontend/Interaction.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/world/WorldHooks.h"
#include "tests/renderer/frontend/FrontEndFixture.h"
#include "ui/UserInterfaceLocal.h"

namespace {

class Interactions : public FrontEndTest {
protected:
    void TearDown() override {
        r_lightAllBackFaces.SetBool(false);
        r_useInteractionTable.SetBool(true);
        r_useInteractionCulling.SetBool(true);
        r_useInteractionScissors.SetInteger(2);
        r_useShadowSurfaceScissor.SetBool(true);
        glCaps.glRunning = false;
        FrontEndTest::TearDown();
    }
    // Room 1 (x 128..256) with a lit box at its middle and a point light above it.
    void Scene(const char* boxMaterial = "textures/lit") {
        Materials("lights/white { { map _white } }\n"
                  "lights/infra { spectrum 1 { map _white } }\n"
                  "textures/lit { { blend diffusemap map _white } }\n"
                  "textures/glass { translucent { blend diffusemap map _white } }\n"
                  "textures/private { noSelfShadow { blend diffusemap map _white } }\n"
                  "textures/grate { { map _white alphaTest 0.5 } { blend diffusemap map _white } }\n");
        ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
        renderLightParms_t light = PointLight(zkVec3(192, 64, 100), zkVec3(60, 60, 60));
        light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
        lightDef = world->lightDefs[world->AddLightDef(&light)];
        renderEntity_t ent = Entity(BoxModel("caster", 8, boxMaterial), zkVec3(192, 64, 64), Box(8));
        entityDef = world->entityDefs[world->AddEntityDef(&ent)];
    }
    // Looking at the box from room 0.
    const frameView_t* LookAtBox() { return Render(View(zkVec3(96, 64, 64))); }

    zkInteraction* InteractionOf(const zkRenderLightLocal* light) const {
        for (zkInteraction* inter = entityDef->firstInteraction; inter != nullptr; inter = inter->entityNext) {
            if (inter->light == light) {
                return inter;
            }
        }
        return nullptr;
    }
    static int CountFor(const viewSurface_t* list, const zkRenderEntityLocal* def) {
        int count = 0;
        for (const viewSurface_t* s = list; s != nullptr; s = s->nextLightSurface) {
            count += s->entity->entity == def;
        }
        return count;
    }

    zkRenderLightLocal* lightDef = nullptr;
    zkRenderEntityLocal* entityDef = nullptr;
};

TEST_F(Interactions, SeenLightLightsAndShadowsTheBox) {
    Scene();
    renderSystemLocal.frameCounters = frameCounters_t{};
    const frameView_t* view = LookAtBox();
    ASSERT_NE(view, nullptr);
    zkInteraction* inter = InteractionOf(lightDef);
    ASSERT_NE(inter, nullptr);
    ASSERT_EQ(inter->numSurfaces, 1);
    EXPECT_GE(renderSystemLocal.frameCounters.createInteractions, 1);
    EXPECT_GE(renderSystemLocal.frameCounters.createShadowVolumes, 1);

    const visibleLight_t* viewLight = lightDef->viewLight;
    ASSERT_EQ(CountFor(viewLight->globalLitSurfaces, entityDef), 1);
    ASSERT_EQ(CountFor(viewLight->globalShadowSurfaces, entityDef), 1);
    const triSurface_t* lit = inter->surfaces[0].litSurface;
    // The light above sees the top face only: its two triangles share the box's vertices.
    EXPECT_EQ(lit->numIndexes, 6);
    EXPECT_EQ(lit->sourceSurface, inter->surfaces[0].modelSurface);
    EXPECT_EQ(lit->verts, inter->surfaces[0].modelSurface->verts);
    EXPECT_NEAR(lit->bounds.min.z, 8.0f, 1e-4f);
    // A dynamic volume reaches infinity: far caps and no front-cap-only drawing.
    const triSurface_t* shadow = inter->surfaces[0].shadowSurface;
    EXPECT_EQ(shadow->capPlaneBits, CAP_PLANE_BITS_INFINITE);
    // Ten back faces give front and rear caps; the four sides of the top face are the silhouette.
    EXPECT_EQ(shadow->numIndexes, 10 * 6 + 4 * 6);
    EXPECT_EQ(shadow->shadowIndexesWithoutCaps, 4 * 6);
    // Neither light nor view is inside the volume's reach.
    for (const viewSurface_t* s = viewLight->globalShadowSurfaces; s != nullptr; s = s->nextLightSurface) {
        if (s->entity->entity == entityDef) {
            EXPECT_EQ(s->surfaceFlags, 0);
            EXPECT_EQ(s->material, nullptr);
        }
    }
}

// Standing under the box and looking down at a lit block below: the box is
// behind the eye and draws nothing, but its shadow falls ahead and is still
// added.
TEST_F(Interactions, AnUnseenCasterStillAddsItsShadowToTheView) {
    Scene();
    renderLightParms_t reachingDown = *world->GetRenderLight(lightDef->index);
    reachingDown.radiusExtents.z = 110;
    world->UpdateLightDef(lightDef->index, &reachingDown);
    renderEntity_t below = Entity(BoxModel("below", 8, "textures/lit"), zkVec3(192, 64, 20), Box(8));
    const int belowHandle = world->AddEntityDef(&below);
    renderViewParms_t parms = View(zkVec3(192, 64, 50));
    parms.viewAxis = zkMat3(zkVec3(0, 0, -1), zkVec3(0, 1, 0), zkVec3(1, 0, 0));
    renderSystemLocal.frameCounters = frameCounters_t{};
    const frameView_t* view = Render(parms);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(lightDef->viewCount, renderSystemLocal.viewSerial);
    ASSERT_EQ(entityDef->viewCount, renderSystemLocal.viewSerial);
    EXPECT_TRUE(entityDef->viewEntity->scissor.IsEmpty());
    EXPECT_GE(renderSystemLocal.frameCounters.shadowViewEntities, 1);
    for (int i = 0; i < view->numSurfaces; i++) {
        EXPECT_NE(view->surfaces[i]->entity->entity, entityDef) << "the box itself is not drawn";
    }
    const visibleLight_t* viewLight = lightDef->viewLight;
    EXPECT_EQ(CountFor(viewLight->globalLitSurfaces, entityDef), 0);
    EXPECT_EQ(CountFor(viewLight->globalLitSurfaces, world->entityDefs[belowHandle]), 1);
    EXPECT_EQ(CountFor(viewLight->globalShadowSurfaces, entityDef), 1);
}

// A volume may skip its caps only behind an opaque surface that every view
// draws: a perforated caster or one suppressed in some view draws them all.
TEST_F(Interactions, OnlyOpaqueUnsuppressedCastersSkipTheirShadowCaps) {
    Scene();
    struct capCase_t {
        const char* name;
        const char* material;
        float y;
        int suppressedInView;
        bool allIndexes;
    };
    const capCase_t cases[] = {
        {"perforated", "textures/grate", 24.0f, 0, true},
        {"suppressed in another view", "textures/lit", 104.0f, 7, true},
    };
    std::vector<zkRenderEntityLocal*> defs;
    for (const capCase_t& c : cases) {
        renderEntity_t ent = Entity(BoxModel(c.name, 8, c.material), zkVec3(192, c.y, 64), Box(8));
        ent.suppressSurfaceInViewID = c.suppressedInView;
        defs.push_back(world->entityDefs[world->AddEntityDef(&ent)]);
    }
    ASSERT_NE(LookAtBox(), nullptr);
    const triSurface_t* plain = InteractionOf(lightDef)->surfaces[0].shadowSurface;
    ASSERT_NE(plain, nullptr);
    EXPECT_LT(plain->shadowIndexesWithoutCaps, plain->numIndexes);
    for (size_t i = 0; i < defs.size(); i++) {
        SCOPED_TRACE(cases[i].name);
        const zkInteraction* inter = defs[i]->firstInteraction;
        ASSERT_NE(inter, nullptr);
        ASSERT_EQ(inter->numSurfaces, 1);
        const triSurface_t* shadow = inter->surfaces[0].shadowSurface;
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->numIndexes, plain->numIndexes);
        EXPECT_EQ(shadow->shadowIndexesWithoutCaps, shadow->numIndexes);
        EXPECT_EQ(shadow->shadowIndexesWithoutFrontCap, shadow->numIndexes);
    }
}

TEST_F(Interactions, MaterialChoosesTheLightList) {
    Scene();
    struct listCase_t {
        const char* material;
        float y;
        viewSurface_t* visibleLight_t::*litList;
        viewSurface_t* visibleLight_t::*shadowList;  // null: casts no shadow
    };
    const listCase_t cases[] = {
        {"textures/glass", 24.0f, &visibleLight_t::translucentLitSurfaces, nullptr},
        {"textures/private", 104.0f, &visibleLight_t::localLitSurfaces, &visibleLight_t::localShadowSurfaces},
    };
    // Every volume stays on its list, also one that shadows no lit pixel in this view.
    r_useShadowSurfaceScissor.SetBool(false);
    std::vector<zkRenderEntityLocal*> defs;
    for (const listCase_t& c : cases) {
        renderEntity_t ent = Entity(BoxModel(c.material, 8, c.material), zkVec3(192, c.y, 64), Box(8));
        defs.push_back(world->entityDefs[world->AddEntityDef(&ent)]);
    }
    ASSERT_NE(LookAtBox(), nullptr);
    const visibleLight_t* viewLight = lightDef->viewLight;
    EXPECT_EQ(CountFor(viewLight->globalLitSurfaces, entityDef), 1);
    EXPECT_EQ(CountFor(viewLight->globalShadowSurfaces, entityDef), 1);
    for (size_t i = 0; i < defs.size(); i++) {
        const listCase_t& c = cases[i];
        SCOPED_TRACE(c.material);
        EXPECT_EQ(CountFor(viewLight->*c.litList, defs[i]), 1);
        EXPECT_EQ(CountFor(viewLight->globalLitSurfaces, defs[i]), 0);
        EXPECT_EQ(CountFor(viewLight->globalShadowSurfaces, defs[i]), 0);
        if (c.shadowList != nullptr) {
            EXPECT_EQ(CountFor(viewLight->*c.shadowList, defs[i]), 1);
        } else {
            EXPECT_EQ(CountFor(viewLight->localShadowSurfaces, defs[i]), 0);
        }
    }
}

// A light's model (a lamp) names the light's material as its reference: its
// drawn surface takes the colour of that material's first stage in place of
// its first three parameters, while what the light adds of it keeps the
// entity's own parameters, which stay as they were.
TEST_F(Interactions, AReferenceMaterialColoursTheDrawnSurfaceOnly) {
    Materials("lights/white { { map _white } }\n"
              "lights/tinted { { map _white red 0.25 green 0.5 blue 0.75 } }\n"
              "textures/lamp { { map _white red parm0 green parm1 blue parm2 } { blend diffusemap map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    renderLightParms_t light = PointLight(zkVec3(192, 64, 100), zkVec3(60, 60, 60));
    light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    lightDef = world->lightDefs[world->AddLightDef(&light)];
    const float own[3] = {0.9f, 0.8f, 0.7f};
    for (const char* reference : {"lights/tinted", ""}) {
        SCOPED_TRACE(reference);
        renderEntity_t ent = Entity(BoxModel("lamp", 8, "textures/lamp"), zkVec3(192, 64, 64), Box(8));
        std::copy(own, own + 3, ent.materialParms);
        ent.referenceMaterial = reference[0] != '\0' ? declManagerLocal.FindMaterial(reference) : nullptr;
        const int handle = world->AddEntityDef(&ent);
        entityDef = world->entityDefs[handle];
        const frameView_t* view = LookAtBox();
        ASSERT_NE(view, nullptr);
        const viewSurface_t* drawn = nullptr;
        for (int i = 0; i < view->numSurfaces; i++) {
            drawn = view->surfaces[i]->entity->entity == entityDef ? view->surfaces[i] : drawn;
        }
        const viewSurface_t* lit = lightDef->viewLight->globalLitSurfaces;
        while (lit != nullptr && lit->entity->entity != entityDef) {
            lit = lit->nextLightSurface;
        }
        ASSERT_NE(drawn, nullptr);
        ASSERT_NE(lit, nullptr);
        const materialStage_t* stage = drawn->material->GetStage(0);
        const float tinted[3] = {0.25f, 0.5f, 0.75f};
        for (int c = 0; c < 3; c++) {
            EXPECT_FLOAT_EQ(drawn->registers[stage->color[c]], ent.referenceMaterial != nullptr ? tinted[c] : own[c]);
            EXPECT_FLOAT_EQ(lit->registers[stage->color[c]], own[c]);
            EXPECT_FLOAT_EQ(entityDef->stored.materialParms[c], own[c]);
        }
        world->FreeEntityDef(handle);
    }
}

TEST_F(Interactions, SpectrumMismatchLeavesAnEmptyInteractionAtBothTails) {
    Scene();
    renderLightParms_t infra = PointLight(zkVec3(192, 64, 100), zkVec3(60, 60, 60));
    infra.lightMaterial = declManagerLocal.FindMaterial("lights/infra");
    zkRenderLightLocal* infraDef = world->lightDefs[world->AddLightDef(&infra)];
    ASSERT_NE(LookAtBox(), nullptr);

    zkInteraction* empty = InteractionOf(infraDef);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(entityDef->lastInteraction, empty);
    EXPECT_EQ(empty->entityNext, nullptr);
    // In the light's list too, every empty interaction follows every non-empty one.
    bool seenEmpty = false;
    bool listed = false;
    for (const zkInteraction* inter = infraDef->firstInteraction; inter != nullptr; inter = inter->lightNext) {
        EXPECT_FALSE(seenEmpty && !inter->IsEmpty());
        seenEmpty = seenEmpty || inter->IsEmpty();
        listed = listed || inter == empty;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(InteractionOf(lightDef)->IsEmpty());
    EXPECT_EQ(CountFor(infraDef->viewLight->globalLitSurfaces, entityDef), 0);

    // Kept, not rebuilt, in the next view.
    renderSystemLocal.frameCounters = frameCounters_t{};
    LookAtBox();
    EXPECT_EQ(InteractionOf(infraDef), empty);
    EXPECT_TRUE(empty->IsEmpty());
}

TEST_F(Interactions, TableFindsPairsAndRefusesASecondOne) {
    Scene();
    // Level load makes every interaction and the table; it runs with GL up.
    glCaps.glRunning = true;
    world->GenerateAllInteractions();
    glCaps.glRunning = false;
    ASSERT_NE(world->interactionTable, nullptr);
    zkInteraction* inter = InteractionOf(lightDef);
    ASSERT_NE(inter, nullptr);
    EXPECT_EQ(world->interactionTable[lightDef->index * world->interactionTableWidth + entityDef->index], inter);
    const int interactions = R_CountEntityInteractions(entityDef);
    EXPECT_EQ(ErrorOf([&] { zkInteraction::AllocAndLink(entityDef, lightDef); }),
              "zkInteraction::AllocAndLink: non NULL table entry");
    // The refused pair leaves nothing behind in the lists.
    EXPECT_EQ(R_CountEntityInteractions(entityDef), interactions);
    // A view finds it through the table instead of making another.
    LookAtBox();
    EXPECT_EQ(InteractionOf(lightDef), inter);
    EXPECT_EQ(ErrorOf([&] { zkInteraction::AllocAndLink(nullptr, lightDef); }),
              "zkInteraction::AllocAndLink: NULL parm");

    // Freeing the entity clears its slot and its place in the light's list.
    const int light = lightDef->index;
    const int entity = entityDef->index;
    const int before = R_CountLightInteractions(lightDef);
    world->FreeEntityDef(entity);
    EXPECT_EQ(world->interactionTable[light * world->interactionTableWidth + entity], nullptr);
    EXPECT_EQ(R_CountLightInteractions(lightDef), before - 1);
}

// Freeing the world gives back the blocks of every per-world allocator,
// the interactions' included, not only their records.
TEST_F(Interactions, FreeingTheWorldReleasesTheInteractionBlocks) {
    Scene();
    ASSERT_NE(LookAtBox(), nullptr);
    ASSERT_NE(InteractionOf(lightDef), nullptr);
    ASSERT_GT(world->interactionAllocator.GetTotalCount(), 0);
    world->FreeWorld();
    lightDef = nullptr;
    entityDef = nullptr;
    EXPECT_EQ(world->interactionAllocator.GetAllocCount(), 0);
    EXPECT_EQ(world->interactionAllocator.GetTotalCount(), 0);
    EXPECT_EQ(world->areaLinkAllocator.GetTotalCount(), 0);
    EXPECT_EQ(world->areaListAllocator.GetTotalCount(), 0);
    // The world loads again and lights the box as before.
    Scene();
    ASSERT_NE(LookAtBox(), nullptr);
    EXPECT_NE(InteractionOf(lightDef), nullptr);
}

TEST_F(Interactions, UnseenSurfaceDefersItsLitCopyUntilItIsSeen) {
    Scene();
    // Without culling by the interaction's frustum, the shadow part runs even unseen.
    r_useInteractionCulling.SetBool(false);
    // Looking up from inside the light: the light is seen, the box is not.
    renderViewParms_t away = View(zkVec3(180, 64, 100));
    away.viewAxis = zkMat3(zkVec3(0, 0, 1), zkVec3(0, 1, 0), zkVec3(-1, 0, 0));
    ASSERT_NE(Render(away), nullptr);
    zkInteraction* inter = InteractionOf(lightDef);
    ASSERT_NE(inter, nullptr);
    ASSERT_EQ(inter->numSurfaces, 1);
    interactionSurface_t& surface = inter->surfaces[0];
    EXPECT_EQ(static_cast<const void*>(surface.litSurface), LIGHT_TRIS_DEFERRED);
    EXPECT_NE(surface.lightCull.facing, nullptr);
    EXPECT_EQ(R_TriSurfBytes(surface.litSurface), 0);

    LookAtBox();
    ASSERT_NE(static_cast<const void*>(surface.litSurface), LIGHT_TRIS_DEFERRED);
    ASSERT_NE(surface.litSurface, nullptr);
    EXPECT_EQ(surface.lightCull.facing, nullptr);
    EXPECT_EQ(surface.lightCull.vertexCullBits, nullptr);
}

// Lighting a surface counts as made even when its lit copy comes out empty:
// the interaction stays a real one, kept ahead of the empty ones.
TEST_F(Interactions, ALitCopyThatComesOutEmptyStillMakesTheInteraction) {
    Scene();
    // A shell around the light whose faces all lie beyond the light's reach.
    renderEntity_t ent = Entity(BoxModel("shell", 120, "textures/lit"), zkVec3(192, 64, 100), Box(120));
    ent.castsNoShadow = true;
    zkRenderEntityLocal* shell = world->entityDefs[world->AddEntityDef(&ent)];
    ASSERT_NE(LookAtBox(), nullptr);
    zkInteraction* inter = nullptr;
    for (zkInteraction* i = shell->firstInteraction; i != nullptr; i = i->entityNext) {
        inter = i->light == lightDef ? i : inter;
    }
    ASSERT_NE(inter, nullptr);
    EXPECT_FALSE(inter->IsEmpty());
    ASSERT_EQ(inter->numSurfaces, 1);
    EXPECT_EQ(inter->surfaces[0].litSurface, nullptr);
    EXPECT_EQ(inter->surfaces[0].shadowSurface, nullptr);
    EXPECT_EQ(CountFor(lightDef->viewLight->globalLitSurfaces, shell), 0);
}

TEST_F(Interactions, SurfaceInsideTheLightSharesItsIndexesWithBackFaces) {
    Scene();
    LookAtBox();
    surfaceCullInfo_t cull{};
    triSurface_t* tri = entityDef->stored.hModel->Surface(0)->geometry;
    r_lightAllBackFaces.SetBool(true);
    triSurface_t* lit =
        R_BuildLitSurface(entityDef, tri, lightDef, entityDef->stored.hModel->Surface(0)->material, cull);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(cull.vertexCullBits, LIGHT_CULL_ALL_FRONT);
    EXPECT_EQ(lit->indexes, tri->indexes);
    EXPECT_EQ(lit->numIndexes, 36);
    R_FreeLightCullInfo(cull);
    EXPECT_EQ(cull.vertexCullBits, nullptr);
    R_FreeStaticTriSurf(lit);
}

TEST_F(Interactions, BoxCrossingTheLightEdgeKeepsOnlyReachedTriangles) {
    Scene();
    LookAtBox();
    // A light whose box ends at z = 60: the box's top (z 56..72 here) lies outside it.
    renderLightParms_t low = PointLight(zkVec3(192, 64, 40), zkVec3(60, 60, 20));
    low.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    zkRenderLightLocal* lowDef = world->lightDefs[world->AddLightDef(&low)];
    surfaceCullInfo_t cull{};
    triSurface_t* tri = entityDef->stored.hModel->Surface(0)->geometry;
    r_lightAllBackFaces.SetBool(true);
    triSurface_t* lit = R_BuildLitSurface(entityDef, tri, lowDef, entityDef->stored.hModel->Surface(0)->material, cull);
    ASSERT_NE(lit, nullptr);
    ASSERT_NE(cull.vertexCullBits, LIGHT_CULL_ALL_FRONT);
    // Top corners (z = +8 local, 72 world) carry the top plane's bit; the bottom ones none.
    for (int v = 0; v < tri->numVerts; v++) {
        EXPECT_EQ(cull.vertexCullBits[v] != 0, tri->verts[v].xyz.z > 0.0f) << v;
    }
    // The two top triangles go; the ten with a corner inside stay.
    EXPECT_EQ(lit->numIndexes, 30);
    EXPECT_NE(lit->indexes, tri->indexes);
    R_FreeLightCullInfo(cull);
    R_FreeStaticTriSurf(lit);
}

// A wide slab lit by a small light over its middle: its lit copy's window
// rectangle covers only where the slab meets the light's box, below the
// light's own rectangle, and still the slab's point under the light.
TEST_F(Interactions, ALitSurfaceDrawsOnlyWhereItMeetsTheLightsVolume) {
    Scene();
    renderEntity_t slab = Entity(BoxModel("slab", 40, "textures/lit"), zkVec3(192, 64, -30), Box(40));
    zkRenderEntityLocal* slabDef = world->entityDefs[world->AddEntityDef(&slab)];
    renderLightParms_t small = PointLight(zkVec3(192, 64, 20), zkVec3(12, 12, 12));
    small.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    zkRenderLightLocal* smallDef = world->lightDefs[world->AddLightDef(&small)];
    struct scissorCase_t {
        int interactionScissors;
        bool cut;
    };
    for (const scissorCase_t& c : {scissorCase_t{2, true}, scissorCase_t{0, false}}) {
        SCOPED_TRACE(c.interactionScissors);
        r_useInteractionScissors.SetInteger(c.interactionScissors);
        const frameView_t* view = LookAtBox();
        ASSERT_NE(view, nullptr);
        const visibleLight_t* viewLight = smallDef->viewLight;
        ASSERT_NE(viewLight, nullptr);
        ASSERT_EQ(CountFor(viewLight->globalLitSurfaces, slabDef), 1);
        const viewSurface_t* lit = viewLight->globalLitSurfaces;
        while (lit->entity->entity != slabDef) {
            lit = lit->nextLightSurface;
        }
        // In window pixels: the slab's top right under the light, and the top of the light's box.
        const auto windowPoint = [view](const zkVec3& point) {
            float eye[4];
            float clip[4];
            R_ModelToClip(point, view->worldEntity.modelViewMatrix, view->projectionMatrix, eye, clip);
            return zkVec2(639.0f * (clip[0] / clip[3] + 1.0f) * 0.5f, 479.0f * (clip[1] / clip[3] + 1.0f) * 0.5f);
        };
        const zkVec2 underLight = windowPoint(zkVec3(192, 64, 10));
        EXPECT_LE(lit->scissor.x1, underLight.x);
        EXPECT_GE(lit->scissor.x2, underLight.x);
        EXPECT_LE(lit->scissor.y1, underLight.y);
        EXPECT_GE(lit->scissor.y2, underLight.y);
        const float lightTop = windowPoint(zkVec3(192, 64, 32)).y;
        EXPECT_EQ(lit->scissor.y2 < lightTop, c.cut) << lit->scissor.y2 << " against " << lightTop;
    }
}

// Standing inside a big box lit on all its faces by a light whose volume
// holds the eye and ends short of the box's far face: the faces the light
// reaches are behind the eye or beside the view, so the box's lit copy has
// no window rectangle left, though its bounds and the light's hold the eye.
TEST_F(Interactions, ALitSurfaceAroundTheEyeIsCutTriangleByTriangle) {
    Scene();
    r_lightAllBackFaces.SetBool(true);
    renderEntity_t room = Entity(BoxModel("room", 50, "textures/lit"), zkVec3(192, 64, 64), Box(50));
    zkRenderEntityLocal* roomDef = world->entityDefs[world->AddEntityDef(&room)];
    renderLightParms_t near = PointLight(zkVec3(130, 64, 64), zkVec3(40, 60, 60));
    near.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    zkRenderLightLocal* nearDef = world->lightDefs[world->AddLightDef(&near)];
    struct scissorCase_t {
        int interactionScissors;
        int litCopies;
    };
    for (const scissorCase_t& c : {scissorCase_t{2, 0}, scissorCase_t{0, 1}}) {
        SCOPED_TRACE(c.interactionScissors);
        r_useInteractionScissors.SetInteger(c.interactionScissors);
        ASSERT_NE(Render(View(zkVec3(160, 64, 64))), nullptr);
        ASSERT_NE(nearDef->viewLight, nullptr);
        EXPECT_EQ(CountFor(nearDef->viewLight->globalLitSurfaces, roomDef), c.litCopies);
    }
}

TEST_F(Interactions, ViewMayBeInShadowWhenTheSegmentToTheLightMeetsTheExpandedBox) {
    ASSERT_EQ(r_znear.GetFloat(), 3.0f);
    triSurface_t tri{};
    tri.bounds = zkBounds(zkVec3(-10, -10, -10), zkVec3(10, 10, 10));
    struct shadowCase_t {
        zkVec3 view;
        zkVec3 light;
        bool mayBeInShadow;
    };
    const shadowCase_t cases[] = {
        {zkVec3(0, 0, 0), zkVec3(100, 0, 0), true},     // view inside
        {zkVec3(100, 0, 0), zkVec3(15, 0, 0), true},    // light within the 6-unit margin
        {zkVec3(-100, 0, 0), zkVec3(100, 0, 0), true},  // segment through the box
        {zkVec3(-100, 50, 0), zkVec3(100, 50, 0), false},
        {zkVec3(100, 0, 0), zkVec3(200, 0, 0), false},  // both on one side
        {zkVec3(-30, -30, 0), zkVec3(30, 100, 0), true},  // enters through the y face
    };
    for (const shadowCase_t& c : cases) {
        EXPECT_EQ(R_ViewMayBeInShadow(&tri, c.view, c.light), c.mayBeInShadow)
            << c.view.x << " " << c.view.y << " / " << c.light.x << " " << c.light.y;
    }
}

}  // namespace

namespace {

TEST_F(Interactions, ViewNearALightFaceMarksThatShadowFrustum) {
    Scene();
    // 38 units under the light box's floor (z 40), beyond the 32 that count as inside, looking up.
    renderViewParms_t below = View(zkVec3(192, 64, 2));
    below.viewAxis = zkMat3(zkVec3(0, 0, 1), zkVec3(0, 1, 0), zkVec3(-1, 0, 0));
    ASSERT_NE(Render(below), nullptr);
    ASSERT_EQ(lightDef->viewCount, renderSystemLocal.viewSerial);
    EXPECT_FALSE(lightDef->viewLight->viewInLightVolume);
    // Only the bottom side's frustum (the sixth) has its far plane less than 32 units in front.
    EXPECT_EQ(lightDef->viewLight->shadowPlaneViewBits, 1 << 5);

    Render(View(zkVec3(192, 64, 100)));
    EXPECT_TRUE(lightDef->viewLight->viewInLightVolume);
    EXPECT_EQ(lightDef->viewLight->shadowPlaneViewBits, 63);
}

class SkyCoords : public FrontEndTest {};

TEST_F(SkyCoords, SkyboxStagesGetDirectionsFromTheViewPerVertex) {
    Materials("textures/sky { { texgen skybox map _white } }\n"
              "textures/wobble { { texgen wobbleSky 0 0 15 map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    const zkVec3 origin(192, 64, 64);
    renderEntity_t sky = Entity(BoxModel("sky", 8, "textures/sky"), origin, Box(8));
    world->AddEntityDef(&sky);
    renderEntity_t wobble = Entity(BoxModel("wobble", 8, "textures/wobble"), origin + zkVec3(0, 30, 0), Box(8));
    world->AddEntityDef(&wobble);
    renderViewParms_t parms = View(zkVec3(96, 64, 64));
    // One second: the wobbling sky has turned a quarter about z at 15 turns a minute.
    parms.viewTimeMs = 1000;
    const frameView_t* view = Render(parms);
    ASSERT_NE(view, nullptr);
    int checked = 0;
    for (int i = 0; i < view->numSurfaces; i++) {
        const viewSurface_t* surface = view->surfaces[i];
        const char* name = surface->material->GetName();
        const bool isSky = std::string(name) == "textures/sky";
        const bool isWobble = std::string(name) == "textures/wobble";
        if (!isSky && !isWobble) {
            continue;
        }
        ASSERT_NE(surface->texCoordCache, nullptr) << name;
        const auto* coords = static_cast<const zkVec3*>(vertexCache.Position(surface->texCoordCache));
        const zkVec3 localView = parms.viewOrigin - surface->entity->entity->stored.origin;
        for (int v = 0; v < surface->geometry->numVerts; v++) {
            const zkVec3 d = surface->geometry->verts[v].xyz - localView;
            const zkVec3 expected = isSky ? d : zkVec3(d.y, -d.x, d.z);
            EXPECT_TRUE(coords[v].Compare(expected, 1e-3f)) << name << " " << v;
        }
        checked++;
    }
    EXPECT_EQ(checked, 2);
}

}  // namespace

namespace {

TEST_F(Interactions, PreciseClippingDropsTrianglesThatOnlyCutPastTheLightsCorner) {
    Scene();
    // Local to the box entity the light reaches x and y in -60..60. The first
    // triangle has each corner beyond a different side but passes the corner
    // outside the volume; the second lies inside.
    triSurface_t* tri = R_AllocStaticTriSurf();
    R_AllocStaticTriSurfVerts(tri, 6);
    R_AllocStaticTriSurfIndexes(tri, 6);
    tri->numVerts = 6;
    tri->numIndexes = 6;
    const zkVec3 corners[6] = {zkVec3(130, 0, 0), zkVec3(130, 130, 0), zkVec3(0, 130, 0),
                               zkVec3(0, 0, 0),   zkVec3(10, 0, 0),    zkVec3(0, 10, 0)};
    for (int v = 0; v < 6; v++) {
        tri->verts[v] = zkDrawVert{};
        tri->verts[v].xyz = corners[v];
        tri->indexes[v] = v;
    }
    R_BoundTriSurf(tri);
    const zkMaterial* material = declManagerLocal.FindMaterial("textures/lit");
    r_lightAllBackFaces.SetBool(true);
    for (const bool precise : {false, true}) {
        SCOPED_TRACE(precise);
        r_usePreciseTriangleInteractions.SetBool(precise);
        surfaceCullInfo_t cull{};
        triSurface_t* lit = R_BuildLitSurface(entityDef, tri, lightDef, material, cull);
        ASSERT_NE(lit, nullptr);
        EXPECT_EQ(lit->numIndexes, precise ? 3 : 6);
        EXPECT_EQ(lit->indexes[lit->numIndexes - 3], 3);
        R_FreeLightCullInfo(cull);
        R_FreeStaticTriSurf(lit);
    }
    r_usePreciseTriangleInteractions.SetBool(false);
    R_FreeStaticTriSurf(tri);
}

TEST_F(Interactions, MemoryCommandCountsEntitiesInteractionsAndSurfaces) {
    Scene();
    renderSystemLocal.mainWorld = world;
    R_AddInteractionCommands();
    ASSERT_NE(LookAtBox(), nullptr);
    const zkInteraction* inter = InteractionOf(lightDef);
    ASSERT_NE(inter, nullptr);
    const triSurface_t* lit = inter->surfaces[0].litSurface;
    const triSurface_t* shadow = inter->surfaces[0].shadowSurface;
    TestHost().common.Clear();
    cmdSystem->BufferCommandText(CMD_EXEC_NOW, "showInteractionMemory");
    const std::string output = TestHost().common.Output();
    // The box and room 1's floor, whose plain material leaves its interaction empty.
    EXPECT_EQ(output.rfind("2 entities with 2 total interactions totalling ", 0), 0u) << output;
    char counts[256];
    std::snprintf(counts, sizeof(counts),
                  "0 deferred interactions, 1 empty interactions\n"
                  "%5i indexes %5i verts in %5i light tris\n"
                  "%5i indexes %5i verts in %5i shadow tris\n",
                  lit->numIndexes, lit->numVerts, 1, shadow->numIndexes, shadow->numVerts, 1);
    EXPECT_NE(output.find(counts), std::string::npos) << output;
}

}  // namespace

namespace {

TEST_F(Interactions, InteractionWhoseVolumeMissesTheViewIsNotBuilt) {
    Scene();
    // Looking up from inside the light: the box and everything under it are behind the view.
    renderViewParms_t away = View(zkVec3(180, 64, 100));
    away.viewAxis = zkMat3(zkVec3(0, 0, 1), zkVec3(0, 1, 0), zkVec3(-1, 0, 0));
    ASSERT_NE(Render(away), nullptr);
    zkInteraction* inter = InteractionOf(lightDef);
    ASSERT_NE(inter, nullptr);
    EXPECT_EQ(inter->volumeCullState, INTERACTION_VOLUME_VALID);
    EXPECT_EQ(inter->numSurfaces, -1);
    EXPECT_EQ(CountFor(lightDef->viewLight->globalShadowSurfaces, entityDef), 0);

    // Seen, its frustum also gathers the areas it reaches for the scissor.
    LookAtBox();
    EXPECT_EQ(inter->volumeCullState, INTERACTION_VOLUME_WITH_AREAS);
    EXPECT_NE(inter->lightVolumeAreas, nullptr);
    EXPECT_EQ(inter->numSurfaces, 1);
}

}  // namespace

namespace {

// Counts the redraws a view asks of it.
class CountingGui : public zkUserInterfaceLocal {
public:
    void Redraw(int) override { redraws++; }
    int redraws = 0;
};

class SurfaceGuis : public FrontEndTest {
protected:
    // A 16 x 16 screen in the entity's x = 0 plane, facing -x, texture 0..1.
    zkRenderModel* ScreenModel() {
        zkRenderModel* model = renderModelManager->AllocModel();
        model->InitEmpty("screen");
        triSurface_t* tri = R_AllocStaticTriSurf();
        R_AllocStaticTriSurfVerts(tri, 4);
        R_AllocStaticTriSurfIndexes(tri, 6);
        tri->numVerts = 4;
        tri->numIndexes = 6;
        const float corners[4][4] = {{-8, -8, 0, 1}, {8, -8, 1, 1}, {8, 8, 1, 0}, {-8, 8, 0, 0}};
        for (int i = 0; i < 4; i++) {
            std::memset(static_cast<void*>(&tri->verts[i]), 0, sizeof(zkDrawVert));
            tri->verts[i].xyz = zkVec3(0, corners[i][0], corners[i][1]);
            tri->verts[i].st = zkVec2(corners[i][2], corners[i][3]);
        }
        const int indexes[6] = {0, 1, 2, 0, 2, 3};
        std::memcpy(tri->indexes, indexes, sizeof(indexes));
        R_BoundTriSurf(tri);
        renderModelSurface_t surface;
        surface.surfaceId = 0;
        surface.material = declManagerLocal.FindMaterial("textures/screen");
        surface.geometry = tri;
        model->AddSurface(surface);
        model->FinishSurfaces();
        renderModelManager->AddModel(model);
        boxModels.push_back(model);
        return model;
    }
};

TEST_F(SurfaceGuis, AnEntityGuiIsDrawnOnlyWhereItsSurfaceIsSeen) {
    Materials("textures/screen { guisurf entity { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    CountingGui gui;
    renderEntity_t screen = Entity(ScreenModel(), zkVec3(192, 64, 64), Box(8));
    screen.gui[0] = &gui;
    world->AddEntityDef(&screen);
    // Facing the screen from inside room 1: drawn.
    ASSERT_NE(Render(View(zkVec3(96, 64, 64))), nullptr);
    EXPECT_EQ(gui.redraws, 1);
    // From behind it (its back faces the viewer): not drawn.
    gui.redraws = 0;
    renderViewParms_t behind = View(zkVec3(240, 64, 64));
    behind.viewAxis[0] = zkVec3(-1, 0, 0);
    behind.viewAxis[1] = zkVec3(0, -1, 0);
    Render(behind);
    EXPECT_EQ(gui.redraws, 0);
}

// A GUI with a 3D window of its own: drawing it places the window's model in
// another world and renders a view of that world, while the view that shows
// the GUI is still adding its surfaces.
class SceneGui : public zkUserInterfaceLocal {
public:
    void Redraw(int) override {
        if (modelHandle < 0) {
            modelHandle = scene->AddEntityDef(&model);
        } else {
            scene->UpdateEntityDef(modelHandle, &model);
        }
        renderViewParms_t window;
        std::memset(static_cast<void*>(&window), 0, sizeof(window));
        window.width = 64;
        window.height = 64;
        window.fov_horizontal = 90.0f;
        window.fov_y = 90.0f;
        window.viewAxis.Identity();
        scene->RenderScene(&window);
        redraws++;
    }
    zkRenderWorld* scene = nullptr;
    renderEntity_t model{};
    int modelHandle = -1;
    int redraws = 0;
};

// Lit boxes on both sides of the screen, each drawn twice (its overlay): the
// one the view adds after the GUI is still lit and shadowed, and the surfaces
// of both keep the order of addition.
TEST_F(SurfaceGuis, AViewDrawnByAGuiLeavesTheViewAroundItWhole) {
    Materials("lights/white { { map _white } }\n"
              "textures/lit { { blend diffusemap map _white } }\n"
              "textures/screen { guisurf entity { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    SceneGui gui;
    gui.scene = renderSystemLocal.CreateRenderWorld();
    gui.model = Entity(BoxModel("shown", 4, "textures/lit"), zkVec3(32, 0, 0), Box(4));
    renderLightParms_t light = PointLight(zkVec3(192, 64, 100), zkVec3(100, 100, 100));
    light.lightMaterial = declManagerLocal.FindMaterial("lights/white");
    const zkRenderLightLocal* lightDef = world->lightDefs[world->AddLightDef(&light)];
    std::vector<const zkRenderEntityLocal*> boxes;
    for (float y : {40.0f, 88.0f}) {
        renderEntity_t box = Entity(BoxModel(y < 64.0f ? "left" : "right", 8, "textures/lit"), zkVec3(192, y, 64),
                                    Box(8));
        box.overlayMaterial = declManagerLocal.FindMaterial("textures/lit");
        boxes.push_back(world->entityDefs[world->AddEntityDef(&box)]);
        if (boxes.size() == 1) {
            renderEntity_t screen = Entity(ScreenModel(), zkVec3(192, 64, 64), Box(8));
            screen.gui[0] = &gui;
            world->AddEntityDef(&screen);
        }
    }
    RenderViewCapture capture;
    const renderViewParms_t parms = View(zkVec3(96, 64, 64));
    world->RenderScene(&parms);
    ASSERT_EQ(gui.redraws, 1);
    ASSERT_EQ(RenderViewCapture::Views().size(), 2u) << "the GUI's window and the view around it";
    const frameView_t* view = RenderViewCapture::Views().back();
    ASSERT_EQ(view->renderWorld, world);
    for (const zkRenderEntityLocal* box : boxes) {
        int lit = 0;
        int shadows = 0;
        for (const viewSurface_t* s = lightDef->viewLight->globalLitSurfaces; s != nullptr; s = s->nextLightSurface) {
            lit += s->entity->entity == box;
        }
        for (const viewSurface_t* s = lightDef->viewLight->globalShadowSurfaces; s != nullptr;
             s = s->nextLightSurface) {
            shadows += s->entity->entity == box;
        }
        EXPECT_EQ(lit, 1) << box->stored.hModel->Name();
        EXPECT_EQ(shadows, 1) << box->stored.hModel->Name();
    }
    // The boxes' equal sorts are drawn in the order the view adds them: that of its entity list.
    const auto isBox = [&boxes](const zkRenderEntityLocal* def) {
        return std::find(boxes.begin(), boxes.end(), def) != boxes.end();
    };
    std::vector<const zkRenderEntityLocal*> added;
    bool screenSeen = false;
    bool boxAfterScreen = false;
    for (const visibleEntity_t* e = view->visibleEntities; e != nullptr; e = e->next) {
        if (isBox(e->entity)) {
            added.insert(added.end(), 2, e->entity);
            boxAfterScreen = boxAfterScreen || screenSeen;
        }
        screenSeen = screenSeen || e->entity->stored.gui[0] == &gui;
    }
    ASSERT_TRUE(boxAfterScreen) << "a box is added after the GUI is drawn";
    std::vector<const zkRenderEntityLocal*> drawn;
    for (int i = 0; i < view->numSurfaces; i++) {
        if (isBox(view->surfaces[i]->entity->entity)) {
            drawn.push_back(view->surfaces[i]->entity->entity);
        }
    }
    EXPECT_EQ(drawn, added);
}

// The view around the GUI stays the primary one: the tools that read the
// primary world and view after the frame find the world the player looks at.
TEST_F(SurfaceGuis, AViewDrawnByAGuiLeavesTheViewAroundItPrimary) {
    Materials("textures/lit { { blend diffusemap map _white } }\n"
              "textures/screen { guisurf entity { map _white } }\n");
    ASSERT_TRUE(Load(ProcBuilder::TwoRooms()));
    SceneGui gui;
    gui.scene = renderSystemLocal.CreateRenderWorld();
    gui.model = Entity(BoxModel("shown", 4, "textures/lit"), zkVec3(32, 0, 0), Box(4));
    renderEntity_t screen = Entity(ScreenModel(), zkVec3(192, 64, 64), Box(8));
    screen.gui[0] = &gui;
    world->AddEntityDef(&screen);
    RenderViewCapture capture;
    renderViewParms_t parms = View(zkVec3(96, 64, 64));
    parms.viewNumber = 7;
    world->RenderScene(&parms);
    ASSERT_EQ(gui.redraws, 1);
    ASSERT_EQ(RenderViewCapture::Views().size(), 2u) << "the GUI's window and the view around it";
    EXPECT_EQ(renderSystemLocal.mainWorld, world);
    EXPECT_EQ(renderSystemLocal.mainView, RenderViewCapture::Views().back());
    EXPECT_EQ(renderSystemLocal.mainRenderView.viewNumber, 7);
}

TEST_F(Interactions, EntitiesWithoutDynamicInteractionsGetNoneOnceAllAreGenerated) {
    Scene();
    renderEntity_t staticEnt = Entity(BoxModel("static", 8, "textures/lit"), zkVec3(180, 64, 64), Box(8));
    staticEnt.noDynamicInteractions = true;
    const zkRenderEntityLocal* before = world->entityDefs[world->AddEntityDef(&staticEnt)];
    glCaps.glRunning = true;
    world->GenerateAllInteractions();
    ASSERT_TRUE(world->allInteractionsGenerated);
    EXPECT_EQ(R_CountEntityInteractions(before), 1);

    // Added after the map's interactions were made: only the ordinary entity gets one.
    staticEnt.origin.x = 204;
    const zkRenderEntityLocal* late = world->entityDefs[world->AddEntityDef(&staticEnt)];
    renderEntity_t ordinary = Entity(BoxModel("ordinary", 8, "textures/lit"), zkVec3(200, 64, 64), Box(8));
    const zkRenderEntityLocal* dynamic = world->entityDefs[world->AddEntityDef(&ordinary)];
    R_CreateLightInteractions(lightDef);
    EXPECT_EQ(R_CountEntityInteractions(late), 0);
    EXPECT_EQ(R_CountEntityInteractions(dynamic), 1);
}

TEST_F(Interactions, ShadowsAreHiddenByViewAndLightNumbers) {
    Scene();
    renderLightParms_t light = lightDef->stored;
    light.lightNumber = 7;
    world->UpdateLightDef(lightDef->index, &light);
    struct shadowCase_t {
        const char* name;
        int hiddenInView, hiddenFromLight;
        bool skipSuppress;
        int shadows;
    };
    const shadowCase_t cases[] = {
        {"not hidden", 0, 0, false, 1},
        {"hidden in this view", 1, 0, false, 0},
        {"hidden in another view", 2, 0, false, 1},
        {"hidden from this light", 0, 7, false, 0},
        {"hidden from another light", 0, 8, false, 1},
        {"suppression turned off", 1, 7, true, 1},
    };
    for (const shadowCase_t& c : cases) {
        SCOPED_TRACE(c.name);
        renderEntity_t ent = entityDef->stored;
        ent.shadowHiddenInViewID = c.hiddenInView;
        ent.shadowHiddenFromLightID = c.hiddenFromLight;
        world->UpdateEntityDef(entityDef->index, &ent);
        r_skipSuppress.SetBool(c.skipSuppress);
        renderViewParms_t parms = View(zkVec3(96, 64, 64));
        parms.viewNumber = 1;
        ASSERT_NE(Render(parms), nullptr);
        r_skipSuppress.SetBool(false);
        ASSERT_NE(lightDef->viewLight, nullptr);
        EXPECT_EQ(CountFor(lightDef->viewLight->globalLitSurfaces, entityDef), 1);
        EXPECT_EQ(CountFor(lightDef->viewLight->globalShadowSurfaces, entityDef), c.shadows);
    }
}

}  // namespace
