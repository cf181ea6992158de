// Opening OS files: regular files only, in every mode, and a refused name is
// left exactly as it was.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "framework/files/RegularFile.h"
#include "tests/framework/files/ZipWriter.h"

namespace {

// Reads the file back byte for byte, because binary mode keeps any newline translation out of the
// comparison. A file that cannot be opened gives an empty string, not an error.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(RegularFile, OpensRegularFilesInEveryModeAndNothingElse) {
    zkTestZip::TempFolder folder;
    const std::string fifo = folder.File("pipe");
    const std::string directory = folder.File("folder");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(directory);

    struct Case {
        const char* mode;
        const char* written;   // appended through the stream when it opens
        const char* expected;  // the file afterwards, from "old" before
    };
    const Case cases[] = {
        {"rb", "", "old"},
        {"r+b", "new", "new"},
        {"wb", "new", "new"},
        {"ab", "new", "oldnew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string path = folder.File("regular");
        // Written anew for each mode, because the case before has changed the file.
        ASSERT_TRUE(zkTestZip::Writer::SaveBytes(path, "old"));
        FILE* stream = OpenRegularFile(path.c_str(), c.mode);
        ASSERT_NE(stream, nullptr);
        // Measured before anything is written: "wb" has already cut the file to 0 bytes, while the
        // other modes still see the 3 bytes of "old".
        EXPECT_EQ(MeasureRegularFile(stream), c.mode[0] == 'w' ? 0 : 3);
        std::fputs(c.written, stream);
        // Closing flushes the stream's buffer, so the file must be read after this.
        std::fclose(stream);
        EXPECT_EQ(Contents(path), c.expected);

        // A blocking open of a FIFO waits for its other end, which nobody opens here, so an opener
        // that simply waited would hang the test.
        EXPECT_EQ(OpenRegularFile(fifo.c_str(), c.mode), nullptr);
        EXPECT_EQ(OpenRegularFile(directory.c_str(), c.mode), nullptr);
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }

    EXPECT_EQ(OpenRegularFile(folder.File("missing").c_str(), "rb"), nullptr);
    FILE* created = OpenRegularFile(folder.File("created").c_str(), "wb");
    ASSERT_NE(created, nullptr);
    std::fclose(created);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.File("created")));
    // The file exists by now, so the null result comes from the mode string.
    EXPECT_EQ(OpenRegularFile(folder.File("regular").c_str(), "x"), nullptr);
    EXPECT_EQ(OpenRegularFile("/dev/null", "rb"), nullptr);
}

}  // namespace
