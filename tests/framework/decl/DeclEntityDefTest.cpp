// Entity definitions: pairs, duplicate keys, classname, inheritance, energy
// nodes, defaults and the media hook.

#include <string>
#include <vector>

#include "framework/CommonLocal.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "framework/decl/types/DeclMediaHooks.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// The media hook is a plain function pointer and can't carry state of its own, so it records into
// this global, which SetUp empties for each test.
std::vector<std::string> precached;

// The parse sets classname to the decl's own name, so this list shows which definitions reached
// the hook and in what order.
void RecordPrecache(const zkDict* dict) {
    precached.push_back(dict->GetString("classname"));
}

class DeclEntityDefs : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        precached.clear();
    }
    // The hook and the tool flags are globals that outlive the fixture. If they were left set,
    // later tests would call into this file's hook or run with the editor flag on.
    void TearDown() override {
        declPrecacheDictMedia = nullptr;
        commonLocal.toolFlags = 0;
        DeclTest::TearDown();
    }
    void Load(const std::string& text) {
        AddFile("def/test.def", text);
        Start();
        // The folder is added after the file has been written and the manager started, as the scan
        // happens inside this call. Untyped definitions in it would be entityDefs; a type name in
        // the text, as with mapDef below, takes precedence.
        declManagerLocal.AddDeclFolder("def", ".def", DECL_ENTITYDEF);
    }
    // The last argument allows creation, so an unknown name gives a defaulted definition and not
    // null.
    const zkDeclEntityDef* Def(const char* name) {
        return static_cast<const zkDeclEntityDef*>(declManagerLocal.FindType(DECL_ENTITYDEF, name, true));
    }
};

// Keys are compared without regard to letter case, so "A" replaces the value of "a" and warns. A
// classname in the text is overwritten with the decl's name, here "other" with "e".
TEST_F(DeclEntityDefs, PairsParseAndTheLaterOfTwoEqualKeysWins) {
    Load("entityDef e { \"a\" \"1\" \"A\" \"2\" \"classname\" \"other\" \"b\" \"x y\" }");
    const zkDeclEntityDef* def = Def("e");
    EXPECT_EQ(def->GetState(), DS_PARSED);
    EXPECT_STREQ(def->dict.GetString("a"), "2");
    EXPECT_STREQ(def->dict.GetString("b"), "x y");
    EXPECT_STREQ(def->dict.GetString("classname"), "e");
    EXPECT_EQ(CountWarnings("'A' already defined"), 1);
}

// Two stages have to respect the quotes. If the file splitter took the quoted brace as the end, e
// would be cut short and f misread; if the parser did, "b" would be lost.
TEST_F(DeclEntityDefs, AQuotedBraceIsAKeyAndThePairsAfterItStay) {
    Load("entityDef e { \"a\" \"1\" \"}\" \"brace\" \"b\" \"2\" }\nentityDef f { \"c\" \"3\" }");
    const zkDeclEntityDef* def = Def("e");
    EXPECT_EQ(def->GetState(), DS_PARSED);
    EXPECT_STREQ(def->dict.GetString("}"), "brace");
    EXPECT_STREQ(def->dict.GetString("b"), "2");
    EXPECT_STREQ(Def("f")->dict.GetString("c"), "3");
}

TEST_F(DeclEntityDefs, SyntaxErrorsGiveTheDefault) {
    // The first text has a key without quotes, the second a key whose value is cut off by the end
    // of the file.
    const struct {
        const char* text;
        const char* warning;
    } cases[] = {
        {"entityDef e { key \"1\" }", "Expected quoted string, but found 'key'"},
        {"entityDef e { \"a\" \"1\" \"dangling\"", "Unexpected end of file"},
    };
    for (const auto& c : cases) {
        Reset();
        Load(c.text);
        const zkDeclEntityDef* def = Def("e");
        EXPECT_EQ(def->GetState(), DS_DEFAULTED) << c.text;
        EXPECT_TRUE(Warned(c.warning)) << c.text;
        // The two pairs are DEFAULTED and classname. The pair "a", read before the error in the
        // second case, must be gone.
        EXPECT_EQ(def->dict.GetNumPairs(), 2) << c.text;
        EXPECT_STREQ(def->dict.GetString("DEFAULTED"), "1");
        EXPECT_STREQ(def->dict.GetString("classname"), "e");
    }
}

