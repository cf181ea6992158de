// Decl records and objects: states, defaults, texts and write-back.

#include "framework/common/KFXManager.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// A decl whose default definition makes it default again.
class EndlessDefaultDecl : public zkDecl {
public:
    // Parsing the default text leads back into this method, so each MakeDefault call starts
    // another. The return below is reached only if that call comes back; in the endless test the
    // fatal error unwinds through here instead.
    bool Parse(const char*, int) override {
        MakeDefault();
        return false;
    }
};

zkDecl* AllocEndlessDefault() {
    return new EndlessDefaultDecl;
}

// A decl that makes up its own text when no file defines it.
class GeneratingDecl : public ProbeDecl {
public:
    // SetText hands the text to the record, and returning true reports that there is now something
    // to parse. That is why such a decl ends up parsed and not defaulted.
    bool SetDefaultSource() override {
        base->SetText("generated { made }");
        return true;
    }
};

zkDecl* AllocGenerating() {
    return new GeneratingDecl;
}

// Has to differ from the 26 used by the endless test, so that each allocator keeps a type number
// of its own.
constexpr zkDeclType GENERATING_TYPE = static_cast<zkDeclType>(27);

// The cast to zkDecl comes before the conversion to a void pointer, because a void pointer can
// only be turned back correctly through the type it was made from. A ProbeDecl pointer converted
// directly could hold another address if zkDecl does not sit at its start.
void* MakeEffectProbe() {
    return static_cast<zkDecl*>(new ProbeDecl);
}

void* MakeNoEffect() {
    return nullptr;
}

TEST_F(DeclTest, InvalidateMakesTheNextLookupParseAgain) {
    AddFile("probes/a.prb", "one { }\n");
    Start();
    // The same pointer serves to the end of the test: a re-parse refills the existing object, so
    // references held elsewhere stay usable.
    const ProbeDecl* one = FindProbe("one");
    one->base->Invalidate();
    EXPECT_FALSE(one->IsValid());
    FindProbe("one");
    EXPECT_EQ(one->parses, 2);
    // Frees keep pace with parses, so old data is released once per parse, the first one included.
    EXPECT_EQ(one->frees, 2);
    one->base->Invalidate();
    declManagerLocal.DeclByIndex(PROBE_TYPE, one->GetIndex(), true);
    EXPECT_EQ(one->parses, 3);
    // The lookup by index has just made the decl valid again, so EnsureParsed has nothing to do
    // and the count stays at 3.
    one->base->EnsureParsed();
    EXPECT_EQ(one->parses, 3);
}

TEST_F(DeclTest, SetTextChangesTextAndChecksumButNotState) {
    AddFile("probes/a.prb", "one { }\n");
    Start();
    const ProbeDecl* one = FindProbe("one");
    zkDeclLocal* record = Record(PROBE_TYPE, "one");
    const int checksum = record->textChecksum;
    record->SetText("one { changed }");
    EXPECT_NE(record->textChecksum, checksum);
    EXPECT_EQ(record->GetTextLength(), 15);
    // The new text does not reach the object until the record is invalidated and looked up again.
    // Until then the decl keeps what it read from the old text.
    EXPECT_EQ(record->state, DS_PARSED);
    EXPECT_EQ(one->parses, 1);
    // Fifteen characters plus the terminating null.
    std::vector<char> text(16);
    record->GetText(text.data());
    EXPECT_STREQ(text.data(), "one { changed }");
}

TEST_F(DeclTest, ADefaultThatDefaultsAgainEndsInAFatalErrorNotALoop) {
    Start();
    declManagerLocal.RegisterDeclType("endless", static_cast<zkDeclType>(26), AllocEndlessDefault);
    try {
        // No file defines "x", so the lookup falls back to the default definition and enters the
        // cycle. The failure after it is reported only if FindType returns.
        declManagerLocal.FindType(static_cast<zkDeclType>(26), "x");
        ADD_FAILURE() << "no fatal error";
    } catch (const zkTestFatalError& error) {
        EXPECT_STREQ(error.what(), "zkDecl::MakeDefault: bad DefaultDefinition(): { }");
    }
    // The counter starts again afterwards: a sound default still works.
    EXPECT_EQ(FindProbe("later")->GetState(), DS_DEFAULTED);
}

