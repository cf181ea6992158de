// The consoles map's tour: the player drives the simple vehicle, types on the
// keypad, and plays blackjack, video poker, the maze cabinet and the slot
// machine by looking at their screens and pressing attack; what each GUI
// shows is held to the games' rules.

#include <gtest/gtest.h>

#include <cctype>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/player/PlayerImpulses.h"
#include "tests/game/process/ConsoleScreens.h"
#include "tests/game/process/DataSetValues.h"
#include "tests/game/process/TourSchedule.h"

namespace gametours {

using datasetvalues::DefValue;

// The consoles by the north wall, each on the generated console model, its screen (48 x 36 units, the GUI's
// 640 x 480 once across it) facing south 8.25 units in front of the console's origin, from z 45 to 81.
using consolescreens::GUI_HEIGHT;
using consolescreens::GUI_WIDTH;
constexpr float CONSOLE_SCREEN_Y = consolescreens::SCREEN_Y;
constexpr float CONSOLE_SCREEN_HALF_WIDTH = consolescreens::SCREEN_WIDTH / 2.0f;
constexpr float CONSOLE_SCREEN_TOP = consolescreens::SCREEN_TOP;
constexpr float CONSOLE_SCREEN_HEIGHT = consolescreens::SCREEN_HEIGHT;
// Where the player stands once he has walked into a console: his box, 16 units to a side of his origin, against
// its case (8 units deep), his eyes 68 units over the floor.
constexpr float AT_CONSOLE_Y = 1440.0f - 8.0f - 16.0f;
constexpr float EYE_Z = 68.0f;
constexpr int SLOTS_START_CREDITS = 20;
// The stake once "BET UP" has raised it from 1.
constexpr int SLOTS_BET = 2;

std::pair<float, float> TurnToGuiPoint(int guiX, int guiY) {
    constexpr float degrees = 180.0f / 3.14159265f;
    const float right = (static_cast<float>(guiX) / GUI_WIDTH - 0.5f) * 2.0f * CONSOLE_SCREEN_HALF_WIDTH;
    const float down = EYE_Z - (CONSOLE_SCREEN_TOP - static_cast<float>(guiY) / GUI_HEIGHT * CONSOLE_SCREEN_HEIGHT);
    const float ahead = CONSOLE_SCREEN_Y - AT_CONSOLE_Y;
    return {-std::atan2(right, ahead) * degrees, std::atan2(down, std::hypot(right, ahead)) * degrees};
}

// Walks the player from 110 units south of the console north into it.
void WalkUpToConsole(Tour& t, float consoleX) {
    t.schedule.At(t.input.Tics() + 2, "setviewpos " + std::to_string(consoleX) + " 1330 70 90\n");
    t.input.Hold(5).Move(USERCMD_MOVE_MAX).Hold(60).Stop().Hold(10);
}

void PressGuiPoint(Input& input, std::pair<int, int> from, std::pair<int, int> to) {
    const auto [fromYaw, fromPitch] = TurnToGuiPoint(from.first, from.second);
    const auto [toYaw, toPitch] = TurnToGuiPoint(to.first, to.second);
    input.Turn(toYaw - fromYaw, toPitch - fromPitch, 10).Hold(5).Attack(true).Hold(4).Attack(false).Hold(6);
}

std::string GuiValue(const Checkpoints& c, const std::string& label, const std::string& name, const std::string& key) {
    const EntityState& state = At(c, label, name);
    const auto gui = state.guis.find(1);
    if (gui == state.guis.end() || gui->second.count(key) == 0) {
        return "";
    }
    return gui->second.at(key);
}

int GuiInt(const Checkpoints& c, const std::string& label, const std::string& name, const std::string& key) {
    const std::string value = GuiValue(c, label, name, key);
    return value.empty() ? -1 : std::stoi(value);
}

// The cards of a hand ("Player" or "Dealer") that the console's GUI shows at the checkpoint, in order, each its
// text and suit.
std::vector<std::pair<std::string, int>> ShownCards(const Checkpoints& c, const std::string& label,
                                                    const std::string& console, const std::string& hand) {
    std::vector<std::pair<std::string, int>> cards;
    for (int n = 1; GuiInt(c, label, console, hand + std::to_string(n) + "_Visible") == 1; n++) {
        const std::string card = hand + std::to_string(n);
        cards.emplace_back(GuiValue(c, label, console, card + "_Card"), GuiInt(c, label, console, card + "_Suit"));
    }
    return cards;
}

size_t DifferentCards(const std::vector<std::pair<std::string, int>>& cards) {
    return std::set<std::pair<std::string, int>>(cards.begin(), cards.end()).size();
}

// The rank of a card's text, 0 for a two up to 12 for an ace; -1 for no card.
int CardRank(const std::string& text) {
    const std::string ranks = "23456789TJQKA";
    const size_t at = ranks.find(text == "10" ? 'T' : (text.size() == 1 ? text[0] : '?'));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

// The best blackjack total of the cards: a face card counts 10, an ace 11 unless that busts the hand, then 1.
int BlackjackTotal(const std::vector<std::pair<std::string, int>>& cards) {
    int total = 0;
    int softAces = 0;
    for (const auto& [text, suit] : cards) {
        const int rank = CardRank(text);
        total += rank == 12 ? 11 : std::min(rank + 2, 10);
        softAces += rank == 12 ? 1 : 0;
    }
    for (; total > 21 && softAces > 0; softAces--) {
        total -= 10;
    }
    return total;
}

// The video poker pay table's row of five cards (0 a royal flush down to 9 nothing) and what it pays per credit
// staked: 1 for a pair, 2 for a pair of jacks or better.
std::pair<int, int> PokerRowAndPay(const std::vector<std::pair<std::string, int>>& cards) {
    std::map<int, int> counts;
    std::set<int> suits;
    for (const auto& [text, suit] : cards) {
        counts[CardRank(text)]++;
        suits.insert(suit);
    }
    const int low = counts.begin()->first;
    const int high = counts.rbegin()->first;
    const bool flush = suits.size() == 1;
    // The ace counts below the two: ace, two, three, four, five.
    const bool wheel =
        counts.size() == 5 && counts.count(12) != 0 && std::next(counts.rbegin())->first == 3 && low == 0;
    const bool straight = counts.size() == 5 && (high - low == 4 || wheel);
    int pairs = 0;
    int pairRank = -1;
    bool three = false;
    bool four = false;
    for (const auto& [rank, count] : counts) {
        four = four || count == 4;
        three = three || count == 3;
        if (count == 2) {
            pairs++;
            pairRank = pairRank < 0 ? rank : pairRank;
        }
    }
    const int pays[] = {5000, 1000, 100, 50, 20, 10, 5, 3, 1, 0};
    int row = 9;
    if (flush && straight && low >= 8) {
        row = 0;
    } else if (flush && straight) {
        row = 1;
    } else if (four) {
        row = 2;
    } else if (three && pairs > 0) {
        row = 3;
    } else if (flush) {
        row = 4;
    } else if (straight) {
        row = 5;
    } else if (three) {
        row = 6;
    } else if (pairs == 2) {
        row = 7;
    } else if (pairs == 1) {
        row = 8;
    }
    return {row, row == 8 && pairRank >= 9 ? 2 : pays[row]};
}

constexpr int TABLE_START_CREDITS = 20;
// The blackjack table's result for a natural 21, and what it pays per credit staked.
constexpr int BLACKJACK_RESULT = 4;
constexpr int NATURAL_PAYS = 2;
// The blackjack stake once "BET UP" has raised it from 1.
constexpr int BLACKJACK_BET = 2;

// The blackjack round: the stake raised from 1 to 2 by its button and nothing taken yet; two cards each dealt,
// the house's first face down and nothing paid yet; once the player stays the house has turned its cards and drawn
// to 17 (unless the deal was a natural 21, decided at once), and the result and the credits (per credit staked)
// follow the rules from the cards shown.
void ExpectBlackjackRound(const Checkpoints& c) {
    const std::string bj = "console_blackjack";
    EXPECT_NEAR(At(c, "at_blackjack", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the table";
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "credits"), TABLE_START_CREDITS);
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "bcandeal"), 1);
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "Player1_Visible"), 0) << "cards were dealt early";
    EXPECT_EQ(GuiInt(c, "at_blackjack", bj, "currentbet"), 1);
    EXPECT_EQ(GuiInt(c, "blackjack_bet_raised", bj, "currentbet"), BLACKJACK_BET)
        << "the blackjack table's BET UP did not raise the stake";
    EXPECT_EQ(GuiInt(c, "blackjack_bet_raised", bj, "credits"), TABLE_START_CREDITS) << "a stake taken before the deal";
    EXPECT_EQ(GuiInt(c, "blackjack_bet_raised", bj, "Player1_Visible"), 0) << "BET UP dealt the cards";
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "currentbet"), BLACKJACK_BET) << "the hand is not staked by the bet";
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "bcanincbet"), 0) << "the stake can change during the hand";
    const auto dealt = ShownCards(c, "blackjack_dealt", bj, "Player");
    ASSERT_EQ(dealt.size(), 2u) << "DEAL did not deal the player two cards";
    EXPECT_EQ(ShownCards(c, "blackjack_dealt", bj, "Dealer").size(), 2u);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "Dealer1_Flipped"), 0) << "the house's hole card is face up";
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "Dealer2_Flipped"), 1);
    const bool natural = BlackjackTotal(dealt) == 21;
    // A natural 21 is decided on the deal, before the house plays; any other deal waits for the player.
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "result"), natural ? BLACKJACK_RESULT : -1);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "credits"),
              TABLE_START_CREDITS + (natural ? NATURAL_PAYS * BLACKJACK_BET : 0))
        << (natural ? "the natural was not paid on the deal" : "credits taken before the end");
    // Two cards and credits for twice the stake: doubling is offered until the game is decided.
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "bcandouble"), natural ? 0 : 1);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "bcanstay"), natural ? 0 : 1);
    EXPECT_EQ(GuiInt(c, "blackjack_dealt", bj, "bcandeal"), natural ? 1 : 0);
    const auto player = ShownCards(c, "blackjack_stayed", bj, "Player");
    const auto house = ShownCards(c, "blackjack_stayed", bj, "Dealer");
    EXPECT_EQ(player, dealt) << "staying changed the player's cards";
    const int p = BlackjackTotal(player);
    const int h = BlackjackTotal(house);
    if (natural) {
        EXPECT_EQ(house, ShownCards(c, "blackjack_dealt", bj, "Dealer")) << "the house played against a natural";
    } else {
        for (size_t n = 1; n <= house.size(); n++) {
            EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "Dealer" + std::to_string(n) + "_Flipped"), 1) << n;
        }
        EXPECT_TRUE(h >= 17 || house.size() == 5) << "the house stood on " << h;
        EXPECT_TRUE(house.size() == 2 || BlackjackTotal({house.begin(), house.end() - 1}) < 17)
            << "the house drew on 17 or more";
    }
    int result = 1;
    int won = 0;
    if (p > 21) {
        result = 0, won = -1;
    } else if (h > 21) {
        result = 2, won = 1;
    } else if (natural) {
        result = BLACKJACK_RESULT, won = NATURAL_PAYS;
    } else if (h > p) {
        result = 3, won = -1;
    } else if (h < p) {
        result = 2, won = 1;
    }
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "result"), result) << "player " << p << ", house " << h;
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "creditswon"), won * BLACKJACK_BET)
        << "the hand staked by " << BLACKJACK_BET << " paid wrongly";
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "credits"), TABLE_START_CREDITS + won * BLACKJACK_BET)
        << "the credits after the game are not the credits before and what it won";
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "bcandeal"), 1) << "no new game is offered";
    EXPECT_EQ(GuiInt(c, "blackjack_stayed", bj, "bcanstay"), 0);
    EXPECT_EQ(GuiValue(c, "end", bj, "credits"), GuiValue(c, "blackjack_stayed", bj, "credits"));
}

