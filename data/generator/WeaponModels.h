#ifndef DATA_GENERATOR_WEAPONMODELS_H
#define DATA_GENERATOR_WEAPONMODELS_H

// The demo's hand-held bolt gun as the player sees it: a box body held low
// and to the right of the eye, with a "barrel" joint at the muzzle the shots
// leave from and an "eject" joint on its side. Model space is the view's:
// x ahead, y to the left, z up, the eye at the origin. Nothing here draws
// random numbers.

#include <string>
#include <vector>

std::string MakeBoltGunViewMesh();
// The game's other weapons on the bolt gun's joints, so its animations play on
// each: the bolt gun's boxes with a few more of their own, under the material
// "models/demo/<name>". Their names, and the view mesh of one ("" for none).
std::vector<std::string> GunVariantNames();
std::string MakeGunVariantViewMesh(const std::string& name);
// Comes up from below the view into the held place.
std::string MakeBoltGunRaiseAnim();
// Held, swaying a little as the arm breathes.
std::string MakeBoltGunIdleAnim();
// Kicks back and up, and settles again.
std::string MakeBoltGunFireAnim();
// Tips to the side and down, and comes back.
std::string MakeBoltGunReloadAnim();
// Drops out of the view.
std::string MakeBoltGunLowerAnim();

#endif
