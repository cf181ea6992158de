// Queued events through a save: every argument letter, absolute fire times,
// targets and order survive; trace arguments keep their own stored form; and
// malformed event sections are refused without losing pool events.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "framework/TraceResult.h"
#include "game/gamesys/Class.h"
#include "game/gamesys/Event.h"
#include "game/entity/Entity.h"
#include "tests/game/save/SaveTestSupport.h"

using savetest::GameErrorOf;
using savetest::Log;

namespace {

// Posts events on small logging targets, saves them into a memory file, restores them and compares
// the log, or the raw bytes, with what is expected. Reading follows the order of writing: the
// object list, then the event section, then the objects' own state, which for a target is its
// label. Handlers append a line to the shared Log() starting with that label, so a line shows
// which target was reached and with what arguments. Other tests write the stream by hand, to pin
// its layout or to make the restore fail with an exact message.
const zkEventDef EV_SaveAll("saveAll", "dfvseE");
const zkEventDef EV_SaveTrace("saveTrace", "t");
const zkEventDef EV_SaveText("saveText", "s");

// A null entity becomes the word "null", so a handler can log it without dereferencing it.
std::string EntityName(const zkEntity* ent) {
    return ent != nullptr ? ent->name.c_str() : "null";
}

class SaveEventTarget : public zkClass {
    ZK_CLASS_PROTOTYPE(SaveEventTarget)
public:
    zkStr label;

    // The label is the target's whole saved state. Restore must read just what Save writes, or the
    // objects after it would be read from the wrong offset.
    void Save(zkSaveGame* savefile) const { savefile->WriteString(label.c_str()); }
    void Restore(zkRestoreGame* savefile) { savefile->ReadString(label); }

    void Event_All(int number, float fraction, const zkVec3* vec, const char* text, zkEntity* ent,
                   zkEntity* entOrNone) {
        Log().push_back(std::string(label.c_str()) + " all " + std::to_string(number) + " " +
                        std::to_string(fraction) + " " + std::to_string(vec->z) + " " + text + " " +
                        EntityName(ent) + " " + EntityName(entOrNone));
    }
    // A null trace is a valid argument here: posting 0 for the 't' letter arrives as a null
    // pointer and logs "trace null".
    void Event_Trace(const traceResult_t* trace) {
        Log().push_back(std::string(label.c_str()) + " trace " +
                        (trace != nullptr ? std::to_string(trace->fraction) + " " + std::to_string(trace->c.contactId) +
                                                " " + std::to_string(trace->c.contents)
                                          : "null"));
    }
    void Event_Text(const char* text) { Log().push_back(std::string(label.c_str()) + " text " + text); }
};

class SaveEventTest : public savetest::SaveTest {
protected:
    std::vector<zkEntity*> entities;

    // Each slot is cleared through ent->entityNumber before the entity is deleted, so
    // gameLocal.entities keeps no pointer to freed memory when the base teardown runs.
    void TearDown() override {
        for (zkEntity* ent : entities) {
            gameLocal.entities[ent->entityNumber] = nullptr;
            delete ent;
        }
        savetest::SaveTest::TearDown();
    }
    // Registers the entity by hand under a number the test picks, with a spawn count of its own.
    // The fixture owns it and deletes it in TearDown, so tests must not.
    zkEntity* SpawnEntity(int number, const char* name) {
        auto* ent = new zkEntity;
        ent->entityNumber = number;
        ent->name = name;
        gameLocal.entities[number] = ent;
        gameLocal.entitySpawnCounts[number] = gameLocal.spawnCounter++;
        entities.push_back(ent);
        return ent;
    }
    // The caller owns the returned target and deletes it.
    static SaveEventTarget* Target(const char* label) {
        auto* target = new SaveEventTarget;
        target->label = label;
        return target;
    }
    // A stream listing one SaveEventTarget, then what `events` writes.
    static std::string OneTargetStream(const std::function<void(zkSaveGame&)>& events) {
        return savetest::Written([&](zkSaveGame& f) {
            // A list of one name makes the target index 1; index 0 stands for no object.
            f.WriteInt(1);
            f.WriteString("SaveEventTarget");
            events(f);
        });
    }
};

TEST_F(SaveEventTest, QueuedEventsComeBackWithTheirTimesTargetsArgumentsAndOrder) {
    zkEntity* kept = SpawnEntity(40, "kept");
    SaveEventTarget* first = Target("first");
    SaveEventTarget* second = Target("second");
    // A starting time other than zero tells absolute times from delays: posted at 100, delays of
    // 20 and 50 fall due at 120 and 150.
    gameLocal.time = 100;
    const zkVec3 vec(1.0f, 2.0f, 3.5f);
    traceResult_t trace{};
    trace.fraction = 0.25f;
    trace.c.contactId = 9;
    trace.c.contents = 5;
    // The 'E' argument is wrapped by hand to carry D_EVENT_ENTITY_NULL, while the plain pointer
    // before it serves the 'e' letter.
    first->PostEventMS(&EV_SaveAll, 50, 7, 1.5f, vec, "words", kept,
                       zkEventArg(D_EVENT_ENTITY_NULL, reinterpret_cast<intptr_t>(kept)));
    // Two events share each due time, posted second then first for 120 and first then second for
    // 150. Ties must come back in posting order, whichever target they belong to.
    second->PostEventMS(&EV_SaveTrace, 20, &trace);
    first->PostEventMS(&EV_SaveTrace, 20, 0);
    second->PostEventMS(&EV_SaveText, 50, "late");

    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(first);
        savefile.AddObject(second);
        savefile.WriteObjectList();
        zkEvent::Save(&savefile);
        savefile.Close();
    }
    // The originals go before the restore, so the four lines expected below come from restored
    // events alone.
    delete first;
    delete second;
    file.MakeReadOnly();

