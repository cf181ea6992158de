/*
 * Plays blackjack rounds on a player's and a dealer's hand, with the totals, credits and offer
 * flags that go with them. Deal opens a round; Hit, Double and Stay carry it on, and once the
 * player's turn is over HousePlays draws for the dealer and FinishRound decides, pays and prepares
 * the next bet. Each card given goes through UpdateTotals, so decisions read totals that fit the
 * hands. The stake is not taken at the deal; credits change when the round is decided.
 */
#include "game/specific/minigames/BlackJackTable.h"

#include <algorithm>

#include "game/GameLocal.h"
#include "game/gamesys/SaveGame.h"

namespace {
constexpr int HAND_GRANULARITY = 16;
constexpr int BLACKJACK = 21;
constexpr int HOUSE_STANDS = 17;
constexpr int SOFT_ACE_POINTS = 11;
constexpr int ACE_DIFFERENCE = 10;
constexpr char LETTERS[] = "23456789TJQKA";
// Parallel to LETTERS: one value index picks from both, so 8 is 'T' with 10 points and 12 is 'A'
// with 11.
constexpr int POINTS[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 11};
constexpr int CARD_PADDING_BYTES = 2;

// softAces counts the aces that are still worth 11 within total.
struct handTotal_t {
    int total = 0;
    int softAces = 0;
};

// Counts an ace as 11 at first, then turns soft aces into 1 while the total is above 21. Ace, ace,
// nine starts at 31 with two soft aces and ends at 21 with one.
handTotal_t BestTotal(const zkList<wqBlackJackCard>& hand) {
    handTotal_t best;
    for (int i = 0; i < hand.Num(); i++) {
        best.total += hand[i].points;
        best.softAces += hand[i].points == SOFT_ACE_POINTS ? 1 : 0;
    }
    // With no soft ace left the total stays above 21, which is how a bust shows: K, Q, 5 remains
    // 25.
    while (best.total > BLACKJACK && best.softAces > 0) {
        best.total -= ACE_DIFFERENCE;
        best.softAces--;
    }
    return best;
}

void WriteHand(zkSaveGame* savefile, const zkList<wqBlackJackCard>& hand) {
    savefile->WriteInt(hand.Num());
    for (int i = 0; i < hand.Num(); i++) {
        savefile->WriteInt(hand[i].suit);
        savefile->WriteInt(hand[i].points);
        savefile->WriteByte(static_cast<unsigned char>(hand[i].letter));
        savefile->WriteBool(hand[i].faceUp);
        // Two filler bytes per card, skipped by ReadHand as CARD_PADDING_BYTES. The sizes must
        // stay equal, or the reads that follow shift.
        savefile->WriteShort(0);
    }
}

bool IsCard(const wqBlackJackCard& card) {
    // The search covers the 13 letters without the string's closing null, and a miss is ruled out
    // before it could index POINTS. 'K' with 10 points passes, 'K' with 11 does not.
    const char* letter = std::find(LETTERS, LETTERS + wqCard::VALUE_COUNT, card.letter);
    return card.suit >= 0 && card.suit < wqCard::SUIT_COUNT && letter != LETTERS + wqCard::VALUE_COUNT &&
           POINTS[letter - LETTERS] == card.points;
}

void ReadHand(zkRestoreGame* savefile, zkList<wqBlackJackCard>& hand) {
    int count = 0;
    savefile->ReadInt(count);
    wqCasino::CheckRange(savefile, "blackjack hand size", count, 0, wqBlackJackTable::MAX_CARDS);
    hand.Clear();
    for (int i = 0; i < count; i++) {
        wqBlackJackCard card;
        unsigned char letter = 0;
        unsigned char padding[CARD_PADDING_BYTES];
        savefile->ReadInt(card.suit);
        savefile->ReadInt(card.points);
        savefile->ReadByte(letter);
        savefile->ReadBool(card.faceUp);
        savefile->Read(padding, CARD_PADDING_BYTES);
        card.letter = static_cast<char>(letter);
        if (!IsCard(card)) {
            savefile->Error("blackjack card suit %d points %d letter %d is not a card", card.suit, card.points,
                            letter);
        }
        hand.Append(card);
    }
}

// The totals are saved although they follow from the cards, so they are worked out again here and
// must agree.
void CheckTotal(zkRestoreGame* savefile, const zkList<wqBlackJackCard>& hand, int total, int softAces) {
    const handTotal_t best = BestTotal(hand);
    if (best.total != total || best.softAces != softAces) {
        savefile->Error("blackjack total %d with %d soft aces does not match its hand", total, softAces);
    }
}
}  // namespace

wqBlackJackTable::wqBlackJackTable() {
    playerHand.SetGranularity(HAND_GRANULARITY);
    dealerHand.SetGranularity(HAND_GRANULARITY);
}

