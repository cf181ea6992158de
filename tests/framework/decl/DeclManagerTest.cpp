// Types, names, lookups, implicit and created decls, level purges, the
// checksum and restarts of the declaration manager.

#include "tests/framework/decl/DeclFixture.h"

#include <cstdio>

#include "baselib/core/Exception.h"
#include "baselib/file/File_Memory.h"

namespace {

// Exercises the declaration manager from name handling to restart. The DeclNames tests call a
// static function and need no running manager; the others start the one global manager over
// in-memory files, look decls up and check object identity, parse state, counts and messages.
// Since that manager is shared, the fixture shuts it down after each test, and a test that needs a
// second run has to shut it down itself before starting again.
TEST(DeclNames, CanonicalFormLowerCasesTurnsBackslashesAndDropsTheExtension) {
    const struct {
        const char* name;
        const char* canonical;
    } cases[] = {
        {"Textures\\Base\\Floor.TGA", "textures/base/floor"},
        {"a.b.c", "a.b"},
        {"plain", "plain"},
        {"dir.v2/name", "dir"},
        {"", ""},
        {"\xC4rger.x", "\xE4rger"},
    };
    // The cut falls at the last dot wherever it stands: "a.b.c" keeps "a.b", but "dir.v2/name"
    // loses its last path part and becomes "dir". Lower-casing reaches beyond ASCII, as \xC4
    // becomes \xE4.
    for (const auto& c : cases) {
        zkStr out;
        zkDeclManagerLocal::MakeCanonicalName(c.name, out);
        EXPECT_STREQ(out.c_str(), c.canonical) << c.name;
    }
}

TEST(DeclNames, CanonicalFormStopsAfter1023Characters) {
    // The name has no dot, so the length limit alone can shorten it.
    const std::string longName(2000, 'x');
    zkStr out;
    zkDeclManagerLocal::MakeCanonicalName(longName.c_str(), out);
    EXPECT_EQ(out.Length(), 1023);
}

TEST_F(DeclTest, LookupsIgnoreCaseSeparatorsAndExtension) {
    AddFile("materials/base.mtr", "textures/base/floor { }\n");
    Start();
    // Lookups here pass false, because with defaults allowed a failed match would create an
    // implicit decl instead of returning null.
    const zkMaterial* stored = declManagerLocal.FindMaterial("textures/base/floor", false);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(declManagerLocal.FindMaterial("Textures\\Base\\Floor.TGA", false), stored);
    EXPECT_EQ(declManagerLocal.FindMaterial("TEXTURES/BASE/FLOOR", false), stored);
    EXPECT_EQ(declManagerLocal.FindMaterial("textures/base/wall", false), nullptr);
}

TEST_F(DeclTest, ADeclWithADottedNameIsFoundByTheNameItIsStoredUnder) {
    AddFile("probes/dots.prb", "a.b.c { x }\nmodels/v1.5/gun.md5 { y }\n");
    Start();
    const struct {
        const char* name;
        const char* stored;
    } cases[] = {
        {"a.b.c", "a.b"},
        {"models/v1.5/gun.md5", "models/v1.5/gun"},
    };
    for (const auto& c : cases) {
        const zkDecl* decl = declManagerLocal.FindType(PROBE_TYPE, c.name, false);
        ASSERT_NE(decl, nullptr) << c.name;
        EXPECT_STREQ(decl->GetName(), c.stored);
        // A stored name can itself hold a dot. Cutting "a.b" once more would give "a" and miss the
        // decl, so a lookup must also accept the stored name as it is.
        EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, decl->GetName(), false), decl) << "by its own name";
    }
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "a", false), nullptr) << "one cut only";
    const int before = declManagerLocal.GetNumDecls(PROBE_TYPE);
    EXPECT_NE(declManagerLocal.FindType(PROBE_TYPE, "a.b"), nullptr);
    // The lookup above allows a default, so a miss would have shown up as one more decl.
    EXPECT_EQ(declManagerLocal.GetNumDecls(PROBE_TYPE), before) << "no implicit decl beside the stored one";
    // Renaming has to find the decl by its dotted stored name as well.
    ASSERT_TRUE(declManagerLocal.RenameDecl(PROBE_TYPE, "a.b", "renamed"));
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "a.b", false), nullptr);
}