TEST_F(DeclEntityDefs, EarlierParentsWinOverLaterOnesAndOwnPairsOverBoth) {
    Load("entityDef a { \"k\" \"fromA\" \"onlyA\" \"1\" \"classname\" \"a\" }\n"
         "entityDef b { \"k\" \"fromB\" \"onlyB\" \"1\" \"own\" \"fromB\" }\n"
         "entityDef child { \"inherit\" \"a\" \"inherit2\" \"b\" \"own\" \"mine\" }\n");
    // The key k is in both parents, and the value of a, the one named first, stays. The child's
    // own value for "own" beats the one from b, and a's classname is not passed on.
    const zkDeclEntityDef* child = Def("child");
    EXPECT_STREQ(child->dict.GetString("k"), "fromA");
    EXPECT_STREQ(child->dict.GetString("own"), "mine");
    EXPECT_STREQ(child->dict.GetString("onlyA"), "1");
    EXPECT_STREQ(child->dict.GetString("onlyB"), "1");
    EXPECT_STREQ(child->dict.GetString("classname"), "child");
    // Keys starting with "inherit" are instructions to the parser and are removed once followed,
    // so game code reading the dictionary doesn't see them.
    EXPECT_EQ(child->dict.MatchPrefix("inherit"), nullptr);
}

TEST_F(DeclEntityDefs, GrandparentsArriveThroughTheirChild) {
    Load("entityDef base { \"deep\" \"1\" }\n"
         "entityDef middle { \"inherit\" \"base\" }\n"
         "entityDef leaf { \"inherit\" \"middle\" }\n");
    // The leaf names only middle, so it gets "deep" only if middle has been resolved before its
    // pairs are copied.
    EXPECT_STREQ(Def("leaf")->dict.GetString("deep"), "1");
}

TEST_F(DeclEntityDefs, UnknownParentWarnsOnceAndIsDropped) {
    Load("entityDef child { \"inherit\" \"ghost\" \"x\" \"1\" }");
    const zkDeclEntityDef* child = Def("child");
    EXPECT_EQ(child->GetState(), DS_PARSED);
    EXPECT_EQ(CountWarnings("Unknown entityDef 'ghost' inherited by 'child'"), 1);
    EXPECT_EQ(child->dict.FindKey("inherit"), nullptr);
    // The search for a parent must not create one. Otherwise ghost would turn into a defaulted
    // definition and hand its DEFAULTED mark down to the child.
    EXPECT_EQ(declManagerLocal.FindType(DECL_ENTITYDEF, "ghost", false), nullptr);
}

// A definition that inherits itself, or two that inherit each other, must neither hang nor lose
// their own pairs.
TEST_F(DeclEntityDefs, SelfAndCyclicInheritanceEnd) {
    Load("entityDef self { \"inherit\" \"self\" \"k\" \"1\" }\n"
         "entityDef p { \"inherit\" \"q\" \"inherit2\" \"r\" \"fromP\" \"1\" }\n"
         "entityDef q { \"inherit\" \"p\" \"fromQ\" \"1\" }\n"
         "entityDef r { \"fromR\" \"1\" }\n");
    const zkDeclEntityDef* self = Def("self");
    EXPECT_STREQ(self->dict.GetString("k"), "1");
    EXPECT_EQ(self->dict.FindKey("inherit"), nullptr);
    const zkDeclEntityDef* p = Def("p");
    EXPECT_STREQ(p->dict.GetString("fromQ"), "1");
    EXPECT_STREQ(p->dict.GetString("classname"), "p");
    // The parent listed after the cyclic one is still followed: the cycle through q ends only that
    // branch.
    EXPECT_STREQ(p->dict.GetString("fromR"), "1");
    const zkDeclEntityDef* q = Def("q");
    // Resolving p led to q while p was not finished yet. Even so, q has the pair that p itself
    // defines.
    EXPECT_STREQ(q->dict.GetString("fromP"), "1");
    EXPECT_EQ(q->dict.MatchPrefix("inherit"), nullptr);
}

