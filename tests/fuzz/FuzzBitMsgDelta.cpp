// The delta-coded message reader: the input is a base message and a delta
// message, read as a mix of integer and string fields. Whatever was read
// must write again against the same base and read back to the same values.
//
// Input: 1 byte seeding the choice of fields, 2 bytes splitting the rest
// into the base and the delta.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "baselib/message/BitMsg.h"
#include "baselib/message/BitMsgDelta.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int MAX_FIELDS = 256;
constexpr int STRING_BUFFER = 256;
// Room for every field of the largest input written again.
constexpr int REWRITE_BYTES = 1 << 18;

// A message writes every byte it uses, so its buffer is made once and reused:
// clearing fresh ones on every input was most of a run's time.
std::vector<uint8_t>& WriteBuffer(int which) {
    static std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(REWRITE_BYTES), std::vector<uint8_t>(REWRITE_BYTES)};
    return buffers[which];
}

struct Field {
    int width;      // 0 for a string field
    int oldValue;
    int value;
    std::string text;
};

uint32_t NextChoice(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
}

// Reads exactly the bytes (a spare one keeps an empty message readable).
zkBitMsg Reader(std::vector<uint8_t>& bytes) {
    bytes.reserve(bytes.size() + 1);
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    return msg;
}

uint32_t WidthMask(int width) {
    return width == 32 ? 0xffffffffu : (1u << width) - 1;
}

zkBitMsg Writer(std::vector<uint8_t>& bytes) {
    zkBitMsg msg;
    msg.Init(bytes.data(), static_cast<int>(bytes.size()));
    msg.RestartWriting();
    return msg;
}

std::vector<Field> ReadFields(zkBitMsg* base, zkBitMsg& delta, uint32_t seed, int count) {
    zkBitMsg newBase = Writer(WriteBuffer(0));
    zkBitMsgDelta reader;
    reader.InitReading(base, &newBase, &delta);
    std::vector<Field> fields;
    for (int i = 0; i < count; i++) {
        Field field;
        field.width = static_cast<int>(NextChoice(seed) % 33);
        if (field.width == 0) {
            char text[STRING_BUFFER];
            reader.ReadString(text, sizeof(text));
            fuzz::FuzzCheck(std::strlen(text) < sizeof(text), "string field terminated within its buffer");
            field.text = text;
        } else {
            // A caller's old value fits its field, as the values read do.
            field.oldValue = static_cast<int>(NextChoice(seed) & WidthMask(field.width));
            field.value = reader.ReadDeltaBits(field.oldValue, field.width);
        }
        fields.push_back(field);
    }
    return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint32_t seed = input.Byte();
    const uint32_t split = input.Byte() | (input.Byte() << 8);
    const std::string rest = input.Rest();
    const size_t baseLength = rest.empty() ? 0 : split % (rest.size() + 1);
    std::vector<uint8_t> baseBytes(rest.begin(), rest.begin() + static_cast<long>(baseLength));
    std::vector<uint8_t> deltaBytes(rest.begin() + static_cast<long>(baseLength), rest.end());
    const bool withBase = (seed & 1) != 0;
    const int count = static_cast<int>(seed % MAX_FIELDS);

    zkBitMsg base = Reader(baseBytes);
    zkBitMsg delta = Reader(deltaBytes);
    const std::vector<Field> fields = ReadFields(withBase ? &base : nullptr, delta, seed, count);

    // Write the same values against the same base, then read them back.
    zkBitMsg rewrite = Writer(WriteBuffer(1));
    base.RestartReading();
    zkBitMsgDelta writer;
    writer.InitWriting(withBase ? &base : nullptr, nullptr, &rewrite);
    for (const Field& field : fields) {
        if (field.width == 0) {
            writer.WriteString(field.text.c_str());
        } else {
            writer.WriteDeltaBits(field.oldValue, field.value, field.width);
        }
    }
    base.RestartReading();
    rewrite.RestartReading();
    const std::vector<Field> again = ReadFields(withBase ? &base : nullptr, rewrite, seed, count);
    for (size_t i = 0; i < fields.size(); i++) {
        if (fields[i].width == 0) {
            fuzz::FuzzCheck(fields[i].text == again[i].text, "string field round trip");
        } else {
            fuzz::FuzzCheck(((fields[i].value ^ again[i].value) & WidthMask(fields[i].width)) == 0,
                            "integer field round trip");
        }
    }
    return 0;
}
