// Player inventories per frame, against the same work on records built from
// std::unordered_map (ammunition counts keyed by type, items as maps of
// key to value, saved into a std::string):
//  - 32 inventories each frame take an inventory item (a copy of a four-key
//    dictionary) with its pickup notice, look an item up by name, ask and
//    use ammunition of every one of the 16 types, drop the oldest item once
//    eight are carried, and write their record and read it back into a
//    second inventory.
// Both sides keep the same items and counts; the check before the timing
// compares their answers. Prints the medians in microseconds per frame and
// our time over theirs.

#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "bench/support/BenchSupport.h"
#include "game/gamesys/SaveGame.h"
#include "game/specific/player/GameInventory.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/GameFakes.h"

namespace {

// Runs the same inventory workload through wqInventory and through a model made of standard
// containers, and times both. OurFrame and MapFrame perform matching steps for every player and
// add their answers into one running total. Before any timing, main plays all frames on both sides
// and stops the program if the totals differ, so a step changed on one side needs its counterpart
// on the other. FillOurs and FillTheirs must run before the frames, since they set the ammunition
// counts that the frames use up.
constexpr int PLAYERS = 32;
constexpr int FRAMES = 64;
// Tested after the new item is added, so an inventory briefly holds nine and is back to eight
// before it is saved.
constexpr int MAX_CARRIED = 8;
constexpr int AMMO_TYPES = zkInventory::MAX_AMMO_TYPES;
const char* const ITEM_NAMES[] = {"key_red", "key_blue", "cell", "gem", "map", "badge", "lens", "disk"};
constexpr int NUM_ITEM_NAMES = static_cast<int>(sizeof(ITEM_NAMES) / sizeof(ITEM_NAMES[0]));

// The names repeat every eight items while inv_charge keeps counting: n = 9 gives key_blue with
// charge 9.
zkDict ItemArgs(int n) {
    zkDict item;
    item.Set("inv_name", ITEM_NAMES[n % NUM_ITEM_NAMES]);
    item.Set("inv_icon", "guis/items/icon");
    item.Set("classname", "item_pickup");
    item.Set("inv_charge", FormatTemp("%d", n));
    return item;
}

// ---- ours ----

struct OurPlayers {
    wqInventory inventories[PLAYERS];
    // One target serves all players in turn, so it has to be emptied before each restore.
    wqInventory restored;
};

long long OurFrame(OurPlayers& players, const zkDict& item, int frame) {
    long long shots = 0;
    for (wqInventory& inventory : players.inventories) {
        inventory.items.Append(new zkDict(item));
        inventory.AddPickupName(item.GetString("inv_name"), item.GetString("inv_icon"), false);
        // The name asked for is that of the item just added, since both come from the frame number
        // modulo eight; the lookup therefore has something to find in every frame.
        shots += inventory.FindInventoryItem(ITEM_NAMES[frame % NUM_ITEM_NAMES]) != nullptr ? 1 : 0;
        for (int type = 0; type < AMMO_TYPES; type++) {
            // The number itself is added, not just a yes or no, so the total also reflects how
            // much ammunition is left.
            shots += inventory.HasAmmo(type, 2);
            shots += inventory.UseAmmo(type, 1) ? 1 : 0;
        }
        if (inventory.items.Num() > MAX_CARRIED) {
            inventory.RemoveInventoryItem(inventory.items[0]);
            // The oldest notice leaves with the oldest item, which keeps the saved record from
            // growing frame by frame.
            inventory.pickupItemNames.RemoveIndex(0);
        }
        zkFile_Memory file("inventory");
        {
            // The inner scope closes and destroys the writer before the file's data and length are
            // read below.
            zkSaveGame savefile(&file);
            inventory.Save(&savefile);
            savefile.Close();
        }
        // The reader works from the bytes of file, which lives until the end of this loop pass and
        // so outlasts it.
        zkFile_Memory in("inventory", file.GetDataPtr(), file.Length());
        zkRestoreGame restore(&in);
        players.restored.Clear();
        players.restored.Restore(&restore);
        shots += players.restored.items.Num();
    }
    return shots;
}

// ---- theirs ----

struct MapInventory {
    std::unordered_map<int, int> ammo;
    std::vector<std::unordered_map<std::string, std::string>> items;
    std::vector<std::string> notices;
};

bool SameNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Gives how many whole uses of amount the count covers, or -1 for type 0, a zero amount or a
// negative (unlimited) count. A count of 7 with amount 2 gives 3; a count below amount gives 0.
// The amount test also guards the division. The type must already have an entry, as at() throws
// otherwise.
int MapHasAmmo(const MapInventory& inventory, int type, int amount) {
    const int count = inventory.ammo.at(type);
    if (type == 0 || amount == 0 || count < 0) {
        return -1;
    }
    return count / amount;
}

// Writes the length as a raw int, then the characters without a terminator: "cell" takes
// sizeof(int) + 4 bytes. The byte order is the machine's own, which suffices because the same
// process reads it back.
void PutText(std::string& out, const std::string& text) {
    const int length = static_cast<int>(text.size());
    out.append(reinterpret_cast<const char*>(&length), sizeof(length));
    out += text;
}

// Expects at to stand on a length written by PutText and leaves it just past the text, ready for
// the next field. The length is copied out with memcpy because it may lie at an unaligned offset.
std::string TakeText(const std::string& in, size_t& at) {
    int length = 0;
    std::memcpy(&length, in.data() + at, sizeof(length));
    at += sizeof(length);
    std::string text = in.substr(at, length);
    at += length;
    return text;
}

// The record holds the ammunition counts by type, then the items, each as a pair count with its
// keys and values, then the notices. MapRestore reads in exactly this order, so the two must
// change together. The order of pairs within an item is the map's own and does not matter, since
// they are restored by key.
std::string MapSave(const MapInventory& inventory) {
    std::string out;
    for (int type = 0; type < AMMO_TYPES; type++) {
        const int count = inventory.ammo.at(type);
        out.append(reinterpret_cast<const char*>(&count), sizeof(count));
    }
    const int numItems = static_cast<int>(inventory.items.size());
    out.append(reinterpret_cast<const char*>(&numItems), sizeof(numItems));
    for (const auto& item : inventory.items) {
        const int numPairs = static_cast<int>(item.size());
        out.append(reinterpret_cast<const char*>(&numPairs), sizeof(numPairs));
        for (const auto& [key, value] : item) {
            PutText(out, key);
            PutText(out, value);
        }
    }
    const int numNotices = static_cast<int>(inventory.notices.size());
    out.append(reinterpret_cast<const char*>(&numNotices), sizeof(numNotices));
    for (const std::string& notice : inventory.notices) {
        PutText(out, notice);
    }
    return out;
}

void MapRestore(const std::string& in, MapInventory& inventory) {
    size_t at = 0;
    auto takeInt = [&in, &at] {
        int value = 0;
        std::memcpy(&value, in.data() + at, sizeof(value));
        at += sizeof(value);
        return value;
    };
    // Drops what the previous player's record left in the shared target.
    inventory = MapInventory{};
    for (int type = 0; type < AMMO_TYPES; type++) {
        inventory.ammo[type] = takeInt();
    }
    const int numItems = takeInt();
    for (int i = 0; i < numItems; i++) {
        auto& item = inventory.items.emplace_back();
        const int numPairs = takeInt();
        for (int p = 0; p < numPairs; p++) {
            // The key is read in its own statement. With both reads in one assignment, C++17
            // evaluates the right side first and would take the key's text as the value.
            std::string key = TakeText(in, at);
            item[key] = TakeText(in, at);
        }
    }
    const int numNotices = takeInt();
    for (int i = 0; i < numNotices; i++) {
        inventory.notices.push_back(TakeText(in, at));
    }
}

struct MapPlayers {
    MapInventory inventories[PLAYERS];
    MapInventory restored;
};

long long MapFrame(MapPlayers& players, const std::unordered_map<std::string, std::string>& item, int frame) {
    long long shots = 0;
    for (MapInventory& inventory : players.inventories) {
        inventory.items.push_back(item);
        inventory.notices.push_back(item.at("inv_name"));
        const char* wanted = ITEM_NAMES[frame % NUM_ITEM_NAMES];
        // Stops at the first match, so a name counts once even when two items carry it. In frame 3
        // the match is the fourth and last item; from frame 8 on it is the oldest, which shares
        // its name with the newcomer.
        for (const auto& carried : inventory.items) {
            const auto name = carried.find("inv_name");
            if (name != carried.end() && SameNoCase(name->second, wanted)) {
                shots++;
                break;
            }
        }
        for (int type = 0; type < AMMO_TYPES; type++) {
            shots += MapHasAmmo(inventory, type, 2);
            // Both -1 and a positive answer allow the use; only 0 refuses it. Type 1 starts with
            // 7, so frames 0 to 6 succeed and frame 7 is the first refusal.
            if (MapHasAmmo(inventory, type, 1) != 0) {
                int& count = inventory.ammo[type];
                // A negative count stays as it is, which keeps type 5 unlimited at -1. Type 0 goes
                // from 0 to -1 on its first use, without effect on its answers, because MapHasAmmo
                // tests the type first.
                count -= count >= 0 ? 1 : 0;
                shots++;
            }
        }
        if (static_cast<int>(inventory.items.size()) > MAX_CARRIED) {
            inventory.items.erase(inventory.items.begin());
            inventory.notices.erase(inventory.notices.begin());
        }
        MapRestore(MapSave(inventory), players.restored);
        shots += static_cast<long long>(players.restored.items.size());
    }
    return shots;
}

// Counts that run out during the frames, one unlimited type and type 0.
int StartingCount(int type) { return type == 5 ? -1 : type * 7; }

// Clears the items and notices as well as resetting the counts, so each pass starts from the same
// state and not with the eight items and spent ammunition of the last one.
void FillOurs(OurPlayers& players) {
    for (wqInventory& inventory : players.inventories) {
        inventory.Clear();
        for (int type = 0; type < AMMO_TYPES; type++) {
            inventory.ammo[type] = StartingCount(type);
        }
    }
}

void FillTheirs(MapPlayers& players) {
    for (MapInventory& inventory : players.inventories) {
        inventory = MapInventory{};
        for (int type = 0; type < AMMO_TYPES; type++) {
            inventory.ammo[type] = StartingCount(type);
        }
    }
}

// Copies the pairs of the same dictionary that our side receives, so both sides carry identical
// keys and values.
std::unordered_map<std::string, std::string> MapItem(const zkDict& item) {
    std::unordered_map<std::string, std::string> out;
    for (int i = 0; i < item.GetNumPairs(); i++) {
        out[item.GetPair(i)->GetKey()] = item.GetPair(i)->GetValue();
    }
    return out;
}

long long RunOurs(OurPlayers& players) {
    long long shots = 0;
    for (int frame = 0; frame < FRAMES; frame++) {
        shots += OurFrame(players, ItemArgs(frame), frame);
    }
    return shots;
}

// The converted item is built once per frame and shared by all players; MapFrame copies it into
// each inventory.
long long RunTheirs(MapPlayers& players) {
    long long shots = 0;
    for (int frame = 0; frame < FRAMES; frame++) {
        shots += MapFrame(players, MapItem(ItemArgs(frame)), frame);
    }
    return shots;
}

void BM_OurInventories(benchmark::State& state) {
    auto players = std::make_unique<OurPlayers>();
    for (auto _ : state) {
        // The refill stays outside the measured time. One iteration then covers all 64 frames,
        // which is why the report divides by FRAMES.
        state.PauseTiming();
        FillOurs(*players);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunOurs(*players));
    }
}

