#ifndef RENDERER_MODEL_MODELMATERIALS_H
#define RENDERER_MODEL_MODELMATERIALS_H

// What the model code needs of materials beyond the material record: the
// renderer's default material, and the running total of surface area drawn
// with each material over every finished model. The total is kept here
// rather than in the material so that a material reparse does not reset it.

class zkMaterial;

// The renderer's default material, or "_default" from the declaration
// manager before the render system has started.
const zkMaterial* R_DefaultModelMaterial();

void R_AddMaterialSurfaceArea(const zkMaterial* material, float area);
// 0 for a material no finished model used.
float R_MaterialSurfaceArea(const zkMaterial* material);
// Forgets every total (the materials themselves may be freed afterwards).
void R_ClearMaterialSurfaceAreas();

#endif
