// The definition language: which reader takes a word and in which letter
// case, children and their re-definition, events and timed events, user
// variables, register entries, error reports, and the fix-up after the
// whole file.

#include <functional>
#include <string>
#include <vector>

#include "renderer/material/Material.h"
#include "ui/GuiTokenReader.h"
#include "ui/ListWindow.h"
#include "tests/ui/window/GuiParseFixture.h"
#include "ui/minigames/GameBustOutWindow.h"

namespace {

// Reads small GUI texts through Load and checks what the desktop tree then holds: windows,
// variables, flags, scripts, time events and warnings. Tests driven by a table call TearDown and
// SetUp before each row, so that no child, variable or warning of one row can satisfy the next.
// Where a compiled expression or script matters, EvalRegs or RunScript is called after Load and
// the resulting values are compared. The last tests call the text helpers and the token reader
// directly, without a window tree.
bool Holds(const std::vector<std::string>& lines, const std::string& fragment) {
    for (const std::string& line : lines) {
        if (line.find(fragment) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The check gets the desktop and the warnings as arguments: its lambdas capture nothing, and the
// fixture is set up anew for each row.
struct grammarCase_t {
    const char* what;
    const char* text;
    std::function<void(zkWindow* desktop, const std::vector<std::string>& warnings)> check;
};

TEST_F(GuiParseTest, WordsGoToTheirReaderInOrderWithTheirLetterCase) {
    const std::vector<grammarCase_t> cases = {
        {"window keywords ignore case", "windowDef Desktop { WINDOWDEF a { } BuTtOnDeF b { } }",
         [](zkWindow* d, const std::vector<std::string>&) {
             ASSERT_EQ(d->GetChildCount(), 2);
             // The keyword is kept as the text spells it, although it was matched without regard
             // to case.
             EXPECT_STREQ(d->FindChildByName("a")->GetDefinitionKeyword(), "WINDOWDEF");
             EXPECT_STREQ(d->FindChildByName("b")->GetDefinitionKeyword(), "BuTtOnDeF");
         }},
        {"widget keywords keep their case", "windowDef Desktop { EditDef e 5\n editDef f { } }",
         [](zkWindow* d, const std::vector<std::string>&) {
             // EditDef matches no widget keyword, so it falls through to the user variables: the
             // name is lower-cased and the rest of its line, "e 5", becomes the value. Only
             // editDef makes a child.
             ASSERT_EQ(d->GetChildCount(), 1);
             EXPECT_EQ(d->FindChildByName("e"), nullptr);
             EXPECT_NE(d->FindChildByName("f"), nullptr);
             ASSERT_NE(d->FindDefinedVar("editdef"), nullptr);
             EXPECT_STREQ(d->FindDefinedVar("editdef")->GetText(), "e 5");
         }},
        {"bind keywords ignore case", "windowDef Desktop { BINDDEF k { } }",
         [](zkWindow* d, const std::vector<std::string>&) { EXPECT_EQ(d->GetChildCount(), 1); }},
        {"event names ignore case", "windowDef Desktop { ONMOUSEENTER { } onjoybackbutton { } }",
         [](zkWindow* d, const std::vector<std::string>&) {
             EXPECT_NE(d->GetScript(ON_MOUSEENTER), nullptr);
             EXPECT_NE(d->GetScript(ON_JOYBACKBUTTON), nullptr);
         }},
        {"onNamedEvent keeps its case", "windowDef Desktop { OnNamedEvent x\n onNamedEvent Go { } }",
         [](zkWindow* d, const std::vector<std::string>&) {
             ASSERT_EQ(d->NamedEventCount(), 1);
             EXPECT_STREQ(d->GetNamedEvent(0).name.c_str(), "Go");
             // The misspelt case falls through to a variable here too, and takes x as its value
             // instead of an event name.
             ASSERT_NE(d->FindDefinedVar("onnamedevent"), nullptr);
             EXPECT_STREQ(d->FindDefinedVar("onnamedevent")->GetText(), "x");
         }},
        {"definefloat keeps its case", "windowDef Desktop { DefineFloat f 2\n definefloat G 1 + 2\n float h 4 }",
         [](zkWindow* d, const std::vector<std::string>&) {
             // DefineFloat becomes a variable holding "f 2", while definefloat and float both make
             // a float under the name that follows. G is found as g because names are stored in
             // lower case, and 1 + 2 gives 3.
             ASSERT_NE(d->FindDefinedVar("definefloat"), nullptr);
             EXPECT_STREQ(d->FindDefinedVar("definefloat")->GetText(), "f 2");
             ASSERT_NE(d->FindDefinedVar("g"), nullptr);
             EXPECT_FLOAT_EQ(d->FindDefinedVar("g")->AsFloat(), 3.0f);
             EXPECT_FLOAT_EQ(d->FindDefinedVar("h")->AsFloat(), 4.0f);
         }},
        {"defineicon reads two tokens", "windowDef Desktop { defineicon a b bordersize 1 }",
         [](zkWindow* d, const std::vector<std::string>&) {
             // Both a and b must be consumed. A word left over would be taken for a variable name
             // and swallow bordersize as its value.
             EXPECT_EQ(d->DefinedVarCount(), 0);
             EXPECT_EQ(d->borderSize, 1.0f);
         }},
        {"keywords ignore case", "windowDef Desktop { BorderSize 2 NOWRAP 1 TextAlign 2 Shadow 3 MatScaleX 4 }",
         [](zkWindow* d, const std::vector<std::string>&) {
             EXPECT_NE(d->GetFlags() & WINFLAG_BORDER, 0u);
             EXPECT_NE(d->GetFlags() & WINFLAG_NOWRAP, 0u);
             EXPECT_EQ(d->textAlign, 2);
             EXPECT_EQ(d->shadow, 3);
             EXPECT_EQ(d->matScaleX, 4.0f);
             // No variable was made, so each word reached its keyword reader. A word that no
             // reader takes would show up here.
             EXPECT_EQ(d->DefinedVarCount(), 0);
         }},
        {"a false flag sets nothing", "windowDef Desktop { modal 0 menugui 1 naturalmatscale 0 }",
         [](zkWindow* d, const std::vector<std::string>&) {
             // A zero must not set the flag merely because its keyword was present.
             EXPECT_EQ(d->GetFlags() & (WINFLAG_MODAL | WINFLAG_NATURALMATSCALE), 0u);
             EXPECT_NE(d->GetFlags() & WINFLAG_MENUGUI, 0u);
         }},
        {"ignored keywords read their value", "windowDef Desktop { textSpacing 3 alwaysThink 1 chatWindow 1 textStyle 2 }",
         [](zkWindow* d, const std::vector<std::string>&) { EXPECT_EQ(d->DefinedVarCount(), 0); }},
        {"name and comment", "windowDef Desktop { name Top comment \"a note\" }",
         [](zkWindow* d, const std::vector<std::string>&) {
             EXPECT_STREQ(d->GetName(), "Top");
             EXPECT_STREQ(d->comment.c_str(), "a note");
         }},
        {"play is ignored with a warning", "windowDef Desktop { play \"sound/x\" bordersize 1 }",
         [](zkWindow* d, const std::vector<std::string>& w) {
             EXPECT_TRUE(Holds(w, "\"play\""));
             EXPECT_EQ(d->borderSize, 1.0f);
             // The sound name has to be consumed along with the keyword, or it would become a
             // variable.
             EXPECT_EQ(d->DefinedVarCount(), 0);
         }},
        {"screen alignment words and numbers", "windowDef Desktop { screenalignx right screenAlignV 7 }",
         [](zkWindow* d, const std::vector<std::string>&) {
             // The word right stands for 2. The number 7 ends at 2 as well, so numbers past the
             // last alignment are brought back to it. The V spelling writes the Y field.
             EXPECT_EQ(d->screenAlignX, 2);
             EXPECT_EQ(d->screenAlignY, 2);
         }},
        {"an unknown alignment warns and keeps the value", "windowDef Desktop { screenalignh left screenalignx aside }",
         [](zkWindow* d, const std::vector<std::string>& w) {
             // screenalignh and screenalignx write the same field. The first sets it to 1, so a
             // change made by the unknown word would be seen.
             EXPECT_EQ(d->screenAlignX, 1);
             EXPECT_TRUE(Holds(w, "Unknown screenAlignX value 'aside' in window 'Desktop' (expected: middle|left|right)"));
             EXPECT_EQ(d->DefinedVarCount(), 0);
         }},
        {"an alignment without a token is a variable", "windowDef Desktop { screenaligny",
         [](zkWindow* d, const std::vector<std::string>&) {
             // The text ends right after the keyword, so there is no value to read as an
             // alignment. The word is then kept as a user variable with the text "1".
             ASSERT_NE(d->FindDefinedVar("screenaligny"), nullptr);
             EXPECT_STREQ(d->FindDefinedVar("screenaligny")->GetText(), "1");
         }},
    };
    for (const grammarCase_t& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        TestHost().common.developer = true;
        // The result is not checked, because the last row has no closing brace and its block can't
        // be read to the end.
        Load(c.text);
        c.check(desktop, Warnings());
    }
}

TEST_F(GuiParseTest, NewVariablesTakeTheirClassFromTheValue) {
    // The text ends without a closing brace, so Load reports failure, yet the variables read up to
    // that point stay. A line break ends a value, which is how "two words" becomes one text.
    EXPECT_FALSE(Load("windowDef Desktop {\n count 5\n ratio 1.5\n words two words\n neg -3\n \"Caps\" word\n"
                      " \xC4rger 1\n flag"));
    struct expected_t {
        const char* name;
        const char* text;
        bool isInt, isFloat, isString, isBool;
    };
    // The spelling of the value picks the class: 5 and -3 give ints, 1.5 a float printed with six
    // decimals, other words a string, and a name with no value a bool that reads "1". Lower-casing
    // also covers letters above ASCII: byte C4 becomes E4.
    const expected_t rows[] = {
        {"count", "5", true, false, false, false},     {"ratio", "1.500000", false, true, false, false},
        {"words", "two words", false, false, true, false}, {"neg", "-3", true, false, false, false},
        {"caps", "word", false, false, true, false},   {"\xE4rger", "1", true, false, false, false},
        {"flag", "1", false, false, false, true},
    };
    for (const expected_t& row : rows) {
        SCOPED_TRACE(row.name);
        zkWinVar* var = desktop->FindDefinedVar(row.name);
        ASSERT_NE(var, nullptr);
        EXPECT_STREQ(var->GetName(), row.name);
        EXPECT_STREQ(var->GetText(), row.text);
        // Exactly one of the four casts may succeed in each row, so a variable of a wrong class
        // fails twice.
        EXPECT_EQ(dynamic_cast<zkWinInt*>(var) != nullptr, row.isInt);
        EXPECT_EQ(dynamic_cast<zkWinFloat*>(var) != nullptr, row.isFloat);
        EXPECT_EQ(dynamic_cast<zkWinStr*>(var) != nullptr, row.isString);
        EXPECT_EQ(dynamic_cast<zkWinBool*>(var) != nullptr, row.isBool);
    }
}

TEST_F(GuiParseTest, KnownVariablesTakeValuesAndRegisterEntries) {
    // The key is set before Load, as visible is bound to it and has to come out false.
    gui.GetStateDict().Set("show", "0");
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " rect 10, 20, 30 + 10, 2 * 25\n"
                     " forecolor 1, 0.5, 0.25, 1\n"
                     " backcolor_w 0.5\n"
                     " visible gui::show\n"
                     " text \"plain words\"\n"
                     " duration 500\n"
                     " definefloat rect2 5\n"
                     "}\n"));
    const zkRectangle& r = desktop->rect.Value();
    // Each component is an expression of its own, ended by a comma: 30 + 10 gives the width 40 and
    // 2 * 25 the height 50.
    EXPECT_EQ(r.x, 10.0f);
    EXPECT_EQ(r.y, 20.0f);
    EXPECT_EQ(r.w, 40.0f);
    EXPECT_EQ(r.h, 50.0f);
    EXPECT_STREQ(desktop->foreColor.GetText(), "1 0.5 0.25 1");
    // A colour component is a view into its colour.
    EXPECT_EQ(desktop->backColor.Value().w, 0.5f);
    EXPECT_FALSE(desktop->visible);
    EXPECT_STREQ(desktop->text.GetText(), "plain words");
    EXPECT_EQ(desktop->LookupWinVar("duration", false, nullptr)->AsFloat(), 500.0f);
    // Built-in variables get a register under their lower-case name, even when all their
    // components are constants.
    EXPECT_NE(desktop->GetRegisterSet().FindReg("rect"), nullptr);
    EXPECT_NE(desktop->GetRegisterSet().FindReg("forecolor"), nullptr);
}

TEST_F(GuiParseTest, AUserVariableOfAnotherClassIsNotWrittenAsARegisterEntry) {
    // "rect" names a float here; a rectangle entry would write four floats
    // into it. Its own float entry keeps driving it.
    Load("windowDef Desktop {\n definefloat rect 5\n rect 7\n scale abc\n scale 2\n}\n");
    zkWinVar* userRect = desktop->FindDefinedVar("rect");
    ASSERT_NE(userRect, nullptr);
    // The line "rect 7" must not replace the 5, nor reach the built-in rectangle, whose width
    // stays 0.
    EXPECT_EQ(userRect->AsFloat(), 5.0f);
    EXPECT_EQ(desktop->rect.Value().w, 0.0f);
    ASSERT_NE(desktop->FindDefinedVar("scale"), nullptr);
    // For a variable without a register entry the later line wins: abc is replaced by 2.
    EXPECT_STREQ(desktop->FindDefinedVar("scale")->GetText(), "2");
}

TEST_F(GuiParseTest, ChildrenAreMadeMergedOrReReadByName) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef A { rect 1, 1, 1, 1 text \"first\" }\n"
                     " windowDef A { rect 2, 2, 2, 2 }\n"
                     " windowDef Outer {\n"
                     "  windowDef Outer { bordersize 4 }\n"
                     "  windowDef Inner { }\n"
                     " }\n"
                     "}\n"));
    // Five blocks lie below the desktop but only two children result: the second A is read into
    // the first, and the Outer inside Outer is read into the window around it.
    ASSERT_EQ(desktop->GetChildCount(), 2);
    zkWindow* a = Win("A");
    EXPECT_EQ(a->rect.Value().x, 2.0f);
    EXPECT_EQ(a->GetParent(), desktop);
    zkWindow* outer = Win("Outer");
    // The border size comes from the inner Outer block, which shows that the block was applied to
    // its namesake and not dropped. Inner is therefore the only child.
    EXPECT_EQ(outer->borderSize, 4.0f);
    ASSERT_EQ(outer->GetChildCount(), 1);
    EXPECT_STREQ(outer->GetChild(0)->GetName(), "Inner");
    EXPECT_EQ(outer->GetChild(0)->GetParent(), outer);
    EXPECT_EQ(outer->GetChild(0)->GetGui(), &gui);
}

