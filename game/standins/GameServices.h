#ifndef GAME_STANDINS_GAMESERVICES_H
#define GAME_STANDINS_GAMESERVICES_H

// Stand-in for the game-wide creature reaction handler until the reactions
// are built: it keeps no reactions.

class zkRestoreGame;
class zkSaveGame;

// The creature reaction handler keeps no reaction descriptions yet: it
// saves an empty list and refuses a save that holds descriptions.
class wqReactionHandler {
public:
    void Save(zkSaveGame* savefile) const;
    void Restore(zkRestoreGame* savefile);
};

#endif