TEST_F(DeclTest, AnEmptyOrNullNameStandsForEmptyName) {
    Start();
    const zkDecl* empty = declManagerLocal.FindType(PROBE_TYPE, "");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty->GetName(), "_emptyname");
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, nullptr), empty);
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "_emptyName", false), empty);
}

TEST_F(DeclTest, AMissingNameWithADefaultBecomesOneImplicitDefaultedDecl) {
    Start();
    const zkDecl* first = declManagerLocal.FindType(PROBE_TYPE, "nowhere");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "nowhere"), first);
    EXPECT_TRUE(first->IsImplicit());
    EXPECT_STREQ(first->GetSourceFile(), "<implicit file>");
    // Defaulted is a state of its own, yet the decl still counts as valid.
    EXPECT_EQ(first->GetState(), DS_DEFAULTED);
    EXPECT_TRUE(first->IsValid());
    // An implicit decl parses the bare default definition, without the type and name that
    // CreateNewDecl puts in front.
    EXPECT_EQ(static_cast<const ProbeDecl*>(first)->lastText, "{ probe default }");
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "elsewhere", false), nullptr);
}

TEST_F(DeclTest, DeclsAreParsedOnFirstUseOnly) {
    AddFile("probes/a.prb", "one { x }\n");
    Start();
    // The decl is known from its file but has no object yet; the object comes with the first real
    // lookup, after which the same call returns it.
    EXPECT_EQ(declManagerLocal.FindDeclUnparsed(PROBE_TYPE, "one", false), nullptr);
    const ProbeDecl* one = FindProbe("one");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->parses, 1);
    EXPECT_EQ(one->lastText, "one { x }");
    EXPECT_EQ(one->GetState(), DS_PARSED);
    FindProbe("one");
    EXPECT_EQ(one->parses, 1);
    EXPECT_EQ(declManagerLocal.FindDeclUnparsed(PROBE_TYPE, "one", false), one);
}

TEST_F(DeclTest, DeclByIndexGivesObjectsWithoutMarkingThemUsed) {
    AddFile("probes/a.prb", "one { }\ntwo { }\n");
    Start();
    ASSERT_EQ(declManagerLocal.GetNumDecls(PROBE_TYPE), 2);
    // Passing false still creates the object but leaves it unparsed; passing true parses that same
    // object.
    const zkDecl* two = declManagerLocal.DeclByIndex(PROBE_TYPE, 1, false);
    EXPECT_STREQ(two->GetName(), "two");
    EXPECT_EQ(two->GetState(), DS_UNPARSED);
    EXPECT_EQ(declManagerLocal.DeclByIndex(PROBE_TYPE, 1, true)->GetState(), DS_PARSED);
    // Access by index does not count as use, even when it parses.
    EXPECT_FALSE(two->base->WasEverReferenced());
    // With two decls the valid indexes are 0 and 1. Both ends of the range throw zkException, not
    // the fatal error used for bad types.
    EXPECT_THROW(declManagerLocal.DeclByIndex(PROBE_TYPE, 2, true), zkException);
    EXPECT_THROW(declManagerLocal.DeclByIndex(PROBE_TYPE, -1, true), zkException);
}

