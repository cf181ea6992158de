#ifndef TESTS_RENDERER_SHIPPEDDATA_H
#define TESTS_RENDERER_SHIPPEDDATA_H

// The text of a file we ship in data/base, read from the source tree (found
// beside the test data); empty when it cannot be read.

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

inline std::string ReadShippedData(const std::string& relativePath) {
    const char* testData = std::getenv("VANTREL_TEST_DATA");
    const std::string base = std::string(testData != nullptr ? testData : "../data") + "/../../data/base/";
    std::ifstream file(base + relativePath);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

#endif
