#ifndef FRAMEWORK_DECLMANAGER_H
#define FRAMEWORK_DECLMANAGER_H

// The declaration manager as the base library sees it. Only the lookup the
// map reader makes is declared so far; the declaration manager completes the
// interface in its fixed slot order (the material lookup is not its first
// operation), so until then this subset is not a binding layout.

class zkMaterial;

class zkDeclManager {
public:
    virtual ~zkDeclManager() = default;

    // The material declaration of that name, parsed on demand; with
    // makeDefault a missing material is created as a default declaration,
    // so the result is never null.
    virtual const zkMaterial* FindMaterial(const char* name, bool makeDefault = true) = 0;
};

#endif
