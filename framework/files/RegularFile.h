#ifndef FRAMEWORK_FILES_REGULARFILE_H
#define FRAMEWORK_FILES_REGULARFILE_H

// Opening OS files that the file system reads or writes: regular files only.
//
// Game folders and save folders hold whatever their owner (or a download)
// put there. A FIFO named like a pack blocks a plain fopen until some writer
// appears, a device never ends, and a folder opens for reading on this
// platform. So the name is checked with stat before anything opens it (a
// FIFO is never even opened), and the open itself is non-blocking and
// followed by fstat on the descriptor: a name swapped for a FIFO between
// the two checks is refused instead of hanging the program.
//
// Rejected alternative: fopen followed by fstat. The fopen of a FIFO blocks
// before the check can run.

#include <cstdint>
#include <cstdio>

// Opens osPath with a stdio mode ("rb", "wb", "ab", optionally with '+')
// when it names a regular file, or, for "w" and "a" modes, when it does not
// exist yet (it is created). Null otherwise, with errno set. "w" truncates
// only after the check, so a refused name is never changed.
FILE* OpenRegularFile(const char* osPath, const char* mode);

// The size on disk of an open stream's file in bytes (64 bits; bytes still
// buffered by the stream are not counted), or -1 when it cannot be measured.
int64_t MeasureRegularFile(FILE* stream);

// MeasureRegularFile for the file objects, which count in int: 0 when the
// file cannot be measured, INT_MAX for INT_MAX bytes or more (a length no
// whole-file read accepts, as it leaves no room for a terminating zero).
int MeasureRegularFileAsInt(FILE* stream);

#endif
