// md5anim files through the animation manager: loading, times to frames,
// evaluation, root motion, bounds, the cache, and one malformed file per
// check of the loader.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "game/anim/AnimScratch.h"
#include "game/anim/MD5Anim.h"
#include "game/specific/anim/MD5Anim.h"
#include "tests/game/anim/AnimFixture.h"
#include "tests/support/LargestAllocation.h"

namespace animtest {
namespace {

// The tests write md5anim text into the test file system, load it through `animManager`, and check
// times, poses, root travel and bounds on the returned anim. Most use one walk of 25 frames at 24
// frames per second moving 64 units in x: 24 intervals, 1000 ms, and 32 units at the half-way
// point. The manager caches by file name, so a changed file is seen only after `ReloadAnims` or
// `Shutdown`, and tests that reuse a path depend on that order. Poses are read in two steps,
// `ConvertTimeToFrame` first and then a frame function that uses its result.
constexpr float EPSILON = 1e-4f;

// Both helpers use a fixed path each, so a second call in one test meets whatever the manager
// still caches under that name.
class MD5AnimTest : public AnimTest {
protected:
    // The travel is fixed at 64 units whatever the frame count, so the distance per frame changes
    // with it. The returned anim belongs to the manager and carries no reference for the caller.
    zkMD5Anim* Walk(int frames = 25, int rate = 24) {
        AddAnimFile("models/walk.md5anim", MakeWalk(frames, 64.0f, rate));
        return animManager.GetAnim("models/walk.md5anim");
    }

    // A load that does not throw gives the word loaded, which matches none of the expected
    // messages, so a check that failed to fire shows up in the comparison. Call
    // `animManager.Shutdown` between uses, or the cache may answer for the path instead of the new
    // text.
    std::string LoadError(const std::string& text) {
        TestHost().fileSystem.AddFile("models/bad.md5anim", text);
        try {
            animManager.GetAnim("models/bad.md5anim");
        } catch (const zkException& caught) {
            return caught.error;
        }
        return "loaded";
    }
};

TEST_F(MD5AnimTest, LengthRoundsUpAndAPassIsFramesMinusOneIntervals) {
    const zkMD5Anim* anim = Walk();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->Length(), 1000);
    animFrameBlend_t frame;
    // The third argument limits the number of passes, and 0 means no limit. A pass has 24
    // intervals, so 1000 ms is already the start of the next one: cycle 1, frame 0.
    anim->ConvertTimeToFrame(1000, 0, frame);
    EXPECT_EQ(frame.cycleCount, 1);
    EXPECT_EQ(frame.frame1, 0);
    EXPECT_EQ(frame.fraction, 0.0f);
    // With a limit of one pass the same time holds the last frame. Both frame numbers are 24, so
    // blending cannot drift towards frame 0.
    anim->ConvertTimeToFrame(1000, 1, frame);
    EXPECT_EQ(frame.cycleCount, 0);
    EXPECT_EQ(frame.frame1, 24);
    EXPECT_EQ(frame.frame2, 24);
    // 1500 ms is 36 intervals, which is one pass of 24 and 12 more.
    anim->ConvertTimeToFrame(1500, 0, frame);
    EXPECT_EQ(frame.cycleCount, 1);
    EXPECT_EQ(frame.frame1, 12);
    EXPECT_EQ(frame.frame2, 13);
    // 10 ms at 24 frames per second is 0.24 of an interval, so frame 1 gets weight 0.24 and frame
    // 0 the remaining 0.76.
    anim->ConvertTimeToFrame(10, 0, frame);
    EXPECT_EQ(frame.frame1, 0);
    EXPECT_EQ(frame.frame2, 1);
    EXPECT_NEAR(frame.fraction, 0.24f, 1e-6f);
    EXPECT_NEAR(frame.frame1Weight, 0.76f, 1e-6f);
}

// The default walk lasts exactly 1000 ms and cannot tell rounding up from cutting off, so this
// case needs a rate that does not divide evenly.
TEST_F(MD5AnimTest, AnOddRateRoundsTheLengthUp) {
    // 10 intervals at 30 fps: 333.3 ms, rounded up.
    const zkMD5Anim* anim = Walk(11, 30);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->FrameRate(), 30);
    EXPECT_EQ(anim->Length(), 334);
}