// The video poker round: the stake raised from 1 to 2 by its button, taken at the deal, and five different cards
// dealt, all marked; the two pressed kept; after the draw they are still there beside three others, and the rank
// and the pay (per credit staked) follow the pay table.
void ExpectPokerRound(const Checkpoints& c) {
    const std::string pk = "console_poker";
    constexpr int POKER_BET = 2;
    EXPECT_NEAR(At(c, "at_poker", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the poker";
    EXPECT_EQ(GuiInt(c, "at_poker", pk, "credits"), TABLE_START_CREDITS);
    EXPECT_EQ(GuiInt(c, "at_poker", pk, "Player1_Visible"), 0) << "cards were dealt early";
    EXPECT_EQ(GuiInt(c, "at_poker", pk, "currentbet"), 1);
    EXPECT_EQ(GuiInt(c, "poker_bet_raised", pk, "currentbet"), POKER_BET) << "BET UP did not raise the stake";
    EXPECT_EQ(GuiInt(c, "poker_bet_raised", pk, "credits"), TABLE_START_CREDITS) << "a stake taken before the deal";
    const auto dealt = ShownCards(c, "poker_dealt", pk, "Player");
    ASSERT_EQ(dealt.size(), 5u) << "DEAL did not deal five cards";
    EXPECT_EQ(DifferentCards(dealt), 5u) << "a card dealt twice";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "credits"), TABLE_START_CREDITS - POKER_BET) << "the stake was not taken";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "bcanincbet"), 0) << "the stake can change during the hand";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "hand"), PokerRowAndPay(dealt).first) << "the dealt hand's rank";
    EXPECT_EQ(GuiInt(c, "poker_dealt", pk, "bcandraw"), 1);
    for (int n = 1; n <= 5; n++) {
        const std::string mark = "Player" + std::to_string(n) + "_Marked";
        EXPECT_EQ(GuiInt(c, "poker_dealt", pk, mark), 1) << mark;
        EXPECT_EQ(GuiInt(c, "poker_kept", pk, mark), n <= 2 ? 0 : 1) << mark << ": the press on the card";
    }
    const auto drawn = ShownCards(c, "poker_drawn", pk, "Player");
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], dealt[0]) << "a kept card was replaced";
    EXPECT_EQ(drawn[1], dealt[1]) << "a kept card was replaced";
    EXPECT_EQ(DifferentCards(drawn), 5u) << "a card drawn twice";
    const auto [row, pay] = PokerRowAndPay(drawn);
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "hand"), row);
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "creditswon"), pay * POKER_BET)
        << "the hand of row " << row << " paid wrongly";
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "credits"), TABLE_START_CREDITS - POKER_BET + pay * POKER_BET)
        << "the credits after the hand are not the credits before less the stake and with the win";
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "bcandeal"), 1) << "no new hand is offered";
    EXPECT_EQ(GuiInt(c, "poker_drawn", pk, "bcandraw"), 0);
    EXPECT_EQ(GuiValue(c, "end", pk, "credits"), GuiValue(c, "poker_drawn", pk, "credits"));
}

