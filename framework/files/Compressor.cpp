// The factories and the pass-through compressor.

#include "framework/files/Compressor.h"

zkCompressor* zkCompressor::AllocNoCompression() {
    return new zkCompressor_None();
}

zkCompressor* zkCompressor::AllocRunLength_ZeroBased() {
    return new zkCompressor_RunLength_ZeroBased();
}

zkCompressor* zkCompressor::AllocHuffman() {
    return new zkCompressor_Huffman();
}

zkCompressor* zkCompressor::AllocLZSS() {
    return new zkCompressor_LZSS();
}

zkCompressor* zkCompressor::AllocLZW() {
    return new zkCompressor_LZW();
}

// The word length is ignored because bytes pass through unchanged.
void zkCompressor_None::Init(zkFile* inner, bool compressing, int) {
    file = inner;
    compress = compressing;
}

const char* zkCompressor_None::GetName() {
    // A compressor fresh from its factory has no inner file yet, so the query methods test for
    // null and return an empty string or 0.
    return file != nullptr ? file->GetName() : "";
}

const char* zkCompressor_None::GetFullPath() {
    return file != nullptr ? file->GetFullPath() : "";
}

// Reading works only in decompress mode and Write only in compress mode; the wrong direction or a
// length of 0 or less gives 0 without touching the inner file. Otherwise Init must have supplied a
// file.
int zkCompressor_None::Read(void* buffer, int length) {
    if (compress || length <= 0) {
        return 0;
    }
    return file->Read(buffer, length);
}

int zkCompressor_None::Write(const void* buffer, int length) {
    if (!compress || length <= 0) {
        return 0;
    }
    return file->Write(buffer, length);
}

int zkCompressor_None::Length() {
    return file != nullptr ? file->Length() : 0;
}

long long zkCompressor_None::Timestamp() {
    return file != nullptr ? file->Timestamp() : 0;
}

int zkCompressor_None::Tell() {
    return file != nullptr ? file->Tell() : 0;
}

void zkCompressor_None::ForceFlush() {
    if (file != nullptr) {
        file->ForceFlush();
    }
}

void zkCompressor_None::Flush() {
    if (file != nullptr) {
        file->ForceFlush();
    }
}

// No return value follows, so zkLib::Error must not come back to this function.
int zkCompressor_None::Seek(long, zkFileSeekOrigin) {
    zkLib::Error("cannot seek on zkCompressor");
}
