// Folder scans and the file splitter: order, types, duplicates, spans and
// line numbers, faults inside files, and reloads of changed files.

#include "tests/framework/decl/DeclFixture.h"

namespace {

// Lists the paths by file index, which is the order in which the manager read the files. That
// order matters, because the first definition of a name wins.
std::vector<std::string> FilePaths() {
    std::vector<std::string> paths;
    for (int i = 0; i < declManagerLocal.FileCount(); i++) {
        paths.push_back(declManagerLocal.File(i)->path.c_str());
    }
    return paths;
}

TEST_F(DeclTest, AFolderIsReadOwnFilesFirstThenSubFoldersDepthFirst) {
    // The files are added out of order on purpose: b before a, and s/t before s/c. The expected
    // list is sorted within each folder, and a folder's own files come before those of its
    // sub-folders.
    AddFile("probes/b.prb", "b { }");
    AddFile("probes/a.prb", "a { }");
    AddFile("probes/s/t/d.prb", "d { }");
    AddFile("probes/s/c.prb", "c { }");
    AddFile("probes/u/e.prb", "e { }");
    AddFile("probes/a.txt", "ignored { }");
    Start();
    EXPECT_EQ(FilePaths(), (std::vector<std::string>{"probes/a.prb", "probes/b.prb", "probes/s/c.prb",
                                                     "probes/s/t/d.prb", "probes/u/e.prb"}));
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        EXPECT_NE(FindProbe(name, false), nullptr) << name;
    }
    EXPECT_EQ(FindProbe("ignored", false), nullptr);
}

TEST_F(DeclTest, ATypeNameWinsOverTheFolderDefault) {
    // The folder's own type is skin, which applies only to "skins/plain". The other two name their
    // type, and TABLE shows that the word may be in any letter case.
    AddFile("skins/s.skin", "material textures/x { }\nskins/plain { }\nTABLE t { { 1 } }\n");
    Start();
    EXPECT_NE(declManagerLocal.FindMaterial("textures/x", false), nullptr);
    EXPECT_NE(declManagerLocal.FindSkin("skins/plain", false), nullptr);
    EXPECT_NE(declManagerLocal.FindTable("t", false), nullptr);
    EXPECT_EQ(declManagerLocal.FindSkin("textures/x", false), nullptr);
}

TEST_F(DeclTest, ADeclTextStartsAfterThePreviousDeclAndKeepsItsComments) {
    const std::string second = "\n// about two\n\n/* more */ two {\n  x\n}";
    AddFile("probes/a.prb", "one { }" + second + "\n");
    Start();
    const zkDeclLocal* two = Record(PROBE_TYPE, "two");
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(Text(two), second);
    EXPECT_EQ(two->sourceLine, 1);
    EXPECT_EQ(two->sourceOffset, 7);
    EXPECT_EQ(two->sourceLength, static_cast<int>(second.size()));
    // The file has 6 line breaks, and the empty rest after the last one counts as a line too.
    EXPECT_EQ(declManagerLocal.File(0)->lineCount, 7);
}

TEST_F(DeclTest, AWarningInsideADeclNamesTheLineOfTheFile) {
    AddFile("materials/m.mtr", "a { }\n\n// comment\ntable broken {\n  { 1,\n   x }\n}\n");
    Start();
    declManagerLocal.FindTable("broken");
    ASSERT_FALSE(Warnings().empty());
    EXPECT_TRUE(Warned("file materials/m.mtr, line 6:")) << Warnings().front();
}

TEST_F(DeclTest, IdenticalDuplicatesAreDroppedSilentlyAndOthersWarnOnlyWhenAsked) {
    // The decls x and y come first so that each "same" has a line break before it and the texts
    // match to the byte.
    AddFile("probes/a.prb", "x { }\nsame { 1 }\nsame { 1 }\ndiffers { 1 }\n");
    AddFile("probes/b.prb", "y { }\nsame { 1 }\ndiffers { 2 }\n");
    // Files are split during Start, so the variable must be set before it.
    cvarSystem->SetBool("decl_warnOnOverride", true);
    Start();
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_TRUE(Warned("file probes/b.prb, line 3: probe 'differs' previously defined at probes/a.prb:3"))
        << Warnings().front();
    EXPECT_EQ(FindProbe("differs")->lastText, "\ndiffers { 1 }");
    EXPECT_STREQ(FindProbe("same")->GetSourceFile(), "probes/a.prb");
    EXPECT_EQ(FindProbe("same")->lastText, "\nsame { 1 }");
}

TEST_F(DeclTest, DifferentDuplicatesAreDroppedQuietlyByDefault) {
    AddFile("probes/a.prb", "dup { 1 }\n");
    AddFile("probes/b.prb", "dup { 2 }\n");
    Start();
    EXPECT_TRUE(Warnings().empty());
    EXPECT_EQ(FindProbe("dup")->lastText, "dup { 1 }");
}