TEST_F(GuiParseTest, ARedefinitionFindsADescendantByItsLatestName) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef Outer { windowDef Inner { name Renamed } }\n"
                     " windowDef RENAMED { bordersize 2 }\n"
                     " windowDef Inner { bordersize 3 }\n"
                     "}\n"));
    // Once Inner is called Renamed, the block RENAMED finds it below Outer, ignoring case, and
    // adds no child. The name Inner is then free, so the last block makes a new window directly
    // under the desktop.
    ASSERT_EQ(desktop->GetChildCount(), 2);
    zkWindow* outer = Win("Outer");
    ASSERT_EQ(outer->GetChildCount(), 1);
    EXPECT_EQ(outer->GetChild(0)->borderSize, 2.0f);
    // The re-read window also takes over the spelling of the block that found it.
    EXPECT_STREQ(outer->GetChild(0)->GetName(), "RENAMED");
    EXPECT_EQ(desktop->GetChild(1)->borderSize, 3.0f);
    EXPECT_STREQ(desktop->GetChild(1)->GetName(), "Inner");
}

TEST_F(GuiParseTest, AnimationDefHidesAndEmptiesTheWindowThatHoldsIt) {
    // P exists already, bound to state, and its block is read again.
    zkWindow* p = AddWindow("P");
    // The binding lets the test see that hiding P goes through its variable, and so reaches the
    // state dictionary as "0".
    p->visible.Init("gui::shown", p);
    p->rect = zkRectangle(1, 2, 3, 4);
    ASSERT_TRUE(Load("windowDef Desktop {\n windowDef P {\n  animationDef Anim { }\n }\n}\n"));
    // The block must be read into the existing window. The checks below go through p and would
    // mean nothing if it had been replaced.
    ASSERT_EQ(Win("P"), p);
    EXPECT_FALSE(p->visible);
    EXPECT_STREQ(State("shown"), "0");
    EXPECT_EQ(p->rect.Value().w, 0.0f);
    EXPECT_EQ(p->rect.Value().x, 0.0f);
    // Only the holder is hidden; the animation window itself stays visible.
    EXPECT_TRUE(Win("Anim")->visible);
    EXPECT_EQ(Win("Anim")->GetParent(), p);
}