TEST_F(MD5AnimTest, RootMotionIsTakenOutAndAddedBackPerCycle) {
    const zkMD5Anim* anim = Walk();
    EXPECT_NEAR(anim->TotalMovementDelta().x, 64.0f, EPSILON);
    zkVec3 origin;
    // 2500 ms is two and a half passes: 2 * 64 for the finished ones plus 32 for the half gives
    // 160. Without the added cycles a looping model would jump back to its start after each pass.
    anim->GetOrigin(origin, 2500, 0);
    EXPECT_NEAR(origin.x, 160.0f, EPSILON);
    anim->GetOrigin(origin, 0, 0);
    EXPECT_NEAR(origin.x, 0.0f, EPSILON) << "frame 0 starts at the model origin";
    // The interpolated pose carries the same travel.
    const int all[3] = {0, 1, 2};
    zkJointQuat joints[3];
    animFrameBlend_t frame;
    // The frame record carries the cycle count as well as the frame numbers, which is how the pose
    // can include the two finished passes.
    anim->ConvertTimeToFrame(2500, 0, frame);
    anim->GetInterpolatedFrame(frame, joints, all, 3);
    EXPECT_NEAR(joints[0].t.x, 160.0f, EPSILON);
}

TEST_F(MD5AnimTest, SingleFrameZeroIsTheBaseFrameAndOtherFramesAreExact) {
    const zkMD5Anim* anim = Walk();
    const int all[3] = {0, 1, 2};
    zkJointQuat joints[3];
    // Frame 0 is answered from the base frame, where the body's z is 0.1, and not from the
    // components stored for frame 0.
    anim->GetSingleFrame(0, joints, all, 3);
    EXPECT_NEAR(joints[1].q.z, 0.1f, 1e-6f) << "the base value, not frame 0's";
    EXPECT_EQ(joints[0].t.x, 0.0f);
    anim->GetSingleFrame(24, joints, all, 3);
    EXPECT_NEAR(joints[1].q.z, 0.3f, 1e-6f);
    // The file holds x, y and z of a rotation, and w is rebuilt from unit length: with z at 0.3 it
    // is the root of 1 - 0.09, about 0.954.
    EXPECT_NEAR(joints[1].q.w, std::sqrt(1.0f - 0.09f), 1e-6f);
    EXPECT_NEAR(joints[0].t.x, 64.0f, EPSILON);
    EXPECT_EQ(joints[2].t.z, 8.0f) << "a joint without animated components keeps its base frame";
}

TEST_F(MD5AnimTest, UnlistedJointsKeepTheBaseFrame) {
    const zkMD5Anim* anim = Walk();
    // The list names the joints to animate, but the output is still filled for the others, so the
    // buffer must have room for the whole skeleton.
    const int onlyRoot[1] = {0};
    zkJointQuat joints[3];
    animFrameBlend_t frame;
    anim->ConvertTimeToFrame(500, 0, frame);
    anim->GetInterpolatedFrame(frame, joints, onlyRoot, 1);
    // 500 ms is frame 12 of 24, half of the 64 units. The body does turn in this anim, but it is
    // not listed and stays at its base value of 0.1.
    EXPECT_NEAR(joints[0].t.x, 32.0f, EPSILON);
    EXPECT_NEAR(joints[1].q.z, 0.1f, 1e-6f);
}

TEST_F(MD5AnimTest, BoundsFollowTheRootAtThatMomentWithoutCycles) {
    const zkMD5Anim* anim = Walk();
    zkBounds bounds;
    anim->GetBounds(bounds, 1000 + 500, 0);  // frames 12 and 13, root at 32 + 64/24/... of this pass
    zkVec3 origin;
    // The origin is taken at 500 ms because the bounds leave finished passes out, giving 32 where
    // 1500 ms would give 96.
    anim->GetOrigin(origin, 500, 0);
    // The box covers both neighbouring frames even though the fraction is 0. Its low side comes
    // from frame 12 and its high side from frame 13, so relative to the root it runs from 4 - 32 =
    // -28 to 21 - 32 = -11.
    EXPECT_NEAR(bounds.min.x, -8.0f + 12.0f - origin.x, EPSILON);
    EXPECT_NEAR(bounds.max.x, 8.0f + 13.0f - origin.x, EPSILON);
}

