#ifndef RENDERER_MODEL_LWOCONVERT_H
#define RENDERER_MODEL_LWOCONVERT_H

struct lwoObject_t;
class zkRenderModelStatic;

// The first layer of a LightWave object as model surfaces, one part per
// object surface. False without touching the model for a null object or one
// without surfaces, and false (with a warning, after the surfaces were
// added) when the layer has no points.
bool ConvertLWOToModelSurfaces(zkRenderModelStatic* model, const lwoObject_t* lwo);

// Reads the LightWave object named like the model and converts it; true when the
// reader gave a result (whatever the conversion made of it), which is then
// freed also when the conversion raises an error.
bool R_LoadLightWaveModel(zkRenderModelStatic* model);

#endif