TEST_F(GuiParseTest, WidgetKeywordsMakeWindowsOfTheirOwnClasses) {
    ASSERT_TRUE(Load("windowDef Desktop { listDef L { rect 0, 0, 5, 5 } gameBustOutDef G { } }"));
    ASSERT_EQ(desktop->GetChildCount(), 2);
    EXPECT_EQ(Win("L")->rect.Value().w, 5.0f);
    EXPECT_EQ(Win("L")->GetParent(), desktop);
    // The casts prove the class, which the name and parent alone would not.
    EXPECT_NE(dynamic_cast<zkListWindow*>(Win("L")), nullptr);
    EXPECT_NE(dynamic_cast<zkGameBustOutWindow*>(Win("G")), nullptr);
}

TEST_F(GuiParseTest, TimeEventsAreAbsoluteOrRelativeToTheOneBefore) {
    struct timeCase_t {
        const char* events;
        std::vector<int> times;
    };
    // A plus sign, quoted or not, adds to the time of the event before, and the first event counts
    // from 0. The base is the event before in the text and not the latest time: after 3000 and
    // 100, +50 gives 150. A number too large for an int stops at 2147483647, and adding 5 keeps it
    // there instead of wrapping to a negative time.
    const timeCase_t cases[] = {
        {"onTime 1000 { } onTime + 500 { }", {1000, 1500}},
        {"onTime +500 { }", {500}},
        {"onTime \"+500\" { } onTime \"+250\" { }", {500, 750}},
        {"onTime 3000 { } onTime 100 { } onTime +50 { }", {3000, 100, 150}},
        {"onTime 99999999999 { } onTime +5 { }", {2147483647, 2147483647}},
    };
    for (const timeCase_t& c : cases) {
        SCOPED_TRACE(c.events);
        TearDown();
        SetUp();
        ASSERT_TRUE(Load(std::string("windowDef Desktop { ") + c.events + " }"));
        ASSERT_EQ(desktop->TimeEventCount(), static_cast<int>(c.times.size()));
        for (size_t i = 0; i < c.times.size(); i++) {
            EXPECT_EQ(desktop->GetTimeEvent(static_cast<int>(i)).time, c.times[i]);
            // An event has to start out pending whatever its time.
            EXPECT_TRUE(desktop->GetTimeEvent(static_cast<int>(i)).pending);
        }
    }
}

