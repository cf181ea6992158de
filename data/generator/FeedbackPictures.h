#ifndef DATA_GENERATOR_FEEDBACKPICTURES_H
#define DATA_GENERATOR_FEEDBACKPICTURES_H

#include "data/generator/Image.h"

// The pictures that tell a player he was hit: drawn over the view, so each
// is clear in the middle and coloured only where it should show.

// The vignette of a badly hurt player: red that thickens towards the edges,
// clear in the middle of the view.
zkDataImage MakeHurtVignette();
// The double-vision tint of a heavy hit: a faint red wash, stronger at the edges.
zkDataImage MakePainWash();
// A splash of red, soft at its rim: the blob a hit leaves on the screen.
zkDataImage MakeHitSplash();
// The damage-direction marks: a red arc bowed towards the screen's left edge,
// and one bowed towards its top (the game turns and mirrors them for the
// other sides).
zkDataImage MakeDamageArcLeft();
zkDataImage MakeDamageArcFront();

#endif
