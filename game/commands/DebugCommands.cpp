/*
 * Carries out console commands that keep and draw debug lines, spawn test effects and lights, step
 * through GUI surfaces, run script text and export models. The line commands share one fixed
 * table, which DrawDebugLines reads and ResetDebugCommands empties. The test effect and the place
 * reached among the GUIs are kept in gameLocal between calls. The light commands fill a dictionary
 * and spawn from it, while those that remove lights walk the list of spawned entities. Script_f
 * compiles its words into a new function; Call_f runs one that exists already and turns script
 * events away.
 */
#include "game/commands/DebugCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "baselib/file/File.h"
#include "baselib/containers/List.h"
#include "baselib/mapfile/MapFile.h"
#include "baselib/math/Math.h"
#include "baselib/text/CmdArgs.h"
#include "framework/FileSystem.h"
#include "game/EngineAccess.h"
#include "game/GameCVars.h"
#include "game/GameLocal.h"
#include "game/commands/CommandSupport.h"
#include "game/anim/AnimManager.h"
#include "game/anim/ModelExport.h"
#include "game/specific/player/Player.h"
#include "game/script/Program.h"
#include "game/script/ScriptTypes.h"
#include "game/script/Thread.h"
#include "game/specific/entity/FuncParmAccessor.h"
#include "game/gamesys/Utils.h"
#include "game/world/PlayerStart.h"
#include "renderer/RenderWorldRecords.h"
#include "renderer/geometry/TriSurface.h"
#include "renderer/model/RenderModel.h"
#include "game/world/Light.h"
#include "game/specific/entity/EntityFx.h"

