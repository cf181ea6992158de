#ifndef FRAMEWORK_DECL_DECLOBJECTCAST_H
#define FRAMEWORK_DECL_DECLOBJECTCAST_H

// The decl classes of the libraries above the framework (the renderer's
// zkMaterial) are only declared down here, so the compiler cannot convert a
// zkDecl pointer to them. Every decl class derives from zkDecl alone, first
// and not virtually; the platform's C++ ABI then makes zkDecl the primary
// base, laid out at the start of the object, so the object and its zkDecl
// share one address. The typed finders convert through that address. The
// owning library's tests check it (a base ahead of zkDecl would break it);
// including the owner's class here instead was rejected because it ties the
// framework to a library above it.

#include "framework/decl/Decl.h"

template <typename DeclClass>
const DeclClass* DeclObjectAs(const zkDecl* decl) {
    return static_cast<const DeclClass*>(static_cast<const void*>(decl));
}

#endif
