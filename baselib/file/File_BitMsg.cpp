/*
 * Presents a bit message as a stream whose direction follows from the constness of the message
 * given to the constructor.
 */
#include "baselib/file/File_BitMsg.h"

#include "baselib/message/BitMsg.h"

namespace {

constexpr const char* BITMSG_FILE_NAME = "*unknown*";

}  // namespace

zkFile_BitMsg::zkFile_BitMsg(zkBitMsg& message)
    : name(BITMSG_FILE_NAME), mode(FILE_MODE_WRITE), message(&message) {}

// The const_cast only lets both constructors share one pointer member; the read mode set here
// makes Write end in a fatal error before it can reach the message.
zkFile_BitMsg::zkFile_BitMsg(const zkBitMsg& message)
    : name(BITMSG_FILE_NAME), mode(FILE_MODE_READ), message(const_cast<zkBitMsg*>(&message)) {}

int zkFile_BitMsg::Read(void* buffer, int length) {
    if ((mode & FILE_MODE_READ) == 0) {
        zkLib::FatalError("zkFile_BitMsg::Read: %s not opened in read mode", name.c_str());
    }
    return message->ReadData(buffer, length);
}

int zkFile_BitMsg::Write(const void* buffer, int length) {
    if ((mode & FILE_MODE_WRITE) == 0) {
        zkLib::FatalError("zkFile_BitMsg::Write: %s not opened in write mode", name.c_str());
    }
    message->WriteData(buffer, length);
    return length;
}

int zkFile_BitMsg::Length() {
    return message->GetSize();
}

int zkFile_BitMsg::Tell() {
    return message->GetSize();
}
