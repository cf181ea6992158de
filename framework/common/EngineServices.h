#ifndef FRAMEWORK_COMMON_ENGINESERVICES_H
#define FRAMEWORK_COMMON_ENGINESERVICES_H

// The engine services that start-up, the frame and shutdown drive, each
// through its global pointer. The platform's system object and the file system are
// reached through zkLib::sys and zkLib::fileSystem, which the program entry
// sets before start-up.

#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/events/EventLoop.h"
#include "framework/input/KeyInput.h"
#include "framework/AsyncNetwork.h"
#include "framework/NetworkSystem.h"
#include "collision/AASFile.h"
#include "collision/CollisionModel.h"
#include "framework/console/Console.h"
#include "framework/Game.h"
#include "renderer/RenderSystem.h"
#include "renderer/model/RenderModel.h"
#include "engine/session/Session.h"
#include "sound/SoundSystem.h"
#include "ui/UserInterface.h"
#include "framework/input/UsercmdGen.h"

// The bound game module's objects; null while no game module is bound.
extern zkGame* game;
extern zkGameEdit* gameEdit;

#endif
