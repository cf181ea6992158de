/*
 * Keeps the shared activation log and the target entity that appends a line to it for each
 * EV_Activate event it handles, in order of arrival.
 */
#include "tests/game/MapLogicFixture.h"

#include "game/commands/SpawnCommands.h"

std::vector<std::string> mapLogicActivations;

ZK_CLASS_DECLARATION(zkEntity, RecordingTarget)
    ZK_EVENT(EV_Activate, RecordingTarget::Event_Activate)
ZK_END_CLASS

void RecordingTarget::Event_Activate(zkEntity* activator) {
    mapLogicActivations.push_back(std::string(GetName()) + " by " +
                                  (activator != nullptr ? activator->GetName() : "nobody"));
}