namespace {

constexpr int MAX_DEBUGLINES = 128;
// Tested against the game time, this bit is clear for 512 units and then set for 512, so a
// blinking line is hidden and shown for equal spans.
constexpr int BLINK_BIT = 1 << 9;
// The head is a fifth of the line's length until ARROW_HEAD_MAX caps it, which happens from length
// 15 upwards.
constexpr float ARROW_HEAD_FRACTION = 0.2f;
constexpr float ARROW_HEAD_MAX = 3.0f;
constexpr float ARROW_HALF_WIDTH = 0.4f;
constexpr float TEST_FX_DISTANCE = 100.0f;
constexpr float LIGHT_START = 16.0f;
constexpr float LIGHT_END = 1000.0f;
// Bounds the search in FreeEntityName, so it ends even when each name it tries is taken.
constexpr int MAX_LIGHT_NAMES = 4096;

// One slot of the line table. The other fields mean something only while `used` is set; removing a
// line clears that flag alone, and AddDebugLine_f writes all the fields again when it takes the
// slot.
struct DebugLine {
    bool used;
    zkVec3 start;
    zkVec3 end;
    // DrawDebugLines reads only the lowest three bits: 1 adds red, 2 green and 4 blue.
    int color;
    bool blink;
    bool arrow;
};

DebugLine debugLines[MAX_DEBUGLINES];
// The number Script_f tries next for a function name. It goes up with each try, including tries
// that find the name taken.
int consoleFunctionCount = 0;

// The used entry of the given rank (a negative rank selects the first used one), or null.
DebugLine* LineByRank(int rank) {
    // The rank counts used slots only, as ListDebugLines_f numbers them. With slots 0, 2 and 5 in
    // use, rank 1 is slot 2; once slot 0 is removed, rank 1 is slot 5, so numbers from an old
    // listing may no longer fit.
    int seen = 0;
    for (DebugLine& line : debugLines) {
        if (!line.used) {
            continue;
        }
        if (rank < 0 || seen == rank) {
            return &line;
        }
        seen++;
    }
    return nullptr;
}

// Gives the local player to a command that needs one, or null when there is none or cheats are
// refused. The player is tested first, so CheatsOk is not asked without one. The effect and GUI
// commands pass true, the light commands false.
zkPlayer* GuardedPlayer(bool requireAlive) {
    zkPlayer* player = gameLocal.GetLocalPlayer();
    if (player == nullptr || !gameLocal.CheatsOk(requireAlive)) {
        return nullptr;
    }
    return player;
}

void DrawLine(const zkVec4& colour, const zkVec3& start, const zkVec3& end) {
    RenderWorldDebugLine(gameRenderWorld, colour, start, end, 0, false);
}

void DrawArrowHead(const zkVec4& colour, const zkVec3& start, const zkVec3& end) {
    zkVec3 dir = end - start;
    const float length = dir.Normalize();
    // A line of length 10 gets a head of 2 with a half width of 0.8; a line of length 100 would
    // get 20, is held to 3, and has a half width of 1.2.
    const float size = std::min(ARROW_HEAD_FRACTION * length, ARROW_HEAD_MAX);
    const zkVec3 base = end - dir * size;
    // The line's direction turned a quarter circle in the horizontal plane, so the head lies flat
    // across the line.
    zkVec3 side(-dir.y, dir.x, 0.0f);
    // A vertical line has no horizontal part, which leaves this vector at zero length; the x axis
    // then serves as the side.
    if (side.Normalize() == 0.0f) {
        side.Set(1.0f, 0.0f, 0.0f);
    }
    const float halfWidth = ARROW_HALF_WIDTH * size;
    const zkVec3 p1 = base + side * halfWidth;
    const zkVec3 p2 = base - side * halfWidth;
    DrawLine(colour, end, p1);
    DrawLine(colour, end, p2);
    DrawLine(colour, p1, p2);
}

// The first "<format>" name with a number 0 .. 4095 that no entity bears, the last one tried when all are.
zkStr FreeEntityName(const char* format) {
    zkStr name;
    for (int i = 0; i < MAX_LIGHT_NAMES; i++) {
        zkStr::FormatTo(name, format, i);
        if (gameLocal.FindEntity(name.c_str()) == nullptr) {
            break;
        }
    }
    return name;
}

// Reads key and value words in turn from `first` on, overwriting keys already set. A last key
// without a value is dropped: for "testLight tex a 1 b" the count is 5, so a is set to 1 and the
// loop ends before b.
void SetPairsFrom(zkDict& dict, const zkCmdArgs& args, int first) {
    for (int i = first; i < args.Argc() - 1; i += 2) {
        dict.Set(args.Argv(i), args.Argv(i + 1));
    }
}

// Takes the entity's record out of the loaded map, matched by name; the entity itself stays. It
// needs the name, so callers run it before they delete the entity.
void RemoveMapEntityOf(const zkEntity* ent) {
    zkMapFile* map = gameLocal.GetLevelMap();
    if (map != nullptr) {
        if (zkMapEntity* mapEnt = map->FindEntity(ent->GetName()); mapEnt != nullptr) {
            map->RemoveEntity(mapEnt);
        }
    }
}

// The animation and model tools first ask for cheats, but only while a local player exists; that player need
// not be alive.
bool AnimToolAllowed() { return gameLocal.GetLocalPlayer() == nullptr || gameLocal.CheatsOk(false); }

void ExportModels(const zkCmdArgs& args) {
    if (args.Argc() < 2) {
        return;
    }
    // The argument is taken relative to def/, and the extension is added only if missing: "foo"
    // becomes "def/foo.def".
    zkStr name = "def/";
    name += args.Argv(1);
    name.AddDefaultExtension(".def");
    zkExportJob job;
    job.ExportDefinitionFile(name.c_str());
}

// The surfaces of the entity's model that show one of its GUIs (a material with an entity GUI number), in
// model order, at most one per GUI the entity can have.
struct GuiSurfaces {
    const renderModelSurface_t* surfaces[MAX_RENDERENTITY_GUI] = {};
    int count = 0;
};

GuiSurfaces FindGuiSurfaces(const zkEntity* ent) {
    GuiSurfaces found;
    const zkRenderModel* model = ent->renderEntity.hModel;
    // A null model ends the loop at once and yields a count of 0. The limit on the count keeps the
    // writes inside the array.
    for (int i = 0; model != nullptr && i < model->NumSurfaces() && found.count < MAX_RENDERENTITY_GUI; i++) {
        const renderModelSurface_t* surface = model->Surface(i);
        if (surface != nullptr && MaterialEntityGui(surface->material) > 0) {
            found.surfaces[found.count++] = surface;
        }
    }
    return found;
}

// Puts the player 32 units in front of the surface, his eyes level with its middle, facing it, with no-clip on so
// the console's case does not push him off.
void PlaceInFrontOf(zkPlayer* player, const zkEntity* ent, const triSurface_t& geometry) {
    constexpr float STAND_OFF = 32.0f;
    const zkDrawVert* verts = geometry.verts;
    const int* corners = geometry.indexes;
    const zkVec3 a = verts[corners[0]].xyz;
    // The second and third corners are crossed in reverse order, which sets the side the normal
    // points to and so the side the player is put on. The caller must have checked that there are
    // at least three indexes.
    const zkVec3 faceNormal = (verts[corners[2]].xyz - a).Cross(verts[corners[1]].xyz - a);
    zkVec3 normal = faceNormal * ent->renderEntity.axis;
    normal.Normalize();
    // Vertices and bounds are in model space. Multiplying by the entity's axis turns them into
    // world directions, and only the centre also has the origin added.
    const zkVec3 middle = (geometry.bounds.min + geometry.bounds.max) * 0.5f;
    const zkVec3 centre = ent->renderEntity.origin + middle * ent->renderEntity.axis;
    zkVec3 origin = centre + normal * STAND_OFF;
    // Teleport is given the player's origin and not his eyes, so the eye height is taken off to
    // bring the eyes level with the centre.
    origin.z -= player->GetEyeHeight();
    player->noclip = true;
    player->Teleport(origin, (-normal).ToAngles(), nullptr);
}

bool HasGuiKey(const zkEntity* ent) {
    return ent->spawnArgs.FindKey("gui") != nullptr || ent->spawnArgs.FindKey("gui2") != nullptr ||
           ent->spawnArgs.FindKey("gui3") != nullptr;
}

// Goes on from the entity after the given one, or from the head of the spawned list for null.
// Animated entities are passed over even when they have a GUI key.
zkEntity* NextGuiEntity(zkEntity* after) {
    zkEntity* ent = after != nullptr ? after->spawnedNode.Next() : gameLocal.spawnedList.Next();
    for (; ent != nullptr; ent = ent->spawnedNode.Next()) {
        if (!ent->IsType(wqAnimatedEntity::Type) && HasGuiKey(ent)) {
            return ent;
        }
    }
    return nullptr;
}

}  // namespace

