/*
 * Exercises the path editing members of zkStr, the getters that copy a path part into another
 * string, and the file name hash. Table rows run through a shared check of text and stored length.
 * Strings that serve as source and destination at once get their own cases, since an edit may
 * overwrite or move the text it is still reading.
 */
#include <string>

#include <gtest/gtest.h>

#include "baselib/text/Str.h"

namespace {

// Operations without a parameter leave argument null, and their loops do not read it.
struct EditCase {
    const char* input;
    const char* argument;
    const char* expected;
};

void ExpectText(const zkStr& s, const char* expected, const char* context) {
    EXPECT_STREQ(s.c_str(), expected) << context;
    // The stored length is checked separately because an edit can place the terminator correctly
    // and still leave a stale length, which later appends would build on.
    EXPECT_EQ(s.Length(), static_cast<int>(std::string(expected).size())) << context;
}

TEST(StrPath, AppendPath) {
    // A '/' is inserted unless the string is empty or already ends in one. For "a" with "\\x" the
    // separator is added and the backslash then becomes a second '/', giving "a//x".
    const EditCase cases[] = {
        {"base", "sub\\file", "base/sub/file"},
        {"a/", "/x", "a/x"},
        {"", "/x", "x"},
        {"a", "\\x", "a//x"},      // only a leading '/' is skipped
        {"a", "", "a"},
        {"a\\", "x", "a\\/x"},     // the string's own '\' is not a '/'
    };
    for (const EditCase& c : cases) {
        zkStr s(c.input);
        s.AppendPath(c.argument);
        ExpectText(s, c.expected, c.input);
    }
    zkStr s("keep");
    s.AppendPath(nullptr);
    ExpectText(s, "keep", "null component");
}

TEST(StrPath, AppendPathOfOwnText) {
    // The result has 18 + 1 + 8 = 27 characters and outgrows the 20 inline bytes that the argument
    // points into.
    zkStr s("0123456789abcdefgh");
    s.AppendPath(s.c_str() + 10);
    ExpectText(s, "0123456789abcdefgh/abcdefgh", "own tail");
    // This result fits inline, so nothing moves, but the added '/' lands on the terminator of the
    // source. Its length must be known before that.
    zkStr whole("folder");
    whole.AppendPath(whole.c_str());
    ExpectText(whole, "folder/folder", "own text");
}

TEST(StrPath, ForwardSlashes) {
    zkStr s("a\\b\\\\c/d");
    // The member returns the string itself so that calls can be chained.
    EXPECT_EQ(&s.ToForwardSlashes(), &s);
    ExpectText(s, "a/b//c/d", "slashes");
}

TEST(StrPath, Extensions) {
    struct Case {
        const char* input;
        void (*edit)(zkStr&);
        const char* expected;
    };
    // The last dot counts wherever it stands, even in a folder name: "a.b/c" is cut after "a", and
    // "dir.d/name" passes as having an extension. The dot of the new extension is optional.
    const Case cases[] = {
        {"a.b/c", [](zkStr& s) { s.ReplaceExtension("tga"); }, "a.tga"},
        {"pic.jpg", [](zkStr& s) { s.ReplaceExtension(".tga"); }, "pic.tga"},
        {"pic", [](zkStr& s) { s.ReplaceExtension("tga"); }, "pic.tga"},
        {"autoexec", [](zkStr& s) { s.AddDefaultExtension(".cfg"); }, "autoexec.cfg"},
        {"autoexec", [](zkStr& s) { s.AddDefaultExtension("cfg"); }, "autoexec.cfg"},
        {"x.y", [](zkStr& s) { s.AddDefaultExtension(".cfg"); }, "x.y"},
        {"dir.d/name", [](zkStr& s) { s.AddDefaultExtension("cfg"); }, "dir.d/name"},
        {"a.b.c", [](zkStr& s) { s.RemoveExtension(); }, "a.b"},
        {"a.b/c", [](zkStr& s) { s.RemoveExtension(); }, "a"},
        {"plain", [](zkStr& s) { s.RemoveExtension(); }, "plain"},
    };
    for (const Case& c : cases) {
        zkStr s(c.input);
        c.edit(s);
        ExpectText(s, c.expected, c.input);
    }
}

TEST(StrPath, RemoveFileNameAndPath) {
    // The separator goes together with the name, so "/abc" becomes empty, and so does a name
    // without a folder.
    const EditCase removeFileName[] = {
        {"a/b", nullptr, "a"},   {"/abc", nullptr, ""},     {"abc/", nullptr, "abc"},
        {"abc", nullptr, ""},    {"a\\b/c", nullptr, "a\\b"}, {"", nullptr, ""},
    };
    for (const EditCase& c : removeFileName) {
        zkStr s(c.input);
        s.RemoveFileName();
        ExpectText(s, c.expected, c.input);
    }
    // Both kinds of slash end the path here, and a text ending in one leaves nothing.
    const EditCase removePath[] = {
        {"a/b\\c", nullptr, "c"}, {"name", nullptr, "name"}, {"dir/", nullptr, ""}, {"/x", nullptr, "x"},
    };
    for (const EditCase& c : removePath) {
        zkStr s(c.input);
        s.RemovePath();
        ExpectText(s, c.expected, c.input);
    }
}

TEST(StrPath, GettersFillTheOutString) {
    struct Case {
        const char* input;
        void (zkStr::*get)(zkStr&) const;
        const char* expected;
    };
    // GetFilePath keeps its closing separator, unlike RemoveFileName. GetFileBase also stops at a
    // comma, so "x,1.map" gives "x".
    const Case cases[] = {
        {".tga", &zkStr::GetFileExtension, "tga"},
        {"a.", &zkStr::GetFileExtension, ""},
        {"a.b.c", &zkStr::GetFileExtension, "c"},
        {"noext", &zkStr::GetFileExtension, ""},
        {"a/b/c", &zkStr::GetFilePath, "a/b/"},
        {"a\\b", &zkStr::GetFilePath, "a\\"},
        {"file", &zkStr::GetFilePath, ""},
        {"a/b/c", &zkStr::GetFileName, "c"},
        {"a/b/", &zkStr::GetFileName, "b/"},     // a trailing separator does not count
        {"file", &zkStr::GetFileName, "file"},
        {"", &zkStr::GetFileName, ""},
        {"maps/x,1.map", &zkStr::GetFileBase, "x"},
        {"models\\m.lwo", &zkStr::GetFileBase, "m"},
        {"noext", &zkStr::GetFileBase, "noext"},
    };
    for (const Case& c : cases) {
        const zkStr s(c.input);
        zkStr out("previous text that must go");
        (s.*c.get)(out);
        ExpectText(out, c.expected, c.input);
        // The same getter with the string as its own destination: the part has to be located and
        // moved before the old text is lost.
        zkStr self(c.input);
        (self.*c.get)(self);
        ExpectText(self, c.expected, c.input);
    }
}

// Independent version of the hash: it stops at the first dot, treats '\' as '/', folds case and
// keeps the low 10 bits, so the result lies between 0 and 1023.
int ReferenceFileNameHash(const char* text) {
    uint32_t hash = 0;
    for (uint32_t i = 0; text[i] != '\0' && text[i] != '.'; i++) {
        const char c = text[i] == '\\' ? '/' : text[i];
        hash += (119 + i) * static_cast<uint32_t>(zkStr::CharToLower(c));
    }
    return static_cast<int>(hash & 1023);
}

TEST(StrPath, FileNameHash) {
    const int hash = zkStr("A\\B.tga").FileNameHash();
    EXPECT_EQ(hash, zkStr("a/b").FileNameHash());
    EXPECT_EQ(hash, zkStr("a/b.md5").FileNameHash());
    // The sum is 11543 + 5640 + 11858 = 29041, and its low 10 bits are 369.
    EXPECT_EQ(hash, (119 * 'a' + 120 * '/' + 121 * 'b') & 1023);
    EXPECT_EQ(zkStr(".hidden").FileNameHash(), 0);
    const std::string longName = std::string(5000, '\xC9') + ".x";
    EXPECT_EQ(zkStr(longName.c_str()).FileNameHash(), ReferenceFileNameHash(longName.c_str()));
    EXPECT_LT(zkStr(longName.c_str()).FileNameHash(), 1024);
}

}  // namespace