wqBlackJackCard wqBlackJackTable::DrawShoeCard(bool faceUp) {
    const int value = gameLocal.RandomInt() % wqCard::VALUE_COUNT;
    wqBlackJackCard card;
    card.suit = gameLocal.RandomInt() % wqCard::SUIT_COUNT;
    card.points = POINTS[value];
    card.letter = LETTERS[value];
    card.faceUp = faceUp;
    return card;
}

void wqBlackJackTable::Reset(int startCredits, int victoryGoal) {
    canDeal = canIncBet = canDecBet = true;
    canHit = canStay = canDouble = canSplit = false;
    dealerTotal = playerTotal = dealerSoftAces = playerSoftAces = 0;
    bet = currentBet = 1;
    credits = wqCasino::ClampCredits(startCredits);
    victory = victoryGoal;
    result = RESULT_NONE;
    creditsWon = 0;
    playerHand.Clear();
    dealerHand.Clear();
}

void wqBlackJackTable::Restart(int startCredits) {
    credits = wqCasino::ClampCredits(startCredits);
    bet = currentBet = 1;
    canDeal = true;
    // With a single credit the bet of 1 is already the most the player can stake.
    canIncBet = credits > 1;
    canDecBet = true;
    if (credits < 1) {
        bet = credits;
    }
    canHit = canStay = canDouble = canSplit = false;
}

void wqBlackJackTable::GivePlayerCard() {
    playerHand.Append(DrawShoeCard(true));
    UpdateTotals();
}

void wqBlackJackTable::GiveDealerCard(bool faceUp) {
    dealerHand.Append(DrawShoeCard(faceUp));
    UpdateTotals();
}

// Recounts both hands from their cards instead of adding the new one, since a new card can turn an
// older ace from 11 into 1.
void wqBlackJackTable::UpdateTotals() {
    const handTotal_t player = BestTotal(playerHand);
    const handTotal_t dealer = BestTotal(dealerHand);
    playerTotal = player.total;
    playerSoftAces = player.softAces;
    dealerTotal = dealer.total;
    dealerSoftAces = dealer.softAces;
}

void wqBlackJackTable::SetPlayFlags() {
    canStay = true;
    canHit = playerTotal < BLACKJACK;
    // The stake is still part of the credits here, so doubling a stake of 50 needs 100 credits in
    // all.
    canDouble = playerHand.Num() == 2 && 1LL * credits >= 2LL * currentBet;
}

bool wqBlackJackTable::HandIsFull() const { return playerHand.Num() >= MAX_CARDS; }

// The card count tells a dealt 21 from one reached by drawing.
bool wqBlackJackTable::PlayerHasBlackJack() const { return playerTotal == BLACKJACK && playerHand.Num() == 2; }

wqCasinoResult wqBlackJackTable::Deal() {
    playerHand.Clear();
    dealerHand.Clear();
    currentBet = bet;
    creditsWon = 0;
    GivePlayerCard();
    GiveDealerCard(false);
    GivePlayerCard();
    GiveDealerCard(true);
    canIncBet = canDecBet = canDeal = false;
    SetPlayFlags();
    result = RESULT_NONE;
    // A dealt 21 ends the round without HousePlays: the dealer's first card stays face down, and
    // the blackjack wins even when the dealer's two cards also make 21.
    if (playerTotal == BLACKJACK) {
        return FinishRound();
    }
    return {};
}

wqCasinoResult wqBlackJackTable::Hit() {
    if (HandIsFull()) {
        return {};
    }
    GivePlayerCard();
    SetPlayFlags();
    // 21, a bust or a fifth card ends the player's turn without a Stay.
    if (playerTotal >= BLACKJACK || playerHand.Num() >= MAX_CARDS) {
        HousePlays();
        return FinishRound();
    }
    return {};
}

wqCasinoResult wqBlackJackTable::Double() {
    if (HandIsFull()) {
        return {};
    }
    // Must precede the decision, because DecideGame pays on currentBet; it then sets currentBet
    // back to bet.
    currentBet *= 2;
    GivePlayerCard();
    SetPlayFlags();
    HousePlays();
    return FinishRound();
}

wqCasinoResult wqBlackJackTable::Stay() {
    HousePlays();
    return FinishRound();
}

// Turns the dealer's cards up before anything else, so they show even when the house draws
// nothing.
void wqBlackJackTable::HousePlays() {
    for (int i = 0; i < dealerHand.Num(); i++) {
        dealerHand[i].faceUp = true;
    }
    // These outcomes are settled already. Drawing on could bust the dealer, and DecideGame tests
    // that before five cards, so the player would be paid once the stake instead of five times.
    if (playerTotal > BLACKJACK || playerHand.Num() >= MAX_CARDS || PlayerHasBlackJack()) {
        return;
    }
    // Soft totals count, so an ace and a six stand at 17. The card limit can stop the house below
    // 17: 2, 2, 3, 3, 2 ends at 12.
    while (dealerTotal < HOUSE_STANDS && dealerHand.Num() < MAX_CARDS) {
        GiveDealerCard(true);
    }
}

