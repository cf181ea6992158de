// Game save streams: the input is the game's part of a save file as another
// player's save might hold it: build number, object list, queued events, then
// each object's state, read by classes that use every reader of the stream.
// Whatever it holds, reading ends in the restored objects or in a refusal,
// and either way every object the reader created can be deleted exactly once.
//
// Input: the stream's bytes.

#define FUZZ_OWN_START

#include <climits>
#include <cstdint>

#include "baselib/containers/Dict.h"
#include "baselib/file/File_Memory.h"
#include "baselib/geometry/TraceModel.h"
#include "baselib/geometry/Winding.h"
#include "framework/TraceResult.h"
#include "framework/input/UsercmdGen.h"
#include "game/GameLocal.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/gamesys/SaveGame.h"
#include "game/entity/Entity.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/game/GameBinding.h"

namespace {

const zkEventDef EV_FuzzEvery("fuzzEvery", "dfvseE");
const zkEventDef EV_FuzzTrace("fuzzTrace", "t");

// Reads one of everything the stream offers.
class FuzzNode : public zkClass {
    ZK_CLASS_PROTOTYPE(FuzzNode)
public:
    void Restore(zkRestoreGame* savefile) {
        int number = 0;
        zkStr text;
        zkDict dict;
        zkList<zkStr> strings;
        zkFixedWinding winding;
        const zkEventDef* evdef = nullptr;
        FuzzNode* peer = nullptr;
        zkEntity* ent = nullptr;
        traceResult_t trace{};
        zkTraceModel trm;
        userCommand_t cmd{};
        savefile->ReadInt(number);
        savefile->ReadString(text);
        savefile->ReadObject(peer);
        savefile->ReadObject(ent);
        savefile->ReadDict(&dict);
        savefile->ReadStringList(strings);
        savefile->ReadWinding(winding);
        savefile->ReadEventDef(evdef);
        savefile->ReadTrace(trace);
        savefile->ReadTraceModel(trm);
        savefile->ReadUsercmd(cmd);
        fuzz::FuzzCheck(winding.numPoints <= MAX_POINTS_ON_WINDING, "a fixed winding keeps its room");
        fuzz::FuzzCheck(trm.numVerts <= MAX_TRACEMODEL_VERTS && trm.numEdges <= MAX_TRACEMODEL_EDGES &&
                            trm.numPolys <= MAX_TRACEMODEL_POLYS,
                        "trace model counts within their slots");
    }
    void Event_Every(int, float, const zkVec3*, const char*, zkEntity*, zkEntity*) {}
    void Event_Trace(const traceResult_t*) {}
};

class FuzzActor : public zkEntity {
    ZK_CLASS_PROTOTYPE(FuzzActor)
};

}  // namespace

ZK_CLASS_DECLARATION(zkClass, FuzzNode)
    ZK_EVENT(EV_FuzzEvery, FuzzNode::Event_Every)
    ZK_EVENT(EV_FuzzTrace, FuzzNode::Event_Trace)
ZK_END_CLASS
ZK_CLASS_DECLARATION(zkEntity, FuzzActor)
ZK_END_CLASS

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Start();
    BindGameToTestHost();
    zkEvent::Init();
    zkClass::InitClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    gameLocal.time = 0;
    const int liveBefore = zkClass::GetLiveObjects();
    zkFile_Memory file("save", reinterpret_cast<const char*>(data), static_cast<int>(size));
    zkRestoreGame savefile(&file);
    fuzz::RunRefusable([&] {
        savefile.ReadBuildNumber();
        savefile.CreateObjects();
        zkEvent::Restore(&savefile);
        savefile.RestoreObjects();
    });
    savefile.DeleteObjects();
    fuzz::FuzzCheck(zkClass::GetLiveObjects() == liveBefore, "every created object deleted once");
    // Deleting the targets cancelled their events: nothing is left to run,
    // however late (a left-over event would reach a deleted object).
    gameLocal.time = INT_MAX;
    zkEvent::ServiceEvents();
    zkEvent::ClearEventList();
    return 0;
}