TEST_F(GuiParseTest, ReadingErrorsAreReportedAndEndTheBlockWithOrWithoutItsLastSteps) {
    struct errorCase_t {
        const char* text;
        const char* report;
        bool borderApplied;  // the end-of-block steps ran
    };
    // Every row sets bordersize first, but the border flag is set only by the steps at the end of
    // the block, so the flag tells whether they ran. A bad event name or time leaves the block at
    // once. A script that breaks off, or a missing closing brace, still lets them run.
    const errorCase_t cases[] = {
        {"windowDef Desktop { bordersize 1 onNamedEvent", "Expected event name", false},
        {"windowDef Desktop { bordersize 1 onTime", "Unexpected end of file", false},
        {"windowDef Desktop { bordersize 1 onTime \"\" { } }", "Invalid onTime value", false},
        {"windowDef Desktop { bordersize 1 onTime 5 { set", "Unexpected end of file", true},
        {"windowDef Desktop { bordersize 1 onNamedEvent go { { } }", "Unexpected {", true},
        {"windowDef Desktop { bordersize 1", "Unexpected end of file", true},
    };
    for (const errorCase_t& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        EXPECT_FALSE(Load(c.text));
        // The report names the file given to the parser. The line is 1 in every row because the
        // texts hold no line break.
        EXPECT_TRUE(Warned(std::string("file guis/test.gui, line 1: ") + c.report));
        EXPECT_EQ((desktop->GetFlags() & WINFLAG_BORDER) != 0, c.borderApplied);
        // An event that failed in its name, time or script must not be left in either list.
        EXPECT_EQ(desktop->TimeEventCount() + desktop->NamedEventCount(), 0);
    }
}

