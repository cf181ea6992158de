#ifndef UI_GUIMODELSERVICES_H
#define UI_GUIMODELSERVICES_H

// What a render window asks of the game module: spawn arguments turned
// into render records (so a GUI may name a game model definition), and the
// animations of entity definitions. The window reaches them through
// guiModelServices: models come from the engine's model manager,
// animations from the module's edit interface.

class zkDict;
class zkJointMat;
class zkRenderModel;
class zkVec3;
struct renderEntity_t;
struct renderLightParms_t;

// An animation of the game module; the GUI only hands it back.
using guiAnimation_t = const void*;

class zkGuiModelServices {
public:
    virtual ~zkGuiModelServices() = default;

    // Clears and fills the record; a null model means none was found.
    virtual void SpawnArgsToRenderEntity(const zkDict* args, renderEntity_t* entity) = 0;
    virtual void SpawnArgsToRenderLight(const zkDict* args, renderLightParms_t* light) = 0;
    // Null when the definition or the animation does not exist.
    virtual guiAnimation_t AnimForEntityDef(const char* entityDefName, const char* animName) = 0;
    // Milliseconds; 0 for null.
    virtual int AnimLength(guiAnimation_t animation) = 0;
    // The pose at time into the buffer of numJoints joints; a count other
    // than the model's or a null buffer is refused.
    virtual void CreateAnimFrame(const zkRenderModel* model, guiAnimation_t animation, int numJoints,
                                 zkJointMat* joints, int time, const zkVec3& offset, bool removeOrigin) = 0;
};

extern zkGuiModelServices* guiModelServices;

#endif
