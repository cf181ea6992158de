#pragma once

// Start-up shared by the navigation benchmarks: the game bound to the test
// host, the collision service started on the host's services, and the game's
// navigation files read through that service.

#include "collision/AASFile.h"
#include "tests/game/GameBinding.h"
#include "tests/game/support/CollisionService.h"

extern zkAASFileManager* aasFileManager;

inline void StartBenchNavigation() {
    BindGameToTestHost();
    StartCollisionService(&TestHost().sys, &TestHost().common, &TestHost().fileSystem);
    aasFileManager = CollisionServiceAASFileManager();
}