TEST_F(DeclTest, AnImplicitDeclMadeBeforeItsFileIsCutStaysInForce) {
    Start();
    // This lookup comes before the file exists, so it creates an implicit decl with the default
    // text.
    const ProbeDecl* early = FindProbe("later");
    AddFile("more/x.prb", "later { defined }\n");
    declManagerLocal.AddDeclFolder("more", ".prb", PROBE_TYPE);
    // Callers may already hold the pointer, so the definition read later neither replaces the
    // object nor changes its text.
    EXPECT_EQ(FindProbe("later"), early);
    EXPECT_TRUE(early->IsImplicit());
    EXPECT_EQ(early->lastText, "{ probe default }");
}

// An export block is skipped as a whole, nested braces included. The one without a name warns, and
// the decls around both are still read.
TEST_F(DeclTest, ExportBlocksCreateNothing) {
    AddFile("probes/a.prb", "export anything { a { } }\none { }\nexport { }\ntwo { }\n");
    Start();
    EXPECT_EQ(declManagerLocal.GetNumDecls(PROBE_TYPE), 2);
    EXPECT_EQ(declManagerLocal.GetNumDecls(DECL_EXPORT), 0);
    EXPECT_TRUE(Warned("Missing decl name"));
    EXPECT_NE(FindProbe("two", false), nullptr);
}

// After a fault the splitter has to find its place again. In the last three texts "two" follows
// the fault and must be kept, so with "one" 2 decls remain; in the first three the file ends at
// the fault and only "one" does.
TEST_F(DeclTest, FaultsInsideAFileAreWarnedAndSkipped) {
    const struct {
        const char* text;
        const char* warning;
        int declsKept;
    } cases[] = {
        {"one { }\nmaterial", "Type without definition at end of file", 1},
        {"one { }\nmaterial m", "Type without definition at end of file", 1},
        {"one { }\nguide", "Type without definition at end of file", 1},
        {"one { }\n{ stray { } }\ntwo { }", "Missing decl name", 2},
        {"one { }\nthree = { }\ntwo { }", "Expecting '{' but found '='", 2},
        {"one { }\nguide probe g nowhere ( a )\ntwo { }", "Guide name 'nowhere' not found in 'g'", 2},
    };
    for (const auto& c : cases) {
        Reset();
        AddFile("probes/a.prb", c.text);
        Start();
        EXPECT_TRUE(Warned(c.warning)) << c.text;
        // Each warning must also name the file and line, or a fault in a large file would be hard
        // to find.
        EXPECT_TRUE(Warned("file probes/a.prb, line ")) << c.text;
        EXPECT_EQ(declManagerLocal.GetNumDecls(PROBE_TYPE), c.declsKept) << c.text;
    }
}

TEST_F(DeclTest, AFileWithoutDefaultTypeWarnsForUntypedDecls) {
    Start();
    AddFile("loose/a.txt", "untyped { }\nmaterial m { }\n");
    // DECL_MAX_TYPES stands for no default type. The entry without a type name is then skipped
    // with a warning, while the material, which names its own, is read.
    declManagerLocal.AddDeclFolder("loose", ".txt", DECL_MAX_TYPES);
    EXPECT_TRUE(Warned("No type"));
    EXPECT_NE(declManagerLocal.FindMaterial("m", false), nullptr);
}

TEST_F(DeclTest, AnUnregisteredFolderTypeIsAWarningNotAFatalError) {
    Start();
    AddFile("newpdas/a.pda", "pda1 { }\nmaterial m { }\n");
    // No class is registered for this type, so pda1 can't be created. Only that decl is skipped,
    // and the material after it is still read.
    declManagerLocal.AddDeclFolder("newpdas", ".pda", DECL_PDA);
    EXPECT_TRUE(Warned("decl type 15 of 'pda1' is not registered"));
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
    EXPECT_NE(declManagerLocal.FindMaterial("m", false), nullptr);
}

TEST_F(DeclTest, AMissingClosingBraceRunsToTheEndWithoutWarning) {
    AddFile("probes/a.prb", "one { }\ntwo { { x }");
    Start();
    EXPECT_TRUE(Warnings().empty());
    // With one brace left open the decl takes in the whole rest of the file, so any decl after it
    // would become part of its text.
    EXPECT_EQ(Text(Record(PROBE_TYPE, "two")), "\ntwo { { x }");
}

