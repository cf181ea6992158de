// Window variables: C-library parsing of texts, text forms and float views
// per class, binding to GUI state with "gui::" and indirect keys, and the
// save bytes of each class.

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "baselib/file/File_Memory.h"
#include "tests/support/VtableIndex.h"
#include "tests/ui/window/WindowFixture.h"

namespace {

// Runs window variables through parsing, binding, saving and size reporting, and compares their
// texts, float views and bytes with tables of expected values. MakeVar turns the class name of a
// table row into a fresh object, so one loop can cover several classes. State() is the GUI's
// dictionary, which the bound variables and the test share. Init with a "gui::" text ties a
// variable to a key there, Set writes through to that key, and Update or StateChanged on the
// desktop brings later dictionary changes back.
class WinVarTest : public WindowTest {
protected:
    zkDict& State() { return gui.GetStateDict(); }
};

struct LiteralCase {
    const char* cls;
    const char* previous;  // set first; "" for none
    const char* text;
    const char* expectedText;
    // Compared exactly, so the rows use values that a float holds without rounding.
    float expectedFloat;
};

// A name that matches no branch falls through to zkWinBackground, so a misspelt class in a table
// gives a background instead of failing here.
std::unique_ptr<zkWinVar> MakeVar(const std::string& cls) {
    if (cls == "bool") return std::make_unique<zkWinBool>();
    if (cls == "int") return std::make_unique<zkWinInt>();
    if (cls == "float") return std::make_unique<zkWinFloat>();
    if (cls == "vec2") return std::make_unique<zkWinVec2>();
    if (cls == "vec4") return std::make_unique<zkWinVec4>();
    if (cls == "rect") return std::make_unique<zkWinRectangle>();
    if (cls == "str") return std::make_unique<zkWinStr>();
    return std::make_unique<zkWinBackground>();
}

TEST_F(WinVarTest, LiteralTextsParseByCRulesAndPrintTheirTextForm) {
    // Numbers are read as far as they make sense: "1.5e1x" is 1.5 times 10 and stops at the x, and
    // "0x1" stops after the 0. Vectors and rectangles print at most two decimals and drop trailing
    // zeros, so 4.256 becomes 4.26 and the exact tie 0.125 becomes 0.12.
    const LiteralCase cases[] = {
        {"bool", "", "true", "0", 0.0f},  // atoi of a word is 0
        {"bool", "", "2", "1", 1.0f},
        {"bool", "", "0x1", "0", 0.0f},
        {"int", "", "12abc", "12", 0.0f},  // integers have no float view
        {"int", "", "-7.9", "-7", 0.0f},
        {"float", "", "1.5e1x", "15.000000", 15.0f},
        {"float", "", "word", "0.000000", 0.0f},
        {"vec2", "", "1.5,2", "1.5 2", 1.5f},
        {"vec2", "", "3 4.256", "3 4.26", 3.0f},
        {"vec2", "9 9", "5", "5 9", 5.0f},  // a missing component keeps its value
        {"vec4", "1 1 1 1", "1,0,0", "1 0 0 1", 1.0f},
        {"vec4", "", "1 0 0 1", "1 0 0 1", 1.0f},
        {"vec4", "", "0.25 0.5 0.125 1", "0.25 0.5 0.12 1", 0.25f},
        {"vec4", "5 5 5 5", "1, 2, 3, 4", "1 2 3 4", 1.0f},
        {"rect", "", "10,20,30,40", "10 20 30 40", 10.0f},
        {"rect", "1 2 3 4", "7", "7 2 3 4", 7.0f},
        {"str", "", "hello there", "hello there", 1.0f},
        {"str", "", "", "", 0.0f},
        {"background", "", "gfx/a", "gfx/a", 0.0f},  // literal backgrounds test the empty inherited text
    };
    for (const LiteralCase& c : cases) {
        std::unique_ptr<zkWinVar> var = MakeVar(c.cls);
        // The earlier value shows which components Init leaves alone: "7" over "1 2 3 4" replaces
        // just the first and gives "7 2 3 4".
        if (c.previous[0] != '\0') {
            var->Set(c.previous);
        }
        var->Init(c.text, desktop);
        EXPECT_STREQ(var->GetText(), c.expectedText) << c.cls << " " << c.text;
        EXPECT_EQ(var->AsFloat(), c.expectedFloat) << c.cls << " " << c.text;
        EXPECT_FALSE(var->IsBound()) << c.cls << " " << c.text;
    }
}

TEST_F(WinVarTest, OnlyALowerCaseGuiPrefixFollowedByAKeyBinds) {
    // The key is compared only for rows that bind, so the others can leave it null.
    const struct {
        const char* text;
        bool binds;
        const char* key;
    } cases[] = {
        {"gui::score", true, "score"},
        {"gui:Xscore", true, "score"},  // only four characters are tested
        {"gui::", false, nullptr},      // the prefix alone is literal
        {"GUI::score", false, nullptr},
        {"gui:", false, nullptr},
    };
    for (const auto& c : cases) {
        // Lives on the heap because the desktop still refers to the bound variables when
        // UpdateVarCount is asked after the loop; a local would be gone by then.
        auto* var = new zkWinStr;
        desktop->AddDefinedVar(var);  // the window bound to it outlives it
        var->Init(c.text, desktop);
        EXPECT_EQ(var->IsBound(), c.binds) << c.text;
        if (c.binds) {
            EXPECT_STREQ(var->GetName(), c.key) << c.text;
        } else {
            EXPECT_STREQ(var->GetText(), c.text) << c.text;
        }
    }
    // Two of the five rows bind, and the literal ones are not counted.
    EXPECT_EQ(desktop->UpdateVarCount(), 2);
}

TEST_F(WinVarTest, BoundVariablesReadTheirKeyAndWriteTheirTextForm) {
    State().Set("n", "12");
    // The commas matter: reading a bound vector takes the 1, stops at the first comma and leaves
    // the other three components at zero.
    State().Set("color", "1,0,0,1");
    State().Set("flag", "2");
    zkWinInt n;
    zkWinVec4 color;
    zkWinBool flag;
    zkWinFloat missing;
    n.Init("gui::n", desktop);
    color.Init("gui::color", desktop);
    flag.Init("gui::flag", desktop);
    missing.Init("gui::missing", desktop);
    EXPECT_STREQ(n.GetText(), "12");
    // The integer holds 12 here, yet its float view stays 0, as it does for literal integers.
    EXPECT_EQ(n.AsFloat(), 0.0f);
    // Bound vectors read blanks only and start from zeros.
    EXPECT_STREQ(color.GetText(), "1 0 0 0");
    EXPECT_TRUE(flag);
    EXPECT_EQ(static_cast<float>(missing), 0.0f);

    // What reaches the dictionary is the variable's own text form, not the text given to Set: the
    // flag turns "2" into "1", and the float writes 0.5 with six decimals. The last Set also
    // creates the key that did not exist at Init.
    color.Set("1 0 0 1");
    flag.Set("2");
    n = 40;
    missing.Set("0.5");
    EXPECT_STREQ(State().GetString("color"), "1 0 0 1");
    EXPECT_STREQ(State().GetString("flag"), "1");
    EXPECT_STREQ(State().GetString("n"), "40");
    EXPECT_STREQ(State().GetString("missing"), "0.500000");

    // The variable still holds 40 from the assignment above, so a 7 can only have come from the
    // dictionary.
    State().Set("n", "7");
    desktop->StateChanged(false);  // refreshes the window's bound variables
    EXPECT_EQ(static_cast<int>(n), 7);
}

TEST_F(WinVarTest, IndirectKeysResolveThroughTheStateOnEveryAccess) {
    State().Set("which", "first");
    State().Set("first", "one");
    State().Set("second", "two");
    zkWinStr var;
    // The star makes the value of "which" the name of the real key: "which" holds "first", and
    // "first" holds "one".
    var.Init("gui::*which", desktop);
    EXPECT_STREQ(var.GetText(), "one");
    State().Set("which", "second");
    var.Update();
    EXPECT_STREQ(var.GetText(), "two");
    // The write resolves the indirection again, so it lands in "second", where "which" points now,
    // and "first" keeps its old text.
    var.Set("changed");
    EXPECT_STREQ(State().GetString("second"), "changed");
    EXPECT_STREQ(State().GetString("first"), "one");

    // A missing indirection resolves to the empty key: Update keeps the value.
    State().Delete("which");
    var.Update();
    EXPECT_STREQ(var.GetText(), "changed");
}

TEST_F(WinVarTest, BackgroundsLookTheirMaterialUpAsSoonAsTheNameChanges) {
    const zkMaterial* material = nullptr;
    zkWinBackground background;
    // The background keeps the address of this local and writes through it on later name changes.
    // The pointer is declared first so that it outlives the background.
    background.SetMaterialSlot(&material);
    background.Set("textures/a");
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, declManagerLocal.FindMaterial("textures/a", true));
    // An empty name clears the slot instead of leaving the previous material in it.
    background = "";
    EXPECT_EQ(material, nullptr);

