#ifndef TESTS_RENDERER_SHIPPEDDATA_H
#define TESTS_RENDERER_SHIPPEDDATA_H

// The text of a file we ship in data/base, read from the source tree (found
// beside the test data); empty when it cannot be read.

#include <string>

#include "tests/support/TestEnvironment.h"

inline std::string ReadShippedData(const std::string& relativePath) {
    return testenvironment::ReadTestData("../../data/base/" + relativePath);
}

#endif
