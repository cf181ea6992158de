// Every declaration of the built data set parses without a warning and
// without falling back to a default, and every file it names exists.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "baselib/mapfile/MapBrush.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/mapfile/MapPatch.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "framework/decl/types/DeclFX.h"
#include "framework/decl/types/DeclSkin.h"
#include "renderer/image/Image.h"
#include "renderer/material/Material.h"
#include "sound/OpenAL/AL_SoundSample.h"
#include "sound/SoundShader.h"
#include "tests/data_set/DataSetFixture.h"

namespace {

// Intrinsic images ("_white", "_scratch", ...) are made in code, not read.
void ExpectImageFile(const zkImage* image, const std::string& where) {
    ASSERT_NE(image, nullptr) << where;
    const std::string name = image->name.c_str();
    if (!name.empty() && name[0] != '_') {
        EXPECT_TRUE(TestHost().fileSystem.HasFile(name + ".tga")) << where << " names " << name;
    }
}

using DataSetDecls = DataSetTest;

// The declarations that the pairs name by keys of the kind, each with where it is named: sound shaders ("snd_..."
// keys and a speaker's "s_shader") or materials ("mtr_..." keys).
void CollectNames(const zkDict& pairs, const std::string& where, zkDeclType type,
                  std::map<std::string, std::string>& names) {
    for (int i = 0; i < pairs.GetNumPairs(); i++) {
        const zkDictPair* pair = pairs.GetPair(i);
        const std::string key = pair->GetKey();
        const std::string value = pair->GetValue();
        const bool named = type == DECL_SOUND ? key.rfind("snd_", 0) == 0 || key == "s_shader" : key.rfind("mtr_", 0) == 0;
        if (named && !value.empty()) {
            names.emplace(value, where + " " + key);
        }
    }
}

TEST_F(DataSetDecls, EveryMaterialParsesWithoutWarningAndItsImagesExist) {
    const int count = declManagerLocal.GetNumDecls(DECL_MATERIAL);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; i++) {
        const zkMaterial* material = declManagerLocal.MaterialByIndex(i, true);
        const std::string name = material->GetName();
        EXPECT_NE(material->GetState(), DS_DEFAULTED) << name;
        for (int s = 0; s < material->GetNumStages(); s++) {
            const materialStage_t* stage = material->GetStage(s);
            if (stage->texture.image != nullptr) {
                ExpectImageFile(stage->texture.image, name);
            }
        }
        if (material->lightFalloffImage != nullptr) {
            ExpectImageFile(material->lightFalloffImage, name + " falloff");
        }
    }
    EXPECT_EQ(Warnings(), "");
}

// A light's picture is smooth and drawn larger than it is nearly everywhere: read from its full picture it lights
// the same, and a software rasteriser no longer chooses a smaller copy for every lit pixel. Past its edge it adds
// nothing.
TEST_F(DataSetDecls, EveryLightReadsItsPictureWholeAndBlackPastItsEdge) {
    int lights = 0;
    for (int i = 0; i < declManagerLocal.GetNumDecls(DECL_MATERIAL); i++) {
        const zkMaterial* material = declManagerLocal.MaterialByIndex(i, true);
        if (material->lightFalloffImage == nullptr) {
            continue;
        }
        lights++;
        for (int s = 0; s < material->GetNumStages(); s++) {
            const zkImage* image = material->GetStage(s)->texture.image;
            ASSERT_NE(image, nullptr) << material->GetName();
            EXPECT_EQ(image->filter, IF_LINEAR) << material->GetName() << " reads " << image->name.c_str();
            EXPECT_EQ(image->repeat, IR_CLAMP_TO_ZERO) << material->GetName() << " reads " << image->name.c_str();
        }
    }
    EXPECT_GE(lights, 4) << "the demo's light, the broken lamp's and the two default lights";
}