TEST_F(DeclTest, BadTypeNumbersAreFatalAndNameTheOperation) {
    Start();
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {[] { declManagerLocal.FindType(DECL_PDA, "x"); }, "zkDeclManager::FindTypeWithoutParsing: bad type: 15"},
        {[] { declManagerLocal.GetNumDecls(DECL_MAX_TYPES); }, "zkDeclManager::GetNumDecls: bad type: 32"},
        {[] { declManagerLocal.DeclByIndex(static_cast<zkDeclType>(-1), 0); },
         "zkDeclManager::DeclByIndex: bad type: -1"},
        {[] { declManagerLocal.CreateNewDecl(DECL_EMAIL, "x", "f.txt"); },
         "zkDeclManager::CreateNewDecl: bad type: 18"},
        {[] { declManagerLocal.GetDeclNameFromType(DECL_MODELDEF); },
         "zkDeclManager::GetDeclNameFromType: bad type: 5"},
    };
    // The cases cover numbers outside the range (32 and -1) and numbers inside it that have no
    // registered type (15, 18 and 5). FindType reports FindTypeWithoutParsing, the operation it
    // goes through.
    for (const auto& c : cases) {
        try {
            c.call();
            // Reached only if the call returns; the test host turns a fatal error into an
            // exception.
            ADD_FAILURE() << "no fatal error: " << c.message;
        } catch (const zkTestFatalError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST_F(DeclTest, TypeNamesAndNumbers) {
    Start();
    EXPECT_EQ(declManagerLocal.GetDeclTypeFromName("MATERIAL"), DECL_MATERIAL);
    EXPECT_EQ(declManagerLocal.GetDeclTypeFromName("articulatedfigure"), DECL_AF);
    // Type names match in any case, and an unknown one gives DECL_MAX_TYPES instead of an error.
    EXPECT_EQ(declManagerLocal.GetDeclTypeFromName("nonsense"), DECL_MAX_TYPES);
    EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(DECL_MAPDEF), "mapDef");
    // This is the highest registered number plus one, 25 + 1 for the probe type, and not a count
    // of types: 5, for one, is unregistered.
    EXPECT_EQ(declManagerLocal.GetNumDeclTypes(), 26);
}

TEST_F(DeclTest, RegistrationKeepsTheFirstAndRefusesNumbersOutside0To31) {
    Start();
    declManagerLocal.RegisterDeclType("other", DECL_MATERIAL, AllocProbe);
    EXPECT_TRUE(Warned("zkDeclManager::RegisterDeclType: type 'other' already exists"));
    EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(DECL_MATERIAL), "material");
    declManagerLocal.RegisterDeclType("far", DECL_MAX_TYPES, AllocProbe);
    declManagerLocal.RegisterDeclType("negative", static_cast<zkDeclType>(-3), AllocProbe);
    // One warning for each refused registration, which also means that Start gave none.
    EXPECT_EQ(Warnings().size(), 3u);
    EXPECT_EQ(declManagerLocal.GetNumDeclTypes(), 26);
    EXPECT_EQ(declManagerLocal.GetDeclTypeFromName("far"), DECL_MAX_TYPES);
}

TEST_F(DeclTest, RenamedDeclsMoveBucketsAndOthersStayFindable) {
    Start();
    std::vector<const zkDecl*> decls;
    for (int i = 0; i < 50; i++) {
        // No file defines these names, so each lookup creates an implicit decl, and decl i gets
        // index i.
        decls.push_back(declManagerLocal.FindType(PROBE_TYPE, ("decl" + std::to_string(i)).c_str()));
    }
    // The old name matches in any case and the new one is stored in canonical form,
    // "renamed/seven".
    ASSERT_TRUE(declManagerLocal.RenameDecl(PROBE_TYPE, "DECL7", "Renamed\\Seven.x"));
    EXPECT_FALSE(declManagerLocal.RenameDecl(PROBE_TYPE, "decl7", "again"));
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "renamed/seven", false), decls[7]);
    EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, "decl7", false), nullptr);
    // A rename changes the name and its hash entry but not the decl's place in the list.
    EXPECT_EQ(decls[7]->GetIndex(), 7);
    for (int i = 0; i < 50; i++) {
        if (i != 7) {
            EXPECT_EQ(declManagerLocal.FindType(PROBE_TYPE, ("decl" + std::to_string(i)).c_str(), false), decls[i]);
        }
    }
    // The old name is free again: with a default allowed it gives a new decl, not the renamed one.
    EXPECT_NE(declManagerLocal.FindType(PROBE_TYPE, "decl7"), decls[7]);
}

