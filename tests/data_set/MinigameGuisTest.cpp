// The minigame screens in the built data set: the slot machine's reads
// without a warning, shows the state the console writes, and its buttons
// send the console's command words, the bet buttons after setting the bet
// step; the card tables' and the maze cabinet's buttons send theirs only
// while the console's state offers them (those consoles take a command
// whenever it comes).

#include <cstdio>
#include <string>
#include <vector>

#include "framework/input/KeyNumbers.h"
#include "renderer/RenderSystemLocal.h"
#include "renderer/font/FontFiles.h"
#include "sys/events/SysEvent.h"
#include "tests/data_set/DataSetFixture.h"
#include "tests/data_set/GuiWindows.h"
#include "tests/support/TextPatterns.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/UserInterfaceManagerLocal.h"
#include "ui/Window.h"

namespace {

const char* const SLOTS_GUI = "guis/minigames/slots.gui";

class DataSetMinigameGuis : public DataSetTest {
protected:
    void SetUp() override {
        DataSetTest::SetUp();
        savedDecls = declManager;
        declManager = &declManagerLocal;
    }
    void TearDown() override {
        while (uiManagerLocal.GuiCount() > 0) {
            uiManagerLocal.DeAlloc(uiManagerLocal.GetGui(0));
        }
        declManager = savedDecls;
        DataSetTest::TearDown();
    }
    zkUserInterfaceLocal* Load(const char* path) {
        return static_cast<zkUserInterfaceLocal*>(userInterfaceManager->FindGui(path, true, false, true));
    }
    // The command text a left click in the middle of the named window returns.
    static std::string ClickOn(zkUserInterfaceLocal* gui, const char* window) {
        const zkWindow* button = gui->GetDesktop()->FindChildByName(window);
        if (button == nullptr) {
            return std::string("no window ") + window;
        }
        const zkRectangle& r = button->rect.Value();
        gui->SetCursor(r.x + r.w / 2, r.y + r.h / 2);
        zkSysEvent press{};
        press.type = SE_KEY;
        press.value = K_MOUSE1;
        press.value2 = 1;
        const char* command = gui->HandleEvent(&press, 100);
        return command != nullptr ? command : "";
    }

    // Whether the named window and every window above it show, with the state as it stands.
    static bool Shows(zkUserInterfaceLocal* gui, const char* name) {
        gui->StateChanged(0, true);
        return guiwindows::ShownWithItsParents(gui, name);
    }

    zkDeclManager* savedDecls = nullptr;
};

TEST_F(DataSetMinigameGuis, TheSlotMachineScreenReadsWithoutWarningAndShowsTheConsolesState) {
    ASSERT_TRUE(HasFile(SLOTS_GUI));
    TestHost().common.Clear();
    zkUserInterfaceLocal* gui = Load(SLOTS_GUI);
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->GetDesktop(), nullptr);
    EXPECT_EQ(std::string(gui->GetDesktop()->text.GetText()).find("Invalid GUI"), std::string::npos);
    EXPECT_EQ(Warnings(), "");
    const std::string text = TestHost().fileSystem.Contents(SLOTS_GUI);
    for (const char* name : {"gui::credits", "gui::currentbet", "gui::creditswon", "gui::bgameover",
                             "gui::r1s2_texture", "gui::r2s2_texture", "gui::r3s2_texture"}) {
        EXPECT_NE(text.find(name), std::string::npos) << name;
    }
    gui->SetStateInt("credits", 1234);
    gui->StateChanged(0, true);
    zkWindow* credits = gui->GetDesktop()->FindChildByName("Credits");
    ASSERT_NE(credits, nullptr);
    EXPECT_STREQ(credits->text.GetText(), "1234");
}