TEST_F(DeclEntityDefs, EnergyNodesGetTheirDefaults) {
    Load("entityDef object_energynode_freeze { }\n"
         "entityDef OBJECT_ENERGYNODE_other { \"model\" \"\" \"solid\" \"0\" }\n"
         "entityDef object_energynodex { }\n"
         "entityDef object_energynode { }\n"
         "entityDef parent { \"matter\" \"glass\" }\n"
         "entityDef object_energynode_plasma { \"inherit\" \"parent\" }\n");
    const zkDeclEntityDef* freeze = Def("object_energynode_freeze");
    // A bare node has 10 pairs, its classname and 9 defaults. The ending "freeze" adds three more,
    // def_energy and the two sounds, which makes 13.
    EXPECT_EQ(freeze->dict.GetNumPairs(), 13);
    EXPECT_STREQ(freeze->dict.GetString("spawnclass"), "wqEnergyNode");
    EXPECT_STREQ(freeze->dict.GetString("leechPoint"), "40 0 65");
    EXPECT_STREQ(freeze->dict.GetString("def_energy"), "energy_freeze");
    EXPECT_STREQ(freeze->dict.GetString("snd_activate"), "object_energynode_freeze_activate");
    EXPECT_STREQ(freeze->dict.GetString("snd_idle"), "object_energynode_freeze_idle");

    const zkDeclEntityDef* other = Def("OBJECT_ENERGYNODE_other");
    // The prefix matches in any letter case, but the ending "other" brings no energy or sounds, so
    // the count stays at 10.
    EXPECT_EQ(other->dict.GetNumPairs(), 10);
    // An empty value counts as missing and is replaced by the default, while "0" is a real value
    // and is kept.
    EXPECT_STREQ(other->dict.GetString("model"), "models/mapobjects/leach_node/leach_node_lo.ase");
    EXPECT_STREQ(other->dict.GetString("solid"), "0");
    EXPECT_EQ(other->dict.FindKey("def_energy"), nullptr);

    // The name must end after the prefix or go on with an underscore. This one goes on with "x",
    // so it gets nothing but its classname.
    EXPECT_EQ(Def("object_energynodex")->dict.GetNumPairs(), 1);
    const zkDeclEntityDef* bare = Def("object_energynode");
    EXPECT_EQ(bare->dict.GetNumPairs(), 10);
    EXPECT_STREQ(bare->dict.GetString("spawnclass"), "wqEnergyNode");
    // A pair that comes from a parent has to survive the filling in of defaults.
    EXPECT_STREQ(Def("object_energynode_plasma")->dict.GetString("matter"), "glass");
}

TEST_F(DeclEntityDefs, MapDefsShareTheClassAndDefaultedDefsCarryTheMark) {
    Load("mapDef game/m { \"name\" \"A map\" }");
    // A mapDef is stored in the same class as an entityDef, which is what makes the cast below
    // valid.
    const zkDecl* map = declManagerLocal.FindType(DECL_MAPDEF, "game/m", true);
    EXPECT_STREQ(static_cast<const zkDeclEntityDef*>(map)->dict.GetString("name"), "A map");
    const zkDeclEntityDef* missing = Def("missing");
    EXPECT_EQ(missing->GetState(), DS_DEFAULTED);
    EXPECT_STREQ(missing->dict.GetString("DEFAULTED"), "1");
    EXPECT_STREQ(missing->dict.GetString("classname"), "missing");
}

TEST_F(DeclEntityDefs, MediaHookSeesEveryParseUnlessTheEditorRuns) {
    declPrecacheDictMedia = RecordPrecache;
    Load("entityDef a { }\nentityDef b { }\n");
    Def("a");
    // The flag is set between the two lookups, so a is parsed with the hook active and b without
    // it; only a may be recorded.
    commonLocal.toolFlags = TOOL_FLAG_EDITOR;
    Def("b");
    EXPECT_EQ(precached, std::vector<std::string>{"a"});
}