TEST_F(DeclTest, RecordMemoryIsSixteenBytesPlusAHeapName) {
    Start();
    EXPECT_EQ(FindProbe("short")->base->MemorySize(), 16u);
    // This name has 29 characters, 30 bytes with its terminator, so it cannot hide in the fixed
    // part as "short" does. The bound of 20 leaves room for how the string rounds its allocation.
    const zkDecl* longName = FindProbe("a/rather/long/name/for/a/decl");
    EXPECT_GT(longName->base->MemorySize(), 16u + 20u);
}

TEST_F(DeclTest, AnImplicitDeclHasNoTextNoLineAndNothingOnDisk) {
    Start();
    // Looking up an undefined name creates the record, which also counts as a reference. With no
    // source file behind it there is nothing to compare on disk.
    const zkDecl* implicit = FindProbe("implicit");
    EXPECT_EQ(implicit->GetTextLength(), 0);
    EXPECT_EQ(implicit->GetSourceLine(), 0);
    EXPECT_FALSE(implicit->base->SourceChangedOnDisk());
    EXPECT_TRUE(implicit->base->WasEverReferenced());
}

TEST_F(DeclTest, AGeneratedTextIsParsedAndReleasedAfterwards) {
    Start();
    declManagerLocal.RegisterDeclType("generating", GENERATING_TYPE, AllocGenerating);
    const ProbeDecl* made = static_cast<const ProbeDecl*>(declManagerLocal.FindType(GENERATING_TYPE, "anything"));
    EXPECT_EQ(made->lastText, "generated { made }");
    EXPECT_EQ(made->GetState(), DS_PARSED);
    // The generated text is gone once it has been parsed, so the lookup after Invalidate has to go
    // through SetDefaultSource again. The second check of lastText shows that the same text came
    // back.
    EXPECT_EQ(made->GetTextLength(), 0);
    made->base->Invalidate();
    declManagerLocal.FindType(GENERATING_TYPE, "anything");
    EXPECT_EQ(made->parses, 2);
    EXPECT_EQ(made->lastText, "generated { made }");
}

TEST_F(DeclTest, EffectsComeFromTheEffectsLibraryWhenItMakesThem) {
    Start();
    // The factory is a global. It is put back before the first ASSERT, since a failing ASSERT
    // leaves the function and would otherwise pass the replaced factory on to later tests.
    const kfxDeclFactory_t saved = effectDeclFactory;
    effectDeclFactory = MakeEffectProbe;
    const ProbeDecl* fromLibrary = dynamic_cast<const ProbeDecl*>(declManagerLocal.FindEffect("flash"));
    effectDeclFactory = MakeNoEffect;
    const zkDecl* plain = declManagerLocal.FindEffect("smoke");
    effectDeclFactory = saved;
    ASSERT_NE(fromLibrary, nullptr);
    EXPECT_EQ(fromLibrary->parses, 1);
    ASSERT_NE(plain, nullptr);
    // A factory that returns null does not make the lookup fail: the caller still gets a decl,
    // just not one built by the probe factory.
    EXPECT_EQ(dynamic_cast<const ProbeDecl*>(plain), nullptr);
    EXPECT_EQ(plain->GetState(), DS_DEFAULTED);
}

class DeclWriteBack : public DeclTest {
protected:
    void SetUp() override {
        DeclTest::SetUp();
        // The time stamp 7 is the reference that the refusal test changes or deliberately keeps.
        AddFile("probes/a.prb", "first { 1 }\nsecond { 2 }\nthird { 3 }\n", 7);
        Start();
    }
    zkDeclLocal* first() { return Record(PROBE_TYPE, "first"); }
    zkDeclLocal* second() { return Record(PROBE_TYPE, "second"); }
    zkDeclLocal* third() { return Record(PROBE_TYPE, "third"); }
    std::string OnDisk() const { return TestHost().fileSystem.Contents("probes/a.prb"); }
};