// The line table and the function counter are static and would otherwise outlast the game they
// were filled in.
void ResetDebugCommands() {
    for (DebugLine& line : debugLines) {
        line = DebugLine{};
    }
    consoleFunctionCount = 0;
}

void AddDebugLine_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 7) {
        gameLocal.Printf("usage: addline <x y z> <x y z> <color>\n");
        return;
    }
    // Takes the first free slot, so a new line can appear in the middle of the listing when an
    // earlier one was removed.
    DebugLine* line = std::find_if(std::begin(debugLines), std::end(debugLines),
                                   [](const DebugLine& entry) { return !entry.used; });
    if (line == std::end(debugLines)) {
        gameLocal.Printf("no free debug lines\n");
        return;
    }
    line->used = true;
    line->blink = false;
    // Both commands arrive here; the word typed decides whether the line gets a head.
    line->arrow = zkStr::CompareNoCase(args.Argv(0), "addarrow") == 0;
    for (int i = 0; i < 3; i++) {
        line->start[i] = static_cast<float>(std::atof(args.Argv(1 + i)));
        line->end[i] = static_cast<float>(std::atof(args.Argv(4 + i)));
    }
    line->color = static_cast<int>(std::atof(args.Argv(7)));
}

void RemoveDebugLine_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: removeline <num>\n");
        return;
    }
    DebugLine* line = LineByRank(std::atoi(args.Argv(1)));
    if (line == nullptr) {
        gameLocal.Printf("line not found\n");
        return;
    }
    line->used = false;
}

void BlinkDebugLine_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("usage: blinkline <num>\n");
        return;
    }
    DebugLine* line = LineByRank(std::atoi(args.Argv(1)));
    if (line == nullptr) {
        gameLocal.Printf("line not found\n");
        return;
    }
    line->blink = !line->blink;
}

void ListDebugLines_f(const zkCmdArgs&) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    gameLocal.Printf("line num: x1     y1     z1     x2     y2     z2     c  b  a\n");
    int rank = 0;
    for (const DebugLine& line : debugLines) {
        if (!line.used) {
            continue;
        }
        zkStr text;
        zkStr::FormatTo(text, "line %3d: ", rank);
        const float values[] = {line.start.x, line.start.y, line.start.z, line.end.x, line.end.y, line.end.z};
        for (float value : values) {
            // The number is formatted first and the text then padded to seven characters, the
            // width of the header's columns: 12.5 becomes "12.50" and two spaces.
            text += FormatTemp("%-7s", FormatTemp("%3.2f", value));
        }
        text += FormatTemp("%d  %d  %d\n", line.color, line.blink ? 1 : 0, line.arrow ? 1 : 0);
        gameLocal.Printf("%s", text.c_str());
        rank++;
    }
    if (rank == 0) {
        gameLocal.Printf("no debug lines\n");
    }
}