TEST_F(GuiParseTest, AFailedEventBlockIsDroppedAndReadingGoesOn) {
    // Each failure costs only its own event. The word oops stands where a brace is due, and the
    // second brace after onESC ends that script; reading then goes on with the next line, and the
    // last brace closes the desktop.
    ASSERT_TRUE(Load("windowDef Desktop {\n onAction oops\n bordersize 3\n onESC { {\n textscale 0.5\n}\n"));
    EXPECT_EQ(desktop->GetScript(ON_ACTION), nullptr);
    EXPECT_EQ(desktop->GetScript(ON_ESC), nullptr);
    // Either wording of the missing brace is accepted.
    EXPECT_TRUE(Warned("couldn't find expected '{'") || Warned("expected '{'"));
    EXPECT_TRUE(Warned("Unexpected {"));
    EXPECT_EQ(desktop->borderSize, 3.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(desktop->textScale), 0.5f);
    // The dropped onAction must not make the window focusable, as a complete one does.
    EXPECT_EQ(desktop->GetFlags() & WINFLAG_FOCUSABLE, 0u);
}

TEST_F(GuiParseTest, ElseIfBuildsAFalseBranchOfExactlyOneIfStatement) {
    ASSERT_TRUE(Load("windowDef Desktop { onAction { if 1 { set \"cmd\" \"a\" ; } else if 0 { } else { } } }"));
    zkScriptList* list = desktop->GetScript(ON_ACTION);
    ASSERT_NE(list, nullptr);
    // The whole chain is one statement: the first if owns everything after its else.
    ASSERT_EQ(list->Num(), 1);
    const zkScriptStatement* statement = (*list)[0];
    ASSERT_NE(statement->ifList, nullptr);
    EXPECT_EQ(statement->ifList->Num(), 1);
    ASSERT_NE(statement->elseList, nullptr);
    // The else-if is stored as a list holding one nested if, which carries the final else as its
    // own false branch.
    ASSERT_EQ(statement->elseList->Num(), 1);
    const zkScriptStatement* nested = (*statement->elseList)[0];
    // Empty braces still give a list, so a null pointer means that the branch was not written.
    EXPECT_NE(nested->ifList, nullptr);
    EXPECT_NE(nested->elseList, nullptr);
}

TEST_F(GuiParseTest, DefineVec4LandsOnTheDesktopLowerCased) {
    ASSERT_TRUE(Load("windowDef Desktop {\n windowDef A {\n  windowDef B { definevec4 \"Tint\xC9\" 0.5, 1, 2, 3 }\n }\n}\n"));
    // The vector was defined two windows down, yet it is found on the desktop. Its name is
    // lower-cased beyond ASCII as well: byte C9 becomes E9.
    zkWinVar* tint = desktop->FindDefinedVar("tint\xE9");
    ASSERT_NE(tint, nullptr);
    EXPECT_STREQ(tint->GetName(), "tint\xE9");
    EXPECT_STREQ(tint->GetText(), "0.5 1 2 3");
    // B keeps no copy. The register is on the desktop too, so evaluating the desktop is what
    // updates the vector.
    EXPECT_EQ(Win("B")->DefinedVarCount(), 0);
    EXPECT_NE(desktop->GetRegisterSet().FindReg("tint\xE9"), nullptr);
}

