#ifndef GAME_RESTOREDPRESENT_H
#define GAME_RESTOREDPRESENT_H

class zkEntity;

// Draws a restored entity again as it was saved. Its render entity already
// holds the transform it was drawn with, so the transform is not worked out
// again: a drawing that steps state (a spin, say) would otherwise step it
// once more than the save had it, and a loaded game would not save as it was.
void PresentRestoredEntity(zkEntity* ent);

#endif