void DrawDebugLines() {
    if (gameRenderWorld == nullptr) {
        return;
    }
    for (const DebugLine& line : debugLines) {
        if (!line.used || (line.blink && (gameLocal.time & BLINK_BIT) == 0)) {
            continue;
        }
        // Each of the low bits becomes a full or an empty channel: colour 5 is binary 101 and
        // gives red and blue, while 0 draws black.
        const zkVec4 colour(static_cast<float>(line.color & 1), static_cast<float>((line.color >> 1) & 1),
                            static_cast<float>((line.color >> 2) & 1), 1.0f);
        DrawLine(colour, line.start, line.end);
        if (line.arrow) {
            DrawArrowHead(colour, line.start, line.end);
        }
    }
}

void TestFx_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(true);
    if (player == nullptr) {
        return;
    }
    // The previous test effect goes before the argument is looked at, so the command without a
    // name just removes it. Clearing the pointer keeps a later call from deleting the same entity
    // twice.
    delete gameLocal.testFxEntity;
    gameLocal.testFxEntity = nullptr;
    if (args.Argc() < 2) {
        return;
    }
    zkDict dict;
    const zkVec3 origin = player->GetPhysics()->GetOrigin() + player->viewAngles.ToForward() * TEST_FX_DISTANCE;
    dict.Set("origin", origin.ToString());
    dict.Set("test", "1");
    dict.Set("fx", args.Argv(1));
    gameLocal.testFxEntity = gameLocal.SpawnEntityType(wqEntityFx::Type, &dict);
}

void TestBoneFx_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(true);
    if (player == nullptr) {
        return;
    }
    if (args.Argc() < 2 || args.Argc() > 3) {
        gameLocal.Printf("usage: testBoneFx <fxName> <boneName>\n");
        return;
    }
    player->StartFxOnBone(args.Argv(1), args.Argv(2));
}

void TestLight_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(false);
    if (player == nullptr) {
        return;
    }
    const renderViewParms_t* view = player->GetRenderView();
    const zkMat3& axis = view->viewAxis;
    // The tangent of half the view angle sizes the light's cone to the view. At 90 degrees it is
    // 1, so right and up are as long as the unit target vector. The same value serves both
    // directions, which makes the cone square.
    const float t = std::tan(view->fov_horizontal * zkMath::DEG2RAD * 0.5f);
    zkDict dict;
    dict.Set("rotation", "1 0 0 0 1 0 0 0 1");
    dict.Set("origin", view->viewOrigin.ToString());
    dict.Set("light_target", axis[0].ToString());
    dict.Set("light_right", (axis[1] * -t).ToString());
    dict.Set("light_up", (axis[2] * t).ToString());
    dict.Set("light_start", (axis[0] * LIGHT_START).ToString());
    dict.Set("light_end", (axis[0] * LIGHT_END).ToString());
    if (args.Argc() >= 2) {
        zkStr texture = args.Argv(1);
        texture.AddDefaultExtension(".tga");
        dict.Set("texture", texture.c_str());
    }
    dict.Set("classname", "light");
    // The pairs from the command line go in after the defaults and can replace them, even the
    // class name. The name is set last, so one given by the user does not survive and the light
    // gets a free one.
    SetPairsFrom(dict, args, 2);
    dict.Set("name", FreeEntityName("spawned_light_%d").c_str());
    gameLocal.SpawnEntityDef(dict);
    gameLocal.Printf("Created new light\n");
}

void TestPointLight_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(false);
    if (player == nullptr) {
        return;
    }
    zkDict dict;
    dict.Set("origin", player->GetRenderView()->viewOrigin.ToString());
    // The first word is taken as the light value and pairs start at the second, so a pair can only
    // be given after a value.
    dict.Set("light", args.Argc() >= 2 ? args.Argv(1) : "300");
    dict.Set("classname", "light");
    SetPairsFrom(dict, args, 2);
    dict.Set("name", FreeEntityName("light_%d").c_str());
    gameLocal.SpawnEntityDef(dict);
    gameLocal.Printf("Created new point light\n");
}