TEST_F(DataSetDecls, TheMapNamesOnlyDeclaredMaterialsAndItsLightsTheLightMaterial) {
    zkMapFile::declManager = &declManagerLocal;
    zkMapFile map;
    ASSERT_TRUE(map.Parse("maps/demo.map"));
    EXPECT_EQ(map.GetVersion(), 3);
    std::set<std::string> materials;
    std::set<std::string> lights;
    int patches = 0, starts = 0;
    for (int e = 0; e < map.GetNumEntities(); e++) {
        const zkMapEntity* entity = map.GetEntity(e);
        const std::string classname = entity->epairs.GetString("classname");
        if (classname == "light") {
            lights.insert(entity->epairs.GetString("name"));
            const zkMaterial* shape = declManagerLocal.FindMaterial(entity->epairs.GetString("texture"), false);
            ASSERT_NE(shape, nullptr) << entity->epairs.GetString("name");
            ExpectImageFile(shape->lightFalloffImage, shape->GetName());
        }
        starts += classname == "info_player_start" ? 1 : 0;
        for (int p = 0; p < entity->GetNumPrimitives(); p++) {
            const zkMapPrimitive* primitive = entity->GetPrimitive(p);
            if (primitive->GetType() == 1) {
                patches++;
                materials.insert(static_cast<const zkMapPatch*>(primitive)->GetMaterial().c_str());
                continue;
            }
            const auto* brush = static_cast<const zkMapBrush*>(primitive);
            for (int s = 0; s < brush->GetNumSides(); s++) {
                materials.insert(brush->GetSide(s)->material.c_str());
            }
        }
    }
    EXPECT_EQ(starts, 1);
    EXPECT_GE(patches, 1);
    EXPECT_GE(lights.size(), 2u) << "every light has a name of its own";
    for (const std::string& name : materials) {
        const zkDecl* decl = declManagerLocal.FindType(DECL_MATERIAL, name.c_str(), false);
        ASSERT_NE(decl, nullptr) << name;
        EXPECT_FALSE(decl->IsImplicit()) << name << " is not declared in a material file";
        EXPECT_NE(decl->GetState(), DS_DEFAULTED) << name;
    }
    EXPECT_EQ(Warnings(), "");
}

TEST_F(DataSetDecls, EverySoundShaderPlaysExistingSixteenBitSamples) {
    const int count = declManagerLocal.GetNumDecls(DECL_SOUND);
    ASSERT_GT(count, 0);
    for (int i = 0; i < count; i++) {
        const zkSoundShader* shader = declManagerLocal.SoundShaderByIndex(i, true);
        const std::string name = shader->GetName();
        EXPECT_NE(shader->GetState(), DS_DEFAULTED) << name;
        ASSERT_GT(shader->NumEntries(), 0) << name;
        for (int e = 0; e < shader->NumEntries(); e++) {
            const zkSoundSample* sample = shader->Entry(e);
            ASSERT_NE(sample, nullptr) << name;
            EXPECT_TRUE(HasFile(std::string(sample->name.c_str()) + ".wav")) << name << " plays " << sample->name.c_str();
            EXPECT_FALSE(sample->IsDefault()) << name << ": " << sample->name.c_str() << " did not load";
            EXPECT_GT(sample->LengthMs(), 0) << name;
        }
    }
    EXPECT_EQ(Warnings(), "");
}

TEST_F(DataSetDecls, MenuAndWipeMaterialsTheEngineLooksUpAreDeclared) {
    const char* names[] = {"gfx/guis/white",        "gfx/wipes/fade",          "gfx/wipes/fade_blend",
                           "gfx/guis/scrollbarv",   "gfx/guis/scrollbar_thumb", "gfx/guis/loadscreens/generic",
                           "guis/assets/guicursor_arrow", "guis/assets/guicursor_hand", "guis/assets/guicursor_menu",
                           "lights/defaultPointLight", "_tracemodel",
                           // The loading screen's bars beside its splash.
                           "guis/assets/loading/loading_left", "guis/assets/loading/loading_right",
                           "guis/assets/loading/loading_top", "guis/assets/loading/loading_bottom"};
    for (const char* name : names) {
        const zkDecl* decl = declManagerLocal.FindType(DECL_MATERIAL, name, false);
        ASSERT_NE(decl, nullptr) << name;
        EXPECT_FALSE(decl->IsImplicit()) << name;
        EXPECT_NE(decl->GetState(), DS_DEFAULTED) << name;
    }
    EXPECT_EQ(Warnings(), "");
}

// Calls visit("maps/<file> <entity name>", the entity's pairs) for each entity of each map in the folder; the
// number of maps read.
template <class Visit>
int VisitMapEntities(const std::filesystem::path& folder, Visit visit) {
    zkMapFile::declManager = &declManagerLocal;
    int maps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".map") {
            continue;
        }
        zkMapFile map;
        const std::string mapName = "maps/" + entry.path().filename().generic_string();
        if (!map.Parse(mapName.c_str())) {
            ADD_FAILURE() << mapName << " does not parse";
            continue;
        }
        maps++;
        for (int e = 0; e < map.GetNumEntities(); e++) {
            const zkDict& pairs = map.GetEntity(e)->epairs;
            visit(mapName + " " + pairs.GetString("name"), pairs);
        }
    }
    return maps;
}