// A chain of 20 000 links: every link gets the root's pair, each is parsed
// and handed to the media hook once, root first, and the resolution neither
// recurses once per link (which overflowed the stack) nor goes back over
// the links already resolved.
TEST_F(DeclEntityDefs, ALongInheritanceChainResolvesEachLinkOnceRootFirst) {
    // Link i inherits link i + 1, so d0 is the leaf and d20000 the root, the only one with a pair
    // of its own to hand down.
    constexpr int LINKS = 20000;
    std::string text;
    for (int i = 0; i < LINKS; i++) {
        text += "entityDef d" + std::to_string(i) + " { \"inherit\" \"d" + std::to_string(i + 1) + "\" }\n";
    }
    text += "entityDef d" + std::to_string(LINKS) + " { \"deep\" \"1\" }\n";
    declPrecacheDictMedia = RecordPrecache;
    Load(text);
    // Asking for the leaf makes the manager resolve the whole chain in this one call.
    const zkDeclEntityDef* leaf = Def("d0");
    EXPECT_STREQ(leaf->dict.GetString("deep"), "1");
    // These are "deep" and the classname; the inherit key has been removed.
    EXPECT_EQ(leaf->dict.GetNumPairs(), 2);
    EXPECT_STREQ(Def("d10000")->dict.GetString("deep"), "1");
    // There are 20000 links and the root, so 20001 calls. The lookup of d10000 just above comes
    // before this check and must not add another.
    ASSERT_EQ(precached.size(), size_t(LINKS + 1));
    EXPECT_EQ(precached.front(), "d" + std::to_string(LINKS));
    EXPECT_EQ(precached.back(), "d0");
    // Entry i holds link 20000 - i, so the middle entry, 10000, is d10000.
    EXPECT_EQ(precached[LINKS / 2], "d" + std::to_string(LINKS / 2));
}

// These two hold what the hook below saw at the moment it ran. Checking x only after the test's
// lookup returns would not show whether it was complete during the hook.
const zkDeclEntityDef* lookedUp = nullptr;
bool lookedUpWhole = false;

// A media hook that follows a "def_look" key to another definition.
void LookUpPrecache(const zkDict* dict) {
    const char* name = dict->GetString("def_look");
    // A missing key reads as an empty string, so definitions without "def_look" leave the two
    // globals alone.
    if (name[0] == '\0') {
        return;
    }
    lookedUp = static_cast<const zkDeclEntityDef*>(declManagerLocal.FindType(DECL_ENTITYDEF, name, false));
    // Only y defines "fromY", so x can have it only if its inheritance was already resolved when
    // the hook got it.
    lookedUpWhole = lookedUp != nullptr && std::string(lookedUp->dict.GetString("fromY")) == "1";
}

// The hook runs while a chain is being resolved; a definition it looks up
// is resolved whole before the hook reads it.
TEST_F(DeclEntityDefs, ADefinitionTheMediaHookLooksUpIsWholeWhenItArrives) {
    // Looking up child first resolves its parent user, and the hook for user then asks for x in
    // the middle of that work. That inner lookup has to resolve x through y without disturbing the
    // outer chain.
    declPrecacheDictMedia = LookUpPrecache;
    Load("entityDef child { \"inherit\" \"user\" }\n"
         "entityDef user { \"def_look\" \"x\" }\n"
         "entityDef x { \"inherit\" \"y\" }\n"
         "entityDef y { \"fromY\" \"1\" }\n");
    lookedUp = nullptr;
    lookedUpWhole = false;
    EXPECT_STREQ(Def("child")->dict.GetString("def_look"), "x");
    EXPECT_EQ(lookedUp, Def("x"));
    EXPECT_TRUE(lookedUpWhole);
}

// Pairs are printed in the order they are stored; the classname is set after the pairs of the text
// and so comes last.
TEST_F(DeclEntityDefs, PrintKeyValuesListsThePairs) {
    Load("entityDef e { \"k\" \"v\" }");
    ClearOutput();
    Def("e")->PrintKeyValues();
    EXPECT_EQ(Output(), "k = v\nclassname = e\n");
    // The size includes what the dictionary holds, so it must exceed that of the bare object.
    EXPECT_GT(Def("e")->MemorySize(), sizeof(zkDeclEntityDef));
}

}  // namespace
