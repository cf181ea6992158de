#ifndef RENDERER_GUI2D_GUISURFACE_H
#define RENDERER_GUI2D_GUISURFACE_H

// The texture mapping of a surface that shows a GUI: where its texture
// coordinates are whole numbers near the middle of the surface, and how
// positions grow with s and with t.

#include "baselib/math/Vector.h"

struct triSurface_t;
struct viewSurface_t;
class zkUserInterface;

constexpr int MAX_GUI_NESTING = 4;

// origin and axis[0] (growing s), axis[1] (growing t), axis[2] (the first
// triangle's normal), in the surface's own space. A first triangle without
// texture area gives zero axes and the first vertex as origin.
void R_SurfaceTextureAxis(const triSurface_t* tri, zkVec3& origin, zkVec3 axis[3]);

// Lays the GUI's 640 x 480 screen over one unit of s and t of the surface,
// lets it redraw into the GUI batch and adds the batch to the view being
// built. GUIs nest at most MAX_GUI_NESTING deep.
void R_DrawSurfaceGui(zkUserInterface* gui, viewSurface_t* surf);
// Brackets a GUI redraw onto a world surface: true before, false after;
// the count never drops below zero.
void SetWorldGuiDrawing(bool begin);
// How many GUI redraws onto world surfaces are under way (GUIs can nest);
// GUIs drawn there skip aspect correction.
int R_WorldGuiDrawingDepth();

#endif
