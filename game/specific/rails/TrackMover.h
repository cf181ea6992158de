#ifndef GAME_SPECIFIC_RAILS_TRACKMOVER_H
#define GAME_SPECIFIC_RAILS_TRACKMOVER_H

// A hidden mover that travels a graph of track nodes (entities linked by
// their "target" keys), one node at a time, always to the node among the
// current one and its targets that lies nearest the player nearest to it.
// What is bound to it moves with it.

#include "game/movers/Mover.h"

class wqPlayer;

class wqTrackMover : public zkMover {
    ZK_CLASS_PROTOTYPE(wqTrackMover)

public:
    enum trackState_t { RUNNING = 0, STOPPED = 1, KILLED = 2 };
    static constexpr int AUTOACTIVATE_DELAY_MS = 1000;
    static constexpr int DEBUG_LINE_MS = 2000;

    void Spawn();
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);

    void DoneMoving() override;

    int GetState() const { return state; }
    int GetMoveDelay() const { return moveDelayMs; }
    zkEntity* GetCurrentNode() const;
    // The node the next step goes to: the current node or one of its targets; null without a current node or players.
    zkEntity* ChooseNextNode() const;

private:
    // The game player in the client slots nearest the point; the first found on ties.
    static const wqPlayer* NearestPlayer(const zkVec3& point);
    // Ends the running translation and rotation where the mover is.
    void HaltInPlace();

    void Event_PostSpawn();
    void Event_StartNextMove();
    void Event_Activate(zkEntity* activator);
    void Event_Deactivate();
    void Event_Kill();

    int state = STOPPED;
    int moveDelayMs = 0;
    int currentNode = 0;  // entity handle
};

#endif