void BM_MapInventories(benchmark::State& state) {
    auto players = std::make_unique<MapPlayers>();
    for (auto _ : state) {
        state.PauseTiming();
        FillTheirs(*players);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RunTheirs(*players));
    }
}

}  // namespace

BENCHMARK(BM_OurInventories)->Apply(MediansOfRepetitions);
BENCHMARK(BM_MapInventories)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    // The inventory asks the game's definitions for the ammunition table; the
    // game tests' doubles answer, with no table, so type 0 is "no ammunition"
    // on both sides.
    FakeCmdSystem commands;
    FakeDeclManager decls;
    FakeCollisionModelManager collision;
    // Only the addresses are passed; the doubles are locals of main and so exist until
    // RunBenchmarks has returned.
    BindGameToTestHost(&commands, &decls, &collision);
    return RunBenchmarks(
        argc, argv,
        [] {
            // These players belong to the check alone and are freed before timing; each benchmark
            // makes its own.
            auto ours = std::make_unique<OurPlayers>();
            auto theirs = std::make_unique<MapPlayers>();
            FillOurs(*ours);
            FillTheirs(*theirs);
            const long long a = RunOurs(*ours);
            const long long b = RunTheirs(*theirs);
            if (a != b) {
                std::printf("the two inventories disagree: %lld against %lld\n", a, b);
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            for (const char* name : {"BM_OurInventories", "BM_MapInventories"}) {
                // From nanoseconds per iteration to microseconds per frame: 6,400,000 ns / 64 /
                // 1000 = 100 us, for all 32 inventories together.
                std::printf("  %-30s %10.2f us per frame\n", name,
                            times.Time(name) / FRAMES / NANOSECONDS_PER_MICROSECOND);
            }
            // A ratio below 1 means that wqInventory took less time.
            times.PrintRatio("ours / unordered_map records", "BM_OurInventories", "BM_MapInventories");
        });
}