TEST_F(DeclWriteBack, ReplacesTheSpanAndMovesTheLaterDecls) {
    const int thirdOffset = third()->sourceOffset;
    // A decl's span includes the newline before it, so replacement texts start with one. The old
    // span "\nsecond { 2 }" has 13 characters and the new text 17, which moves the third decl by
    // 4, from offset 24 to 28.
    second()->SetText("\nsecond { 2 2 2 }");
    ASSERT_TRUE(second()->WriteBackToSource());
    EXPECT_EQ(OnDisk(), "first { 1 }\nsecond { 2 2 2 }\nthird { 3 }\n");
    EXPECT_EQ(third()->sourceOffset, thirdOffset + 4);
    EXPECT_EQ(second()->sourceLength, second()->textLength);
    EXPECT_EQ(first()->sourceOffset, 0);
    EXPECT_TRUE(TestHost().common.Output().find("Writing 'second' to 'probes/a.prb'...\n") != std::string::npos);

    // The file record follows, so a second write-back passes its checks.
    third()->SetText("\nthird { }");
    ASSERT_TRUE(third()->WriteBackToSource());
    // The third decl lands in the right place only because its offset was moved by the previous
    // write-back.
    EXPECT_EQ(OnDisk(), "first { 1 }\nsecond { 2 2 2 }\nthird { }\n");
    EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0);
}

TEST_F(DeclWriteBack, RefusesImplicitDeclsAndFilesChangedOutside) {
    FindProbe("implicit");
    EXPECT_FALSE(Record(PROBE_TYPE, "implicit")->WriteBackToSource());
    EXPECT_TRUE(Warned("Can't save implicit declaration implicit."));

    // Each entry is caught by a different check. The last one keeps both the time 7 and the
    // length, changing just one digit, so only a comparison of the content can notice it.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"time", [] { TestHost().fileSystem.SetTimestamp("probes/a.prb", 8); }},
        {"length", [] { TestHost().fileSystem.AddFile("probes/a.prb", "shorter", 7); }},
        {"content",
         [] { TestHost().fileSystem.AddFile("probes/a.prb", "first { 1 }\nsecond { 2 }\nthird { 4 }\n", 7); }},
    };
    for (const auto& change : changes) {
        change.change();
        const std::string before = OnDisk();
        // Drops the output of the previous case, whose identical warning would otherwise satisfy
        // the check below.
        TestHost().common.Clear();
        second()->SetText("\nsecond { }");
        EXPECT_FALSE(second()->WriteBackToSource()) << change.what;
        EXPECT_TRUE(Warned("The file probes/a.prb has been modified outside of the engine.")) << change.what;
        EXPECT_EQ(OnDisk(), before) << change.what;
        EXPECT_EQ(TestHost().fileSystem.OpenFileCount(), 0) << change.what;
        // Restores the original text and time, so that the next case starts from a file the
        // records agree with.
        TestHost().fileSystem.AddFile("probes/a.prb", "first { 1 }\nsecond { 2 }\nthird { 3 }\n", 7);
    }

    TestHost().fileSystem.RemoveFile("probes/a.prb");
    EXPECT_FALSE(second()->WriteBackToSource());
    EXPECT_TRUE(Warned("Couldn't open probes/a.prb for reading."));
}

TEST_F(DeclWriteBack, AFailedWriteLeavesTheRecordsAlone) {
    TestHost().fileSystem.refuseWrites = true;
    // Reading still works here, so the checks on the file pass and the failure comes at the
    // opening for writing. Offsets may move only after a successful write; otherwise they would
    // describe a file that does not exist.
    const int thirdOffset = third()->sourceOffset;
    second()->SetText("\nsecond { much longer }");
    EXPECT_FALSE(second()->WriteBackToSource());
    EXPECT_TRUE(Warned("Couldn't open probes/a.prb for writing."));
    EXPECT_EQ(third()->sourceOffset, thirdOffset);
}

}  // namespace
