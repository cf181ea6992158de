#ifndef RENDERER_MODEL_MAYACONVERT_H
#define RENDERER_MODEL_MAYACONVERT_H

struct maModel_t;
class zkRenderModelStatic;

// Every Maya mesh as a part of the model's surfaces. False without touching
// the model for a null model or one without meshes; bad vertex or
// texture-coordinate indexes raise recoverable errors.
bool ConvertMAToModelSurfaces(zkRenderModelStatic* model, const maModel_t* ma);

// Reads the Maya ASCII scene named like the model and converts it; true when the
// reader gave a result (whatever the conversion made of it), which is then
// freed also when the conversion raises an error.
bool R_LoadMayaAsciiModel(zkRenderModelStatic* model);

#endif