// The decision has to come first, since EndGame fits the bet to the credits left after paying.
wqCasinoResult wqBlackJackTable::FinishRound() {
    const wqCasinoResult end = DecideGame();
    EndGame();
    return end;
}

// The order of the tests is the ranking of the outcomes: the special hands come before the plain
// comparison of totals. On a stake of 100 a blackjack wins 200, five cards 500, a plain win 100,
// and a push nothing.
wqCasinoResult wqBlackJackTable::DecideGame() {
    long long won = 0;
    if (playerTotal > BLACKJACK) {
        result = RESULT_PLAYER_BUST;
        won = -currentBet;
    } else if (dealerTotal > BLACKJACK) {
        result = RESULT_PLAYER_WINS;
        won = currentBet;
    } else if (PlayerHasBlackJack()) {
        result = RESULT_BLACKJACK;
        won = 2LL * currentBet;
    } else if (playerHand.Num() >= MAX_CARDS) {
        result = RESULT_FIVE_CARDS;
        won = 5LL * currentBet;
    } else if (dealerTotal > playerTotal) {
        result = RESULT_HOUSE_WINS;
        won = -currentBet;
    } else if (dealerTotal < playerTotal) {
        result = RESULT_PLAYER_WINS;
        won = currentBet;
    } else {
        result = RESULT_PUSH;
    }
    creditsWon = static_cast<int>(won);
    // Credits stop at 0 while creditsWon keeps the full loss: losing 100 with 60 credits leaves 0
    // and shows -100.
    credits = wqCasino::ClampCredits(1LL * credits + creditsWon);
    currentBet = bet;
    const char* sound = creditsWon > 0 ? "snd_win" : (creditsWon < 0 ? "snd_lose" : nullptr);
    return SettleVictory(credits, victory, sound);
}

void wqBlackJackTable::EndGame() {
    canDeal = true;
    canIncBet = bet < credits;
    canDecBet = bet > 0;
    // A bet of 50 with 30 credits left drops to 30 for the next deal.
    bet = std::min(bet, credits);
    canHit = canStay = canDouble = canSplit = false;
}

bool wqBlackJackTable::IncBet(int increment) {
    const int before = bet;
    // RaisedBet would lower the bet on a negative increment (10 and -3 give 7), so such an
    // increment only clamps the bet.
    const int raised = increment >= 0 ? wqCasino::RaisedBet(bet, increment, credits) : wqCasino::ClampBet(bet);
    bet = currentBet = raised;
    return bet != before;
}

bool wqBlackJackTable::DecBet(int increment) {
    const int before = bet;
    bet = currentBet = wqCasino::LoweredBet(bet, increment);
    return bet != before;
}

void wqBlackJackTable::Save(zkSaveGame* savefile) const {
    WriteHand(savefile, playerHand);
    WriteHand(savefile, dealerHand);
    for (int value : {currentBet, bet, dealerTotal, playerTotal, dealerSoftAces, playerSoftAces, credits, victory,
                      result}) {
        savefile->WriteInt(value);
    }
    for (bool flag : {canDeal, canIncBet, canDecBet, canHit, canStay, canDouble, canSplit}) {
        savefile->WriteBool(flag);
    }
    savefile->WriteInt(creditsWon);
}

void wqBlackJackTable::Restore(zkRestoreGame* savefile) {
    ReadHand(savefile, playerHand);
    ReadHand(savefile, dealerHand);
    // Must list the same fields in the same order as Save, as the values carry no names.
    for (int* value : {&currentBet, &bet, &dealerTotal, &playerTotal, &dealerSoftAces, &playerSoftAces, &credits,
                       &victory, &result}) {
        savefile->ReadInt(*value);
    }
    for (bool* flag : {&canDeal, &canIncBet, &canDecBet, &canHit, &canStay, &canDouble, &canSplit}) {
        savefile->ReadBool(*flag);
    }
    savefile->ReadInt(creditsWon);
    CheckTotal(savefile, playerHand, playerTotal, playerSoftAces);
    CheckTotal(savefile, dealerHand, dealerTotal, dealerSoftAces);
    wqCasino::CheckRange(savefile, "blackjack bet", bet, 0, wqCasino::MAX_BET);
    // Twice the bet limit, because Double may have doubled the stake.
    wqCasino::CheckRange(savefile, "blackjack stake", currentBet, 0, 2 * wqCasino::MAX_BET);
    wqCasino::CheckRange(savefile, "blackjack credits", credits, 0, wqCasino::MAX_CREDITS);
    wqCasino::CheckRange(savefile, "blackjack result", result, RESULT_NONE, RESULT_FIVE_CARDS);
    // From the loss of a doubled stake up to five times a doubled stake.
    wqCasino::CheckRange(savefile, "blackjack winnings", creditsWon, -2 * wqCasino::MAX_BET,
                         5 * 2 * wqCasino::MAX_BET);
}