// The maze cabinet's round: a coin starts a game of three lives at level 1; set running east and steered north on
// the way, the piece ate the row's pellets and the column's up to the top row, and nothing else (a point each);
// steered east it ate the top row's to the last, which ends the level with its bonus, and the next level brings the
// pellets back. No monster left its pen, so no life was lost; the player himself stood at the cabinet throughout.
void ExpectArcadeRound(const Checkpoints& c) {
    const std::string arcade = "console_arcade";
    constexpr int PELLETS = 22;
    constexpr int LEVEL_BONUS = 2000;
    constexpr int CELL = 20;
    EXPECT_NEAR(At(c, "at_arcade", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the cabinet";
    EXPECT_EQ(GuiInt(c, "at_arcade", arcade, "gameover"), 1) << "a game ran before the coin";
    EXPECT_EQ(GuiInt(c, "arcade_started", arcade, "gameover"), 0) << "INSERT COIN did not start a game";
    EXPECT_EQ(GuiInt(c, "arcade_started", arcade, "score"), 0);
    EXPECT_EQ(GuiInt(c, "arcade_started", arcade, "level"), 1);
    // The pellets eaten by the first checkpoint: along row 10 up to column 9, and up column 9.
    const auto eatenGoingNorth = [](int x, int y) { return (y == 10 && x <= 9) || x == 9; };
    int eaten = 0;
    for (int n = 1; n <= PELLETS; n++) {
        const std::string pellet = "pellet" + std::to_string(n);
        const int x = GuiInt(c, "arcade_north", arcade, pellet + "_x") / CELL;
        const int y = GuiInt(c, "arcade_north", arcade, pellet + "_y") / CELL;
        EXPECT_EQ(GuiInt(c, "arcade_north", arcade, pellet + "_vis"), eatenGoingNorth(x, y) ? 0 : 1)
            << pellet << " at " << x << " " << y;
        eaten += eatenGoingNorth(x, y) ? 1 : 0;
        EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, pellet + "_vis"), 0) << pellet << " was left";
        EXPECT_EQ(GuiInt(c, "arcade_next_level", arcade, pellet + "_vis"), 1) << pellet << " did not come back";
    }
    EXPECT_EQ(eaten, 14);
    EXPECT_EQ(GuiInt(c, "arcade_north", arcade, "score"), eaten) << "a pellet is worth a point";
    // Steered north in the middle of the row, the piece ran on east: there was no way north there.
    const int steeredAt = GuiInt(c, "arcade_steered_north", arcade, "player_x");
    EXPECT_GT(steeredAt, 1 * CELL) << "the right key did not set the piece running";
    EXPECT_LT(steeredAt, 8 * CELL) << "the piece came to the corner before it was steered north";
    EXPECT_EQ(GuiInt(c, "arcade_steered_north", arcade, "player_y"), 10 * CELL);
    EXPECT_EQ(GuiInt(c, "arcade_north", arcade, "player_x"), 9 * CELL) << "the piece did not turn north";
    EXPECT_EQ(GuiInt(c, "arcade_north", arcade, "player_y"), 4 * CELL);
    // The screen shows the piece where its last step began: the cleared maze stopped the game there.
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "player_x"), 16 * CELL) << "the piece did not run east";
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "player_y"), 4 * CELL);
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "score"), PELLETS + LEVEL_BONUS);
    EXPECT_EQ(GuiInt(c, "arcade_cleared", arcade, "level"), 1);
    EXPECT_EQ(GuiInt(c, "arcade_next_level", arcade, "level"), 2) << "the cleared maze did not lead to the next";
    EXPECT_EQ(GuiInt(c, "arcade_next_level", arcade, "score"), PELLETS + LEVEL_BONUS);
    for (const char* label : {"arcade_started", "arcade_steered_north", "arcade_north", "arcade_cleared",
                              "arcade_next_level"}) {
        EXPECT_EQ(GuiInt(c, label, arcade, "lives"), 3) << label;
        EXPECT_EQ(GuiInt(c, label, arcade, "gameover"), 0) << label;
    }
    EXPECT_LT(Distance(At(c, "arcade_cleared", "player1"), At(c, "at_arcade", "player1")), 1.0f)
        << "the movement keys moved the player instead of the piece";
}

