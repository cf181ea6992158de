#ifndef TESTS_SUPPORT_DECLTEXT_H
#define TESTS_SUPPORT_DECLTEXT_H

// One declaration's text taken out of a declaration file's, for tests and
// benchmarks that load a single definition of the data set.

#include <string>

// The "{ ... }" block that follows "<keyword> <name>" in a declaration file, "" without one.
inline std::string DeclBlock(const std::string& text, const std::string& keyword, const std::string& name) {
    const size_t at = text.find(keyword + " " + name + " ");
    if (at == std::string::npos) {
        return "";
    }
    const size_t open = text.find('{', at);
    int depth = 0;
    for (size_t i = open; i < text.size(); i++) {
        depth += text[i] == '{' ? 1 : text[i] == '}' ? -1 : 0;
        if (depth == 0) {
            return text.substr(open, i - open + 1);
        }
    }
    return "";
}

#endif
