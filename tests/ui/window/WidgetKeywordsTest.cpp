// The widget keywords of a definition build their window classes.

#include <functional>
#include <string>

#include "tests/ui/window/WidgetFixture.h"
#include "ui/BindWindow.h"
#include "ui/ChoiceWindow.h"
#include "ui/EditWindow.h"
#include "ui/FieldWindow.h"
#include "ui/ListWindow.h"
#include "ui/MarkerWindow.h"
#include "ui/RenderWindow.h"
#include "ui/SliderWindow.h"

namespace {

using WidgetKeywordsTest = WidgetTest;

// Loads one small definition per widget keyword and checks by dynamic_cast that the window it
// creates has the class paired with that keyword in the table. The loop puts each keyword into the
// same desktop text, so a row differs from its neighbours only in keyword and predicate.
TEST_F(WidgetKeywordsTest, EachWidgetKeywordReadsItsClass) {
    struct row_t {
        const char* keyword;
        std::function<bool(zkWindow*)> isClass;
    };
    // BINDKEYDEF is a second spelling for the class of bindDef, so two rows carry the same cast.
    const row_t rows[] = {
        {"editDef", [](zkWindow* w) { return dynamic_cast<zkEditWindow*>(w) != nullptr; }},
        {"choiceDef", [](zkWindow* w) { return dynamic_cast<zkChoiceWindow*>(w) != nullptr; }},
        {"sliderDef", [](zkWindow* w) { return dynamic_cast<zkSliderWindow*>(w) != nullptr; }},
        {"markerDef", [](zkWindow* w) { return dynamic_cast<zkMarkerWindow*>(w) != nullptr; }},
        {"bindDef", [](zkWindow* w) { return dynamic_cast<zkBindWindow*>(w) != nullptr; }},
        {"BINDKEYDEF", [](zkWindow* w) { return dynamic_cast<zkBindWindow*>(w) != nullptr; }},
        {"listDef", [](zkWindow* w) { return dynamic_cast<zkListWindow*>(w) != nullptr; }},
        {"fieldDef", [](zkWindow* w) { return dynamic_cast<zkFieldWindow*>(w) != nullptr; }},
        {"renderDef", [](zkWindow* w) { return dynamic_cast<zkRenderWindow*>(w) != nullptr; }},
    };
    for (const row_t& row : rows) {
        ASSERT_TRUE(LoadFresh(std::string("windowDef Desktop { ") + row.keyword + " W { rect 0, 0, 5, 5 } }"));
        // The assertion ends the test and prints the keyword when W was not created, before
        // GetParent is called through the pointer below.
        ASSERT_NE(Win("W"), nullptr) << row.keyword;
        EXPECT_TRUE(row.isClass(Win("W"))) << row.keyword;
        EXPECT_EQ(Win("W")->GetParent(), desktop) << row.keyword;
    }
}

}  // namespace