// A sound a map or a definition names but no shader file declares plays the default sound in its place, and a
// material none declares draws the default picture.
TEST_F(DataSetDecls, EverySoundAndMaterialTheMapsAndDefinitionsNameIsDeclared) {
    // The game adds the definitions' folder when it starts; the engine alone has none.
    declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    ASSERT_GT(declManagerLocal.GetNumDecls(DECL_ENTITYDEF), 100);
    for (const zkDeclType type : {DECL_SOUND, DECL_MATERIAL}) {
        SCOPED_TRACE(type == DECL_SOUND ? "sounds" : "materials");
        std::map<std::string, std::string> names;
        for (int i = 0; i < declManagerLocal.GetNumDecls(DECL_ENTITYDEF); i++) {
            const auto* def = static_cast<const zkDeclEntityDef*>(declManagerLocal.DeclByIndex(DECL_ENTITYDEF, i, true));
            CollectNames(def->dict, def->GetName(), type, names);
        }
        const int maps = VisitMapEntities(Base() / "maps", [&names, type](const std::string& where, const zkDict& pairs) {
            CollectNames(pairs, where, type, names);
        });
        EXPECT_GE(maps, 5);
        ASSERT_FALSE(names.empty());
        for (const auto& [name, where] : names) {
            const zkDecl* decl = declManagerLocal.FindType(type, name.c_str(), false);
            EXPECT_TRUE(decl != nullptr && !decl->IsImplicit()) << where << " names " << name;
        }
    }
}

// Out of his body the player's view is washed with the material his definition names; without one the view
// would show the default picture over everything with `developer` set.
TEST_F(DataSetDecls, ThePlayerWashesHisViewOutOfHisBodyWithADeclaredMaterial) {
    declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    const auto* player = static_cast<const zkDeclEntityDef*>(declManagerLocal.FindType(DECL_ENTITYDEF, "player_vider"));
    ASSERT_NE(player, nullptr);
    const char* wash = player->dict.GetString("mtr_spiritwalk");
    ASSERT_STRNE(wash, "") << "no spirit walk wash";
    const zkDecl* material = declManagerLocal.FindType(DECL_MATERIAL, wash, false);
    EXPECT_TRUE(material != nullptr && !material->IsImplicit()) << wash;
}

// A declaration the player's definition names under the key, read whole: an empty name or one no file declares
// leaves the player without the look, effect, sound or hand his code asks for.
const zkDecl* DeclaredByPlayer(const zkDict& player, const char* key, zkDeclType type) {
    const char* name = player.GetString(key);
    if (name[0] == '\0') {
        ADD_FAILURE() << "the player names nothing under " << key;
        return nullptr;
    }
    const zkDecl* decl = declManagerLocal.FindType(type, name, false);
    if (decl == nullptr || decl->IsImplicit() || decl->GetState() == DS_DEFAULTED) {
        ADD_FAILURE() << key << " names " << name << ", which nothing declares";
        return nullptr;
    }
    return decl;
}

// Every effect the player spawns out of and back into his body is a short, small light: it marks the moment and
// is gone, lighting nothing for long.
void ExpectBriefLight(const zkDecl* decl) {
    const auto* fx = static_cast<const zkDeclFX*>(decl);
    ASSERT_GT(fx->events.Num(), 0) << fx->GetName();
    for (int i = 0; i < fx->events.Num(); i++) {
        const fxAction_t& action = fx->events[i];
        EXPECT_EQ(action.type, FX_LIGHT) << fx->GetName();
        EXPECT_GT(action.duration, 0.0f) << fx->GetName();
        EXPECT_LE(action.delay + action.duration, 0.5f) << fx->GetName();
        EXPECT_GT(action.lightRadius, 0.0f) << fx->GetName();
        EXPECT_LE(action.lightRadius, 64.0f) << fx->GetName();
        const zkDecl* light = declManagerLocal.FindType(DECL_MATERIAL, action.data.c_str(), false);
        EXPECT_TRUE(light != nullptr && !light->IsImplicit()) << fx->GetName() << " lights with " << action.data;
    }
}

const zkDeclEntityDef* PlayerDefinition() {
    declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    declManagerLocal.AddDeclFolder("fx", ".fx", DECL_FX);
    return static_cast<const zkDeclEntityDef*>(declManagerLocal.FindType(DECL_ENTITYDEF, "player_vider"));
}

