#ifndef FRAMEWORK_STANDINS_DECLTYPESTANDINS_H
#define FRAMEWORK_STANDINS_DECLTYPESTANDINS_H

// The decl classes the engine registers from subsystems outside the
// framework. Every type that once had a text-only stand-in here now has its
// parser; this header gathers their declarations for the code that reaches
// them through the decl manager.

#include "renderer/material/Material.h"
#include "sound/SoundShader.h"

#endif