TEST_F(DeclTest, AZeroByteEndsTheTextButNotTheSize) {
    // The length is given because building the string from the literal alone would stop at the
    // zero byte. It is 7 characters, the zero and 7 more, 15 in all.
    AddFile("probes/a.prb", std::string("one { }\0two { }", 15));
    Start();
    EXPECT_EQ(declManagerLocal.GetNumDecls(PROBE_TYPE), 1);
    EXPECT_EQ(declManagerLocal.File(0)->size, 15);
}

TEST_F(DeclTest, AnUnreadableFileIsAWarningAndSkipped) {
    AddFile("probes/a.prb", "one { }\n");
    Start();
    TestHost().fileSystem.RemoveFile("probes/a.prb");
    // A forced reload tries every known file, changed or not, and so meets the removed one. Its
    // decls are left as they were.
    declManagerLocal.Reload(true);
    EXPECT_TRUE(Warned("couldn't load probes/a.prb"));
    EXPECT_TRUE(TestHost().common.fatalErrors.empty());
    EXPECT_EQ(FindProbe("one")->GetState(), DS_PARSED);
}

TEST_F(DeclTest, ReloadReadsOnlyChangedFilesUnlessForced) {
    AddFile("probes/a.prb", "one { 1 }\n", 5);
    Start();
    ClearOutput();
    TestHost().common.developer = true;
    // The timestamp is still 5, as it was at load time, so nothing may be read.
    declManagerLocal.Reload(false);
    EXPECT_EQ(Output().find("...loading"), std::string::npos);
    declManagerLocal.Reload(true);
    EXPECT_NE(Output().find("...loading 'probes/a.prb'"), std::string::npos);
    ClearOutput();
    TestHost().common.developer = true;
    // Only the timestamp moves; the text stays the same. That alone makes the file count as
    // changed.
    TestHost().fileSystem.SetTimestamp("probes/a.prb", 6);
    // The path is matched without regard to letter case, and the message shows the path as it was
    // stored at the scan.
    declManagerLocal.ReloadFile("PROBES/A.PRB", false);
    EXPECT_NE(Output().find("...loading 'probes/a.prb'"), std::string::npos);
}

TEST_F(DeclTest, ReloadingAChangedFileReparsesUsedDeclsAndDefaultsRemovedOnes) {
    AddFile("probes/a.prb", "kept { 1 }\ngone { 2 }\nidle { 3 }\n", 1);
    Start();
    const ProbeDecl* kept = FindProbe("kept");
    const ProbeDecl* gone = FindProbe("gone");
    const int goneIndex = gone->GetIndex();

    AddFile("probes/a.prb", "kept { 1 }\nidle { 4 }\nfresh { 5 }\n", 2);
    declManagerLocal.Reload(false);
    // One parse came from the first lookup and one from the reload. A decl in use is parsed again
    // even if its own text, as here, is the same.
    EXPECT_EQ(kept->parses, 2);
    EXPECT_EQ(kept->GetState(), DS_PARSED);
    // A decl no longer in the file can't be deleted, since callers may hold its pointer or index.
    // It keeps both and takes on the default text.
    EXPECT_EQ(gone->GetState(), DS_DEFAULTED);
    EXPECT_EQ(gone->lastText, "{ probe default }");
    EXPECT_EQ(gone->GetIndex(), goneIndex);
    EXPECT_EQ(declManagerLocal.DeclByIndex(PROBE_TYPE, goneIndex, false), gone);
    const zkDeclLocal* goneRecord = Record(PROBE_TYPE, "gone");
    // The removed decl is left with an empty span at the end of the file, so it covers no text of
    // any other decl.
    EXPECT_EQ(goneRecord->sourceLength, 0);
    EXPECT_EQ(goneRecord->sourceOffset, declManagerLocal.File(0)->size);
    // This one had never been looked up, so it takes the new text but is not parsed until someone
    // asks for it.
    EXPECT_EQ(Record(PROBE_TYPE, "idle")->state, DS_UNPARSED);
    EXPECT_EQ(Text(Record(PROBE_TYPE, "idle")), "\nidle { 4 }");
    EXPECT_NE(FindProbe("fresh", false), nullptr);
}

TEST_F(DeclTest, ARecordReloadsItsOwnFileWhenItChanged) {
    AddFile("probes/a.prb", "one { 1 }\n", 1);
    Start();
    const ProbeDecl* one = FindProbe("one");
    EXPECT_FALSE(one->base->SourceChangedOnDisk());
    AddFile("probes/a.prb", "one { 22 }\n", 2);
    EXPECT_TRUE(one->base->SourceChangedOnDisk());
    // The record reloads through its own file. Since the decl is in use it is parsed again at
    // once, so the pointer shows the new text without another lookup, and the new timestamp is
    // stored.
    one->base->Reload();
    EXPECT_EQ(one->lastText, "one { 22 }");
    EXPECT_FALSE(one->base->SourceChangedOnDisk());
}

}  // namespace
