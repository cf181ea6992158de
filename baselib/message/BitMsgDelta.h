#ifndef BASELIB_MESSAGE_BITMSGDELTA_H
#define BASELIB_MESSAGE_BITMSGDELTA_H

// A message delta-coded against a base: snapshots send each field as one
// bit "same as the base" when it did not change. Writer and reader walk the
// fields in the same order; each operation consumes its field from the base
// (when there is one) and writes the field's value into the new base (when
// there is one), which becomes the base of the next snapshot.
//
// Delta-coded integer fields (WriteDeltaBits), with a base: 0 = as the
// base; 1 0 = the caller's old value; 1 1 value = a new value. Without a
// base: 0 = the old value; 1 value = a new value.
// Plain fields (WriteBits), with a base: 0 = as the base; 1 value = a new
// value. Without a base: the value.

class zkBitMsg;

class zkBitMsgDelta {
public:
    // Longest base string kept; longer ones are consumed and cut.
    static constexpr int MAX_BASE_STRING = 1023;

    // For writing: base and new base may be null.
    void InitWriting(zkBitMsg* base, zkBitMsg* newBase, zkBitMsg* delta);
    // For reading: base, new base and delta may be null (the delta only
    // when a base is given).
    void InitReading(zkBitMsg* base, zkBitMsg* newBase, zkBitMsg* delta);

    // True once any field was sent or received as changed.
    bool HasChanged() const { return changed; }

    void WriteBits(int value, int numBits);
    int ReadBits(int numBits);
    void WriteDeltaBits(int oldValue, int value, int numBits);
    int ReadDeltaBits(int oldValue, int numBits);
    void WriteString(const char* text, int maxLength = -1);
    // Terminates `buffer` when it has room (bufferSize >= 1); a smaller size writes nothing into it.
    void ReadString(char* buffer, int bufferSize);

private:
    // The next string of the base; empty without a base.
    void ReadBaseString(char* text);

    zkBitMsg* base = nullptr;      // read: the previous state
    zkBitMsg* newBase = nullptr;   // written: receives every value
    zkBitMsg* deltaOut = nullptr;  // written by the write operations
    zkBitMsg* deltaIn = nullptr;   // read by the read operations
    bool changed = false;
};

#endif
