#ifndef RENDERER_DEBUG_DEBUGTOOLSPASS_H
#define RENDERER_DEBUG_DEBUGTOOLSPASS_H

// The debug pass of a 3D view: the queued lines, texts and polygons drawn
// over the finished view, and the two small GL set-ups every debug drawing
// uses to reach a surface's space or the world's.

struct viewSurface_t;

// Makes surf's space current (its model-view matrix) and, with
// r_useScissor, its scissor.
void RB_DebugSurfaceSetup(const viewSurface_t* surf);
// Makes the world space and the view's scissor current.
void RB_DebugWorldSetup();
// Draws the debug tools of the current view (nothing for a view without
// visible entities).
void RB_RenderDebugTools(viewSurface_t** surfaces, int numSurfaces);

#endif