    // Bound: the state text fills both texts, so the float view turns 1.
    gui.GetStateDict().Set("bg", "textures/b");
    zkWinBackground bound;
    bound.Init("gui::bg", desktop);
    EXPECT_STREQ(bound.GetText(), "textures/b");
    EXPECT_EQ(bound.AsFloat(), 1.0f);
}

struct SaveCase {
    const char* cls;
    const char* text;
    std::vector<unsigned char> bytes;  // after the flag byte
};

// Writes the variable into a memory file and copies the bytes out, so the result stays valid after
// the file object is gone. A variable that writes nothing gives an empty vector.
std::vector<unsigned char> Saved(zkWinVar& var) {
    zkFile_Memory file("save");
    var.WriteToSaveGame(&file);
    const auto* data = reinterpret_cast<const unsigned char*>(file.GetDataPtr());
    return std::vector<unsigned char>(data, data + file.Length());
}

TEST_F(WinVarTest, SaveBytesPerClassRoundTrip) {
    // Numbers are stored with the low byte first: 258 is 1 * 256 + 2, hence 2, 1, 0, 0, and the
    // float 1 is 0x3f800000. Texts are a four-byte length followed by their characters without a
    // terminator, so an empty text is four zero bytes.
    const SaveCase cases[] = {
        {"bool", "1", {1}},
        {"int", "258", {2, 1, 0, 0}},
        {"float", "1", {0, 0, 0x80, 0x3f}},
        {"vec2", "1 0", {0, 0, 0x80, 0x3f, 0, 0, 0, 0}},
        {"vec4", "0 0 0 1", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f}},
        {"rect", "1 0 0 0", {0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"str", "ab", {2, 0, 0, 0, 'a', 'b'}},
        {"str", "", {0, 0, 0, 0}},
        {"background", "m", {1, 0, 0, 0, 'm'}},
    };
    for (const SaveCase& c : cases) {
        std::unique_ptr<zkWinVar> var = MakeVar(c.cls);
        var->Set(c.text);
        // Fixes the flag that is saved ahead of the value, which is why the expected bytes begin
        // with 0.
        var->SetExprDriven(false);
        std::vector<unsigned char> expected = {0};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        const std::vector<unsigned char> bytes = Saved(*var);
        EXPECT_EQ(bytes, expected) << c.cls << " " << c.text;

        std::unique_ptr<zkWinVar> restored = MakeVar(c.cls);
        // Starts from another value so that reading has to replace it: an integer would otherwise
        // still show 9 instead of 258, and the empty text has to displace a longer one.
        restored->Set("9 9 9 9");
        zkFile_Memory file("load", reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        ASSERT_TRUE(restored->ReadFromSaveGame(&file)) << c.cls;
        EXPECT_STREQ(restored->GetText(), var->GetText()) << c.cls;
        EXPECT_FALSE(restored->IsExprDriven()) << c.cls;
    }
    // The component views save nothing.
    zkWinFloatPtr view;
    // Not even the flag byte is written.
    EXPECT_TRUE(Saved(view).empty());
}

TEST_F(WinVarTest, DamagedSavedTextsFailWithoutReadingPastTheFile) {
    // The first row announces 0x7fffffff, that is 2147483647 characters, with a single byte left
    // to read.
    const std::vector<std::vector<unsigned char>> damaged = {
        {1, 0xff, 0xff, 0xff, 0x7f, 'a'},  // length far beyond the bytes left
        {1, 3, 0, 0, 0, 'a', 'b'},         // one byte short
        {1, 2, 0},                         // the length itself cut
        {},                                // not even the flag byte
    };
    for (const auto& bytes : damaged) {
        zkWinStr var;
        zkFile_Memory file("load", reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
        EXPECT_FALSE(var.ReadFromSaveGame(&file)) << bytes.size();
    }
    // A negative length is an empty text.
    const unsigned char negative[] = {1, 0xff, 0xff, 0xff, 0xff};
    zkWinStr var;
    // Gives the variable a text to lose, since a fresh one would be empty whether or not the read
    // did anything. Four 0xff bytes are the signed length -1.
    var.Set("kept?");
    zkFile_Memory file("load", reinterpret_cast<const char*>(negative), sizeof(negative));
    EXPECT_TRUE(var.ReadFromSaveGame(&file));
    EXPECT_STREQ(var.GetText(), "");
}

// Each variable counts its own record and its key name; the texts count
// their heap block only once they outgrow the inline buffer.
TEST_F(WinVarTest, MemorySizesCountTheWholeRecordAndTheKeyName) {
    const struct {
        const char* cls;
        size_t record;
    } cases[] = {
        {"bool", sizeof(zkWinBool)},   {"int", sizeof(zkWinInt)},           {"float", sizeof(zkWinFloat)},
        {"vec2", sizeof(zkWinVec2)},   {"vec4", sizeof(zkWinVec4)},         {"rect", sizeof(zkWinRectangle)},
        {"str", sizeof(zkWinStr)},     {"background", sizeof(zkWinBackground)},
    };
    for (const auto& c : cases) {
        std::unique_ptr<zkWinVar> var = MakeVar(c.cls);
        // The four characters of the name add exactly 4 to the record size; no terminator is
        // counted.
        var->SetName("abcd");
        EXPECT_EQ(var->MemorySize(), static_cast<int>(c.record) + 4) << c.cls;
    }
    zkWinFloatPtr view;
    EXPECT_EQ(view.MemorySize(), static_cast<int>(sizeof(zkWinFloatPtr)));

    // Forty characters are too many for the inline buffer. The checks ask for at least record plus
    // text, which leaves room for a heap block larger than the text.
    const std::string longText(40, 'x');
    zkWinStr text;
    text = longText.c_str();
    EXPECT_GE(text.MemorySize(), static_cast<int>(sizeof(zkWinStr) + longText.size()));
    zkWinBackground background;
    background = longText.c_str();
    EXPECT_GE(background.MemorySize(), static_cast<int>(sizeof(zkWinBackground) + longText.size()));
}

TEST_F(WinVarTest, VirtualSlotsKeepTheirOrder) {
    // Each pair holds the slot found and the slot required. Inserting a virtual function ahead of
    // one of these, or swapping two, shifts the numbers and fails the test.
    const int expected[][2] = {
        {VtableIndex(&zkWinVar::Init), 2},           {VtableIndex(&zkWinVar::Set), 3},
        {VtableIndex(&zkWinVar::Update), 4},         {VtableIndex(&zkWinVar::GetText), 5},
        {VtableIndex(&zkWinVar::MemorySize), 6},     {VtableIndex(&zkWinVar::WriteToSaveGame), 7},
        {VtableIndex(&zkWinVar::ReadFromSaveGame), 8}, {VtableIndex(&zkWinVar::AsFloat), 9},
    };
    for (const auto& slot : expected) {
        EXPECT_EQ(slot[0], slot[1]);
    }
}


TEST_F(WinVarTest, ListsBindToTheKeysTheirTextsName) {
    State().Set("first", "1");
    State().Set("second", "2 3");
    zkList<zkWinVar*> vars;
    zkWinStr keyA, keyB;
    keyA = "first";
    keyB = "second";
    vars.Append(&keyA);
    vars.Append(&keyB);
    // The current text of each variable is taken as its key name, so the texts must be set before
    // this call. Update then replaces them with the values found under those keys.
    zkWinVar::BindListToDict(vars, &State());
    EXPECT_STREQ(keyA.GetName(), "first");
    keyA.Update();
    keyB.Update();
    EXPECT_STREQ(keyA.GetText(), "1");
    EXPECT_STREQ(keyB.GetText(), "2 3");

    // Null arguments undo the binding: the name becomes empty, and the Set below changes the
    // variable without touching the dictionary.
    keyA.SetBinding(nullptr, nullptr);
    EXPECT_FALSE(keyA.IsBound());
    EXPECT_STREQ(keyA.GetName(), "");
    keyA.Set("free");
    EXPECT_STREQ(State().GetString("first"), "1");
}

}  // namespace
