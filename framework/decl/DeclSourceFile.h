#ifndef FRAMEWORK_DECL_DECLSOURCEFILE_H
#define FRAMEWORK_DECL_DECLSOURCEFILE_H

// One decl file and the splitter that cuts it into decls. Each decl's text
// starts right after the previous decl (or at the start of the file), so it
// carries the comments before its type name and its first line is where
// that span starts: warnings counted through the text name the right line.

#include "baselib/text/Str.h"
#include "framework/decl/Decl.h"

class zkDeclLocal;
class zkLexer;
class zkToken;

// A folder and extension pair the manager scans.
struct zkDeclFolderInfo {
    zkStr folder;
    zkStr extension;  // with its leading '.'
    zkDeclType defaultType = DECL_MAX_TYPES;
};

class zkDeclSourceFile {
public:
    zkDeclSourceFile() = default;
    zkDeclSourceFile(const char* path, zkDeclType defaultType) : path(path), defaultType(defaultType) {}

    // Reads the file and cuts it into decls; returns the file checksum.
    int LoadAndSplit();
    // Reads and cuts again when forced, never read, or changed on disk.
    void Reload(bool force);

    zkStr path;
    zkDeclType defaultType = DECL_MAX_TYPES;
    long long timestamp = 0;
    int checksum = 0;
    int size = 0;
    int lineCount = 0;
    zkDeclLocal* firstDecl = nullptr;

private:
    // What one step of the splitter decided.
    enum class Step { Next, Stop };

    Step SplitOne(zkLexer& lexer, const zkStr& text, int& mark, int& line);
    Step CutDecl(zkLexer& lexer, zkToken& token, const zkStr& text, int mark, int line);
    bool ReadGuidedText(zkLexer& lexer, const zkStr& declName, zkStr& out);
    void StoreDefinition(zkLexer& lexer, zkDeclType type, const zkStr& name, const zkStr& declText,
                         bool expanded, int mark, int line);
    void DefaultRemovedDecls();
};

#endif
