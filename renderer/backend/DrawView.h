#ifndef RENDERER_BACKEND_DRAWVIEW_H
#define RENDERER_BACKEND_DRAWVIEW_H

// One view's passes in their fixed order, and the glow view's shorter order.

void RB_BeginViewDrawing();
void RB_STD_DrawView();
void RB_STD_DrawGlowView();
void RB_STD_FogAllLights();
void RB_DrawGlowOverlay();

#endif
