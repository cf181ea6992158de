/*
 * Fills glApi, the table of function pointers through which the renderer's state and capability
 * code reaches OpenGL. R_BindGLTable copies each entry point once, and calls then go through the
 * copies, so it has to run before any of them.
 */
#include "renderer/GLTable.h"

// Value-initialised, so every pointer is null until R_BindGLTable runs.
zkGLTable glApi{};

void R_BindGLTable() {
    glApi.GetString = glGetString;
    glApi.GetIntegerv = glGetIntegerv;
    glApi.GetFloatv = glGetFloatv;
    glApi.GetError = glGetError;
    glApi.Clear = glClear;
    glApi.ClearColor = glClearColor;
    glApi.ClearDepth = glClearDepth;
    glApi.ClearStencil = glClearStencil;
    glApi.StencilMask = glStencilMask;
    glApi.DrawBuffer = glDrawBuffer;
    glApi.ReadBuffer = glReadBuffer;
    glApi.ReadPixels = glReadPixels;
    glApi.PixelStorei = glPixelStorei;
    glApi.Finish = glFinish;
    glApi.BindTexture = glBindTexture;
    glApi.BlendFunc = glBlendFunc;
    glApi.DepthFunc = glDepthFunc;
    glApi.DepthMask = glDepthMask;
    glApi.ColorMask = glColorMask;
    glApi.PolygonMode = glPolygonMode;
    glApi.Enable = glEnable;
    glApi.Disable = glDisable;
    glApi.AlphaFunc = glAlphaFunc;
    glApi.CullFace = glCullFace;
    glApi.TexEnvi = glTexEnvi;
    glApi.TexGeni = glTexGeni;
    glApi.Color3f = glColor3f;
    glApi.Color4f = glColor4f;
    glApi.EnableClientState = glEnableClientState;
    glApi.DisableClientState = glDisableClientState;
    glApi.ShadeModel = glShadeModel;
    glApi.Scissor = glScissor;
    glApi.Viewport = glViewport;
    glApi.MatrixMode = glMatrixMode;
    glApi.LoadIdentity = glLoadIdentity;
    glApi.Ortho = glOrtho;
    glApi.Begin = glBegin;
    glApi.End = glEnd;
    glApi.Vertex3fv = glVertex3fv;
    // Entry points newer than OpenGL 1.1, such as these, are pointer variables that glewInit
    // fills. The table takes their values at this moment, so binding before glewInit would store
    // nulls.
    glApi.ActiveTexture = glActiveTexture;
    glApi.ClientActiveTexture = glClientActiveTexture;
    glApi.BindFramebuffer = glBindFramebuffer;
    glApi.BlitFramebuffer = glBlitFramebuffer;
}
