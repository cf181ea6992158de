#ifndef FRAMEWORK_DECLMANAGER_H
#define FRAMEWORK_DECLMANAGER_H

// The declaration manager's interface as the base library reaches it. The
// map reader asks it for side materials with
//     const zkMaterial* FindMaterial(const char* name, bool makeDefault = true)
// which, with makeDefault, creates a missing material as a default
// declaration, so the result is never null.
//
// Until the declaration manager exists, the engine's stand-in declares the
// interface (with the start-up and shut-down it needs); a second declaration
// here would give the class two definitions. The declaration manager
// replaces both with its full interface in its fixed slot order.

#include "framework/standins/DeclManagerStandin.h"

#endif
