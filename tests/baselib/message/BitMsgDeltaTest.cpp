/*
 * Checks fields coded as a delta against a base message: how many bits they take and whether they
 * read back unchanged. In a round trip a writing zkBitMsgDelta takes a base and fills a delta and
 * a new base; a reading one takes the same base and that delta and must arrive at the same value
 * and new base. The base is rewound between the two passes because the first one has moved its
 * read position. Other tests leave out the base, the delta, a buffer or the room for the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/core/Exception.h"
#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "tests/support/TestHost.h"

namespace {

struct Msg {
    uint8_t storage[2048] = {};
    zkBitMsg msg;
    Msg() {
        msg.Init(storage, sizeof(storage));
        msg.RestartWriting();
    }
    // Sets back the read position alone, so what was written stays. The pointer is to this
    // object's own message and is good no longer than the object.
    zkBitMsg* Rewound() {
        msg.RestartReading();
        return &msg;
    }
};

}  // namespace

// (base present? base equal to the new value? old equal to the new value?)
// → bits in the delta and the changed flag.
TEST(BitMsgDeltaTest, IntegerFieldCostsFollowTheBaseAndTheOldValue) {
    // With a base, a first flag tells whether the value differs from the base and a second whether
    // it differs from the old value; without a base the second flag stands alone. Base 7, old 5,
    // value 9 needs both flags and the 12 bits, 14 in total, while base 7, old 9, value 9 stops
    // after two. Without a base the field counts as changed even when old and new are equal.
    const struct {
        bool withBase;
        int baseValue;
        int oldValue;
        int value;
        int bits;
        bool changed;
    } cases[] = {
        {false, 0, 5, 5, 1, true},
        {false, 0, 5, 9, 1 + 12, true},
        {true, 9, 5, 9, 1, false},
        {true, 7, 9, 9, 2, true},
        {true, 7, 5, 9, 2 + 12, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "base " << c.withBase << " " << c.baseValue << " old " << c.oldValue
                                        << " value " << c.value);
        Msg base, newBase, delta;
        base.msg.WriteBits(c.baseValue, 12);
        zkBitMsgDelta writer;
        writer.InitWriting(c.withBase ? base.Rewound() : nullptr, &newBase.msg, &delta.msg);
        writer.WriteDeltaBits(c.oldValue, c.value, 12);
        EXPECT_EQ(delta.msg.GetNumBitsWritten(), c.bits);
        EXPECT_EQ(writer.HasChanged(), c.changed);
        // The new base gets the full 12-bit value even when the delta is a single flag.
        EXPECT_EQ(newBase.Rewound()->ReadBits(12), c.value);

        Msg readBase;
        zkBitMsgDelta reader;
        reader.InitReading(c.withBase ? base.Rewound() : nullptr, &readBase.msg, delta.Rewound());
        EXPECT_EQ(reader.ReadDeltaBits(c.oldValue, 12), c.value);
        EXPECT_EQ(reader.HasChanged(), c.changed);
        EXPECT_EQ(readBase.Rewound()->ReadBits(12), c.value);
    }
}

TEST(BitMsgDeltaTest, ReadingWithABaseAndNoDeltaTakesTheBase) {
    Msg base;
    base.msg.WriteBits(321, 10);
    base.msg.WriteString("kept");
    zkBitMsgDelta reader;
    reader.InitReading(base.Rewound(), nullptr, nullptr);
    // With no delta the base value 321 wins and the old value 4 is ignored.
    EXPECT_EQ(reader.ReadDeltaBits(4, 10), 321);
    char text[16];
    reader.ReadString(text, sizeof(text));
    EXPECT_STREQ(text, "kept");
    EXPECT_FALSE(reader.HasChanged());
}

TEST(BitMsgDeltaTest, StringFieldsRoundTripAgainstABase) {
    const struct {
        const char* baseText;
        const char* text;
        int bits;
        bool changed;
    } cases[] = {
        {"same", "same", 1, false},
        {"old", "new", 8 + 4 * 8, true},  // flag, pad to the byte, text and NUL
    };
    for (const auto& c : cases) {
        Msg base, delta, newBase;
        base.msg.WriteString(c.baseText);
        zkBitMsgDelta writer;
        writer.InitWriting(base.Rewound(), &newBase.msg, &delta.msg);
        writer.WriteString(c.text);
        EXPECT_EQ(delta.msg.GetNumBitsWritten(), c.bits) << c.text;
        EXPECT_EQ(writer.HasChanged(), c.changed);
        zkBitMsgDelta reader;
        Msg readBase;
        reader.InitReading(base.Rewound(), &readBase.msg, delta.Rewound());
        char text[64];
        reader.ReadString(text, sizeof(text));
        EXPECT_STREQ(text, c.text);
        char stored[64];
        readBase.Rewound()->ReadString(stored, sizeof(stored));
        EXPECT_STREQ(stored, c.text);
    }
}

// No room in the caller's buffer: nothing is written into it, whichever
// side the text comes from, and the new base keeps an empty text.
TEST(BitMsgDeltaTest, StringFieldsIntoNoRoomWriteNothing) {
    enum class Source { NoBaseNoDelta, DeltaOnly, BaseUnchanged, BaseChanged };
    for (const Source source : {Source::NoBaseNoDelta, Source::DeltaOnly, Source::BaseUnchanged, Source::BaseChanged}) {
        Msg base, delta, newBase;
        base.msg.WriteString("old");
        if (source == Source::DeltaOnly) {
            delta.msg.WriteString("new");
        } else if (source != Source::NoBaseNoDelta) {
            // Against a base the text follows a flag bit, without one it stands alone. In
            // BaseUnchanged the flag is 0, and "new" behind it is data that the reader is not to
            // take.
            delta.msg.WriteBits(source == Source::BaseChanged ? 1 : 0, 1);
            delta.msg.WriteString("new");
        }
        const bool withBase = source == Source::BaseUnchanged || source == Source::BaseChanged;
        zkBitMsgDelta reader;
        reader.InitReading(withBase ? base.Rewound() : nullptr, &newBase.msg,
                           source == Source::NoBaseNoDelta ? nullptr : delta.Rewound());
        char guarded[2] = {'#', '#'};
        reader.ReadString(guarded + 1, 0);
        EXPECT_EQ(guarded[1], '#') << static_cast<int>(source);
        char stored[8];
        newBase.Rewound()->ReadString(stored, sizeof(stored));
        EXPECT_STREQ(stored, "") << static_cast<int>(source);
    }
}

TEST(BitMsgDeltaTest, BaseStringsAreCutAndPercentSignsReplaced) {
    Msg base;
    const std::string longText = "50%" + std::string(1100, 'x');
    base.msg.WriteString(longText.c_str());
    base.msg.WriteBits(0x2a, 8);
    zkBitMsgDelta reader;
    reader.InitReading(base.Rewound(), nullptr, nullptr);
    char text[2048];
    reader.ReadString(text, sizeof(text));
    // The cut is at 1023 characters although text has room for 2048 bytes, so the limit is not the
    // caller's: the three characters of "50." and 1020 of the x's remain.
    EXPECT_EQ(std::string(text), ("50." + std::string(1100, 'x')).substr(0, 1023));
    EXPECT_EQ(reader.ReadDeltaBits(0, 8), 0x2a);  // the whole base string was consumed
}

TEST(BitMsgDeltaTest, WritingIntoMessagesWithoutABuffer) {
    Msg base;
    base.msg.WriteBits(1, 4);
    zkBitMsg noBuffer;
    zkBitMsgDelta writer;
    writer.InitWriting(base.Rewound(), nullptr, &noBuffer);
    EXPECT_THROW(writer.WriteDeltaBits(0, 3, 4), zkException);
    EXPECT_EQ(TestHost().common.errors.back(), "zkBitMsg::WriteBits: cannot write to message");

    Msg delta;
    // A flag of 0 sends the reader to the base for the text, so the throw comes from storing it in
    // noBuffer, not from reading.
    delta.msg.WriteBits(0, 1);
    zkBitMsgDelta reader;
    base.msg.RestartWriting();
    base.msg.WriteString("text");
    reader.InitReading(base.Rewound(), &noBuffer, delta.Rewound());
    char text[16];
    EXPECT_THROW(reader.ReadString(text, sizeof(text)), zkTestFatalError);
}