void PopLight_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    zkLight* last = nullptr;
    int lastSpawnNumber = -1;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        // The list is searched for the highest spawn number, which belongs to the light spawned
        // last, whatever its place in the list. Bound lights are left out, as they hang on another
        // entity.
        const int spawnNumber = HandleSpawnCount(gameLocal.HandleOf(ent));
        if (ent->IsType(zkLight::Type) && !ent->IsBound() && spawnNumber > lastSpawnNumber) {
            last = static_cast<zkLight*>(ent);
            lastSpawnNumber = spawnNumber;
        }
    }
    if (last == nullptr) {
        gameLocal.Printf("No lights to clear.\n");
        return;
    }
    if (args.Argc() >= 2) {
        // Any extra word also takes the light out of the loaded map. This comes before the delete,
        // because the map record is found by the entity's name.
        RemoveMapEntityOf(last);
    }
    gameLocal.Printf("Removing light %i\n", last->GetLightHandle());
    delete last;
}

void ClearLights_f(const zkCmdArgs& args) {
    gameLocal.Printf("Clearing all lights.\n");
    zkEntity* next = nullptr;
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = next) {
        // Read before the entity may be deleted, since its list node goes with it.
        next = ent->spawnedNode.Next();
        if (!ent->IsType(zkLight::Type)) {
            continue;
        }
        const zkMapFile* map = args.Argc() >= 2 ? gameLocal.GetLevelMap() : nullptr;
        // With an extra word, a light found in the loaded map is removed from both map and game,
        // even if bound. Other lights go only when unbound, which is also the rule without the
        // extra word.
        if (map != nullptr && map->FindEntity(ent->GetName()) != nullptr) {
            RemoveMapEntityOf(ent);
            delete ent;
        } else if (!ent->IsBound()) {
            delete ent;
        }
    }
}

void NextGUI_f(const zkCmdArgs& args) {
    zkPlayer* player = GuardedPlayer(true);
    if (player == nullptr) {
        return;
    }
    if (args.Argc() > 1) {
        gameLocal.Printf("usage: nextgui\n");
        return;
    }
    zkEntity* ent = gameLocal.EntityForHandle(gameLocal.lastGuiEntity);
    // Moves on when the remembered entity is gone or its surfaces have all been shown. With two
    // surfaces, two calls show 0 and 1, and the third finds 2 <= 2 and looks for the next entity.
    // One without surfaces is left in the same way on the next call, so the tour does not stick
    // there.
    if (ent == nullptr || FindGuiSurfaces(ent).count <= gameLocal.lastGuiIndex) {
        ent = NextGuiEntity(ent);
        if (ent == nullptr) {
            // Clearing the handle makes the next call begin again at the head of the spawned list.
            gameLocal.lastGuiEntity = 0;
            gameLocal.lastGuiIndex = 0;
            gameLocal.Printf("No more gui entities. Starting over...\n");
            return;
        }
        gameLocal.lastGuiEntity = gameLocal.HandleOf(ent);
        gameLocal.lastGuiIndex = 0;
    }
    const GuiSurfaces found = FindGuiSurfaces(ent);
    if (found.count == 0) {
        gameLocal.Printf("Entity \"%s\" has gui properties but no gui surfaces.\n", ent->GetName());
        gameLocal.Printf("Entity \"%s\" has gui properties but no gui surfaces!\n", ent->GetName());
        return;
    }
    // The index is advanced before the geometry is checked, so a surface that cannot be used is
    // skipped by the next call.
    const int index = gameLocal.lastGuiIndex++;
    gameLocal.Printf("Teleporting to gui entity \"%s\", gui #%d.\n", ent->GetName(), index);
    const triSurface_t* geometry = found.surfaces[index]->geometry;
    if (geometry == nullptr || geometry->numIndexes < 3) {
        gameLocal.Printf("Entity \"%s\" has gui surface %d without geometry!\n", ent->GetName(), index);
        return;
    }
    PlaceInFrontOf(player, ent, *geometry);
}

void ReloadScript_f(const zkCmdArgs&) {
    // The map is shut down before the program is initialised again, so nothing in it still runs on
    // the old scripts. The error comes last because it leaves the command.
    gameLocal.MapShutdown();
    gameLocal.program.Init(zkGameLocal::MAIN_SCRIPT);
    gameLocal.Error("Exiting map to reload scripts");
}

