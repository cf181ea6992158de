#ifndef FRAMEWORK_FILESYSTEM_INSTALLREGISTRY_H
#define FRAMEWORK_FILESYSTEM_INSTALLREGISTRY_H

// Where installers record the folders they installed to: publisher keys,
// program paths and uninstall entries of a registry of installed programs.
// Install discovery reads it through this interface. This platform keeps
// no such registry, so the one implementation here finds nothing; tests
// give discovery a registry of their own to check what it does with the
// values it reads.

#include "baselib/containers/List.h"
#include "baselib/text/Str.h"

// The two roots searched, in this order.
enum zkRegistryRoot : int {
    REGISTRY_CURRENT_USER = 0,
    REGISTRY_LOCAL_MACHINE = 1,
};

class zkInstallRegistry {
public:
    virtual ~zkInstallRegistry() = default;
    // The text of a value (valueName null: the key's default value) with
    // one enclosing pair of quotes removed (a quote at the start alone
    // stays: it opens a quoted program path followed by switches); false
    // when the key or value is missing, holds no text or the text is empty.
    virtual bool ReadRegistryString(zkRegistryRoot root, const char* key, const char* valueName, zkStr& out) = 0;
    // The names of the key's sub-keys in their order; none for a missing key.
    virtual void ListSubKeys(zkRegistryRoot root, const char* key, zkList<zkStr>& names) = 0;
};

// This platform's registry: there is none, so nothing is ever found.
class zkInstallRegistryLocal : public zkInstallRegistry {
public:
    bool ReadRegistryString(zkRegistryRoot, const char*, const char*, zkStr& out) override {
        out = "";
        return false;
    }
    void ListSubKeys(zkRegistryRoot, const char*, zkList<zkStr>& names) override { names.Clear(); }
};

#endif