// The demo slot machine's nine symbols are nine declared materials, and its screen draws each reel's three symbols
// as the materials the console names in the state, not as their names in text.
TEST_F(DataSetMinigameGuis, TheSlotMachineDrawsEachReelsSymbolsAsNineDifferentPictures) {
    const std::string def = TestHost().fileSystem.Contents("def/minigames.def");
    const char* const symbolKeys[] = {"mtr_cherry", "mtr_orange", "mtr_lemon",  "mtr_apple",    "mtr_grape",
                                      "mtr_melon",  "mtr_bar",    "mtr_barbar", "mtr_barbarbar"};
    std::vector<std::string> symbols;
    for (const char* key : symbolKeys) {
        const std::string quoted = std::string("\"") + key + "\"";
        const size_t at = def.find(quoted);
        ASSERT_NE(at, std::string::npos) << key;
        const size_t open = def.find('"', at + quoted.size());
        const size_t close = def.find('"', open + 1);
        symbols.push_back(def.substr(open + 1, close - open - 1));
        const zkMaterial* material = declManager->FindMaterial(symbols.back().c_str(), false);
        EXPECT_TRUE(material != nullptr && !material->IsImplicit() && material->GetState() != DS_DEFAULTED)
            << key << ": " << symbols.back();
    }
    for (size_t i = 0; i < symbols.size(); i++) {
        for (size_t j = i + 1; j < symbols.size(); j++) {
            EXPECT_NE(symbols[i], symbols[j]) << symbolKeys[i] << " looks like " << symbolKeys[j];
        }
    }
    zkUserInterfaceLocal* gui = Load(SLOTS_GUI);
    ASSERT_NE(gui, nullptr);
    char name[32];
    for (int reel = 1; reel <= 3; reel++) {
        for (int row = 1; row <= 3; row++) {
            std::snprintf(name, sizeof(name), "r%ds%d_texture", reel, row);
            gui->SetStateString(name, symbols[(reel - 1) * 3 + row - 1].c_str());
        }
    }
    gui->StateChanged(0, true);
    const char* const rows[] = {"Above%d", "PayLine%d", "Below%d"};
    for (int reel = 1; reel <= 3; reel++) {
        for (int row = 1; row <= 3; row++) {
            std::snprintf(name, sizeof(name), rows[row - 1], reel);
            zkWindow* window = gui->GetDesktop()->FindChildByName(name);
            ASSERT_NE(window, nullptr) << name;
            ASSERT_NE(window->backgroundMaterial, nullptr) << name << " draws no symbol";
            EXPECT_EQ(window->backgroundMaterial->GetName(), symbols[(reel - 1) * 3 + row - 1]) << name;
            EXPECT_STREQ(window->text.GetText(), "") << name << " writes its symbol's name";
        }
    }
}

TEST_F(DataSetMinigameGuis, TheSlotMachineButtonsSendTheConsolesCommandWords) {
    zkUserInterfaceLocal* gui = Load(SLOTS_GUI);
    ASSERT_NE(gui, nullptr);
    const struct {
        const char* button;
        const char* words;
    } cases[] = {{"Spin", "spin"}, {"BetUp", "incbet"}, {"BetDown", "decbet"}};
    for (const auto& c : cases) {
        const std::string command = ClickOn(gui, c.button);
        EXPECT_NE(command.find(c.words), std::string::npos) << c.button << ": " << command;
    }
    EXPECT_EQ(gui->GetStateInt("increment", "0"), 1) << "the bet buttons step the bet by one";
}

TEST_F(DataSetMinigameGuis, TheTableAndCabinetButtonsSendTheirWordsOnlyWhileTheConsoleOffersThem) {
    const struct {
        const char* gui;
        const char* button;
        const char* offered;  // the state that shows the button
        const char* words;
    } cases[] = {
        {"guis/minigames/blackjack.gui", "Deal", "bcandeal", "deal"},
        {"guis/minigames/blackjack.gui", "Hit", "bcanhit", "hit"},
        {"guis/minigames/blackjack.gui", "Stay", "bcanstay", "stay"},
        {"guis/minigames/blackjack.gui", "Double", "bcandouble", "double"},
        {"guis/minigames/blackjack.gui", "BetUp", "bcanincbet", "incbet"},
        {"guis/minigames/blackjack.gui", "BetDown", "bcandecbet", "decbet"},
        {"guis/minigames/blackjack.gui", "Restart", "bgameover", "restart"},
        {"guis/minigames/poker.gui", "Deal", "bcandeal", "deal"},
        {"guis/minigames/poker.gui", "Draw", "bcandraw", "draw"},
        {"guis/minigames/poker.gui", "Pick1", "bcanmark1", "mark1"},
        {"guis/minigames/poker.gui", "Pick5", "bcanmark5", "mark5"},
        {"guis/minigames/poker.gui", "BetUp", "bcanincbet", "incbet"},
        {"guis/minigames/poker.gui", "BetDown", "bcandecbet", "decbet"},
        {"guis/minigames/poker.gui", "Restart", "bgameover", "restart"},
        {"guis/minigames/arcade.gui", "Start", "gameover", "guilockplayer ; startgame"},
    };
    for (const auto& c : cases) {
        TestHost().common.Clear();
        zkUserInterfaceLocal* gui = Load(c.gui);
        ASSERT_NE(gui, nullptr) << c.gui;
        EXPECT_EQ(Warnings(), "") << c.gui;
        // Every button of the screen withdrawn: one that shares the place of another answers for itself alone.
        for (const auto& other : cases) {
            if (std::string(other.gui) == c.gui) {
                gui->SetStateBool(other.offered, false);
            }
        }
        gui->StateChanged(0, true);
        EXPECT_EQ(ClickOn(gui, c.button), "") << c.gui << " " << c.button << " answers while not offered";
        gui->SetStateBool(c.offered, true);
        gui->StateChanged(0, true);
        EXPECT_NE(ClickOn(gui, c.button).find(c.words), std::string::npos) << c.gui << " " << c.button;
    }
}