// A file of very many decls of one type spreads them over more buckets as it
// is cut, and names that differ only in their digits do not pile up in a few
// of them, so no lookup walks a long chain; a decl renamed onto another's
// name is still the one found afterwards.
TEST_F(DeclTest, ManyDeclsOfATypeKeepShortLookupChainsAndFindTheSameDecls) {
    Start();
    const zkDecl* renamed = FindProbe("first");
    const zkDecl* other = FindProbe("second");
    // Two decls now answer to "second". The renamed one must win, before the index grows and
    // after.
    ASSERT_TRUE(declManagerLocal.RenameDecl(PROBE_TYPE, "first", "second"));
    ASSERT_EQ(FindProbe("second"), renamed);

    constexpr int COUNT = 8 * zkDeclManagerLocal::NAME_HASH_BUCKETS;
    const auto nameOf = [](int i) {
        char name[16];
        std::snprintf(name, sizeof(name), "row%05d", i);
        return std::string(name);
    };
    std::string text;
    for (int i = 0; i < COUNT; i++) {
        text += nameOf(i) + " { }\n";
    }
    AddFile("probes/many.prb", text);
    // Start has already read this folder, but the file did not exist then, so the folder is added
    // again.
    declManagerLocal.AddDeclFolder("probes", ".prb", PROBE_TYPE);
    ASSERT_EQ(declManagerLocal.GetNumDecls(PROBE_TYPE), COUNT + 2);
    const zkHashIndex& names = declManagerLocal.NameIndex(PROBE_TYPE);
    EXPECT_GT(names.BucketCount(), zkDeclManagerLocal::NAME_HASH_BUCKETS);
    // COUNT is eight times the initial number of buckets, so the index has to grow and also spread
    // names that differ in their digits alone.
    EXPECT_LE(names.LongestChain(), 16);
    for (int i = 0; i < COUNT; i++) {
        const zkDecl* decl = FindProbe(nameOf(i).c_str(), false);
        ASSERT_NE(decl, nullptr) << i;
        // The implicit decls "first" and "second" hold indexes 0 and 1, so row i of the file gets
        // i + 2.
        ASSERT_EQ(decl->GetIndex(), i + 2);
    }
    // Growing the index must keep the order of entries with equal names, or the other "second"
    // would turn up.
    EXPECT_EQ(FindProbe("second"), renamed) << "the renamed decl still comes first";
    EXPECT_NE(renamed, other);

    // The reference to the name index is read again after this call. TearDown shuts the manager
    // down once more, so a repeated Shutdown must do no harm.
    declManagerLocal.Shutdown();
    EXPECT_EQ(names.BucketCount(), zkDeclManagerLocal::NAME_HASH_BUCKETS)
        << "a restart begins with the initial buckets";
}

TEST_F(DeclTest, LevelLoadsPurgeWhatTheyUsedButNotWhatCameBefore) {
    AddFile("probes/a.prb", "early { }\nlevel { }\n");
    Start();
    // Used before any level load began, so later level starts must leave it parsed.
    const ProbeDecl* early = FindProbe("early");
    declManagerLocal.StartLevelLoad();
    const ProbeDecl* level = FindProbe("level");
    const ProbeDecl* created = FindProbe("created");
    declManagerLocal.FinishLevelLoad();
    EXPECT_EQ(level->parses, 1);

    cvarSystem->SetInteger("decl_show", 1);
    ClearOutput();
    declManagerLocal.StartLevelLoad();
    // The purge resets the state but keeps the object, so pointers taken during the last level can
    // still be read.
    EXPECT_EQ(level->GetState(), DS_UNPARSED);
    EXPECT_EQ(created->GetState(), DS_UNPARSED);
    EXPECT_EQ(early->GetState(), DS_PARSED);
    ClearOutput();
    FindProbe("level");
    FindProbe("early");
    declManagerLocal.FinishLevelLoad();
    // Only the purged decl is parsed again; "early" keeps its data and prints nothing.
    EXPECT_EQ(Output(), "parsing probe level\n");
    EXPECT_EQ(early->parses, 1);
    EXPECT_FALSE(declManagerLocal.IsInsideLevelLoad());
}