TEST_F(MD5AnimTest, AOneFrameAnimationHasOneFrameAndLastsAMillisecond) {
    const zkMD5Anim* anim = Walk(1);
    ASSERT_NE(anim, nullptr);
    animFrameBlend_t frame;
    // One frame leaves no intervals to divide a time by, so a time far past the end must still
    // give frame 0 at full weight.
    anim->ConvertTimeToFrame(5000, 0, frame);
    EXPECT_EQ(frame.frame1, 0);
    EXPECT_EQ(frame.frame2, 0);
    EXPECT_EQ(frame.frame1Weight, 1.0f);
    // The game's anim class reports 1 ms for a zero-length anim under its whole-range default.
    EXPECT_EQ(anim->Length(), 1);
}

TEST_F(MD5AnimTest, TheGameClassShiftsTimesIntoItsRange) {
    zkMD5Anim* anim = Walk();
    // The ends are given in reverse and are put in order, so the range is the second half of the
    // walk: 500 ms long, with time 0 falling on frame 12.
    anim->SetPlayRange(1.0f, 0.5f);
    EXPECT_EQ(anim->Length(), 500);
    animFrameBlend_t frame;
    anim->ConvertTimeToFrame(0, 0, frame);
    EXPECT_EQ(frame.frame1, 12);
    // The time is clamped before the range start is added. Adding -40 to 500 would give 460 ms,
    // which is frame 11 and lies outside the range.
    anim->ConvertTimeToFrame(-40, 0, frame);
    EXPECT_EQ(frame.frame1, 12) << "a negative time is the range start";
}

