#ifndef FRAMEWORK_FILE_H
#define FRAMEWORK_FILE_H

// The stream interface now lives in the base library.
#include "baselib/file/File.h"

#endif