// The slot machine's symbols, in the order of their material keys ("mtr_<symbol>") and as bits of a reel's
// requirement in its pay table; and the table, best row first: what each reel's pay-line symbol must be and what
// the row pays per credit staked.
const char* const SLOT_SYMBOLS[] = {"cherry", "orange", "lemon", "apple", "grape", "melon", "bar", "barbar", "barbarbar"};
constexpr int SLOT_CHERRY = 1 << 0;
constexpr int SLOT_ORANGE = 1 << 1;
constexpr int SLOT_LEMON = 1 << 2;
constexpr int SLOT_APPLE = 1 << 3;
constexpr int SLOT_GRAPE = 1 << 4;
constexpr int SLOT_MELON = 1 << 5;
constexpr int SLOT_BAR = 1 << 6;
constexpr int SLOT_BARBAR = 1 << 7;
constexpr int SLOT_BARBARBAR = 1 << 8;
constexpr int SLOT_ANY_BAR = SLOT_BAR | SLOT_BARBAR | SLOT_BARBARBAR;
constexpr int SLOT_ANY = (1 << 9) - 1;
struct SlotPayRow {
    int reels[3];
    int payout;
};
constexpr SlotPayRow SLOT_PAY_TABLE[] = {
    {{SLOT_BARBARBAR, SLOT_BARBARBAR, SLOT_BARBARBAR}, 10000}, {{SLOT_BARBAR, SLOT_BARBAR, SLOT_BARBAR}, 1000},
    {{SLOT_BAR, SLOT_BAR, SLOT_BAR}, 500},        {{SLOT_ANY_BAR, SLOT_ANY_BAR, SLOT_ANY_BAR}, 100},
    {{SLOT_MELON, SLOT_MELON, SLOT_MELON}, 60},   {{SLOT_GRAPE, SLOT_GRAPE, SLOT_GRAPE}, 50},
    {{SLOT_APPLE, SLOT_APPLE, SLOT_APPLE}, 40},   {{SLOT_LEMON, SLOT_LEMON, SLOT_LEMON}, 30},
    {{SLOT_ORANGE, SLOT_ORANGE, SLOT_ORANGE}, 20}, {{SLOT_CHERRY, SLOT_CHERRY, SLOT_CHERRY}, 10},
    {{SLOT_CHERRY, SLOT_CHERRY, SLOT_ANY}, 5},     {{SLOT_ANY, SLOT_CHERRY, SLOT_CHERRY}, 5},
    {{SLOT_CHERRY, SLOT_ANY, SLOT_CHERRY}, 5},     {{SLOT_CHERRY, SLOT_ANY, SLOT_ANY}, 2},
    {{SLOT_ANY, SLOT_CHERRY, SLOT_ANY}, 2},        {{SLOT_ANY, SLOT_ANY, SLOT_CHERRY}, 2},
};

// What the pay line of these symbols (one bit each) pays per credit: the first row of the table it fits, else 0.
int SlotPayout(const int symbols[3]) {
    for (const SlotPayRow& row : SLOT_PAY_TABLE) {
        if ((row.reels[0] & symbols[0]) != 0 && (row.reels[1] & symbols[1]) != 0 && (row.reels[2] & symbols[2]) != 0) {
            return row.payout;
        }
    }
    return 0;
}

// The payouts per credit that the pay line shown at the checkpoint can stand for: each reel's middle picture is the
// material of one or more symbols (the data set gives some symbols the same picture).
std::set<int> SlotPayoutsShown(const Checkpoints& c, const std::string& label, const std::string& slots) {
    std::vector<int> candidates[3];
    for (int reel = 0; reel < 3; reel++) {
        const std::string shown = GuiValue(c, label, slots, "r" + std::to_string(reel + 1) + "s2_texture");
        for (int symbol = 0; symbol < static_cast<int>(std::size(SLOT_SYMBOLS)); symbol++) {
            if (DefValue("minigames.def", slots, std::string("mtr_") + SLOT_SYMBOLS[symbol]) == shown) {
                candidates[reel].push_back(1 << symbol);
            }
        }
        EXPECT_FALSE(candidates[reel].empty()) << "reel " << reel + 1 << " shows " << shown << ", no symbol's picture";
    }
    std::set<int> payouts;
    for (int first : candidates[0]) {
        for (int second : candidates[1]) {
            for (int third : candidates[2]) {
                const int line[3] = {first, second, third};
                payouts.insert(SlotPayout(line));
            }
        }
    }
    return payouts;
}

// Where the checkpoint's line starts in the played tour (its echo may end in blanks), npos when it is not there.
size_t CheckpointLine(const std::string& played, const std::string& label, size_t from = 0) {
    const std::string echoed = "\ncheckpoint " + label;
    for (size_t at = played.find(echoed, from); at != std::string::npos; at = played.find(echoed, at + 1)) {
        const size_t after = at + echoed.size();
        if (after == played.size() || std::isspace(static_cast<unsigned char>(played[after])) != 0) {
            return at;
        }
    }
    return std::string::npos;
}

// How often the sound shader started between the two checkpoints of the played tour (the sound system reports
// each start it makes); a failure when either checkpoint is missing.
int StartsBetween(const std::string& played, const std::string& from, const std::string& to,
                  const std::string& shader) {
    const size_t begin = CheckpointLine(played, from);
    const size_t end = begin == std::string::npos ? begin : CheckpointLine(played, to, begin);
    EXPECT_NE(end, std::string::npos) << "no checkpoints " << from << " and " << to;
    const std::string start = "): " + shader + ": Playing ";
    int starts = 0;
    for (size_t at = played.find(start, begin); at < end; at = played.find(start, at + 1)) {
        starts++;
    }
    return starts;
}

