#ifndef TESTS_SUPPORT_TESTENVIRONMENT_H
#define TESTS_SUPPORT_TESTENVIRONMENT_H

// The variables the test runner gives the test programs: where the test data,
// the built program, its modules and its data set are. CTest sets them for
// each test (the ENVIRONMENT of its add_test in tests/*/CMakeLists.txt), so
// the sources compile the same in every clone. A program started by hand
// without one names it and ends at once with status 1: some are read while
// the tests' parameter lists are built, before main, where a thrown
// exception could only abort the program.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testenvironment {

// The variable's value; the program ends, naming the variable, when it is unset or empty.
inline std::string Required(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0') {
        std::fprintf(stderr,
                     "%s is not set. CTest sets it for this test program (the ENVIRONMENT of its tests in "
                     "tests/*/CMakeLists.txt): run the program through ctest in the build folder, or set the "
                     "values that \"ctest --show-only=json-v1\" lists for its test.\n",
                     variable);
        std::fflush(stderr);
        // Not exit(): before main the other globals may be half built, and nothing here needs writing out.
        std::_Exit(EXIT_FAILURE);
    }
    return value;
}

// A path under the test data folder (VANTREL_TEST_DATA).
inline std::string TestDataPath(const std::string& relativePath) {
    return Required("VANTREL_TEST_DATA") + "/" + relativePath;
}

// The bytes of a file under the test data folder; empty when it cannot be read.
inline std::string ReadTestData(const std::string& relativePath) {
    std::ifstream file(TestDataPath(relativePath), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace testenvironment

#endif
