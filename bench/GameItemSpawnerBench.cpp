// The item spawner's choice: reading the three parallel lists and the skip
// list of a spawner's keys, then the weighted draw with the skip and nearby
// rules, for 64 entries and for half as many. No packaged library does this
// job, so the figures are the time per choice and its growth when the lists
// are halved (the work is linear in the entries).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/BenchSupport.h"
#include "game/specific/items/ItemSpawner.h"

namespace {
// A spawner's keys with the entries; every entry's weapon is owned.
zkDict SpawnerKeys(int entries) {
    std::string weapons;
    std::string ammo;
    std::string items;
    std::string skips;
    for (int j = 0; j < entries; j++) {
        const char* comma = j > 0 ? "," : "";
        weapons += comma + std::string("weapon_") + std::to_string(j);
        ammo += comma + std::string("ammo_") + std::to_string(j);
        items += comma + std::string("pickup_") + std::to_string(j);
        skips += comma + std::to_string(0.25 + 0.75 * (j % 4) / 3.0);
    }
    zkDict keys;
    keys.Set("weaponNames", weapons.c_str());
    keys.Set("ammoTypes", ammo.c_str());
    keys.Set("itemNames", items.c_str());
    keys.Set("skipPercents", skips.c_str());
    return keys;
}

// One choice as the spawner makes it, the player's fills given by a fixed pattern.
zkStr Choose(const zkDict& keys, float draw) {
    zkList<zkStr> weapons;
    zkList<zkStr> items;
    zkList<zkStr> skips;
    wqItemChoice::SplitList(keys.GetString("weaponNames"), weapons);
    wqItemChoice::SplitList(keys.GetString("itemNames"), items);
    wqItemChoice::SplitList(keys.GetString("skipPercents"), skips);
    zkList<wqItemEntry> entries;
    for (int j = 0; j < weapons.Num(); j++) {
        wqItemEntry entry;
        entry.itemName = wqItemChoice::EntryAt(items, j);
        entry.owned = true;
        entry.fill = static_cast<float>(j % 5) / 5.0f;
        entry.skip = static_cast<float>(std::atof(wqItemChoice::EntryAt(skips, j)));
        entry.nearby = 1.0f + 0.25f * static_cast<float>(j % 3);
        entries.Append(entry);
    }
    return wqItemAutomatic::ChooseItem(entries, false, 0.5f, draw);
}

void BM_SpawnerChoice(benchmark::State& state) {
    const zkDict keys = SpawnerKeys(static_cast<int>(state.range(0)));
    float draw = 0.0f;
    for (auto _ : state) {
        draw = draw >= 0.99f ? 0.0f : draw + 0.013f;
        zkStr chosen = Choose(keys, draw);
        benchmark::DoNotOptimize(chosen);
    }
}

}  // namespace

BENCHMARK(BM_SpawnerChoice)->Arg(32)->Arg(64)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(
        argc, argv,
        [] {
            // Entry 1 has fill 0.2, nearby 1.25 and skip 0.5: 0.25 passes the 0.25 allowance; entry 0 is
            // empty and weighs 1, entry 1 weighs 0.75, entry 2 (fill 0.4 x 1.5) is skipped at skip 0.75.
            const zkDict keys = SpawnerKeys(3);
            if (Choose(keys, 0.0f) != "pickup_0" || Choose(keys, 0.99f) != "pickup_1") {
                std::printf("the spawner's choice is not the expected one\n");
                std::exit(1);
            }
        },
        [](const zkBenchTimes& times) {
            const double full = times.Time("BM_SpawnerChoice/64");
            const double half = times.Time("BM_SpawnerChoice/32");
            std::printf("  %-36s %10.3f us\n", "choice over 64 entries", full / NANOSECONDS_PER_MICROSECOND);
            std::printf("  %-36s %10.3f us\n", "choice over 32 entries", half / NANOSECONDS_PER_MICROSECOND);
            if (half > 0.0) {
                std::printf("  %-36s %10.2f\n", "64 entries / 32 entries", full / half);
            }
        });
}
