#ifndef FRAMEWORK_DECL_TYPES_DECLTYPES_H
#define FRAMEWORK_DECL_TYPES_DECLTYPES_H

// The engine's parsed decl types, for the manager that registers their
// allocators and casts its typed lookups.

#include "framework/decl/types/DeclAF.h"
#include "framework/decl/types/DeclBeam.h"
#include "framework/decl/types/DeclEntityDef.h"
#include "framework/decl/types/DeclFX.h"
#include "framework/decl/types/DeclLipSync.h"
#include "framework/decl/types/DeclMatType.h"
#include "framework/decl/types/DeclParticle.h"
#include "framework/decl/types/DeclPlayback.h"
#include "framework/decl/types/DeclPlayerModel.h"
#include "framework/decl/types/DeclSkin.h"

#endif
