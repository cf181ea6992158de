#ifndef RENDERER_POSTPROCESS_POSTPROCESS_H
#define RENDERER_POSTPROCESS_POSTPROCESS_H

// Full-screen GLSL effects over the rendered picture: ambient occlusion and
// bloom with tone mapping inside a 3D main view, and the CRT monitor look
// over the whole back buffer before each swap (RB_ApplyCRTToBackBuffer,
// declared with the back end's hooks). Each copies the screen into
// `_currentRender`, draws one quad with its program and so replaces the
// screen inside its rectangle (bloom first draws its glow at half size into
// a corner and copies it to `_bloomRing`); none runs with r_skipPostProcess
// or without GLSL. While tone mapping and grading are neutral the bloom pass
// draws with a program that only adds the glow. A view's two effects can
// share a copy: see RB_STD_ViewPostProcess.

struct programStage_t;

void RB_STD_SSAO();
void RB_STD_Bloom();
// Both over the current view, as a view draws them: while the view draws
// into the window over its whole viewport, ambient occlusion draws into an
// off-screen picture the bloom then reads in place of a second screen copy
// (the same pixels, one copy fewer); otherwise RB_STD_SSAO, RB_STD_Bloom.
void RB_STD_ViewPostProcess();
// Drops the off-screen picture's framebuffer; called before its GL
// context goes (a restart makes it again on first use).
void R_ReleasePostProcessTargets();

// 2D state for a full-screen effect over the window rectangle x, y, width, height.
void RB_PostProcessBegin(int x, int y, int width, int height);
// One quad over the viewport sampling the width x height corner of a copy
// uploaded as uploadWidth x uploadHeight.
void RB_DrawPostProcessQuad(int width, int height, int uploadWidth, int uploadHeight);
// Back to the 3D state RB_PostProcessBegin left.
void RB_PostProcessEnd();

// Compiles the programs of the effects the settings turn on and draws each
// once over a small corner of the back buffer, so the first 3D frame after a
// level load has nothing left to build: a software driver spends seconds on
// a program, part of it only at the program's first draw. The corner is
// overdrawn by the next screen. Needs the GL context, outside a frame.
void R_PrepareLevelPostProcess();

// The effects' program records (for tests): 0 ambient occlusion, 1 bloom with tone mapping and grading, 2 CRT,
// 3 the bloom's glow, 4 the bloom while tone mapping and grading are neutral.
constexpr int R_NUM_POST_PROCESS_PROGRAMS = 5;
programStage_t& R_PostProcessProgram(int effect);

#endif
