#ifndef RENDERER_SUBVIEW_TRACEDEBUG_H
#define RENDERER_SUBVIEW_TRACEDEBUG_H

// The eye-trace visualisation of the back end's debug tools (r_showTrace):
// surfaces near a ray from the view along its forward axis are outlined,
// swept-radius corners drawn as arcs, and the nearest hit boxed.

struct viewSurface_t;

void RB_DrawTraceDebug(viewSurface_t* const* surfaces, int count);

#endif
