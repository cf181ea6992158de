// The bit-message reader: the input is a received message, read with a mix
// of field widths, blocks, texts, addresses, deltas and dictionary deltas. A
// dictionary delta that was read must write and read back to the same
// dictionary.
//
// Input: 1 byte seeding the choice of reads, then the message.

#include <cstdint>
#include <cstring>
#include <vector>

#include "baselib/containers/Dict.h"
#include "baselib/message/BitMsg.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

constexpr int OPERATION_COUNT = 10;
constexpr int MAX_STEPS = 4096;
constexpr int MAX_BLOCK = 64;
// Room for every pair a delta of the largest input can hold, written again.
constexpr int REWRITE_BUFFER_BYTES = 1 << 20;

// A width ReadBits accepts: 1 to 32 unsigned, -1 to -31 signed.
int ChooseWidth(uint32_t& seed) {
    const int width = static_cast<int>(fuzz::NextChoice(seed) % 63) - 31;
    return width >= 0 ? width + 1 : width;
}

const zkDict& Base() {
    static zkDict base = [] {
        zkDict dict;
        dict.Set("name", "player");
        dict.Set("model", "models/a");
        dict.Set("skin", "");
        return dict;
    }();
    return base;
}

bool SameDict(const zkDict& a, const zkDict& b) {
    if (a.GetNumPairs() != b.GetNumPairs()) {
        return false;
    }
    for (int i = 0; i < a.GetNumPairs(); i++) {
        const zkDictPair* pair = a.GetPair(i);
        const zkDictPair* other = b.FindKey(pair->GetKey());
        if (other == nullptr || std::strcmp(other->GetValue(), pair->GetValue()) != 0) {
            return false;
        }
    }
    return true;
}

void CheckDictDeltaRoundTrip(const zkDict& read, const zkDict* base) {
    static std::vector<uint8_t> buffer(REWRITE_BUFFER_BYTES);
    zkBitMsg out;
    out.Init(buffer.data(), static_cast<int>(buffer.size()));
    out.SetAllowOverflow(true);
    out.WriteDictDelta(read, base);
    fuzz::FuzzCheck(!out.IsOverflowed(), "rewritten dictionary delta fits");
    zkDict again;
    out.ReadDictDelta(again, base);
    fuzz::FuzzCheck(SameDict(read, again), "dictionary delta reads back the same");
}

void ReadBitsChecked(zkBitMsg& msg, int width) {
    const int before = msg.GetNumBitsRead();
    const bool enough = msg.GetRemainingReadBits() >= (width < 0 ? -width : width);
    const int value = msg.ReadBits(width);
    if (!enough) {
        fuzz::FuzzCheck(value == -1 && msg.GetNumBitsRead() == before, "a short read consumes nothing");
    }
    fuzz::FuzzCheck(msg.GetRemainingReadBits() >= 0, "reading stays within the message");
}

void RunOperations(zkBitMsg& msg, uint32_t seed) {
    char text[zkBitMsg::MAX_DICT_DELTA_TEXT + 1];
    uint8_t block[MAX_BLOCK];
    netAddress_t address;
    for (int step = 0; step < MAX_STEPS && msg.GetRemainingReadBits() > 0; step++) {
        switch (fuzz::NextChoice(seed) % OPERATION_COUNT) {
            case 0:
            case 1:
                ReadBitsChecked(msg, ChooseWidth(seed));
                break;
            case 2: {
                const int length = static_cast<int>(fuzz::NextChoice(seed) % MAX_BLOCK);
                const int got = msg.ReadData(fuzz::NextChoice(seed) % 2 == 0 ? block : nullptr, length);
                fuzz::FuzzCheck(got >= 0 && got <= length, "a block read returns at most what was asked");
                break;
            }
            case 3: {
                const int bufferSize = 1 + static_cast<int>(fuzz::NextChoice(seed) % sizeof(text));
                const int length = msg.ReadString(text, bufferSize);
                fuzz::FuzzCheck(length >= 0 && length < bufferSize && text[length] == '\0' &&
                                    std::strlen(text) == static_cast<size_t>(length),
                                "a text read fits its buffer");
                break;
            }
            case 4: msg.ReadNetAddress(address); break;
            case 5: msg.ReadDelta(static_cast<int>(fuzz::NextChoice(seed)), ChooseWidth(seed)); break;
            case 6: msg.ReadCounterDelta(static_cast<int>(fuzz::NextChoice(seed))); break;
            case 7: msg.ReadByteAlign(); break;
            case 8:
            case 9: {
                const zkDict* base = fuzz::NextChoice(seed) % 2 == 0 ? &Base() : nullptr;
                zkDict dict;
                msg.ReadDictDelta(dict, base);
                CheckDictDeltaRoundTrip(dict, base);
                break;
            }
        }
        fuzz::FuzzCheck(msg.GetRemainingReadBits() >= 0, "reading stays within the message");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    fuzz::Input input(data, size);
    const uint32_t seed = input.Byte();
    const std::string rest = input.Rest();
    // The message reads from its own copy, sized exactly, so that a read
    // past its end is seen by the address sanitizer.
    std::vector<uint8_t> bytes(rest.begin(), rest.end());
    zkBitMsg msg;
    msg.Init(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(bytes.size()));
    msg.SetSize(static_cast<int>(bytes.size()));
    RunOperations(msg, seed);
    return 0;
}
