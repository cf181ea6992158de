#ifndef RENDERER_MEMORYREPORT_H
#define RENDERER_MEMORYREPORT_H

// The memory report record: the reports append their file's ending to the
// base name and leave their byte totals here.

#include "baselib/text/Str.h"

struct memoryReport_t {
    zkStr fileBase;
    int imageBytes = 0;
};

#endif