std::string PrintedBetween(const std::string& played, const std::string& from, const std::string& to) {
    const size_t begin = CheckpointLine(played, from);
    const size_t end = begin == std::string::npos ? begin : CheckpointLine(played, to, begin);
    if (end == std::string::npos) {
        ADD_FAILURE() << "no checkpoints " << from << " and " << to;
        return "";
    }
    return played.substr(begin, end - begin);
}

// The sound shader a console's entity definition gives the key.
std::string SoundOf(const std::string& file, const std::string& console, const std::string& key) {
    const std::string shader = DefValue(file, console, key);
    EXPECT_FALSE(shader.empty()) << console << " has no " << key;
    return shader;
}

// What the player heard at the games, each near its console: the coin and the maze cabinet's tune, a pellet sound
// for each pellet eaten and the cleared maze's tune, then the next maze's; a blackjack round and a poker hand won or
// lost, each with its own sound (none for a push); the slot machine's bet and spin, each of its three reels
// stopping, and its payment by its size.
void ExpectGamesHeard(const Checkpoints& c, const std::string& played) {
    const auto arcade = [](const std::string& key) { return SoundOf("props_game.def", "console_arcade", key); };
    EXPECT_EQ(StartsBetween(played, "at_arcade", "arcade_started", arcade("snd_coin")), 1) << "the coin went in unheard";
    EXPECT_EQ(StartsBetween(played, "at_arcade", "arcade_started", arcade("snd_intro")), 1);
    EXPECT_EQ(StartsBetween(played, "arcade_started", "arcade_north", arcade("snd_pellet")),
              GuiInt(c, "arcade_north", "console_arcade", "score"))
        << "a pellet sound for each pellet eaten";
    EXPECT_EQ(StartsBetween(played, "arcade_north", "arcade_cleared", arcade("snd_leveldone")), 1);
    EXPECT_EQ(StartsBetween(played, "arcade_cleared", "arcade_next_level", arcade("snd_intro")), 1)
        << "the next maze started without its tune";
    EXPECT_EQ(StartsBetween(played, "at_arcade", "arcade_next_level", arcade("snd_die")), 0);

    const int blackjackWon = GuiInt(c, "blackjack_stayed", "console_blackjack", "creditswon");
    const auto blackjack = [](const std::string& key) { return SoundOf("props_game.def", "console_blackjack", key); };
    EXPECT_EQ(StartsBetween(played, "at_blackjack", "blackjack_bet_raised", blackjack("snd_betchange")), 1)
        << "the blackjack table's BET UP was not heard";
    EXPECT_EQ(StartsBetween(played, "at_blackjack", "blackjack_stayed", blackjack("snd_win")), blackjackWon > 0 ? 1 : 0)
        << "blackjack won " << blackjackWon;
    EXPECT_EQ(StartsBetween(played, "at_blackjack", "blackjack_stayed", blackjack("snd_lose")),
              blackjackWon < 0 ? 1 : 0)
        << "blackjack won " << blackjackWon;

    const int pokerBet = GuiInt(c, "poker_bet_raised", "console_poker", "currentbet");
    const int pokerPaid = GuiInt(c, "poker_drawn", "console_poker", "creditswon") / std::max(pokerBet, 1);
    const auto poker = [](const std::string& key) { return SoundOf("props_game.def", "console_poker", key); };
    EXPECT_EQ(StartsBetween(played, "at_poker", "poker_bet_raised", poker("snd_betchange")), 1)
        << "the poker's BET UP was not heard";
    const std::string pokerSound = poker(pokerPaid > 10 ? "snd_winbig" : (pokerPaid >= 1 ? "snd_win" : "snd_lose"));
    EXPECT_EQ(StartsBetween(played, "poker_kept", "poker_drawn", pokerSound), 1) << "the poker hand paid " << pokerPaid;
    EXPECT_EQ(StartsBetween(played, "at_poker", "poker_kept", pokerSound), 0) << "the poker hand was paid on the deal";

    const auto slots = [](const std::string& key) { return SoundOf("minigames.def", "console_slots_demo", key); };
    EXPECT_EQ(StartsBetween(played, "at_slots", "bet_raised", slots("snd_betchange")), 1) << "BET UP was not heard";
    EXPECT_EQ(StartsBetween(played, "bet_raised", "spun", slots("snd_spin")), 1) << "SPIN was not heard";
    EXPECT_EQ(StartsBetween(played, "spun", "settled", slots("snd_stop")), 3) << "a reel stopped unheard";
    const int perCredit = GuiInt(c, "settled", "console_slots_demo", "creditswon") / SLOTS_BET;
    EXPECT_EQ(StartsBetween(played, "spun", "settled", slots("snd_win")), perCredit >= 1 && perCredit <= 5 ? 1 : 0)
        << "the slot machine paid " << perCredit << " a credit";
    EXPECT_EQ(StartsBetween(played, "spun", "settled", slots("snd_winbig")), perCredit > 5 ? 1 : 0)
        << "the slot machine paid " << perCredit << " a credit";
}

// How far over its spawner a mine must have flown: its spawner throws its mines up and, weightless, they float on.
constexpr float MINE_RISE = 100.0f;

// The mines the map's mine spawner keeps alive, by name, at the checkpoint.
std::map<std::string, EntityState> SpawnedMines(const Checkpoints& c, const std::string& label) {
    std::map<std::string, EntityState> mines;
    const auto checkpoint = c.find(label);
    if (checkpoint != c.end()) {
        for (const auto& [name, state] : checkpoint->second.entities) {
            if (state.className == "wqMine") {
                mines.emplace(name, state);
            }
        }
    }
    return mines;
}

// The map's mine spawner, on from the start, has thrown up its population of mines by the time the slot
// machine spins, and keeps those very mines, floating over it, to the end.
void ExpectMineSpawnerPopulation(const Checkpoints& c) {
    const std::string population = DefValue("props_game.def", "func_mine_spawner", "population");
    ASSERT_FALSE(population.empty());
    const EntityState& spawner = At(c, "start", "func_mine_spawner");
    const auto spun = SpawnedMines(c, "spun");
    const auto end = SpawnedMines(c, "end");
    EXPECT_EQ(spun.size(), static_cast<size_t>(std::stoi(population)))
        << "the mine spawner did not keep its population";
    EXPECT_EQ(end.size(), spun.size()) << "the mine spawner's mines changed with none of them exploded";
    for (const auto& [name, mine] : end) {
        EXPECT_EQ(spun.count(name), 1u) << name << " is a mine the spawner made again";
        EXPECT_GT(mine.z - spawner.z, MINE_RISE) << name << ": the spawner's mines did not rise";
    }
}