TEST_F(DeclTest, InsideLevelLoadFlagCanBeSetAndRestored) {
    Start();
    EXPECT_FALSE(declManagerLocal.IsInsideLevelLoad());
    declManagerLocal.SetInsideLevelLoad(true);
    EXPECT_TRUE(declManagerLocal.IsInsideLevelLoad());
    declManagerLocal.SetInsideLevelLoad(false);
    EXPECT_FALSE(declManagerLocal.IsInsideLevelLoad());
}

TEST_F(DeclTest, ChecksumCoversFileTextsAndOrderOnly) {
    AddFile("probes/a.prb", "one { 1 }\ntwo { 2 }\n", 1);
    Start();
    const int start = declManagerLocal.GetChecksum();
    declManagerLocal.FindType(PROBE_TYPE, "implicit");
    declManagerLocal.RegisterDeclType("pda", DECL_PDA, AllocProbe);
    declManagerLocal.CreateNewDecl(DECL_PDA, "mail", "newpdas/x.pda");
    // Neither the implicit decl nor the created DECL_PDA decl enters the sum, whereas the created
    // probe decl further down does.
    EXPECT_EQ(declManagerLocal.GetChecksum(), start);

    // Each version of the file gets a higher timestamp, which tells Reload that the file has
    // changed.
    AddFile("probes/a.prb", "one { 1 }\ntwo { 3 }\n", 2);
    declManagerLocal.Reload(false);
    const int changed = declManagerLocal.GetChecksum();
    EXPECT_NE(changed, start);

    AddFile("probes/a.prb", "one { 1 }\ntwo { 2 }\n", 3);
    declManagerLocal.Reload(false);
    // The first text brings back the first sum although the timestamp is now 3, so neither time
    // nor earlier reloads count.
    EXPECT_EQ(declManagerLocal.GetChecksum(), start);
    declManagerLocal.CreateNewDecl(PROBE_TYPE, "made", "probes/made.prb");
    EXPECT_NE(declManagerLocal.GetChecksum(), start);

    // The same decl texts in the other order are another set of decls to a peer.
    Reset();
    AddFile("probes/a.prb", "one { 1 }", 1);
    AddFile("probes/b.prb", "two { 2 }", 1);
    Start();
    const int inOrder = declManagerLocal.GetChecksum();
    Reset();
    // The two texts have swapped files, so the decls are the same and only their order differs.
    AddFile("probes/a.prb", "two { 2 }", 1);
    AddFile("probes/b.prb", "one { 1 }", 1);
    Start();
    EXPECT_NE(declManagerLocal.GetChecksum(), inOrder);
}

TEST_F(DeclTest, CreatedDeclsCarryTheirTypeNameAndDefaultText) {
    AddFile("probes/a.prb", "one { }\n");
    Start();
    zkDecl* made = declManagerLocal.CreateNewDecl(PROBE_TYPE, "New\\Thing.prb", "probes\\made.prb");
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetName(), "new/thing");
    // The file name gets forward slashes but keeps its extension, unlike the decl name.
    EXPECT_STREQ(made->GetSourceFile(), "probes/made.prb");
    EXPECT_EQ(made->GetIndex(), 1);
    EXPECT_EQ(made->GetState(), DS_PARSED);
    // The text of a created decl is its type name, its canonical name and then the default
    // definition.
    EXPECT_EQ(static_cast<ProbeDecl*>(made)->lastText, "probe new/thing { probe default }");
    EXPECT_FALSE(TestHost().fileSystem.HasFile("probes/made.prb"));
    // For a name that exists, the file argument is ignored and the same object comes back.
    EXPECT_EQ(declManagerLocal.CreateNewDecl(PROBE_TYPE, "new/thing", "elsewhere.prb"), made);
    // An existing decl is handed back with an object and nothing else changes.
    const zkDecl* one = declManagerLocal.CreateNewDecl(PROBE_TYPE, "one", "elsewhere.prb");
    ASSERT_NE(one, nullptr);
    // Finding it unparsed shows that CreateNewDecl gave the existing decl an object; its state
    // below shows that it was not parsed.
    EXPECT_EQ(declManagerLocal.FindDeclUnparsed(PROBE_TYPE, "one"), one);
    EXPECT_STREQ(one->GetSourceFile(), "probes/a.prb");
    EXPECT_EQ(one->GetState(), DS_UNPARSED);
}

