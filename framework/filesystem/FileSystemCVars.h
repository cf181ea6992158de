#ifndef FRAMEWORK_FILESYSTEM_FILESYSTEMCVARS_H
#define FRAMEWORK_FILESYSTEM_FILESYSTEMCVARS_H

// The console variables of the file system. The base folders and game
// folders carry the init flag: only start-up (or code, which sets with
// force) may change them.

#include "framework/CVar.h"

// fs_game's default: the game folder mounted in front of "base".
constexpr const char* DEFAULT_GAME_DIR = "baseve";

extern zkCVar fs_basepath;
extern zkCVar fs_homepath;
extern zkCVar fs_savepath;
extern zkCVar fs_cdpath;
extern zkCVar fs_game;
extern zkCVar fs_game_base;
extern zkCVar fs_restrict;
extern zkCVar fs_copyfiles;
extern zkCVar fs_debug;
extern zkCVar fs_caseSensitiveOS;
extern zkCVar fs_searchAddons;
extern zkCVar fs_validateOfficialPaks;
extern zkCVar fs_downloadTimeout;
extern zkCVar fs_downloadMaxSize;

#endif