    // The clock is moved back before restoring. Had delays been stored instead of times, the
    // events would be due at 20 and 50 and the check at 119 would find them already run.
    gameLocal.time = 0;
    zkRestoreGame in(&file);
    in.CreateObjects();
    zkEvent::Restore(&in);
    in.RestoreObjects();
    EXPECT_EQ(in.BytesLeft(), 0);

    // One millisecond before the earliest event, at 120.
    gameLocal.time = 119;
    zkEvent::ServiceEvents();
    EXPECT_TRUE(Log().empty());
    gameLocal.time = 150;
    zkEvent::ServiceEvents();
    EXPECT_EQ(Log(), (std::vector<std::string>{"second trace 0.250000 9 5", "first trace null",
                                               "first all 7 1.500000 3.500000 words kept kept", "second text late"}));
    in.DeleteObjects();
}

TEST_F(SaveEventTest, TraceArgumentsKeepTheirOwnStoredForm) {
    // The one-letter label makes the closing pass add just five bytes: a length of 1, then 0x74
    // for 't'.
    SaveEventTarget* target = Target("t");
    traceResult_t trace{};
    trace.fraction = 0.5f;
    trace.endpos = zkVec3(1, 2, 3);
    trace.endAxis = zkMat3(zkVec3(1, 0, 0), zkVec3(0, 1, 0), zkVec3(0, 0, 1));
    trace.c.type = CT_EDGE;
    trace.c.point = zkVec3(4, 5, 6);
    trace.c.normal = zkVec3(0, 0, 1);
    trace.c.dist = 6.0f;
    // The contents, feature and contact numbers differ from each other, so two fields written in
    // swapped order would change the bytes.
    trace.c.contents = 17;
    trace.c.modelFeature = 2;
    trace.c.trmFeature = 3;
    // Set to a value so that its absence from the expected bytes means something.
    trace.c.entityNum = 44;
    trace.c.contactId = 5;
    target->PostEventMS(&EV_SaveTrace, 0, &trace);

    zkFile_Memory file("save");
    {
        zkSaveGame savefile(&file);
        savefile.AddObject(target);
        zkEvent::Save(&savefile);
        savefile.Close();
    }
    delete target;
    // No object list is written in this test, so the file begins with the event count, followed by
    // the fire time, event name, class name, target index and data size.
    const std::string header = savetest::Written([](zkSaveGame& f) {
        f.WriteInt(1);
        f.WriteInt(0);
        f.WriteString("saveTrace");
        f.WriteString("SaveEventTarget");
        f.WriteInt(1);
        f.WriteInt(EVENT_TRACE_ARG_SIZE);
    });
    // Presence, the trace, then the contact with a material marker and its
    // contents twice, and no entity number.
    const std::string argument = savetest::Written([&](zkSaveGame& f) {
        f.WriteBool(true);
        f.WriteFloat(trace.fraction);
        f.WriteVec3(trace.endpos);
        f.WriteMat3(trace.endAxis);
        f.WriteInt(CT_EDGE);
        f.WriteVec3(trace.c.point);
        f.WriteVec3(trace.c.normal);
        f.WriteFloat(trace.c.dist);
        f.WriteInt(17);
        f.WriteInt(0);
        f.WriteInt(17);
        f.WriteInt(2);
        f.WriteInt(3);
        f.WriteInt(5);
    });
    const std::string saved = savetest::Contents(file);
    // An assertion rather than an expectation, because the next substr throws if the file is
    // shorter than the header.
    ASSERT_EQ(saved.substr(0, header.size()), header);
    EXPECT_EQ(savetest::Hex(saved.substr(header.size(), argument.size())), savetest::Hex(argument));
    // Then the closing pass: the target's own state.
    EXPECT_EQ(savetest::Hex(saved.substr(header.size() + argument.size())), "01 00 00 00 74");
    // The presence byte is dropped from the argument so that the two trace layouts are compared,
    // not merely their lengths.
    const std::string recordForm = savetest::Written([&](zkSaveGame& f) { f.WriteTrace(trace); });
    EXPECT_NE(recordForm, argument.substr(1));
}