void Script_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    // A loaded save brings back the console functions of the game it was made in.
    zkStr name;
    do {
        // The counter rises even when the name is taken. If it stands at 0 and functions 0 and 1
        // exist, this picks ConsoleFunction_2 and leaves the counter at 3.
        zkStr::FormatTo(name, "ConsoleFunction_%d", consoleFunctionCount++);
    } while (gameLocal.program.FindFunction(name.c_str()) != nullptr);
    zkStr source;
    zkStr::FormatTo(source, "void %s() {%s;}\n", name.c_str(), args.Args());
    if (!gameLocal.program.CompileSource(zkProgram::CONSOLE_FILE, source.c_str(), true)) {
        return;
    }
    const zkScriptFunction* func = gameLocal.program.FindFunction(name.c_str());
    if (func == nullptr) {
        return;
    }
    // The entities are handed to the program after the compile and before the thread starts, so
    // that entity names used in the new source have their values when it runs.
    for (zkEntity* ent = gameLocal.spawnedList.Next(); ent != nullptr; ent = ent->spawnedNode.Next()) {
        gameLocal.program.SetEntity(ent->GetName(), ent);
    }
    auto* thread = new zkThread(func);
    // The thread is deleted here only if Start returns true; otherwise it is left in existence.
    if (thread->Start()) {
        delete thread;
    }
}

// The program's function lookup leaves script events out; a name it does
// not know may still be one, which the console must not run.
const scriptFunction_t* ScriptEventNamed(const char* name) {
    // An empty name is not looked up. The function pointer below is read only after the definition
    // has proved to be a function.
    const zkVarDef* def = name[0] != '\0' ? gameLocal.program.FindDef(nullptr, name, &scriptNamespaceDef) : nullptr;
    if (def == nullptr || def->Kind() != KIND_FUNCTION || def->value.function == nullptr) {
        return nullptr;
    }
    return def->value.function->event != nullptr ? def->value.function : nullptr;
}

bool NamesFunctionOrEvent(const char* name) {
    return gameLocal.program.FindFunction(name) != nullptr || ScriptEventNamed(name) != nullptr;
}

void Call_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    const char* usage = "Usage: call <retKey> <script function name> <param1> <param2> ....\n";
    if (args.Argc() < 2 || args.Argv(2)[0] == '\0') {
        gameLocal.Printf("%s", usage);
        return;
    }
    const char* retKey = args.Argv(1);
    const char* functionName = args.Argv(2);
    if (!NamesFunctionOrEvent(functionName)) {
        gameLocal.Printf("Unknown function '%s'.\n", functionName);
        return;
    }
    // The binding takes its first word as the function when one has that name.
    const scriptFunction_t* event = ScriptEventNamed(NamesFunctionOrEvent(retKey) ? retKey : functionName);
    if (event != nullptr) {
        gameLocal.Printf("Can't call eventDefs (%s) from console\n", event->name.c_str());
        return;
    }
    zkList<zkStr> words;
    wqUtils::CollectArgs(args, words);
    wqFuncParmAccessor accessor;
    accessor.ParseFunction(words);
    zkDict returnValues;
    accessor.CallFunction(returnValues);
    // The first word also serves as the key under which the result is looked up; with an empty one
    // the call still runs but prints nothing.
    if (retKey[0] != '\0') {
        gameLocal.Printf("%s: %s\n", retKey, returnValues.GetString(retKey));
    }
}

void DisasmScript_f(const zkCmdArgs&) { gameLocal.program.WriteDisassembly(); }

void ReloadAnims_f(const zkCmdArgs&) {
    if (!AnimToolAllowed()) {
        return;
    }
    animManager.ReloadAnims();
}

void ExportModels_f(const zkCmdArgs& args) {
    if (AnimToolAllowed()) {
        ExportModels(args);
    }
}

void ReexportModels_f(const zkCmdArgs& args) {
    if (!AnimToolAllowed()) {
        return;
    }
    // The flag is static and would affect later exports too, so it is raised only around this one.
    // ExportModels also returns here when no file was named, so the flag is lowered in that case
    // as well.
    zkExportJob::exportForced = true;
    ExportModels(args);
    zkExportJob::exportForced = false;
}

void TestSave_f(const zkCmdArgs&) {
    zkFile* file = fileSystem->OpenFileWrite("test.sav", "fs_savepath");
    if (file == nullptr) {
        return;
    }
    // The file is opened here and closed here; WriteSaveGame only fills it. If it cannot be
    // opened, the command ends without a message.
    gameLocal.WriteSaveGame(file);
    fileSystem->CloseFile(file);
}

void GameError_f(const zkCmdArgs&) { gameLocal.Error("game error"); }

void Debug_f(const zkCmdArgs& args) {
    if (!gameLocal.CheatsOk(true)) {
        return;
    }
    if (args.Argc() < 2) {
        gameLocal.Printf("Usage: Debug <EntityName>\n");
        g_debugger.SetInteger(0);
    }
}

void DebugPointer_f(const zkCmdArgs&) { gameLocal.CheatsOk(true); }

void Assert_f(const zkCmdArgs&) {}