// Out of his body the player wears a skin that changes how his own figure draws, flashes as he leaves it and
// glows as he returns.
TEST_F(DataSetDecls, ThePlayerNamesHisLookOutOfHisBodyAndTheEffectsOfLeavingAndReturning) {
    const zkDeclEntityDef* player = PlayerDefinition();
    ASSERT_NE(player, nullptr);

    if (const zkDecl* decl = DeclaredByPlayer(player->dict, "skin_Spiritwalk", DECL_SKIN); decl != nullptr) {
        const auto* skin = static_cast<const zkDeclSkin*>(decl);
        const zkMaterial* body = declManagerLocal.FindMaterial("textures/demo/metal_trim", false);
        ASSERT_NE(body, nullptr);
        const zkMaterial* spirit = skin->RemapMaterial(body);
        ASSERT_NE(spirit, nullptr);
        EXPECT_NE(spirit, body) << "the skin leaves the player's figure as it was";
        EXPECT_FALSE(spirit->IsImplicit()) << spirit->GetName();
    }

    int flashes = 0;
    for (const zkDictPair* pair = player->dict.MatchPrefix("fx_spiritWalkFlash"); pair != nullptr;
         pair = player->dict.MatchPrefix("fx_spiritWalkFlash", pair)) {
        flashes++;
        if (const zkDecl* fx = DeclaredByPlayer(player->dict, pair->GetKey(), DECL_FX); fx != nullptr) {
            ExpectBriefLight(fx);
        }
    }
    EXPECT_GT(flashes, 0) << "no flash as the player leaves his body";
    if (const zkDecl* fx = DeclaredByPlayer(player->dict, "fx_spiritReturn", DECL_FX); fx != nullptr) {
        ExpectBriefLight(fx);
    }
}

// On a wall-walk surface the player's sounds lead in, loop and end, and his steps have a sound of their own.
TEST_F(DataSetDecls, ThePlayerNamesTheSoundsOfWallWalking) {
    const zkDeclEntityDef* player = PlayerDefinition();
    ASSERT_NE(player, nullptr);
    struct {
        const char* key;
        bool loops;
    } const sounds[] = {
        {"snd_wallwalkActivate", false},
        {"snd_wallwalkIdle", true},
        {"snd_wallwalkDeactivate", false},
        {"snd_footstep_wallwalk", false},
    };
    for (const auto& sound : sounds) {
        if (const zkDecl* decl = DeclaredByPlayer(player->dict, sound.key, DECL_SOUND); decl != nullptr) {
            const auto* shader = static_cast<const zkSoundShader*>(decl);
            EXPECT_EQ((shader->GetParms()->soundShaderFlags & SSF_LOOPING) != 0, sound.loops) << sound.key;
        }
    }
}

// A GUI hand the player held as he left his body is replaced by a GUI hand of the definition his code names.
TEST_F(DataSetDecls, TheGuiHandRaisedOutOfTheBodyIsDeclared) {
    ASSERT_NE(PlayerDefinition(), nullptr);
    const auto* hand =
        static_cast<const zkDeclEntityDef*>(declManagerLocal.FindType(DECL_ENTITYDEF, "guihand_normal", false));
    ASSERT_TRUE(hand != nullptr && !hand->IsImplicit()) << "no definition of the spirit walk's GUI hand";
    EXPECT_STREQ(hand->dict.GetString("spawnclass"), "wqGuiHand");
}

// A tremor pushes by the shake of the sound it plays: a sound without one rocks no view and pushes nothing.
TEST_F(DataSetDecls, EveryTremorOnTheMapsPlaysASoundThatShakes) {
    int tremors = 0;
    VisitMapEntities(Base() / "maps", [&tremors](const std::string& where, const zkDict& pairs) {
        // World.map's sample of each entity places a silent tremor.
        if (std::string(pairs.GetString("classname")) != "func_earthquake" || pairs.GetString("snd_quake")[0] == '\0') {
            return;
        }
        tremors++;
        const zkSoundShader* shader = declManagerLocal.FindSoundShader(pairs.GetString("snd_quake"), false);
        ASSERT_NE(shader, nullptr) << where;
        EXPECT_GT(shader->GetParms()->shakes, 0.0f) << where << " plays " << shader->GetName();
    });
    EXPECT_GE(tremors, 1);
}

}  // namespace