// The egg by the east wall, laid at the map's start, and the tics over which it is watched for its hatching.
constexpr int EGG_WATCH_FROM = 380;
constexpr int EGG_WATCH_TO = 480;
constexpr int EGG_WATCH_TICS = 2;
constexpr int EGG_BROKEN_TIC = 460;
// The tour's first tic comes a few game frames after the map's start; within this the egg keeps its time.
constexpr int EGG_TIME_TOLERANCE_MS = 250;
// A checkpoint before the egg can break (its time less the tolerance): its afterbirth's shards are the ones that
// appear after it.
constexpr const char* BEFORE_EGG_BROKE = "stopped";

// The egg activates itself its seconds before hatching after the map's start, hatches over its seconds to hatch and
// then breaks (it names no hatchling): it is gone and its afterbirth lies around where it was, the debris spawner's
// shards of its first entry.
void ExpectEggHatched(const Checkpoints& c) {
    const auto seconds = [](const char* key) { return std::stof(DefValue("props_game.def", "moveable_egg", key)); };
    const float hatchMs = (seconds("secondsBeforeHatch") + seconds("secondsToHatch")) * 1000.0f;
    const EntityState& laid = At(c, "start", "moveable_egg");
    int brokenTic = -1;
    for (int tic = EGG_WATCH_FROM; tic <= EGG_WATCH_TO && brokenTic < 0; tic += EGG_WATCH_TICS) {
        const auto look = c.find(Schedule::WatchLabel("egg", tic));
        if (look != c.end() && look->second.entities.count("moveable_egg") == 0) {
            brokenTic = tic;
        }
    }
    ASSERT_GE(brokenTic, 0) << "the egg did not break open at its time";
    EXPECT_NEAR(static_cast<float>(brokenTic * TIC_MS), hatchMs, EGG_TIME_TOLERANCE_MS)
        << "the egg broke open other than at its time";
    const std::string afterbirth = DefValue("props_game.def", "moveable_egg", "def_afterbirth");
    const std::string shard = DefValue("scenery.def", afterbirth, "def_debris1");
    const int shards = std::stoi(DefValue("scenery.def", afterbirth, "debris_num1"));
    const auto before = c.find(BEFORE_EGG_BROKE);
    const auto broken = c.find("egg_broken");
    ASSERT_NE(before, c.end());
    ASSERT_NE(broken, c.end());
    // The vomiter throws the same shards: the egg's lie nearer the egg. How far they fly is the debris's random draw.
    const EntityState& vomiter = At(c, "start", "func_vomiter");
    int found = 0;
    for (const auto& [name, state] : broken->second.entities) {
        if (name.find(shard) == std::string::npos || before->second.entities.count(name) != 0) {
            continue;
        }
        found++;
        EXPECT_LT(std::hypot(state.x - laid.x, state.y - laid.y), std::hypot(state.x - vomiter.x, state.y - vomiter.y))
            << name << " lies nearer the vomiter than the egg";
    }
    EXPECT_EQ(found, shards) << "the egg left other than its afterbirth";
}