TEST_F(DeclTest, PrecacheLinesTouchEveryDeclUsedThisLevel) {
    AddFile("materials/m.mtr", "used { }\nunused { }\n");
    Start();
    declManagerLocal.StartLevelLoad();
    declManagerLocal.FindMaterial("used");
    FindProbe("probed");
    declManagerLocal.FinishLevelLoad();
    ClearOutput();
    zkFile_Memory file("precache");
    declManagerLocal.WritePrecacheCommands(&file);
    // "unused" is missing because it was never looked up, while the implicit decl "probed" counts
    // as used.
    const std::string expected = "touch material used\ntouch probe probed\n";
    EXPECT_EQ(Output(), expected);
    // Text files get DOS line ends from the file layer.
    EXPECT_EQ(std::string(file.GetDataPtr(), static_cast<size_t>(file.Length())),
              "touch material used\r\ntouch probe probed\r\n");
}

TEST_F(DeclTest, ShowPrintfIndentsNestedParsesAndStaysQuietWhenOff) {
    Start();
    ClearOutput();
    declManagerLocal.DeclShowPrintf("quiet %d\n", 1);
    EXPECT_EQ(Output(), "");
    cvarSystem->SetInteger("decl_show", 2);
    declManagerLocal.Indent(2);
    declManagerLocal.DeclShowPrintf("deep %s\n", "x");
    // The indent is kept in the global manager, so each increase needs a matching decrease or
    // later output stays shifted.
    declManagerLocal.Indent(-2);
    // Two levels give eight spaces, four for each.
    EXPECT_EQ(Output(), "        deep x\n");
}

TEST_F(DeclTest, ReferencesPrintWithDeclShowTwo) {
    AddFile("probes/a.prb", "one { }\n");
    Start();
    cvarSystem->SetInteger("decl_show", 2);
    FindProbe("ONE");
    // The reference line shows the name as the caller wrote it, the parse line the stored one.
    EXPECT_NE(Output().find("referencing probe ONE\n"), std::string::npos) << Output();
    EXPECT_NE(Output().find("parsing probe one\n"), std::string::npos) << Output();
}

TEST_F(DeclTest, ARestartSeesOnlyTheFilesReadAgainAndGuidesOnce) {
    AddFile("guides/g.guide", "guide g ( a ) { a }\n");
    AddFile("probes/a.prb", "one { }\n");
    Start();
    FindProbe("implicit");
    declManagerLocal.Shutdown();
    TestHost().fileSystem.RemoveFile("probes/a.prb");
    AddFile("probes/b.prb", "two { }\n");
    // Drops the first start's messages, so the guide count below can only come from the second.
    ClearOutput();
    Start();
    EXPECT_EQ(FindProbe("one", false), nullptr);
    EXPECT_EQ(FindProbe("implicit", false), nullptr);
    EXPECT_NE(FindProbe("two", false), nullptr);
    // A count of 1 shows that the guide of the first run was not kept and counted again.
    EXPECT_NE(Output().find("Found 1 guides...\n"), std::string::npos) << Output();
}

TEST_F(DeclTest, StartUpPrintsItsBannersAndRegistersTheEngineTypesInOrder) {
    Start();
    EXPECT_EQ(TestHost().common.lines.front(), "----- Initializing Decls -----");
    // The position in the array is the type number, and nullptr marks a number without a
    // registered type, here 5 and 10.
    const char* names[] = {"table", "material", "skin", "sound", "entityDef", nullptr, "materialType", "lipSync",
                           "playback", "effect", nullptr, "fx", "particle", "beam", "articulatedFigure"};
    for (int type = 0; type < 15; type++) {
        EXPECT_EQ(declManagerLocal.IsRegisteredType(type), names[type] != nullptr) << type;
        if (names[type] != nullptr) {
            EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(static_cast<zkDeclType>(type)), names[type]);
        }
    }
    EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(DECL_EXPORT), "export");
    EXPECT_STREQ(declManagerLocal.GetDeclNameFromType(DECL_PLAYERMODEL), "playerModel");
}

}  // namespace
