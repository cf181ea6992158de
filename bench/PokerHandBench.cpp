// Video poker hands ranked by the poker console's rules: a million five-card
// hands dealt from shuffled decks are counted into a poker hand, ranked by
// the pay table and given their payout factor. No packaged library does this
// job (none of the installed packages ranks poker hands), so the time is
// printed in nanoseconds per hand for tracking.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "baselib/math/Random.h"
#include "bench/support/BenchSupport.h"
#include "game/specific/minigames/PokerTable.h"

namespace {

constexpr int HAND_COUNT = 1000000;
constexpr int HAND_SIZE = 5;
constexpr int FULL_DECK = 52;

// Five distinct cards per hand, drawn from a repeatable generator.
const std::vector<wqCard>& Hands() {
    static const std::vector<wqCard> hands = [] {
        std::vector<wqCard> cards;
        cards.reserve(static_cast<size_t>(HAND_COUNT) * HAND_SIZE);
        zkRandom random(2026);
        for (int hand = 0; hand < HAND_COUNT; hand++) {
            int deck[FULL_DECK];
            for (int i = 0; i < FULL_DECK; i++) {
                deck[i] = i;
            }
            for (int i = 0; i < HAND_SIZE; i++) {
                const int pick = i + random.RandomInt() % (FULL_DECK - i);
                std::swap(deck[i], deck[pick]);
                cards.push_back(wqCard{deck[i] / wqCard::SUIT_COUNT, deck[i] % wqCard::SUIT_COUNT});
            }
        }
        return cards;
    }();
    return hands;
}

void BM_RankPokerHands(benchmark::State& state) {
    const std::vector<wqCard>& cards = Hands();
    wqPokerHand hand;
    long long paid = 0;
    int ranks[wqPokerTable::RANK_NOTHING + 1] = {};
    for (auto _ : state) {
        paid = 0;
        for (int n = 0; n <= wqPokerTable::RANK_NOTHING; n++) {
            ranks[n] = 0;
        }
        for (int h = 0; h < HAND_COUNT; h++) {
            hand.Clear();
            for (int i = 0; i < HAND_SIZE; i++) {
                hand.AddCard(cards[static_cast<size_t>(h) * HAND_SIZE + i]);
            }
            const int rank = wqPokerTable::RankHand(hand);
            ranks[rank]++;
            paid += wqPokerTable::PayoutFactor(hand, rank);
        }
        benchmark::DoNotOptimize(paid);
    }
    // About 42% of random hands hold one pair and 50% nothing.
    if (ranks[8] < HAND_COUNT / 3 || ranks[wqPokerTable::RANK_NOTHING] < HAND_COUNT / 3 || paid <= 0) {
        state.SkipWithError("the ranks of random hands are off");
    }
    state.SetItemsProcessed(state.iterations() * HAND_COUNT);
}

}  // namespace

BENCHMARK(BM_RankPokerHands)->Unit(benchmark::kMillisecond)->Apply(MediansOfRepetitions);

int main(int argc, char** argv) {
    return RunBenchmarks(argc, argv, [] { Hands(); },
                         [](const zkBenchTimes& times) {
                             std::printf("  %-40s %10.1f ns per hand (no packaged library does this job)\n",
                                         "BM_RankPokerHands", times.Time("BM_RankPokerHands") * 1.0e6 / HAND_COUNT);
                         });
}