TEST_F(SaveEventTest, ARestoredTextArgumentIsAlwaysTerminated) {
    const std::string bytes = OneTargetStream([](zkSaveGame& f) {
        f.WriteInt(1);
        f.WriteInt(0);
        f.WriteString("saveText");
        f.WriteString("SaveEventTarget");
        f.WriteInt(1);
        f.WriteInt(MAX_STRING_LEN);
        const std::string unterminated(MAX_STRING_LEN, 'x');
        // Raw bytes with no length prefix and no zero among them. The last one has to give way to
        // the terminator, so 128 stored characters come back as 127.
        f.Write(unterminated.data(), MAX_STRING_LEN);
        f.WriteString("");  // the target's label
    });
    zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
    zkRestoreGame in(&file);
    in.CreateObjects();
    zkEvent::Restore(&in);
    in.RestoreObjects();
    zkEvent::ServiceEvents();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], " text " + std::string(MAX_STRING_LEN - 1, 'x'));
    in.DeleteObjects();
}

struct BadSection {
    const char* what;
    std::function<void(zkSaveGame&)> write;
    const char* error;
};

// One event for the listed target: time, names, target index and data size.
void EventHeader(zkSaveGame& f, const char* name, const char* classname, int target, int size) {
    // Writes no argument bytes, so a case with a nonzero size must be refused before its arguments
    // are read, or supply them itself.
    f.WriteInt(1);
    f.WriteInt(0);
    f.WriteString(name);
    f.WriteString(classname);
    f.WriteInt(target);
    f.WriteInt(size);
}

TEST_F(SaveEventTest, MalformedEventSectionsAreRestoreErrorsThatKeepThePoolWhole) {
    // Each case departs from a good section in one respect, and the exact message shows which
    // check caught it. With one object listed, target 0 is none and target 2 is past the end.
    const std::vector<BadSection> cases = {
        {"negative count", [](zkSaveGame& f) { f.WriteInt(-1); }, "zkEvent::Restore: invalid event count"},
        {"count beyond the file", [](zkSaveGame& f) { f.WriteInt(1000); }, "zkEvent::Restore: invalid event count"},
        {"unknown event", [](zkSaveGame& f) { EventHeader(f, "nope", "SaveEventTarget", 1, 0); },
         "zkEvent::Restore: unknown event 'nope'"},
        {"unknown class", [](zkSaveGame& f) { EventHeader(f, "saveText", "nope", 1, MAX_STRING_LEN); },
         "zkEvent::Restore: unknown class 'nope' on event 'saveText'"},
        {"no target", [](zkSaveGame& f) { EventHeader(f, "saveText", "SaveEventTarget", 0, MAX_STRING_LEN); },
         "zkEvent::Restore: no target for event 'saveText'"},
        {"target index past the list",
         [](zkSaveGame& f) { EventHeader(f, "saveText", "SaveEventTarget", 2, MAX_STRING_LEN); },
         "zkRestoreGame::ReadObject: invalid object index"},
        {"other data size", [](zkSaveGame& f) { EventHeader(f, "saveText", "SaveEventTarget", 1, 4); },
         "zkEvent::Restore: arg size (128) doesn't match saved arg size(4) on event 'saveText'"},
        {"arguments cut short",
         [](zkSaveGame& f) {
             EventHeader(f, "saveText", "SaveEventTarget", 1, MAX_STRING_LEN);
             // A length and 13 characters make 17 bytes, well short of the 128 the header
             // promises.
             f.WriteString("not 128 bytes");
         },
         "zkRestoreGame: unexpected end of file"},
    };
    for (const BadSection& c : cases) {
        const std::string bytes = OneTargetStream(c.write);
        zkFile_Memory file("save", bytes.data(), static_cast<int>(bytes.size()));
        zkRestoreGame in(&file);
        // Counted before CreateObjects, so the later comparison requires the failed restore to
        // have deleted the listed target too; the test itself never calls DeleteObjects.
        const int liveBefore = zkClass::GetLiveObjects();
        in.CreateObjects();
        EXPECT_EQ(GameErrorOf([&] { zkEvent::Restore(&in); }), c.error) << c.what;
        EXPECT_EQ(zkClass::GetLiveObjects(), liveBefore) << c.what;
    }
    // Every pool event is free again: the whole pool can be posted.
    SaveEventTarget* target = Target("pool");
    // A single event lost by any case above would make the last post fail, at i equal to
    // MAX_EVENTS - 1.
    for (int i = 0; i < MAX_EVENTS; i++) {
        ASSERT_TRUE(target->PostEventMS(&EV_SaveText, 10, "x")) << i;
    }
    delete target;
}

}  // namespace

// Ties each event to its handler. A handler's parameters must follow the letters of its event's
// format in order, as "dfvseE" does for Event_All.
ZK_CLASS_DECLARATION(zkClass, SaveEventTarget)
    ZK_EVENT(EV_SaveAll, SaveEventTarget::Event_All)
    ZK_EVENT(EV_SaveTrace, SaveEventTarget::Event_Trace)
    ZK_EVENT(EV_SaveText, SaveEventTarget::Event_Text)
ZK_END_CLASS