TEST_F(GuiParseTest, EndOfBlockSetsFocusBorderTransformAndMaterial) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef First { onAction { } }\n"
                     " windowDef Second { onAction { } }\n"
                     " windowDef Turned { rotate 45 }\n"
                     " windowDef Sheared { shear 0.5, 0 }\n"
                     " windowDef Framed { bordersize 2 background \"guis/back\" }\n"
                     "}\n"));
    zkWindow* first = Win("First");
    zkWindow* second = Win("Second");
    // Both windows have an action script and so are focusable. Focus goes to the one read last,
    // and First must have lost its flag by then, so that only one of the two holds it.
    EXPECT_EQ(first->cursorIndex, 1);
    EXPECT_NE(first->GetFlags() & WINFLAG_FOCUSABLE, 0u);
    EXPECT_EQ(first->GetFlags() & WINFLAG_HAS_FOCUS, 0u);
    EXPECT_NE(second->GetFlags() & WINFLAG_HAS_FOCUS, 0u);
    EXPECT_EQ(desktop->GetFocusedChild(), second);
    // Either a rotation or a shear marks the window as transformed. Framed has neither and must
    // stay unmarked.
    EXPECT_NE(Win("Turned")->GetFlags() & WINFLAG_TRANSFORMED, 0u);
    EXPECT_NE(Win("Sheared")->GetFlags() & WINFLAG_TRANSFORMED, 0u);
    EXPECT_EQ(Win("Framed")->GetFlags() & WINFLAG_TRANSFORMED, 0u);
    EXPECT_NE(Win("Framed")->GetFlags() & WINFLAG_BORDER, 0u);
    const zkMaterial* back = Win("Framed")->backgroundMaterial;
    ASSERT_NE(back, nullptr);
    // The sort value is set on the material that the background name resolved to.
    EXPECT_EQ(back->sort, -2.0f);
    EXPECT_EQ(Win("Turned")->backgroundMaterial, nullptr);
}

TEST_F(GuiParseTest, QualifiedNamesResolveInScriptsAndExpressionsAfterTheWholeFile) {
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " windowDef A { text \"old\" visible B::shown }\n"
                     " windowDef B {\n"
                     "  definefloat shown 0\n"
                     "  text \"from B\"\n"
                     "  onAction { set A::text $B::text ; set \"gui::copied\" $A::text ; }\n"
                     "  onESC { set gui::flagged 1 ; }\n"
                     " }\n"
                     "}\n"));
    zkWindow* a = Win("A");
    zkWindow* b = Win("B");
    // B's float was unknown while A was read, and resolved after the file.
    bool resolved = false;
    // The fix-up after the file has to replace each name left open. Operand a then holds the
    // address of B's variable as an integer, and b no longer carries the marker for an unresolved
    // name.
    for (int i = 0; i < a->ExpressionOpCount(); i++) {
        const zkExpressionOp& op = a->GetExpressionOp(i);
        EXPECT_NE(op.b, EXPR_UNRESOLVED_NAME);
        resolved = resolved || op.a == reinterpret_cast<intptr_t>(b->FindDefinedVar("shown"));
    }
    EXPECT_TRUE(resolved);
    // EvalRegs stands to the left of the && so that it runs in any case; it copies B's 0 into A's
    // visible, which the next line checks alone.
    EXPECT_FALSE(a->EvalRegs(-1, true) != 0.0f && a->visible);
    EXPECT_FALSE(a->visible);

    // The statements run in order. A::text takes "from B" first, so the second set copies the new
    // text to the state and not "old".
    b->RunScript(ON_ACTION);
    EXPECT_STREQ(a->text.GetText(), "from B");
    EXPECT_STREQ(State("copied"), "from B");
    // The destination is written without quotes here, so gui::flagged has to arrive as one joined
    // name.
    b->RunScript(ON_ESC);
    EXPECT_STREQ(State("flagged"), "1");
}

TEST_F(GuiParseTest, AChildKeepsTheTemporaryMarksOfTheWindowAroundIt) {
    // The child's constant 9 lands where the parent keeps the sum's
    // temporary; the parent's next constant 0 must not take that register.
    ASSERT_TRUE(Load("windowDef Desktop {\n"
                     " definefloat sum 1 + 2\n"
                     " windowDef Child { definefloat c 7 + 8 + 9 }\n"
                     " definefloat zero 0\n"
                     "}\n"));
    // Evaluation writes the temporaries again. If the constant 0 shared a register with one, zero
    // would read an intermediate result.
    desktop->EvalRegs(-1, true);
    EXPECT_EQ(desktop->FindDefinedVar("sum")->AsFloat(), 3.0f);
    EXPECT_EQ(desktop->FindDefinedVar("zero")->AsFloat(), 0.0f);
}