// The model viewer showed its first definition's model, then on "MODEL" its second's; "TURN" set it turning.
void ExpectModelViewerUsed(const Checkpoints& c) {
    const auto model = [](const std::string& key) {
        const std::string def = datasetvalues::MapValue("consoles", "console_model_toggle", key);
        const std::string file = def == "func_viewed_model" ? "props_game.def" : "walker.def";
        return DefValue(file, def, "model");
    };
    EXPECT_NEAR(At(c, "at_viewer", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the viewer";
    EXPECT_EQ(GuiValue(c, "at_viewer", "console_model_toggle", "modelname"), model("defentity1"));
    EXPECT_EQ(GuiValue(c, "viewer_next_model", "console_model_toggle", "modelname"), model("defentity2"))
        << "\"MODEL\" did not show the next model";
    EXPECT_EQ(GuiInt(c, "viewer_next_model", "console_model_toggle", "rotation"), 0);
    EXPECT_EQ(GuiInt(c, "viewer_turning", "console_model_toggle", "rotation"), 1) << "\"TURN\" did not turn it";
}

Tour ConsolesTour() {
    Tour t;
    t.map = "consoles";
    // The sound on, each start reported: the games are heard.
    t.settings = {"+set", "s_noSound", "0", "+set", "s_showStartSound", "1"};
    // South of the simple vehicle, looking down at it: the use key seats the player and, pressed again, lets him
    // out; he backs off, then takes the seat again and drives: forward input for a while, then none.
    t.schedule.Checkpoint(1, "start").At(5, "setviewpos 822 310 70 90\n");
    // Meanwhile the egg by the east wall hatches and breaks.
    t.schedule.Watch(EGG_WATCH_FROM, EGG_WATCH_TO, EGG_WATCH_TICS, "egg", "moveable_egg")
        .Checkpoint(EGG_BROKEN_TIC, "egg_broken");
    t.input.Hold(10).Look(true).Turn(0.0f, 60.0f, 20).Hold(10).Impulse(IMPULSE_USE_VEHICLE).Hold(40);
    t.schedule.Checkpoint(80, "seated");
    t.input.Impulse(IMPULSE_USE_VEHICLE).Hold(20);
    t.schedule.Checkpoint(100, "left");
    t.input.Move(-USERCMD_MOVE_MAX).Hold(40).Stop().Hold(30);
    t.schedule.Checkpoint(170, "backed_off").At(175, "setviewpos 822 310 70 90\n");
    // Placed again, the view is turned down less than the first time: the cart has risen on its suspensions.
    t.input.Hold(10).Turn(0.0f, 50.0f, 20).Hold(10).Impulse(IMPULSE_USE_VEHICLE).Hold(20);
    t.schedule.Checkpoint(232, "seated_again");
    t.input.Move(USERCMD_MOVE_MAX).Hold(40).Stop().Hold(120);
    t.schedule.Checkpoint(272, "driven").Checkpoint(340, "let_go").Checkpoint(390, "stopped");
    // Out of the seat, the player walks up to the keypad and types 2, 3 and 1 on its screen: he looks at each key
    // and presses attack.
    t.input.Impulse(IMPULSE_USE_VEHICLE).Hold(20);
    t.schedule.Checkpoint(t.input.Tics() - 2, "out_again");
    WalkUpToConsole(t, 1152.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_keypad");
    // The GUI's point the player looks at when he faces the console, as he does once he has walked up to it.
    const std::pair<int, int> ahead = {GUI_WIDTH / 2, static_cast<int>((CONSOLE_SCREEN_TOP - EYE_Z) /
                                                                       CONSOLE_SCREEN_HEIGHT * GUI_HEIGHT)};
    // The middles of the keys 1, 2 and 3, the top row of the keypad's four.
    const std::pair<int, int> key1 = {110, 150};
    const std::pair<int, int> key2 = {320, 150};
    const std::pair<int, int> key3 = {530, 150};
    PressGuiPoint(t.input, ahead, key2);
    t.schedule.Checkpoint(t.input.Tics(), "typed_2");
    PressGuiPoint(t.input, key2, key3);
    PressGuiPoint(t.input, key3, key1);
    t.schedule.Checkpoint(t.input.Tics(), "typed_231");
    // At the blackjack table: "BET UP" raises the stake to 2, "DEAL" deals two cards each, "STAY" lets the house
    // play and decides the game.
    WalkUpToConsole(t, 512.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_blackjack");
    const std::pair<int, int> blackjackBetUp = {400, 370};
    const std::pair<int, int> leftButton = {120, 370};
    const std::pair<int, int> rightButton = {520, 370};
    PressGuiPoint(t.input, ahead, blackjackBetUp);
    t.schedule.Checkpoint(t.input.Tics(), "blackjack_bet_raised");
    PressGuiPoint(t.input, blackjackBetUp, leftButton);
    t.schedule.Checkpoint(t.input.Tics(), "blackjack_dealt");
    PressGuiPoint(t.input, leftButton, rightButton);
    t.schedule.Checkpoint(t.input.Tics(), "blackjack_stayed");
    // At video poker: "BET UP" raises the stake to 2; "DEAL" deals five cards, all marked to be replaced; the first
    // two are kept by a press on each, and "DRAW" replaces the other three and pays the hand.
    WalkUpToConsole(t, 672.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_poker");
    const std::pair<int, int> pokerBetUp = {540, 380};
    const std::pair<int, int> deal = {170, 380};
    const std::pair<int, int> draw = {470, 380};
    const std::pair<int, int> card1 = {68, 177};
    const std::pair<int, int> card2 = {194, 177};
    PressGuiPoint(t.input, ahead, pokerBetUp);
    t.schedule.Checkpoint(t.input.Tics(), "poker_bet_raised");
    PressGuiPoint(t.input, pokerBetUp, deal);
    t.schedule.Checkpoint(t.input.Tics(), "poker_dealt");
    PressGuiPoint(t.input, deal, card1);
    PressGuiPoint(t.input, card1, card2);
    t.schedule.Checkpoint(t.input.Tics(), "poker_kept");
    PressGuiPoint(t.input, card2, draw);
    t.schedule.Checkpoint(t.input.Tics(), "poker_drawn");
    // At the maze cabinet: "INSERT COIN" ties the player to it and starts a game, which runs two seconds later. The
    // right key sets the piece running east along its row; the forward key, pressed on the way, steers it north,
    // which it does once the corner lets it turn; the right key then steers it east along the top row to its end,
    // eating the last pellet, and the next level follows. The alternate attack lets go of the cabinet.
    WalkUpToConsole(t, 832.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_arcade");
    const std::pair<int, int> insertCoin = {320, 370};
    PressGuiPoint(t.input, ahead, insertCoin);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_started");
    t.input.Move(0, USERCMD_MOVE_MAX).Hold(185);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_steered_north");
    t.input.Move(USERCMD_MOVE_MAX).Hold(180);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_north");
    t.input.Move(0, USERCMD_MOVE_MAX).Hold(150);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_cleared");
    t.input.Stop().Hold(150);
    t.schedule.Checkpoint(t.input.Tics(), "arcade_next_level");
    t.input.AltAttack(true).Hold(2).AltAttack(false).Hold(5);
    // At the model viewer: "MODEL" shows its second definition's model, "TURN" sets the viewed model turning.
    WalkUpToConsole(t, 1632.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_viewer");
    const std::pair<int, int> nextModel = {120, 370};
    const std::pair<int, int> turn = {520, 370};
    PressGuiPoint(t.input, ahead, nextModel);
    t.schedule.Checkpoint(t.input.Tics(), "viewer_next_model");
    PressGuiPoint(t.input, nextModel, turn);
    t.schedule.Checkpoint(t.input.Tics(), "viewer_turning");
    // Then up to the slot machine: a click on "BET UP" raises the stake to 2, one on "SPIN" spins the reels, and the
    // round plays to its end by itself.
    WalkUpToConsole(t, 1312.0f);
    t.schedule.Checkpoint(t.input.Tics() - 2, "at_slots");
    const std::pair<int, int> betUp = {520, 370};
    const std::pair<int, int> spin = {320, 370};
    PressGuiPoint(t.input, ahead, betUp);
    t.schedule.Checkpoint(t.input.Tics(), "bet_raised");
    PressGuiPoint(t.input, betUp, spin);
    const int spun = t.input.Tics();
    t.schedule.Checkpoint(spun, "spun");
    // The input has ended: the first save comes while the reels turn, the others once the round is over.
    t.saveTics = {spun + 40, spun + 300, spun + 400};
    // Where the player is put before each load: between the consoles near the south-west corner, clear of them.
    t.awayFromTheSaves = "272 272";
    t.schedule.Checkpoint(spun + 80, "spinning").Checkpoint(spun + 350, "settled").Checkpoint(spun + 450, "end");
    t.checkpointsAfterSaves = {"spinning", "settled", "end"};
    t.guisSameAfterLoads = {"console_keypad", "console_blackjack", "console_poker", "console_arcade",
                            "console_slots_demo"};
    t.check = [](const Checkpoints& c, const std::string& played) {
        ExpectModelViewerUsed(c);
        ExpectGamesHeard(c, played);
        const auto nearVehicle = [&](const std::string& label) {
            return Distance(At(c, label, "player1"), At(c, label, "vehicle_af_simple")) < 48.0f;
        };
        EXPECT_FALSE(At(c, "start", "player1").hidden);
        // Seated: the player is hidden and put in the vehicle, at its eyes.
        EXPECT_TRUE(At(c, "seated", "player1").hidden) << "the use key did not seat the player";
        EXPECT_TRUE(nearVehicle("seated"));
        EXPECT_FALSE(At(c, "left", "player1").hidden) << "the use key did not let the player out";
        EXPECT_GT(Distance(At(c, "backed_off", "player1"), At(c, "left", "player1")), 32.0f)
            << "the player could not walk away from the vehicle";
        // The cart stands on its wheels where it was placed until it is driven.
        const EntityState& placed = At(c, "start", "vehicle_af_simple");
        const EntityState& boarded = At(c, "seated_again", "vehicle_af_simple");
        EXPECT_LT(std::hypot(boarded.x - placed.x, boarded.y - placed.y), 8.0f) << "the cart moved by itself";
        // Driven forward it carries the seated player along; let go, it stops.
        const EntityState& driven = At(c, "driven", "vehicle_af_simple");
        EXPECT_GT(driven.x - boarded.x, 32.0f) << "the forward key did not drive the cart ahead (east)";
        EXPECT_TRUE(At(c, "driven", "player1").hidden) << "the player left the seat without the use key";
        EXPECT_GT(Distance(At(c, "driven", "player1"), At(c, "seated_again", "player1")), 32.0f)
            << "the cart did not carry the player";
        EXPECT_LT(Distance(At(c, "stopped", "vehicle_af_simple"), At(c, "let_go", "vehicle_af_simple")), 1.0f)
            << "the cart did not stop once the forward key was let go";
        for (const char* label : {"seated_again", "driven", "stopped"}) {
            EXPECT_TRUE(At(c, label, "player1").hidden) << label;
            EXPECT_TRUE(nearVehicle(label)) << label;
        }
        EXPECT_FALSE(At(c, "out_again", "player1").hidden) << "the use key did not let the player out again";
        for (const char* label : {"driven", "stopped", "spinning", "end"}) {
            EXPECT_NEAR(At(c, label, "vehicle_af_simple").z, At(c, "seated", "vehicle_af_simple").z, 4.0f)
                << label << ": the cart is off its wheels";
        }
        EXPECT_LT(Distance(At(c, "end", "vehicle_af_simple"), At(c, "stopped", "vehicle_af_simple")), 1.0f)
            << "the cart moved once it was left";

        // The player walked into the keypad and stands against its case; each press typed the key he looked at.
        const EntityState& atKeypad = At(c, "at_keypad", "player1");
        EXPECT_NEAR(atKeypad.y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the keypad";
        EXPECT_NEAR(atKeypad.x, 1152.0f, 1.0f);
        EXPECT_EQ(GuiValue(c, "at_keypad", "console_keypad", "keypad"), "") << "the keypad was typed on early";
        EXPECT_EQ(GuiValue(c, "typed_2", "console_keypad", "keypad"), "2") << "the keypad's key 2 typed otherwise";
        EXPECT_EQ(GuiValue(c, "typed_231", "console_keypad", "keypad"), "231") << "the keys 2, 3, 1 typed otherwise";
        EXPECT_EQ(GuiValue(c, "typed_231", "console_keypad", "atmax"), "0");

        ExpectBlackjackRound(c);
        ExpectPokerRound(c);
        ExpectArcadeRound(c);
        ExpectMineSpawnerPopulation(c);
        ExpectEggHatched(c);

        // The slot machine's round: the stake raised to 2 by its button, the spin started by its own, and once
        // the reels stopped the stake taken and the pay line paid.
        EXPECT_NEAR(At(c, "at_slots", "player1").y, AT_CONSOLE_Y, 1.0f) << "the player did not walk up to the slots";
        EXPECT_EQ(GuiInt(c, "at_slots", "console_slots_demo", "credits"), SLOTS_START_CREDITS);
        EXPECT_EQ(GuiInt(c, "at_slots", "console_slots_demo", "currentbet"), 1);
        EXPECT_EQ(GuiInt(c, "bet_raised", "console_slots_demo", "currentbet"), SLOTS_BET) << "BET UP did not raise the stake";
        EXPECT_EQ(GuiInt(c, "bet_raised", "console_slots_demo", "bcanspin"), 1);
        EXPECT_EQ(GuiInt(c, "spun", "console_slots_demo", "bcanspin"), 0) << "SPIN did not set the reels turning";
        EXPECT_EQ(GuiInt(c, "spinning", "console_slots_demo", "result"), 0) << "the round ended at once";
        EXPECT_NE(GuiValue(c, "spinning", "console_slots_demo", "reel3pos"),
                  GuiValue(c, "spun", "console_slots_demo", "reel3pos"))
            << "the reels did not turn";
        const int result = GuiInt(c, "settled", "console_slots_demo", "result");
        const int won = GuiInt(c, "settled", "console_slots_demo", "creditswon");
        EXPECT_TRUE(result == 1 || result == 2) << "the round did not end: result " << result;
        EXPECT_EQ(result == 2, won > 0) << "won " << won << " with result " << result;
        const std::set<int> payouts = SlotPayoutsShown(c, "settled", "console_slots_demo");
        EXPECT_TRUE(won % SLOTS_BET == 0 && payouts.count(won / SLOTS_BET) != 0)
            << "won " << won << " on a stake of " << SLOTS_BET << ", which the pay line shown does not pay";
        EXPECT_EQ(GuiInt(c, "settled", "console_slots_demo", "credits"), SLOTS_START_CREDITS - SLOTS_BET + won)
            << "the stake of 2 was not taken or the win not paid";
        EXPECT_EQ(GuiInt(c, "settled", "console_slots_demo", "bcanspin"), 1) << "the machine cannot spin again";
        EXPECT_EQ(GuiValue(c, "end", "console_slots_demo", "credits"), GuiValue(c, "settled", "console_slots_demo", "credits"));
    };
    return t;
}

}  // namespace gametours
