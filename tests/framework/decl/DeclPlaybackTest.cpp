// Playbacks: header, samples, key times, duration, origin and bounds,
// errors, the default and re-parses.

#include "framework/decl/types/DeclPlayback.h"
#include "tests/framework/decl/DeclFixture.h"

namespace {

// Fixture that feeds a playback its text through the record and not through the file.
class DeclPlaybacks : public DeclTest {
protected:
    // The sample list's closing brace balances the decl's opening one, so a
    // file ends the decl there; the decl's own closing brace, which finishes
    // origin and bounds, is only seen in a text given whole.
    const xjDeclPlayback* Load(const std::string& text) {
        // This empty decl only makes the record exist. Its real text is set afterwards.
        AddFile("playbacks/p.playback", "playback p { }");
        Start();
        zkDeclLocal* record = Record(DECL_PLAYBACK, "p");
        record->SetText(("playback p " + text).c_str());
        // SetText alone leaves the state as it is; invalidating makes the lookup below parse the
        // new text.
        record->Invalidate();
        return declManagerLocal.FindPlayback("p");
    }
};

TEST_F(DeclPlaybacks, SamplesBecomeKeysSpacedByTheFrameRate) {
    const xjDeclPlayback* p = Load(
        "{ sequence { framerate 10 origin 100, 0, -5 destination somewhere far away\n }\n"
        "data { pos 1, 2, 3 x rotate 10, 20, 30 } { impulse 4 down 1 up 0 } { ang 5, 6 } { pos -4, 0, 9 x }"
        " { pos 2, 2, 2 x } }\n}");
    ASSERT_EQ(p->positions.GetNumKeys(), 5);
    ASSERT_EQ(p->angles.GetNumKeys(), 5);
    for (int i = 0; i < 5; i++) {
        EXPECT_NEAR(p->positions.GetKeyTime(i), 0.1f * static_cast<float>(i), 1e-6f) << i;
    }
    // Five samples at 10 per second. The last key is at 0.4, and the duration also counts the time
    // of the last sample.
    EXPECT_NEAR(p->duration, 0.5f, 1e-6f);
    EXPECT_EQ(p->framerate, 10.0f);
    // Values carry over from sample to sample; "ang" clears the roll.
    EXPECT_EQ(p->positions.GetKeyValue(1), zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(p->angles.GetKeyValue(1), zkAngles(10.0f, 20.0f, 30.0f));
    EXPECT_EQ(p->angles.GetKeyValue(2), zkAngles(5.0f, 6.0f, 0.0f));
    // The written origin plus the first position: (100, 0, -5) + (1, 2, 3).
    EXPECT_EQ(p->origin, zkVec3(101.0f, 2.0f, -2.0f));
    // Bounds cover the sample positions as stored, without the origin. The -4, 0 and 9 come from
    // the fourth sample, and the lowest z of 2 from the last.
    EXPECT_EQ(p->bounds.min, zkVec3(-4.0f, 0.0f, 2.0f));
    EXPECT_EQ(p->bounds.max, zkVec3(2.0f, 2.0f, 9.0f));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(DeclPlaybacks, AFileEndsTheDeclAtTheSampleListSoOriginStaysAsWritten) {
    AddFile("playbacks/p.playback", "playback p { sequence { framerate 5 origin 1, 2, 3 } data { pos 7, 7, 7 x } }\n");
    Start();
    const xjDeclPlayback* p = declManagerLocal.FindPlayback("p");
    EXPECT_EQ(p->positions.GetNumKeys(), 1);
    EXPECT_NEAR(p->duration, 0.2f, 1e-6f);
    // The first position is not added here, which would have given (8, 9, 10), and the bounds are
    // not filled either.
    EXPECT_EQ(p->origin, zkVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(p->bounds.IsCleared());
}

TEST_F(DeclPlaybacks, PosSwallowsTheNextKeywordAndEmptyDataLeavesNoKeys) {
    const xjDeclPlayback* p = Load("{ sequence { framerate 2 } data { pos 1, 2, 3 ang 10, 20 } } }");
    // "ang" is consumed as the extra token after pos, so its first number turns up where a keyword
    // is expected. The sample still produces its key.
    EXPECT_TRUE(Warned("xjDeclPlayback::ParseSample: Invalid or unexpected token 10"));
    EXPECT_EQ(p->positions.GetNumKeys(), 1);

    // Load starts the manager and adds the file anew, so the first round has to be torn down. The
    // pointer p must not be used after this.
    declManagerLocal.Shutdown();
    TestHost().fileSystem.Clear();
    const xjDeclPlayback* empty = Load("{ sequence { framerate 30 } data } }");
    EXPECT_EQ(empty->positions.GetNumKeys(), 0);
    EXPECT_EQ(empty->duration, 0.0f);
    EXPECT_TRUE(empty->bounds.IsCleared());
}

TEST_F(DeclPlaybacks, BadSequenceStopsBeforeTheSamples) {
    const xjDeclPlayback* p = Load("{ sequence { speed 3 } data { pos 1, 1, 1 x } } }");
    EXPECT_TRUE(Warned("xjDeclPlayback::ParseSequence: Invalid or unexpected token speed"));
    EXPECT_EQ(p->positions.GetNumKeys(), 0);
    // A rejected sequence does not default the decl, so the state alone does not reveal it; the
    // lack of keys does.
    EXPECT_EQ(p->GetState(), DS_PARSED);
}

TEST_F(DeclPlaybacks, ZeroFrameRateStillGivesFiniteKeyTimes) {
    const xjDeclPlayback* p = Load("{ sequence { framerate 0 } data { } { } { } } }");
    // Empty samples count as well, one key each.
    ASSERT_EQ(p->positions.GetNumKeys(), 3);
    EXPECT_TRUE(std::isfinite(p->positions.GetKeyTime(2)));
    // Dividing by a rate of zero would make the times infinite. They must stay finite and also
    // keep rising, so that the keys remain in order.
    EXPECT_LT(p->positions.GetKeyTime(1), p->positions.GetKeyTime(2));
    EXPECT_TRUE(std::isfinite(p->duration));
    EXPECT_TRUE(Warned("playback 'p' has no usable frame rate"));
}

TEST_F(DeclPlaybacks, DefaultGivesOneKeyAndReparsesDoNotAddKeys) {
    Start();
    const xjDeclPlayback* missing = declManagerLocal.FindPlayback("missing");
    EXPECT_EQ(missing->positions.GetNumKeys(), 1);
    EXPECT_EQ(missing->angles.GetNumKeys(), 1);
    EXPECT_EQ(missing->positions.GetKeyTime(0), 0.0f);

    declManagerLocal.Shutdown();
    TestHost().fileSystem.Clear();
    const xjDeclPlayback* p = Load("{ sequence { framerate 4 } data { pos 1, 1, 1 x } { } } }");
    // Load has already parsed p once. The second parse must replace the two keys, not bring them
    // to four, and must not add the first position to the origin twice.
    Record(DECL_PLAYBACK, "p")->Invalidate();
    p = declManagerLocal.FindPlayback("p");
    EXPECT_EQ(p->positions.GetNumKeys(), 2);
    EXPECT_EQ(p->origin, zkVec3(1.0f, 1.0f, 1.0f));
}

}  // namespace
