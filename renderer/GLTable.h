/*
 * Routes OpenGL calls through one struct of plain function pointers, so a caller writes
 * glApi.Clear(mask) and reaches whatever function the member points at. R_LoadGLEntryPoints is
 * itself a replaceable pointer: it initialises GLEW and then has the table filled, while
 * R_BindGLTable does the filling alone and relies on GLEW being ready. A GL context must be
 * current before either step, and the table must be filled before the first call through it. All
 * callers share the one glApi object, so replacing a member changes the behaviour for all of them
 * at once.
 */
#ifndef RENDERER_GLTABLE_H
#define RENDERER_GLTABLE_H

// Every OpenGL entry point the renderer calls, core 1.1 functions included,
// goes through this one table. The engine fills it from the GL library and
// GLEW once a context exists; tests put recording functions in its place, so
// the state cache and the command execution can be checked call by call
// without a driver. Members drop the "gl" prefix because GLEW defines the
// extension names as macros.

#include <GL/glew.h>

// No member has an initialiser, so a table made as a local variable holds indeterminate pointers
// until it is assigned or written with {}. The types also lack APIENTRY, which matters on 32-bit
// Windows: GL functions use another calling convention there, and their addresses don't convert to
// these types.
struct zkGLTable {
    const GLubyte* (*GetString)(GLenum name);
    void (*GetIntegerv)(GLenum name, GLint* values);
    void (*GetFloatv)(GLenum name, GLfloat* values);
    // GL hands back one recorded error flag per call and clears it, so a full check loops until
    // GL_NO_ERROR. The call isn't allowed between Begin and End.
    GLenum (*GetError)();
    // Clearing obeys the scissor rectangle and the write masks. With DepthMask off, a depth clear
    // leaves the depth buffer unchanged.
    void (*Clear)(GLbitfield mask);
    void (*ClearColor)(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
    void (*ClearDepth)(GLclampd depth);
    void (*ClearStencil)(GLint value);
    void (*StencilMask)(GLuint mask);
    void (*DrawBuffer)(GLenum buffer);
    void (*ReadBuffer)(GLenum buffer);
    // Rows are padded to the pack alignment, 4 by default. Five RGB byte pixels take 15 bytes but
    // fill 16 per row, so size the buffer for that or set GL_PACK_ALIGNMENT to 1 through
    // PixelStorei.
    void (*ReadPixels)(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels);
    void (*PixelStorei)(GLenum name, GLint value);
    void (*Finish)();
    void (*Flush)();
    void (*BindTexture)(GLenum target, GLuint texture);
    void (*BlendFunc)(GLenum source, GLenum destination);
    void (*DepthFunc)(GLenum func);
    void (*DepthMask)(GLboolean on);
    void (*ColorMask)(GLboolean r, GLboolean g, GLboolean b, GLboolean a);
    void (*PolygonMode)(GLenum face, GLenum mode);
    void (*Enable)(GLenum cap);
    void (*Disable)(GLenum cap);
    void (*AlphaFunc)(GLenum func, GLclampf ref);
    void (*CullFace)(GLenum face);
    void (*TexEnvi)(GLenum target, GLenum name, GLint value);
    void (*TexGeni)(GLenum coord, GLenum name, GLint value);
    void (*Color3f)(GLfloat r, GLfloat g, GLfloat b);
    void (*Color4f)(GLfloat r, GLfloat g, GLfloat b, GLfloat a);
    void (*EnableClientState)(GLenum array);
    void (*DisableClientState)(GLenum array);
    void (*ShadeModel)(GLenum mode);
    void (*Scissor)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*Viewport)(GLint x, GLint y, GLsizei width, GLsizei height);
    void (*MatrixMode)(GLenum mode);
    void (*LoadIdentity)();
    void (*Ortho)(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar);
    void (*Begin)(GLenum mode);
    void (*End)();
    void (*Vertex3fv)(const GLfloat* point);
    GLboolean (*IsEnabled)(GLenum cap);
    void (*GenTextures)(GLsizei count, GLuint* names);
    void (*DeleteTextures)(GLsizei count, const GLuint* names);
    // Null pixels allocate the level and leave its contents undefined, which suits a render
    // target. Otherwise the unpack alignment applies to the source rows, as the pack alignment
    // does to ReadPixels.
    void (*TexImage2D)(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                       GLenum format, GLenum type, const void* pixels);
    void (*TexSubImage2D)(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                          GLenum type, const void* pixels);
    void (*CopyTexImage2D)(GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,
                           GLsizei height, GLint border);
    void (*TexParameteri)(GLenum target, GLenum name, GLint value);
    void (*TexParameterf)(GLenum target, GLenum name, GLfloat value);
    void (*TexParameterfv)(GLenum target, GLenum name, const GLfloat* values);
    // Entry points GLEW loads.
    void (*CompressedTexImage2D)(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                 GLint border, GLsizei size, const void* data);
    void (*CompressedTexSubImage2D)(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                                    GLenum format, GLsizei size, const void* data);
    // Takes the unit as an argument, whereas BindTexture acts on the unit last chosen with
    // ActiveTexture.
    void (*BindMultiTexture)(GLenum unit, GLenum target, GLuint texture);
    void (*TexImage2DMultisample)(GLenum target, GLsizei samples, GLenum internalFormat, GLsizei width,
                                  GLsizei height, GLboolean fixedLocations);
    void (*GenFramebuffers)(GLsizei count, GLuint* names);
    void (*DeleteFramebuffers)(GLsizei count, const GLuint* names);
    GLboolean (*IsFramebuffer)(GLuint name);
    void (*FramebufferTexture2D)(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                 GLint level);
    GLenum (*CheckFramebufferStatus)(GLenum target);
    void (*DrawBuffers)(GLsizei count, const GLenum* buffers);
    void (*ActiveTexture)(GLenum unit);
    // Selects the unit for TexCoordPointer and the texture coordinate client state. It is separate
    // from ActiveTexture, so changing units for both textures and arrays takes both calls.
    void (*ClientActiveTexture)(GLenum unit);
    void (*BindFramebuffer)(GLenum target, GLuint framebuffer);
    // Corners are given, not sizes. A multisample resolve needs source and destination of equal
    // size, and depth or stencil bits in the mask require GL_NEAREST.
    void (*BlitFramebuffer)(GLint srcX0, GLint srcY0, GLint srcX1, GLint srcY1, GLint dstX0, GLint dstY0, GLint dstX1,
                            GLint dstY1, GLbitfield mask, GLenum filter);
    // Buffer objects of the vertex cache.
    void (*GenBuffers)(GLsizei count, GLuint* names);
    void (*BindBuffer)(GLenum target, GLuint name);
    void (*BufferData)(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
    void (*BufferSubData)(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
    // ARB assembly programs.
    void (*BindProgramARB)(GLenum target, GLuint program);
    void (*ProgramStringARB)(GLenum target, GLenum format, GLsizei length, const void* text);
    // Env parameters are shared by all programs of the target and survive a program change; local
    // parameters belong to the program bound at the time of the call.
    void (*ProgramEnvParameter4fvARB)(GLenum target, GLuint index, const GLfloat* values);
    void (*ProgramLocalParameter4fvARB)(GLenum target, GLuint index, const GLfloat* values);
    // GLSL objects.
    GLhandleARB (*CreateShaderObjectARB)(GLenum type);
    void (*ShaderSourceARB)(GLhandleARB shader, GLsizei count, const GLcharARB** texts, const GLint* lengths);
    void (*CompileShaderARB)(GLhandleARB shader);
    void (*GetObjectParameterivARB)(GLhandleARB object, GLenum name, GLint* value);
    void (*GetInfoLogARB)(GLhandleARB object, GLsizei size, GLsizei* length, GLcharARB* log);
    GLhandleARB (*CreateProgramObjectARB)();
    void (*AttachObjectARB)(GLhandleARB program, GLhandleARB shader);
    void (*DetachObjectARB)(GLhandleARB program, GLhandleARB shader);
    void (*LinkProgramARB)(GLhandleARB program);
    void (*DeleteObjectARB)(GLhandleARB object);
    // Needs a linked program and returns -1 for a name that isn't an active uniform. The Uniform
    // calls silently ignore location -1.
    GLint (*GetUniformLocationARB)(GLhandleARB program, const GLcharARB* name);
    void (*UseProgramObjectARB)(GLhandleARB program);
    void (*Uniform1iARB)(GLint location, GLint value);
    void (*Uniform1fvARB)(GLint location, GLsizei count, const GLfloat* values);
    void (*Uniform2fvARB)(GLint location, GLsizei count, const GLfloat* values);
    void (*Uniform3fvARB)(GLint location, GLsizei count, const GLfloat* values);
    // Writes to the program in use, so UseProgramObjectARB comes first. The count is in vectors: a
    // count of 2 reads 8 floats.
    void (*Uniform4fvARB)(GLint location, GLsizei count, const GLfloat* values);
    // Matrices, stencil, depth and polygon state of the view passes.
    void (*LoadMatrixf)(const GLfloat* matrix);
    void (*PushMatrix)();
    void (*PopMatrix)();
    void (*DepthRange)(GLclampd nearValue, GLclampd farValue);
    void (*StencilFunc)(GLenum func, GLint ref, GLuint mask);
    void (*StencilOp)(GLenum fail, GLenum depthFail, GLenum pass);
    void (*PolygonOffset)(GLfloat factor, GLfloat units);
    // Tests the depth already stored at the pixel, not the depth of the incoming fragment, and
    // needs zmin no greater than zmax.
    void (*DepthBoundsEXT)(GLclampd zmin, GLclampd zmax);
    void (*TexGenfv)(GLenum coord, GLenum name, const GLfloat* values);
    void (*TexEnvfv)(GLenum target, GLenum name, const GLfloat* values);
    void (*Color4fv)(const GLfloat* colour);
    void (*TexCoord2f)(GLfloat s, GLfloat t);
    // The current coordinate of one unit: the plain call above sets unit 0's only.
    void (*MultiTexCoord2f)(GLenum unit, GLfloat s, GLfloat t);
    void (*TexCoord2fv)(const GLfloat* st);
    void (*Vertex2f)(GLfloat x, GLfloat y);
    // Debug drawing.
    void (*LineWidth)(GLfloat width);
    void (*PointSize)(GLfloat size);
    void (*DrawPixels)(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* pixels);
    void (*RasterPos2f)(GLfloat x, GLfloat y);
    void (*PushAttrib)(GLbitfield mask);
    // Restores state without going through the individual setters, so a cache of GL state has to
    // be reset or restored to match.
    void (*PopAttrib)();
    void (*Color4ubv)(const GLubyte* colour);
    void (*ArrayElement)(GLint index);
    // Vertex arrays and indexed drawing.
    void (*VertexPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    // With a buffer bound to GL_ARRAY_BUFFER, the pointer is a byte offset into that buffer. The
    // binding is captured by this call, so BindBuffer must come before it.
    void (*TexCoordPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void (*ColorPointer)(GLint size, GLenum type, GLsizei stride, const void* pointer);
    void (*NormalPointer)(GLenum type, GLsizei stride, const void* pointer);
    void (*VertexAttribPointerARB)(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                   const void* pointer);
    void (*EnableVertexAttribArrayARB)(GLuint index);
    void (*DisableVertexAttribArrayARB)(GLuint index);
    // The indexes argument is likewise an offset while an element array buffer is bound, and a
    // client memory address when none is.
    void (*DrawElements)(GLenum mode, GLsizei count, GLenum type, const void* indexes);
};

extern zkGLTable glApi;

// Fills the table from the GL library and GLEW; GLEW must be initialised.
void R_BindGLTable();

// Initialises GLEW and fills the table; false when GLEW fails. Tests that
// run start-up without a driver put their own loader here.
extern bool (*R_LoadGLEntryPoints)();

#endif