// Expressions compiled into a window while another is read: a child's definevec4 compiles into the desktop,
// and a later block of a window's name reads into it again. Neither lets a constant take a temporary.
TEST_F(GuiParseTest, ExpressionsCompiledIntoAWindowWhileAnotherIsReadKeepItsTemporaries) {
    // In the first row A's block compiles 2 * 3 into the desktop, and the desktop's own constant
    // follows. In the second row both expressions belong to A but come from two separate blocks.
    // The vector prints as "6 0 0 0", the float with six decimals.
    const struct {
        const char* blocks;
        const char* window;
        const char* sum;
        const char* sumText;
    } cases[] = {
        {" windowDef A { definevec4 sum 2 * 3, 0, 0, 0 }\n definefloat zero 0\n", "Desktop", "sum", "6 0 0 0"},
        {" windowDef A { definefloat sum 1 + 2 }\n windowDef A { definefloat zero 0 }\n", "A", "sum", "3.000000"},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        ASSERT_TRUE(Load(std::string("windowDef Desktop {\n") + c.blocks + "}\n")) << c.blocks;
        // The first row looks up the desktop from the desktop itself, so the search has to include
        // the window it starts at.
        zkWindow* window = Win(c.window);
        ASSERT_NE(window, nullptr) << c.blocks;
        // The window that owns the expressions must be the one evaluated, as each window has its
        // own registers.
        window->EvalRegs(-1, true);
        ASSERT_NE(window->FindDefinedVar("zero"), nullptr) << c.blocks;
        EXPECT_EQ(window->FindDefinedVar("zero")->AsFloat(), 0.0f) << c.blocks;
        EXPECT_STREQ(window->FindDefinedVar(c.sum)->GetText(), c.sumText) << c.blocks;
    }
}

TEST_F(GuiParseTest, ARebuildReReadsTheTreeFromScratch) {
    ASSERT_TRUE(Load("windowDef Desktop { windowDef A { } windowDef B { } count 3 }"));
    ASSERT_EQ(desktop->GetChildCount(), 2);
    // This read passes rebuild, so B and count from the first text must be gone. The nested A
    // still merges into the A around it, which leaves one child with the border size 1.
    ASSERT_TRUE(Load("windowDef Desktop { windowDef A { windowDef A { bordersize 1 } } }", true));
    ASSERT_EQ(desktop->GetChildCount(), 1);
    EXPECT_EQ(desktop->FindDefinedVar("count"), nullptr);
    EXPECT_EQ(Win("A")->GetParent(), desktop);
    EXPECT_EQ(Win("A")->borderSize, 1.0f);
}

TEST_F(GuiParseTest, AChildVariableSetByNameNoLongerFollowsItsExpression) {
    ASSERT_TRUE(Load("windowDef Desktop {\n windowDef A { rect 1, 2, 3, 4 }\n}\n"));
    // Window and variable are both found without regard to case.
    zkWinVar* rect = desktop->SetChildWinVarVal("a", "RECT", "5 6 7 8");
    // The returned pointer is the window's own variable and not a copy.
    ASSERT_EQ(rect, &Win("A")->rect);
    // A register still bound to the rectangle would write 1, 2, 3, 4 back at this point.
    Win("A")->EvalRegs(-1, true);
    EXPECT_EQ(Win("A")->rect.Value().x, 5.0f);
    // An unknown window and an unknown variable both give null.
    EXPECT_EQ(desktop->SetChildWinVarVal("missing", "rect", "1"), nullptr);
    EXPECT_EQ(desktop->SetChildWinVarVal("A", "nothing", "1"), nullptr);
}

TEST_F(GuiParseTest, WindowsNestedBeyondTheLimitAreSkippedWithAReport) {
    constexpr int levels = 5000;
    std::string text = "windowDef Desktop {\n";
    for (int i = 0; i < levels; i++) {
        text += "windowDef W" + std::to_string(i) + " { ";
    }
    // One brace for each level keeps the text balanced, so nothing but the depth can cause a
    // report.
    text += std::string(levels, '}') + "\n bordersize 2\n}\n";
    ASSERT_TRUE(Load(text));
    // One report stands for the whole skipped part, although thousands of levels lie beyond the
    // limit.
    EXPECT_EQ(CountWarnings("nests windows deeper than 128 levels"), 1);
    // Skipping has to end at the matching brace. If it stopped early or late, bordersize would not
    // reach the desktop.
    EXPECT_EQ(desktop->borderSize, 2.0f);
    int depth = 0;
    for (zkWindow* w = desktop; w->GetChildCount() > 0; w = w->GetChild(0)) {
        depth++;
    }
    // The desktop counts as a level itself: 128 levels leave room for 127 windows below it.
    EXPECT_EQ(depth, 127);
}

