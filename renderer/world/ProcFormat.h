#ifndef RENDERER_WORLD_PROCFORMAT_H
#define RENDERER_WORLD_PROCFORMAT_H

// The render world's compiled map file: its extension, and the id and
// version its first line holds. The map compiler writes it, the render
// world reads it.

constexpr const char* PROC_FILE_EXTENSION = "proc";
constexpr const char* PROC_FILE_ID = "PROC";
constexpr const char* PROC_FILE_VERSION = "4";

#endif