// The length is the range's share of the full second; a range too short for a millisecond still lasts one,
// an empty range none. The start frame follows the range's start.
TEST_F(MD5AnimTest, ThePlayRangeSetsTheLengthAndTheStartFrame) {
    zkMD5Anim* anim = Walk();
    // A quarter of 1000 ms is 250 ms, or 6 intervals, and the swapped pair must give the same
    // result. The range from 0.5 to 0.5002 spans just 0.2 ms and is raised to 1, while equal ends
    // stay at 0.
    const struct {
        float from;
        float to;
        int length;
        int startFrame;
    } cases[] = {
        {0.0f, 1.0f, 1000, 0}, {0.25f, 0.75f, 500, 6}, {0.75f, 0.25f, 500, 6},
        {0.5f, 0.5f, 0, 12},   {0.5f, 0.5002f, 1, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
        // Each call replaces the earlier range instead of narrowing it, so one anim can serve all
        // the rows.
        anim->SetPlayRange(c.from, c.to);
        EXPECT_EQ(anim->Length(), c.length);
        animFrameBlend_t frame;
        anim->ConvertTimeToFrame(0, 0, frame);
        EXPECT_EQ(frame.frame1, c.startFrame);
    }
    // The range is stored in the cached anim, which every holder of the pointer shares, so the
    // full range is put back.
    anim->SetPlayRange(0.0f, 1.0f);
}

TEST_F(MD5AnimTest, TheManagerCachesByNameAndRemembersFailures) {
    const zkMD5Anim* anim = Walk();
    EXPECT_EQ(animManager.GetAnim("models/walk.md5anim"), anim);
    // The extension check is case sensitive, and it comes before the cache, so neither wrong name
    // adds an entry.
    EXPECT_EQ(animManager.GetAnim("models/walk.MD5ANIM"), nullptr);
    EXPECT_EQ(animManager.GetAnim("models/walk.md5mesh"), nullptr);
    EXPECT_EQ(animManager.NumCachedAnims(), 1) << "wrong extensions are not remembered";
    // Clearing here makes the warning count below cover just the missing file.
    TestHost().common.Clear();
    EXPECT_EQ(animManager.GetAnim("models/missing.md5anim"), nullptr);
    // The first failure is cached as an entry without an anim. The second request finds it,
    // returns null and warns no more, which is why there is one warning and a count of 2.
    EXPECT_EQ(animManager.GetAnim("models/missing.md5anim"), nullptr);
    ASSERT_EQ(Warnings().size(), 1u);
    EXPECT_NE(Warnings()[0].find("Couldn't load anim: 'models/missing.md5anim'"), std::string::npos);
    EXPECT_EQ(animManager.NumCachedAnims(), 2);
}

TEST_F(MD5AnimTest, FlushDropsUnheldAnimsButKeepsFailures) {
    zkMD5Anim* held = Walk();
    AddAnimFile("models/run.md5anim", MakeWalk(5, 8.0f));
    ASSERT_NE(animManager.GetAnim("models/run.md5anim"), nullptr);
    EXPECT_EQ(animManager.GetAnim("models/gone.md5anim"), nullptr);
    // `GetAnim` takes no reference itself, so anyone who keeps an anim across a flush must do this
    // first. The run anim was fetched the same way but never held, and the flush drops it.
    held->IncreaseRefs();
    animManager.FlushUnusedAnims();
    EXPECT_EQ(animManager.NumCachedAnims(), 2) << "the held anim and the failed name";
    EXPECT_EQ(animManager.GetAnim("models/walk.md5anim"), held);
    // This balances the earlier hold, so the anim can be flushed again.
    held->DecreaseRefs();
}

TEST_F(MD5AnimTest, ReloadKeepsTheObjectAndReadsTheFileAgain) {
    zkMD5Anim* anim = Walk();
    // Writing the file alone changes nothing in the cached anim; `ReloadAnims` is what reads it.
    // The object stays the same, so pointers held elsewhere remain valid, but frame counts and
    // lengths read earlier do not: 48 intervals now last 2000 ms.
    AddAnimFile("models/walk.md5anim", MakeWalk(49, 128.0f));
    animManager.ReloadAnims();
    EXPECT_EQ(animManager.GetAnim("models/walk.md5anim"), anim);
    EXPECT_EQ(anim->NumFrames(), 49);
    EXPECT_EQ(anim->Length(), 2000);
}

TEST_F(MD5AnimTest, AReloadThatFailsLeavesTheAnimFreedAndSafeToPlay) {
    zkMD5Anim* anim = Walk();
    std::string text = MakeWalk(25, 64.0f).Text();
    // Frames must be numbered in sequence, so a 9 in place of 3 makes the loader throw part way
    // through the file.
    text.replace(text.find("frame 3 {"), 9, "frame 9 {");
    TestHost().fileSystem.AddFile("models/walk.md5anim", text);
    EXPECT_THROW(animManager.ReloadAnims(), zkException);
    EXPECT_EQ(anim->NumFrames(), 0);
    EXPECT_EQ(anim->NumJoints(), 0);
    // The vector starts away from zero to prove that a freed anim still writes its result and does
    // not merely leave the argument alone.
    zkVec3 origin(1, 1, 1);
    anim->GetOrigin(origin, 500, 0);
    EXPECT_EQ(origin, vec3Zero);
    zkBounds bounds;
    anim->GetBounds(bounds, 500, 0);
    EXPECT_TRUE(bounds.IsCleared());
}

// A reload that finds the file gone or broken leaves the anim freed but still
// named, so the next reload after the file is back plays it again.
TEST_F(MD5AnimTest, AFailedReloadKeepsTheNameSoTheNextReloadBringsTheAnimBack) {
    std::string broken = MakeWalk(25, 64.0f).Text();
    broken.replace(broken.find("frame 3 {"), 9, "frame 9 {");
    const struct {
        const char* what;
        bool remove;
    } cases[] = {{"file gone", true}, {"file broken", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the cache makes `Walk` load a new anim from the 25-frame file. Otherwise the
        // second row would get the mended 49-frame anim left by the first.
        animManager.Shutdown();
        zkMD5Anim* anim = Walk();
        ASSERT_NE(anim, nullptr);
        if (c.remove) {
            TestHost().fileSystem.RemoveFile("models/walk.md5anim");
            // A missing file makes the reload return normally, while a malformed one throws, so
            // the two rows need different handling before the shared checks.
            animManager.ReloadAnims();
        } else {
            TestHost().fileSystem.AddFile("models/walk.md5anim", broken);
            EXPECT_THROW(animManager.ReloadAnims(), zkException);
        }
        EXPECT_EQ(anim->NumFrames(), 0);
        EXPECT_STREQ(anim->Name(), "models/walk.md5anim");

        AddAnimFile("models/walk.md5anim", MakeWalk(49, 128.0f));
        animManager.ReloadAnims();
        EXPECT_EQ(animManager.GetAnim("models/walk.md5anim"), anim);
        EXPECT_EQ(anim->NumFrames(), 49);
        zkVec3 origin;
        anim->GetOrigin(origin, 1000, 0);
        EXPECT_NEAR(origin.x, 64.0f, EPSILON) << "half way along the mended walk";
    }
}

TEST_F(MD5AnimTest, ListAnimsListsEachAnimThenTheTotals) {
    const zkMD5Anim* anim = Walk();
    TestHost().common.Clear();
    animManager.ListAnims();
    const std::string size = std::to_string(anim->Size());
    // The size is padded to eight columns. The padding is an unsigned subtraction, so this holds
    // for sizes of up to eight digits.
    const std::string expected = std::string(8 - size.size(), ' ') + size +
                                 " bytes :  0 refs : models/walk.md5anim\n\n" + size + " memory used in 1 anims\n";
    // Only the start of the output is compared, because the totals for joint names follow it.
    EXPECT_EQ(Output().substr(0, expected.size()), expected);
    EXPECT_NE(Output().find("memory used in 3 joint names\n"), std::string::npos);
}

// The report lists the anims largest first by exchanging pairs over the
// table's order (bucket by bucket), so two equal sizes come out in the order
// that exchange leaves them, and a failed name is not listed.
TEST_F(MD5AnimTest, TheMemoryReportOrdersByExchangeAndTotalsTheSizes) {
    std::vector<std::string> names = {"models/a1.md5anim", "models/b2.md5anim", "models/c3.md5anim"};
    // This must match the hash and table size the manager uses, since the expected report depends
    // on the order in which its buckets are visited.
    const auto bucket = [](const std::string& name) { return zkStr::Hash(name.c_str()) & 255; };
    std::sort(names.begin(), names.end(), [&](const auto& a, const auto& b) { return bucket(a) < bucket(b); });
    // The buckets must differ strictly. Two names in one bucket would be ordered by their place in
    // the chain, which this sort does not predict.
    ASSERT_LT(bucket(names[0]), bucket(names[1]));
    ASSERT_LT(bucket(names[1]), bucket(names[2]));
    AddAnimFile(names[0], MakeWalk(5, 8.0f));
    AddAnimFile(names[1], MakeWalk(5, 8.0f));
    // The largest anim goes last in table order, so the sort has to move it. From first, second,
    // largest, the exchange swaps first with largest and gives largest, second, first; the equal
    // pair is then left alone and so comes out reversed.
    AddAnimFile(names[2], MakeWalk(25, 8.0f));
    const zkMD5Anim* first = animManager.GetAnim(names[0].c_str());
    const zkMD5Anim* second = animManager.GetAnim(names[1].c_str());
    const zkMD5Anim* largest = animManager.GetAnim(names[2].c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(largest, nullptr);
    // This puts a failed name into the table, so the report and the total also show that such
    // entries are passed over.
    EXPECT_EQ(animManager.GetAnim("models/gone.md5anim"), nullptr);
    ASSERT_EQ(first->Size(), second->Size());
    ASSERT_GT(largest->Size(), first->Size());

    const auto line = [](const zkMD5Anim* anim) {
        return std::string(zkStr::FormatThousands(static_cast<int>(anim->Size())).c_str()) + " 0 " + anim->Name() +
               "\n";
    };
    const size_t total = largest->Size() + 2 * first->Size();
    EXPECT_EQ(animManager.PrintMemInfo("report"), total);
    std::string report = TestHost().fileSystem.Contents("report_anims.txt");
    report.erase(std::remove(report.begin(), report.end(), '\r'), report.end());  // the file's line ends
    EXPECT_EQ(report,
              line(largest) + line(second) + line(first) + "\nTotal anim bytes allocated: " +
                  zkStr::FormatThousands(static_cast<int>(total)).c_str() + "\n");

    // When the report cannot be written the result is 0 and not the total, even though the anims
    // are still loaded.
    TestHost().fileSystem.refuseWrites = true;
    EXPECT_EQ(animManager.PrintMemInfo("refused"), 0u);
    TestHost().fileSystem.refuseWrites = false;
    EXPECT_FALSE(TestHost().fileSystem.HasFile("refused_anims.txt"));
}

TEST_F(MD5AnimTest, JointNamesAreInternedOnce) {
    // Names that differ only in case get separate numbers, so a joint is found only by its exact
    // spelling.
    const int index = animManager.JointIndex("spine");
    EXPECT_EQ(animManager.JointIndex("spine"), index);
    EXPECT_NE(animManager.JointIndex("Spine"), index);
    EXPECT_STREQ(animManager.JointName(index), "spine");
}

// One malformed file per check: each must fail the load with its message.
TEST_F(MD5AnimTest, EachMalformedFileFailsTheLoadWithItsMessage) {
    const std::string good = MakeWalk(3, 8.0f).Text();
    // A search text that is not in the file fails the test at once. Without that check, a change
    // in how the fixture writes files would leave the good text in place with nothing to point to
    // the cause.
    auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // Several rows use the first value past a limit. Three joints with six components each allow
    // 18, so 19 fails. Six anim bits reach 63, so 64 fails. A frame of two components has indices
    // 0 and 1, so a first component of 2 fails. A parent must come before its child, so joint 1
    // may not name itself, and only the first joint may have -1.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {replaced("MD5Version 10", "MD5Version 11"), "Invalid version 11.  Should be version 10"},
        {replaced("numFrames 3", "numFrames 0"), "Invalid number of frames: 0"},
        {replaced("numJoints 3", "numJoints 0"), "Invalid number of joints: 0"},
        {replaced("numJoints 3", "numJoints 5000"), "Invalid number of joints: 5000"},
        {replaced("frameRate 24", "frameRate 0"), "Invalid frame rate: 0"},
        {replaced("numAnimatedComponents 2", "numAnimatedComponents 19"), "Invalid number of animated components: 19"},
        {replaced("\"body\"\t0 32 1", "\"body\"\t-1 32 1"), "Animations may have only one root joint"},
        {replaced("\"body\"\t0 32 1", "\"body\"\t1 32 1"), "Invalid parent num: 1"},
        {replaced("\"body\"\t0 32 1", "\"body\"\t0 64 1"), "Invalid anim bits: 64"},
        {replaced("\"body\"\t0 32 1", "\"body\"\t0 -1 1"), "Invalid anim bits: -1"},
        {replaced("\"body\"\t0 32 1", "\"body\"\t0 32 2"), "Invalid first component: 2"},
        // Two floats from component 1 pass the end of a two-float frame.
        {replaced("\"body\"\t0 32 1", "\"body\"\t0 48 1"), "Components of joint 1 pass the end of a frame"},
        // Before anything is sized: the text left could not hold that many frames.
        {replaced("numFrames 3", "numFrames 100000"), "The file is too short for 100000 frames of 2 components"},
        {replaced("frame 1 {", "frame 2 {"), "Expected frame number 1"},
        {replaced("hierarchy {", "hierarchy"), "expected '{'"},
    };
    for (const auto& entry : cases) {
        // All the rows load the same path, so the cache is emptied to make the loader read the new
        // text.
        animManager.Shutdown();
        // The watch has to start before the load, so that it sees the largest block the loader
        // asks for.
        allocationwatch::LargestAllocation largest;
        const std::string error = LoadError(entry.text);
        EXPECT_NE(error.find(entry.message), std::string::npos) << entry.message << " / got: " << error;
        if (allocationwatch::Available()) {
            // The limit is 1 MiB. Bounds of six floats for 100000 frames would take about 2.4 MB,
            // so a loader that sized its arrays before checking the count would be caught here.
            EXPECT_LT(largest.Bytes(), 1u << 20) << entry.message << ": sized by a count the file cannot back";
        }
        EXPECT_NE(error.find("models/bad.md5anim"), std::string::npos) << "names the file: " << error;
    }
}

TEST_F(MD5AnimTest, FramesTimesComponentsAreCheckedBeforeSizing) {
    std::string text = MakeWalk(3, 8.0f).Text();
    text.replace(text.find("numFrames 3"), 11, "numFrames 1000000");
    // 4000 joints allow 24000 components, so each count passes its own check. Their product with a
    // million frames is 24 billion, far beyond a 32-bit int, so it must be refused before it is
    // used as a size. The message also shows that this check comes before the one for a file that
    // is too short.
    text.replace(text.find("numJoints 3"), 11, "numJoints 4000");
    text.replace(text.find("numAnimatedComponents 2"), 23, "numAnimatedComponents 24000");
    const std::string error = LoadError(text);
    EXPECT_NE(error.find("Too many animated components"), std::string::npos) << error;
}

// The frame counts are bounded by the fewest bytes a frame can take, so a file written without spare white space
// still loads and plays.
TEST_F(MD5AnimTest, AFileWithoutSpareWhiteSpaceLoadsAndPlays) {
    // The single joint animates x alone, from 0 to 4, and braces and brackets touch their
    // neighbours. A minimum size that counted on spaces or line breaks would wrongly reject this
    // file as too short.
    TestHost().fileSystem.AddFile("models/tight.md5anim",
                                  "MD5Version 10 commandline \"\" numFrames 2 numJoints 1 frameRate 24 "
                                  "numAnimatedComponents 1 hierarchy{\"origin\" -1 1 0}"
                                  "bounds{(0 0 0)(1 1 1)(0 0 0)(5 1 1)}baseframe{(0 0 0)(0 0 0)}frame 0{0}frame 1{4}");
    const zkMD5Anim* anim = animManager.GetAnim("models/tight.md5anim");
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->NumFrames(), 2);
    zkVec3 origin;
    // 10 ms is 0.24 of the only interval, so the root has moved 0.96 of its 4 units.
    anim->GetOrigin(origin, 10, 0);
    EXPECT_NEAR(origin.x, 0.24f * 4.0f, EPSILON);
    EXPECT_NEAR(anim->TotalMovementDelta().x, 4.0f, EPSILON);
}

TEST_F(MD5AnimTest, AHugeTimeDoesNotOverflowTheConversion) {
    const zkMD5Anim* anim = Walk();
    animFrameBlend_t frame;
    // The largest int times 24 is about 51.5 billion, so the product needs 64 bits. Dividing by
    // 1000 gives 51539607 intervals, which is 2147483 passes and 15 over, so the first frame is
    // 15.
    anim->ConvertTimeToFrame(0x7fffffff, 0, frame);
    EXPECT_GE(frame.frame1, 0);
    // A looping time never starts an interval at frame 24, since that moment already counts as
    // frame 0 of the next pass.
    EXPECT_LT(frame.frame1, 24);
    EXPECT_EQ(frame.cycleCount, static_cast<int>((int64_t(0x7fffffff) * 24 / 1000) / 24));
}

TEST_F(MD5AnimTest, ScratchIsBoundedByTheJointCap) {
    // One joint above the cap gives null instead of a larger buffer, so callers with a joint count
    // from outside must check the result.
    EXPECT_EQ(zkAnimScratch::Joints(SCRATCH_FRAME, ANIM_MAX_JOINTS + 1), nullptr);
    zkJointQuat* buffer = zkAnimScratch::Joints(SCRATCH_FRAME, 70);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer) % 16, 0u);
    // The smaller request gets the same memory, so two users of one slot overwrite each other, and
    // a pose kept there lasts only until the slot is next used.
    EXPECT_EQ(zkAnimScratch::Joints(SCRATCH_FRAME, 12), buffer) << "grown once, then reused";
}

}  // namespace
}  // namespace animtest
