#ifndef GAME_ANIM_MODELEXPORT_H
#define GAME_ANIM_MODELEXPORT_H

// Exports source art into md5mesh, md5anim and md5camera files through an
// outside converter. Definition files list what to export in "export"
// sections; each listed file becomes one job whose command line is handed
// to the converter unless the existing output was made from the same line
// and is not older than the source.
//
// Nothing in the game binds a converter: its entry points start null, so a
// job that really needs one fails with the converter's absence as message.

#include "baselib/text/Str.h"

class zkLexer;
class zkParser;

class zkExportJob {
public:
    using convertFunc_t = const char* (*)(const char* osBasePath, const char* commandLine);
    using shutdownFunc_t = void (*)();

    zkExportJob();

    void Clear();
    // The number of successful exports in the file.
    int ExportDefinitionFile(const char* fileName);
    int ExportSection(zkParser& parser);
    bool ParseJobOptions(zkLexer& lexer);
    bool ExportMesh(const char* model);
    // True when the output is up to date, the source is missing or the converter answered "Ok".
    bool RunConverter();
    // At game shutdown: the converter's own shutdown, then its library is unloaded.
    static void ShutdownConverter();

    zkStr commandText;   // options gathered while parsing, then the complete command line
    zkStr source;
    zkStr destination;
    bool force;

    static bool converterChecked;
    static convertFunc_t converterConvert;
    static shutdownFunc_t converterShutdown;
    static void* converterLibrary;
    static zkStr converterMessage;  // the last message; "Ok" means success
    static bool exportForced;       // set while "reexportmodels" runs

private:
    // One "mesh", "anim" or "camera" line: true when it exported.
    bool ExportListedFile(zkParser& parser, const char* command, const zkStr& defaultOptions,
                          const char* extension);
    bool OutputIsUpToDate(long long sourceTime) const;
    bool CallConverter();
};

#endif
