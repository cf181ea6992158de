#ifndef TESTS_GAME_SPECIFIC_WEAPONS_GUNSFIXTURE_H
#define TESTS_GAME_SPECIFIC_WEAPONS_GUNSFIXTURE_H

// The gun room of the game weapon tests with the game's own weapon kinds of
// tests/data/game/gameweapon/guns.def and the autocannon's script object.

#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "tests/game/specific/weapons/GameWeaponFixture.h"

namespace gameweapontest {

class GunsWorld : public GameWeaponWorld {
protected:
    void SetUp() override {
        GameWeaponWorld::SetUp();
        gunDecls.AddDefinitions(ReadTestData("game/gameweapon/guns.def"));
    }

    std::string MapScript() const override {
        return GameWeaponWorld::MapScript() + ReadTestData("game/gameweapon/guns.script");
    }

    // A weapon of the definition owned by the player, set up, with the posted set-up events run.
    template <class T>
    T* Owned(const char* defName, const char* name = "gun") {
        wqWeapon* gun = OwnedWeapon(defName, name);
        zkEvent::ServiceEvents();
        EXPECT_TRUE(gun->IsType(T::Type)) << defName;
        return static_cast<T*>(gun);
    }

    // Writes the source's snapshot and reads it into the destination; the reader must take every bit.
    static void CopySnapshot(const zkEntity* from, zkEntity* to) {
        std::vector<uint8_t> bytes(4096);
        zkBitMsg out;
        out.Init(bytes.data(), static_cast<int>(bytes.size()));
        zkBitMsgDelta writer;
        writer.InitWriting(nullptr, nullptr, &out);
        from->WriteToSnapshot(writer);
        const int written = out.GetNumBitsWritten();
        zkBitMsg in;
        in.Init(bytes.data(), static_cast<int>(bytes.size()));
        in.SetSize(out.GetSize());
        zkBitMsgDelta reader;
        reader.InitReading(nullptr, nullptr, &in);
        to->ReadFromSnapshot(reader);
        EXPECT_EQ(in.GetNumBitsRead(), written) << "the reader takes what the writer wrote";
    }

    zkEntity* SpawnAt(const char* defName, const zkVec3& origin, const char* name) {
        zkDict args;
        args.Set("classname", defName);
        args.Set("name", name);
        args.Set("origin", origin.ToString(2));
        zkEntity* ent = nullptr;
        EXPECT_TRUE(gameLocal.SpawnEntityDef(args, &ent)) << defName;
        return ent;
    }

    // The player carries the weapon.
    void Hold(wqWeapon* gun) { player->weapon = gameLocal.HandleOf(gun); }

    void RunFor(int ms) {
        const int end = gameLocal.time + ms;
        while (gameLocal.time < end) {
            gameLocal.time += 16;
            zkEvent::ServiceEvents();
        }
    }
};

}  // namespace gameweapontest

#endif
