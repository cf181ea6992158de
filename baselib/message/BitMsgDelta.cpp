/*
 * Encodes and decodes message fields as differences from a base message, using zkBitMsg for all
 * bit access. A write stores the value in the new base, reads the same field from the base and
 * puts a flag in the delta, with the value only where needed. A read takes the base's field first,
 * then lets the delta replace it, and stores the result in the new base. The stream carries no
 * field types or widths, so both sides must make matching calls with matching widths.
 */
#include "baselib/message/BitMsgDelta.h"

#include <cstring>

#include "baselib/message/BitMsg.h"
#include "baselib/text/Str.h"

// Only pointers are stored and no message is rewound, so the caller positions the messages first
// and keeps them alive while fields are processed.
void zkBitMsgDelta::InitWriting(zkBitMsg* baseMsg, zkBitMsg* newBaseMsg, zkBitMsg* delta) {
    base = baseMsg;
    newBase = newBaseMsg;
    deltaOut = delta;
    deltaIn = nullptr;
    changed = false;
}

void zkBitMsgDelta::InitReading(zkBitMsg* baseMsg, zkBitMsg* newBaseMsg, zkBitMsg* delta) {
    base = baseMsg;
    newBase = newBaseMsg;
    deltaOut = nullptr;
    deltaIn = delta;
    changed = false;
}

void zkBitMsgDelta::WriteBits(int value, int numBits) {
    if (newBase != nullptr) {
        newBase->WriteBits(value, numBits);
    }
    if (base == nullptr) {
        deltaOut->WriteBits(value, numBits);
        changed = true;
        return;
    }
    // Reading with the same signed width sign-extends the base value, so negative values compare
    // correctly. At width 8, an unchanged field costs 1 bit and a changed one 9.
    if (base->ReadBits(numBits) == value) {
        deltaOut->WriteBits(0, 1);
        return;
    }
    deltaOut->WriteBits(1, 1);
    deltaOut->WriteBits(value, numBits);
    changed = true;
}

int zkBitMsgDelta::ReadBits(int numBits) {
    int value;
    if (base == nullptr) {
        value = deltaIn->ReadBits(numBits);
        changed = true;
    } else {
        // The base field is consumed even if the delta replaces it; otherwise later fields would
        // be read from the wrong position.
        value = base->ReadBits(numBits);
        // An exhausted delta returns -1 here, which counts as unchanged.
        if (deltaIn != nullptr && deltaIn->ReadBits(1) == 1) {
            value = deltaIn->ReadBits(numBits);
            changed = true;
        }
    }
    if (newBase != nullptr) {
        newBase->WriteBits(value, numBits);
    }
    return value;
}

void zkBitMsgDelta::WriteDeltaBits(int oldValue, int value, int numBits) {
    if (newBase != nullptr) {
        newBase->WriteBits(value, numBits);
    }
    if (base == nullptr) {
        if (value != oldValue) {
            deltaOut->WriteBits(1, 1);
            deltaOut->WriteBits(value, numBits);
        } else {
            deltaOut->WriteBits(0, 1);
        }
        // Without a base the field counts as changed even when it equals the old value.
        changed = true;
        return;
    }
    const int baseValue = base->ReadBits(numBits);
    if (baseValue == value) {
        deltaOut->WriteBits(0, 1);
        return;
    }
    // At width 8 with base 3 and old value 7, writing 3 takes 1 bit, 7 takes 2 and 9 takes 10.
    deltaOut->WriteBits(1, 1);
    if (value == oldValue) {
        deltaOut->WriteBits(0, 1);
    } else {
        deltaOut->WriteBits(1, 1);
        deltaOut->WriteBits(value, numBits);
    }
    changed = true;
}

int zkBitMsgDelta::ReadDeltaBits(int oldValue, int numBits) {
    int value = oldValue;
    if (base == nullptr) {
        if (deltaIn != nullptr && deltaIn->ReadBits(1) == 1) {
            value = deltaIn->ReadBits(numBits);
        }
        changed = true;
    } else {
        value = base->ReadBits(numBits);
        if (deltaIn != nullptr && deltaIn->ReadBits(1) == 1) {
            value = deltaIn->ReadBits(1) == 1 ? deltaIn->ReadBits(numBits) : oldValue;
            changed = true;
        }
    }
    if (newBase != nullptr) {
        newBase->WriteBits(value, numBits);
    }
    return value;
}

void zkBitMsgDelta::ReadBaseString(char* text) {
    text[0] = '\0';
    if (base != nullptr) {
        base->ReadString(text, MAX_BASE_STRING + 1);
    }
}

void zkBitMsgDelta::WriteString(const char* text, int maxLength) {
    if (newBase != nullptr) {
        newBase->WriteString(text, maxLength);
    }
    if (base == nullptr) {
        deltaOut->WriteString(text, maxLength);
        changed = true;
        return;
    }
    char baseText[MAX_BASE_STRING + 1];
    ReadBaseString(baseText);
    // Null compares as empty because zkBitMsg writes both as a lone 0 byte.
    if (std::strcmp(text != nullptr ? text : "", baseText) == 0) {
        deltaOut->WriteBits(0, 1);
        return;
    }
    deltaOut->WriteBits(1, 1);
    // The text starts at the next byte boundary, so the bits left after the flag are skipped.
    deltaOut->WriteString(text, maxLength);
    changed = true;
}

void zkBitMsgDelta::ReadString(char* buffer, int bufferSize) {
    if (base == nullptr) {
        if (deltaIn != nullptr) {
            deltaIn->ReadString(buffer, bufferSize);
        } else if (bufferSize > 0) {
            buffer[0] = '\0';
        }
        changed = true;
    } else {
        char baseText[MAX_BASE_STRING + 1];
        ReadBaseString(baseText);
        if (deltaIn != nullptr && deltaIn->ReadBits(1) == 1) {
            deltaIn->ReadString(buffer, bufferSize);
            changed = true;
        } else {
            zkStr::Copynz(buffer, baseText, bufferSize);
        }
    }
    // A buffer of no size kept no text, and the new base keeps the same.
    if (newBase != nullptr) {
        // Text cut to fit the buffer enters the new base in its cut form.
        newBase->WriteString(bufferSize > 0 ? buffer : "");
    }
}
