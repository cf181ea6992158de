#ifndef BASELIB_FILE_FILE_BITMSG_H
#define BASELIB_FILE_FILE_BITMSG_H

// zkFile_BitMsg: a byte stream over a zkBitMsg, so that a compressor can code
// a message payload. Reads take bytes from the message's byte-aligned read
// position; writes append bytes to the message. The message is not owned.

#include "baselib/file/File.h"
#include "baselib/text/Str.h"

class zkBitMsg;

class zkFile_BitMsg : public zkFile {
public:
    // The writing form: fills the message.
    explicit zkFile_BitMsg(zkBitMsg& message);
    // The reading form: reads the message. Reading advances the message's
    // read position, although the message is passed as const.
    explicit zkFile_BitMsg(const zkBitMsg& message);

    const char* GetName() override { return name.c_str(); }
    int Read(void* buffer, int length) override;
    int Write(const void* buffer, int length) override;
    // Both report the message's current size in bytes.
    int Length() override;
    int Tell() override;

private:
    zkStr name;       // always "*unknown*"
    int mode;         // zkFileMode bits
    zkBitMsg* message;
};

#endif