TEST_F(GuiParseTest, DeepExpressionsAndScriptsAreCutOffWithAReport) {
    struct deepCase_t {
        std::string body;
        const char* report;
    };
    // Depth can grow in three ways: through brackets, through a long sum without any bracket, and
    // through nested if blocks. The sum shows that chained operators count as nesting too. The
    // script needs 5001 closing braces, 5000 for the ifs and one for onAction.
    const deepCase_t cases[] = {
        {"definefloat p " + std::string(5000, '(') + "1" + std::string(5000, ')') + "\n", "expression nested deeper"},
        {[] {
             std::string chain = "definefloat c 1";
             for (int i = 0; i < 20000; i++) {
                 chain += " + 1";
             }
             return chain + "\n";
         }(),
         "expression nested deeper"},
        {[] {
             std::string ifs = "onAction { ";
             for (int i = 0; i < 5000; i++) {
                 ifs += "if 1 { ";
             }
             return ifs + std::string(5001, '}') + "\n";
         }(),
         "script blocks nested deeper"},
    };
    for (const deepCase_t& c : cases) {
        SCOPED_TRACE(c.report);
        TearDown();
        SetUp();
        // Only the report matters here, so the result of Load is left unchecked.
        Load("windowDef Desktop {\n" + c.body + "}\n");
        EXPECT_TRUE(Warned(c.report));
    }
}

TEST_F(GuiParseTest, TextHelpersParseBooleansAndVectors) {
    struct boolCase_t {
        const char* text;
        bool produced;
        bool value;
    };
    // Empty text gives no value at all, while an unknown word does give one, false. Blanks around
    // the word are ignored. Numbers are true unless they equal zero, so nan is true and "0.0" is
    // false.
    const boolCase_t bools[] = {
        {"", false, false},    {" yes ", true, true}, {"ON", true, true},  {"off", true, false},
        {"False", true, false}, {"0.0", true, false}, {"2", true, true},   {"nan", true, true},
        {"word", true, false},
    };
    for (const boolCase_t& c : bools) {
        SCOPED_TRACE(c.text);
        // Starting from the opposite value shows whether the call really wrote its result.
        bool value = !c.value;
        EXPECT_EQ(zkWindow::ParseBoolText(c.text, &value), c.produced);
        if (c.produced) {
            EXPECT_EQ(value, c.value);
        }
    }
    // Null text has to be turned down before the output pointer, null as well, is written.
    EXPECT_FALSE(zkWindow::ParseBoolText(nullptr, nullptr));
    zkVec4 v;
    // Commas and blanks may be mixed freely between the four numbers.
    EXPECT_TRUE(zkWindow::ParseVec4Text("1 , 2,3 ,4", &v));
    EXPECT_EQ(v, zkVec4(1, 2, 3, 4));
    EXPECT_TRUE(zkWindow::ParseVec4Text("5 6 7 8", &v));
    EXPECT_EQ(v, zkVec4(5, 6, 7, 8));
    EXPECT_FALSE(zkWindow::ParseVec4Text("1 2 3", &v));
    EXPECT_FALSE(zkWindow::ParseVec4Text("", &v));
    // Both failed calls must leave the vector as it was, so the three numbers that could be read
    // may not be stored.
    EXPECT_EQ(v, zkVec4(5, 6, 7, 8));

    const std::string text = "1.5, 2, 3e1, 4 next";
    zkParser src(text.c_str(), static_cast<int>(text.size()), "vec4", GUI_LEXER_FLAGS);
    zkWindow::ParseVec4(&src, v);
    // The exponent form 3e1 is read as 30, and the commas are consumed along with the numbers.
    EXPECT_EQ(v, zkVec4(1.5f, 2, 30, 4));
    zkStr word;
    zkWindow::ParseString(&src, word);
    EXPECT_STREQ(word.c_str(), "next");
    zkWindow::ParseString(&src, word);
    // At the end of the text the word keeps its former value and is not emptied.
    EXPECT_STREQ(word.c_str(), "next");
}

TEST_F(GuiParseTest, QualifiedNamesAreJoinedOnlyWhereTheirPiecesTouch) {
    const std::string text = "gui::score $Win::var a :: b x\n::y 5 \"q::r\" $ z";
    zkParser src(text.c_str(), static_cast<int>(text.size()), "names", GUI_LEXER_FLAGS);
    std::vector<std::string> tokens;
    zkToken token;
    // Zero marks the end of the text and ends the loop.
    while (ReadGuiToken(&src, &token) != 0) {
        tokens.emplace_back(token.text.c_str());
    }
    // Blanks keep "a :: b" as three tokens, and the line break keeps x apart from ::y, which is
    // not joined without a name right before it. Likewise "$ z" stays two tokens. The quoted q::r
    // is one token from the start.
    const std::vector<std::string> expected = {"gui::score", "$Win::var", "a", "::", "b", "x", "::", "y", "5",
                                               "q::r", "$", "z"};
    EXPECT_EQ(tokens, expected);
}

}  // namespace
