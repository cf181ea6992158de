/*
 * Defines the file system's console variables as global objects, each built from a name, a default
 * string, flags, a help text and, for some numeric ones, a range. Those built on ROOT_FLAGS are
 * closed to console changes after start-up; the rest may change while the engine runs, so their
 * readers cannot assume an earlier value still holds.
 */
#include "framework/filesystem/FileSystemCVars.h"

#include "baselib/math/FloatBits.h"

namespace {

// A variable that must stay changeable at run time spells out its flags without CVAR_INIT, as
// fs_debug does.
constexpr int ROOT_FLAGS = CVAR_SYSTEM | CVAR_STATIC | CVAR_INIT;
constexpr float COPY_FILES_MIN = 0.0f;
constexpr float COPY_FILES_MAX = 4.0f;
constexpr float DEBUG_MIN = 0.0f;
constexpr float DEBUG_MAX = 2.0f;
constexpr float DOWNLOAD_TIMEOUT_MIN = 1.0f;
constexpr float DOWNLOAD_TIMEOUT_MAX = 600.0f;
constexpr float DOWNLOAD_SIZE_MIN = 0.0f;
// The clamped value still fits an int.
constexpr float DOWNLOAD_SIZE_MAX = LARGEST_INT_FLOAT;

}  // namespace

zkCVar fs_basepath("fs_basepath", "", ROOT_FLAGS, "");
zkCVar fs_homepath("fs_homepath", "", ROOT_FLAGS, "");
zkCVar fs_savepath("fs_savepath", "", ROOT_FLAGS, "");
zkCVar fs_cdpath("fs_cdpath", "", ROOT_FLAGS, "");
zkCVar fs_game("fs_game", DEFAULT_GAME_DIR, ROOT_FLAGS | CVAR_SERVERINFO, "mod path");
zkCVar fs_game_base("fs_game_base", "", ROOT_FLAGS | CVAR_SERVERINFO,
                    "alternate mod path, searched after the main fs_game path, before the basedir");
zkCVar fs_restrict("fs_restrict", "", ROOT_FLAGS | CVAR_BOOL, "");
// The completion offers 0 to 3; the mode 4 is typed by hand.
zkCVar fs_copyfiles("fs_copyfiles", "0", ROOT_FLAGS | CVAR_INTEGER, "", COPY_FILES_MIN, COPY_FILES_MAX,
                    IntegerRangeArgCompletion<0, 3>);
zkCVar fs_debug("fs_debug", "0", CVAR_SYSTEM | CVAR_STATIC | CVAR_INTEGER, "", DEBUG_MIN, DEBUG_MAX);
zkCVar fs_caseSensitiveOS("fs_caseSensitiveOS", "0", CVAR_SYSTEM | CVAR_STATIC | CVAR_BOOL, "");
zkCVar fs_searchAddons("fs_searchAddons", "0", CVAR_SYSTEM | CVAR_STATIC | CVAR_BOOL,
                       "search all addon pk4s ( disables addon functionality )");
zkCVar fs_validateOfficialPaks("fs_validateOfficialPaks", "1", ROOT_FLAGS | CVAR_BOOL,
                               "verify required official Vesk base pk4 files on startup");
// Clamping turns 0 into 1 and 1000 into 600.
zkCVar fs_downloadTimeout("fs_downloadTimeout", "30", CVAR_SYSTEM | CVAR_INTEGER,
                          "seconds a URL download may wait for a connection or for its next bytes",
                          DOWNLOAD_TIMEOUT_MIN, DOWNLOAD_TIMEOUT_MAX);
// The default is 1024 * 1024 * 1024 bytes. As a float, 2147483647 would round up to 2147483648,
// one past the int range, hence the special maximum.
zkCVar fs_downloadMaxSize("fs_downloadMaxSize", "1073741824", CVAR_SYSTEM | CVAR_INTEGER,
                          "the most bytes a URL download may bring", DOWNLOAD_SIZE_MIN, DOWNLOAD_SIZE_MAX);
