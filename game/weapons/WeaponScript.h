#ifndef GAME_WEAPONSCRIPT_H
#define GAME_WEAPONSCRIPT_H

class zkEntity;
class zkScriptObject;
class zkThread;

// A weapon's script constructor run at once on the weapon's own thread (ended
// first); a script object without a constructor is the game error. Returns
// the thread, or nullptr when the weapon has none yet.
zkThread* RunWeaponScriptConstructor(zkEntity* weapon, zkThread* thread, zkScriptObject& scriptObject);

#endif