// Every label the game screens write reads from where the player stands at the console: each of its marks stands at
// least a third as tall as a capital, so none is a lone thin stroke (a minus sign is one row of the font's seven,
// about a pixel there) that leaves a button looking like its neighbour.
TEST_F(DataSetMinigameGuis, EveryLabelOfTheGameScreensIsMadeOfMarksTallEnoughToRead) {
    registeredFont_t font{};
    ASSERT_TRUE(renderSystemLocal.RegisterFont("fonts/english", font));
    const fontPointSize_t& size = font.sizes[2];
    const float capital = size.glyphs[static_cast<int>('A')].height;
    ASSERT_GT(capital, 0.0f);
    for (const char* path : {SLOTS_GUI, "guis/minigames/blackjack.gui", "guis/minigames/poker.gui"}) {
        const std::string text = TestHost().fileSystem.Contents(path);
        int labels = 0;
        for (const textpattern::groups_t& label : textpattern::FindAll(text, R"re(\btext\s+"([^"]*)")re")) {
            if (label[1].rfind("gui::", 0) == 0) {
                continue;  // the console's state, not a label
            }
            labels++;
            for (const char c : label[1]) {
                if (c != ' ') {
                    EXPECT_GE(size.glyphs[static_cast<unsigned char>(c)].height * 3.0f, capital)
                        << path << ": '" << c << "' of \"" << label[1] << "\" is too thin to read";
                }
            }
        }
        EXPECT_GT(labels, 0) << path;
    }
}

// The card tables' bet buttons step the bet by one, as the slot machine's do.
TEST_F(DataSetMinigameGuis, TheCardTablesBetButtonsStepTheBetByOne) {
    for (const char* path : {"guis/minigames/poker.gui", "guis/minigames/blackjack.gui"}) {
        for (const char* button : {"BetUp", "BetDown"}) {
            zkUserInterfaceLocal* gui = Load(path);
            ASSERT_NE(gui, nullptr);
            gui->SetStateBool("bcanincbet", true);
            gui->SetStateBool("bcandecbet", true);
            gui->StateChanged(0, true);
            ClickOn(gui, button);
            EXPECT_EQ(gui->GetStateInt("increment", "0"), 1) << path << " " << button;
        }
    }
}

// Each card of the video poker and of both blackjack hands shows its suit's letter, and it and its value are red
// for the red suits (0 and 1) and dark for the others; a card the console has not dealt shows neither.
TEST_F(DataSetMinigameGuis, TheCardTablesCardsShowTheirSuitsAndTheRedOnesInRed) {
    const char* const letters[] = {"H", "D", "C", "S"};
    const struct {
        const char* gui;
        const char* hand;
        const char* suitWindow;  // the name of card n's window for a suit's letter
    } screens[] = {
        {"guis/minigames/poker.gui", "Player", "Suit%d%s"},
        {"guis/minigames/blackjack.gui", "Player", "Player%dSuit%s"},
        {"guis/minigames/blackjack.gui", "Dealer", "Dealer%dSuit%s"},
    };
    const auto suitWindow = [&](const char* format, int card, int suit) {
        char name[32];
        std::snprintf(name, sizeof(name), format, card, letters[suit]);
        return std::string(name);
    };
    for (const auto& screen : screens) {
        for (int card = 1; card <= 5; card++) {
            for (int suit = 0; suit < 4; suit++) {
                TestHost().common.Clear();
                zkUserInterfaceLocal* gui = Load(screen.gui);
                ASSERT_NE(gui, nullptr);
                const std::string face = screen.hand + std::to_string(card);
                gui->SetStateInt((face + "_Visible").c_str(), 1);
                gui->SetStateBool((face + "_Flipped").c_str(), true);
                gui->SetStateInt((face + "_Suit").c_str(), suit);
                gui->SetStateInt((face + "_Red").c_str(), suit < 2 ? 1 : 0);
                gui->SetStateString((face + "_Card").c_str(), "Q");
                for (int other = 0; other < 4; other++) {
                    const std::string window = suitWindow(screen.suitWindow, card, other);
                    EXPECT_EQ(Shows(gui, window.c_str()), other == suit) << window << " for suit " << suit;
                }
                const std::string shownSuit = suitWindow(screen.suitWindow, card, suit);
                zkWindow* value = gui->GetDesktop()->FindChildByName(face.c_str());
                zkWindow* mark = gui->GetDesktop()->FindChildByName(shownSuit.c_str());
                ASSERT_NE(value, nullptr) << face;
                ASSERT_NE(mark, nullptr) << shownSuit;
                EXPECT_STREQ(value->text.GetText(), "Q") << face;
                EXPECT_STREQ(mark->text.GetText(), letters[suit]) << shownSuit;
                const float red = suit < 2 ? 0.8f : 0.1f;
                EXPECT_NEAR(value->foreColor.Value().x, red, 1e-4f) << face << " suit " << suit;
                EXPECT_NEAR(mark->foreColor.Value().x, red, 1e-4f) << shownSuit;
                EXPECT_NEAR(mark->foreColor.Value().y, 0.1f, 1e-4f) << shownSuit;
                gui->SetStateInt((face + "_Visible").c_str(), 0);
                EXPECT_FALSE(Shows(gui, shownSuit.c_str())) << shownSuit << " shows on an undealt card";
                EXPECT_EQ(Warnings(), "") << face;
            }
        }
    }
}

// The house's face-down card shows its back over the whole card, hiding what the card showed when it was last
// face up (the console writes a card's value and suit only while it lies face up); turned, the back is gone. The
// face's cards all lie face up.
TEST_F(DataSetMinigameGuis, TheBlackjackHousesFaceDownCardShowsItsBack) {
    for (int card = 1; card <= 5; card++) {
        zkUserInterfaceLocal* gui = Load("guis/minigames/blackjack.gui");
        ASSERT_NE(gui, nullptr);
        const std::string dealer = "Dealer" + std::to_string(card);
        const std::string back = dealer + "Back";
        gui->SetStateInt((dealer + "_Visible").c_str(), 1);
        gui->SetStateString((dealer + "_Card").c_str(), "A");
        gui->SetStateBool((dealer + "_Flipped").c_str(), false);
        EXPECT_TRUE(Shows(gui, back.c_str())) << dealer << " face down shows its face";
        const zkWindow* face = gui->GetDesktop()->FindChildByName(dealer.c_str());
        const zkWindow* cover = gui->GetDesktop()->FindChildByName(back.c_str());
        ASSERT_NE(face, nullptr);
        ASSERT_NE(cover, nullptr);
        EXPECT_EQ(cover->GetParent(), face) << back << " is not drawn over " << dealer;
        const zkRectangle& r = cover->rect.Value();
        EXPECT_TRUE(r.x <= 0 && r.y <= 0 && r.x + r.w >= face->rect.Value().w && r.y + r.h >= face->rect.Value().h)
            << back << " leaves part of the face showing";
        EXPECT_GT(cover->backColor.Value().w, 0.99f) << back << " can be seen through";
        gui->SetStateBool((dealer + "_Flipped").c_str(), true);
        EXPECT_FALSE(Shows(gui, back.c_str())) << dealer << " turned face up still shows its back";
        EXPECT_EQ(gui->GetDesktop()->FindChildByName(("Player" + std::to_string(card) + "Back").c_str()), nullptr);
    }
}

// The maze cabinet's screen draws the maze its consoles-map cabinet plays ("maze1": rows of 19 digits, 1 a
// wall, 2 a pellet, 7 the player's start, 8 the monsters'), from the state the cabinet publishes at a game's
// start: every pellet at its cell (numbered down each column, column by column), the player and the four
// monsters at their starts; an eaten pellet goes; the floors cover every open cell and no wall.
TEST_F(DataSetMinigameGuis, TheMazeCabinetsScreenDrawsTheMazeItsCabinetPlays) {
    constexpr int WIDTH = 19;
    constexpr int HEIGHT = 21;
    constexpr int CELL = 20;
    const std::string map = TestHost().fileSystem.Contents("maps/consoles.map");
    const size_t key = map.find("\"maze1\" \"");
    ASSERT_NE(key, std::string::npos) << "the consoles map gives its cabinet no maze";
    const std::string maze = map.substr(key + 9, WIDTH * HEIGHT);
    ASSERT_EQ(maze.find_first_not_of("0123456789"), std::string::npos) << maze;
    const auto cell = [&](int x, int y) { return maze[y * WIDTH + x] - '0'; };

    zkUserInterfaceLocal* gui = Load("guis/minigames/arcade.gui");
    ASSERT_NE(gui, nullptr);
    zkWindow* mazeWindow = gui->GetDesktop()->FindChildByName("Maze");
    ASSERT_NE(mazeWindow, nullptr);
    struct piece_t {
        std::string window;
        int x, y;
    };
    std::vector<piece_t> pieces;
    int pellets = 0;
    for (int x = 0; x < WIDTH; x++) {
        for (int y = 0; y < HEIGHT; y++) {
            const int type = cell(x, y);
            if (type == 2) {
                const std::string name = "pellet" + std::to_string(++pellets);
                gui->SetStateInt((name + "_x").c_str(), x * CELL);
                gui->SetStateInt((name + "_y").c_str(), y * CELL);
                gui->SetStateBool((name + "_vis").c_str(), true);
                pieces.push_back({"Pellet" + std::to_string(pellets), x, y});
            } else if (type == 7 || type == 8) {
                const int count = type == 7 ? 1 : 4;
                for (int i = 1; i <= count; i++) {
                    const std::string name = type == 7 ? std::string("player") : "monster" + std::to_string(i);
                    gui->SetStateInt((name + "_x").c_str(), x * CELL);
                    gui->SetStateInt((name + "_y").c_str(), y * CELL);
                    gui->SetStateBool((name + "_vis").c_str(), true);
                    pieces.push_back({type == 7 ? std::string("Player") : "Monster" + std::to_string(i), x, y});
                }
            }
        }
    }
    ASSERT_GT(pellets, 0);
    gui->SetStateBool("gameover", false);
    gui->StateChanged(100, true);
    ASSERT_TRUE(static_cast<bool>(mazeWindow->visible));
    for (const piece_t& piece : pieces) {
        zkWindow* window = gui->GetDesktop()->FindChildByName(piece.window.c_str());
        ASSERT_NE(window, nullptr) << "nothing draws " << piece.window;
        EXPECT_EQ(window->GetParent(), mazeWindow) << piece.window;
        EXPECT_TRUE(static_cast<bool>(window->visible)) << piece.window;
        const zkRectangle& r = window->rect.Value();
        EXPECT_GT(r.w, 0.0f) << piece.window;
        EXPECT_GE(r.x, piece.x * CELL) << piece.window;
        EXPECT_LE(r.x + r.w, (piece.x + 1) * CELL) << piece.window;
        EXPECT_GE(r.y, piece.y * CELL) << piece.window;
        EXPECT_LE(r.y + r.h, (piece.y + 1) * CELL) << piece.window;
    }
    gui->SetStateBool("pellet1_vis", false);
    gui->StateChanged(200, true);
    EXPECT_FALSE(static_cast<bool>(gui->GetDesktop()->FindChildByName("Pellet1")->visible)) << "an eaten pellet stays";
    const zkWindow* start = gui->GetDesktop()->FindChildByName("Start");
    ASSERT_NE(start, nullptr);
    EXPECT_FALSE(static_cast<bool>(const_cast<zkWindow*>(start)->visible)) << "the coin button covers the game";

    // The floors: the maze window's children named Floor* or Pen.
    std::vector<zkRectangle> floors;
    for (int i = 0; i < mazeWindow->GetChildCount(); i++) {
        const std::string name = mazeWindow->GetChild(i)->GetName();
        if (name.rfind("Floor", 0) == 0 || name == "Pen") {
            floors.push_back(mazeWindow->GetChild(i)->rect.Value());
        }
    }
    for (int x = 0; x < WIDTH; x++) {
        for (int y = 0; y < HEIGHT; y++) {
            const float cx = x * CELL + CELL / 2.0f;
            const float cy = y * CELL + CELL / 2.0f;
            bool onFloor = false;
            for (const zkRectangle& f : floors) {
                onFloor = onFloor || (cx > f.x && cx < f.x + f.w && cy > f.y && cy < f.y + f.h);
            }
            EXPECT_EQ(onFloor, cell(x, y) != 1) << "cell " << x << ", " << y << " of type " << cell(x, y);
        }
    }
}

}  // namespace
