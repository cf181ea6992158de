/*
 * Stands in for a GL driver in tests: constructing a recorder swaps glApi for a table of lambdas
 * that turn calls into text lines, and destroying it restores the table that was there before. The
 * lambdas capture nothing, so they find the recorder through the static current pointer, which is
 * why it must be set for as long as the table is installed. Drawing and state calls append a line
 * to calls, while most queries are answered from fields the test fills in and leave no line. Tests
 * then look at the lines directly or through Count and Made, which compare text, so the exact
 * formatting of numbers and separators here is what test expectations are written against.
 */
#include "tests/support/GLRecorder.h"

#include <algorithm>
#include <cstdio>

// Null while no recorder exists; the constructor and destructor are what change it.
GLRecorder* GLRecorder::current = nullptr;

namespace {

// Lower-case digits without padding, so GL_TEXTURE_2D (0x0DE1) reads "0xde1" and zero reads "0x0".
// Expected lines in tests have to be spelled the same way.
std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Dereferences current without a check, so a table entry may run only while a recorder is alive.
void Record(const std::string& call) {
    GLRecorder::current->calls.push_back(call);
}

// Joins words with a comma and a space: {"0x302", "0x303"} becomes "0x302, 0x303". Empty text
// marks the first word, which works because Hex, Number and std::to_string never return an empty
// string.
std::string Args(std::initializer_list<std::string> words) {
    std::string text;
    for (const std::string& word : words) {
        text += text.empty() ? word : ", " + word;
    }
    return text;
}

// Builds the whole table by value; nothing is installed until the constructor assigns it. Enums
// and bit fields are mostly written in hex, sizes, object names and counts in decimal, and floats
// through Number. Arguments left unnamed in a lambda do not appear in its line, so a test cannot
// check them.
zkGLTable RecordingTable() {
    zkGLTable t{};
    t.GetString = [](GLenum name) -> const GLubyte* {
        // The lookup uses find, not the index operator, so asking for an unset name does not add
        // an entry. The returned pointer refers to the text inside the map and stays valid only
        // until the test changes or removes that entry or the recorder goes away.
        const auto found = GLRecorder::current->strings.find(name);
        return found == GLRecorder::current->strings.end()
                   ? nullptr
                   : reinterpret_cast<const GLubyte*>(found->second.c_str());
    };
    // Stores a single int, 0 for a name the test has not set, and records nothing.
    t.GetIntegerv = [](GLenum name, GLint* value) {
        const auto found = GLRecorder::current->integers.find(name);
        *value = found == GLRecorder::current->integers.end() ? 0 : found->second;
    };
    t.GetFloatv = [](GLenum name, GLfloat* value) {
        const auto found = GLRecorder::current->floats.find(name);
        *value = found == GLRecorder::current->floats.end() ? 0.0f : found->second;
    };
    // Takes errors from the front, one per call, so a loop that drains errors ends as it would on
    // a driver. With errors {0x500, 0x502}, three calls return 0x500, 0x502 and GL_NO_ERROR. No
    // line is recorded, so error checks in the renderer do not disturb the expected call list.
    t.GetError = []() -> GLenum {
        auto& errors = GLRecorder::current->errors;
        if (errors.empty()) {
            return GL_NO_ERROR;
        }
        const GLenum error = errors.front();
        // Reported errors are removed for good; a test that wants the same error again has to add
        // it again.
        errors.erase(errors.begin());
        return error;
    };
    t.Clear = [](GLbitfield mask) { Record("glClear(" + Hex(mask) + ")"); };
    t.ClearColor = [](GLclampf r, GLclampf g, GLclampf b, GLclampf a) {
        Record("glClearColor(" + Args({Number(r), Number(g), Number(b), Number(a)}) + ")");
    };
    t.ClearDepth = [](GLclampd depth) { Record("glClearDepth(" + Number(depth) + ")"); };
    t.ClearStencil = [](GLint value) { Record("glClearStencil(" + std::to_string(value) + ")"); };
    t.StencilMask = [](GLuint mask) { Record("glStencilMask(" + std::to_string(mask) + ")"); };
    t.DrawBuffer = [](GLenum buffer) { Record("glDrawBuffer(" + Hex(buffer) + ")"); };
    t.ReadBuffer = [](GLenum buffer) { Record("glReadBuffer(" + Hex(buffer) + ")"); };
    // Nothing is written to the destination, so the caller's buffer keeps whatever it held before.
    t.ReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum, GLenum, void*) {
        Record("glReadPixels(" + Args({std::to_string(x), std::to_string(y), std::to_string(w), std::to_string(h)}) +
               ")");
    };
    t.PixelStorei = [](GLenum name, GLint value) {
        Record("glPixelStorei(" + Args({Hex(name), std::to_string(value)}) + ")");
    };
    t.Finish = [] { Record("glFinish()"); };
    t.Flush = [] { Record("glFlush()"); };
    t.BindTexture = [](GLenum target, GLuint texture) {
        Record("glBindTexture(" + Args({Hex(target), std::to_string(texture)}) + ")");
    };
    // Unlike the other queries, this one leaves a line. The answer does not follow earlier
    // glEnable calls, because the recorder tracks no GL state.
    t.IsEnabled = [](GLenum cap) -> GLboolean {
        Record("glIsEnabled(" + Hex(cap) + ")");
        return GL_FALSE;
    };
    t.GenTextures = [](GLsizei count, GLuint* names) {
        for (GLsizei i = 0; i < count; i++) {
            // Post-increment: the counter holds the next name to give out. Starting at 1, a
            // request for three textures yields 1, 2 and 3 and leaves 4. Deleting textures does
            // not bring names back, so a name stays unique within one recorder unless the test
            // resets the counter.
            names[i] = GLRecorder::current->nextTexture++;
        }
        Record("glGenTextures(" + std::to_string(count) + ")");
    };
    // Writes the count and the first name only: deleting textures 3 and 4 together reads
    // "glDeleteTextures(2, 3)". The array must hold at least one name, as names[0] is read
    // whatever the count.
    t.DeleteTextures = [](GLsizei count, const GLuint* names) {
        Record("glDeleteTextures(" + Args({std::to_string(count), std::to_string(names[0])}) + ")");
    };
    // The border and the pixel pointer are left out, and the pixels are never read, so null is
    // fine here. A 64 x 64 RGBA8 upload of bytes reads "glTexImage2D(0xde1, 0, 0x8058, 64, 64,
    // 0x1908, 0x1401)".
    t.TexImage2D = [](GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum format,
                      GLenum type, const void*) {
        Record("glTexImage2D(" +
               Args({Hex(target), std::to_string(level), Hex(internal), std::to_string(w), std::to_string(h),
                     Hex(format), Hex(type)}) +
               ")");
    };
    t.TexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h, GLenum format,
                         GLenum type, const void*) {
        Record("glTexSubImage2D(" +
               Args({Hex(target), std::to_string(level), std::to_string(x), std::to_string(y), std::to_string(w),
                     std::to_string(h), Hex(format), Hex(type)}) +
               ")");
    };
    t.CopyTexImage2D = [](GLenum target, GLint level, GLenum internal, GLint x, GLint y, GLsizei w, GLsizei h,
                          GLint) {
        Record("glCopyTexImage2D(" +
               Args({Hex(target), std::to_string(level), Hex(internal), std::to_string(x), std::to_string(y),
                     std::to_string(w), std::to_string(h)}) +
               ")");
    };
    // The value is written in hex because it is often an enum, such as GL_LINEAR as 0x2601. A
    // plain number follows the same rule, so 4 reads "0x4" and -1 reads "0xffffffff".
    t.TexParameteri = [](GLenum target, GLenum name, GLint value) {
        Record("glTexParameteri(" + Args({Hex(target), Hex(name), Hex(static_cast<unsigned>(value))}) + ")");
    };
    t.TexParameterf = [](GLenum target, GLenum name, GLfloat value) {
        Record("glTexParameterf(" + Args({Hex(target), Hex(name), Number(value)}) + ")");
    };
    // Reads four floats whatever the parameter name is, so callers must pass an array of at least
    // four.
    t.TexParameterfv = [](GLenum target, GLenum name, const GLfloat* v) {
        Record("glTexParameterfv(" +
               Args({Hex(target), Hex(name), Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}) + ")");
    };
    // The byte size is written in decimal and the data itself is not kept, so a test can check how
    // much was uploaded but not what.
    t.CompressedTexImage2D = [](GLenum target, GLint level, GLenum internal, GLsizei w, GLsizei h, GLint,
                                GLsizei size, const void*) {
        Record("glCompressedTexImage2D(" +
               Args({Hex(target), std::to_string(level), Hex(internal), std::to_string(w), std::to_string(h),
                     std::to_string(size)}) +
               ")");
    };
    t.CompressedTexSubImage2D = [](GLenum target, GLint level, GLint x, GLint y, GLsizei w, GLsizei h,
                                   GLenum format, GLsizei size, const void*) {
        Record("glCompressedTexSubImage2D(" +
               Args({Hex(target), std::to_string(level), std::to_string(x), std::to_string(y), std::to_string(w),
                     std::to_string(h), Hex(format), std::to_string(size)}) +
               ")");
    };
    // The recorded name carries the EXT suffix that the table field lacks; search for the text,
    // not the field name.
    t.BindMultiTexture = [](GLenum unit, GLenum target, GLuint texture) {
        Record("glBindMultiTextureEXT(" + Args({Hex(unit), Hex(target), std::to_string(texture)}) + ")");
    };
    t.TexImage2DMultisample = [](GLenum target, GLsizei samples, GLenum internal, GLsizei w, GLsizei h,
                                 GLboolean fixed) {
        Record("glTexImage2DMultisample(" +
               Args({Hex(target), std::to_string(samples), Hex(internal), std::to_string(w), std::to_string(h),
                     std::to_string(fixed)}) +
               ")");
    };
    t.GenFramebuffers = [](GLsizei count, GLuint* names) {
        for (GLsizei i = 0; i < count; i++) {
            // Same scheme as texture names, with its own counter, so the first texture and the
            // first framebuffer are both 1.
            names[i] = GLRecorder::current->nextFramebuffer++;
        }
        Record("glGenFramebuffers(" + std::to_string(count) + ")");
    };
    t.DeleteFramebuffers = [](GLsizei count, const GLuint* names) {
        Record("glDeleteFramebuffers(" + Args({std::to_string(count), std::to_string(names[0])}) + ")");
    };
    // Ignores the name: every framebuffer exists or none does, as the test chooses through
    // framebuffersExist.
    t.IsFramebuffer = [](GLuint) -> GLboolean {
        return GLRecorder::current->framebuffersExist ? GL_TRUE : GL_FALSE;
    };
    t.FramebufferTexture2D = [](GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                GLint level) {
        Record("glFramebufferTexture2D(" +
               Args({Hex(target), Hex(attachment), Hex(textureTarget), std::to_string(texture),
                     std::to_string(level)}) +
               ")");
    };
    // One status for every target, with no line recorded. A test sets framebufferStatus to
    // something other than complete to drive the renderer's failure path.
    t.CheckFramebufferStatus = [](GLenum) -> GLenum { return GLRecorder::current->framebufferStatus; };
    // Built by hand because Args takes a fixed list of words while the number of buffers is known
    // only at run time. Two buffers read "glDrawBuffers(2, 0x8ce0, 0x8ce1)", and a count of zero
    // reads "glDrawBuffers(0)" without touching the array.
    t.DrawBuffers = [](GLsizei count, const GLenum* buffers) {
        std::string text = "glDrawBuffers(" + std::to_string(count);
        for (GLsizei i = 0; i < count; i++) {
            text += ", " + Hex(buffers[i]);
        }
        Record(text + ")");
    };
    t.BlendFunc = [](GLenum s, GLenum d) { Record("glBlendFunc(" + Args({Hex(s), Hex(d)}) + ")"); };
    t.DepthFunc = [](GLenum func) { Record("glDepthFunc(" + Hex(func) + ")"); };
    // GLboolean is a byte type, but std::to_string promotes it to an integer, so the text is "0"
    // or "1" and not a raw character. The colour mask and the byte colours rely on the same
    // promotion.
    t.DepthMask = [](GLboolean on) { Record("glDepthMask(" + std::to_string(on) + ")"); };
    t.ColorMask = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
        Record("glColorMask(" + Args({std::to_string(r), std::to_string(g), std::to_string(b), std::to_string(a)}) +
               ")");
    };
    t.PolygonMode = [](GLenum face, GLenum mode) { Record("glPolygonMode(" + Args({Hex(face), Hex(mode)}) + ")"); };
    t.Enable = [](GLenum cap) { Record("glEnable(" + Hex(cap) + ")"); };
    t.Disable = [](GLenum cap) { Record("glDisable(" + Hex(cap) + ")"); };
    t.AlphaFunc = [](GLenum func, GLclampf ref) { Record("glAlphaFunc(" + Args({Hex(func), Number(ref)}) + ")"); };
    t.CullFace = [](GLenum face) { Record("glCullFace(" + Hex(face) + ")"); };
    t.TexEnvi = [](GLenum target, GLenum name, GLint value) {
        Record("glTexEnvi(" + Args({Hex(target), Hex(name), Hex(value)}) + ")");
    };
    t.TexGeni = [](GLenum coord, GLenum name, GLint value) {
        Record("glTexGeni(" + Args({Hex(coord), Hex(name), Hex(value)}) + ")");
    };
    t.Color3f = [](GLfloat r, GLfloat g, GLfloat b) {
        Record("glColor3f(" + Args({Number(r), Number(g), Number(b)}) + ")");
    };
    t.Color4f = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
        Record("glColor4f(" + Args({Number(r), Number(g), Number(b), Number(a)}) + ")");
    };
    t.EnableClientState = [](GLenum array) { Record("glEnableClientState(" + Hex(array) + ")"); };
    t.DisableClientState = [](GLenum array) { Record("glDisableClientState(" + Hex(array) + ")"); };
    t.ShadeModel = [](GLenum mode) { Record("glShadeModel(" + Hex(mode) + ")"); };
    t.Scissor = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        Record("glScissor(" + Args({std::to_string(x), std::to_string(y), std::to_string(w), std::to_string(h)}) +
               ")");
    };
    t.Viewport = [](GLint x, GLint y, GLsizei w, GLsizei h) {
        Record("glViewport(" + Args({std::to_string(x), std::to_string(y), std::to_string(w), std::to_string(h)}) +
               ")");
    };
    t.MatrixMode = [](GLenum mode) { Record("glMatrixMode(" + Hex(mode) + ")"); };
    t.LoadIdentity = [] { Record("glLoadIdentity()"); };
    t.Ortho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble top, GLdouble n, GLdouble f) {
        Record("glOrtho(" + Args({Number(l), Number(r), Number(b), Number(top), Number(n), Number(f)}) + ")");
    };
    t.Begin = [](GLenum mode) { Record("glBegin(" + Hex(mode) + ")"); };
    t.End = [] { Record("glEnd()"); };
    t.Vertex3fv = [](const GLfloat* p) { Record("glVertex3fv(" + Args({Number(p[0]), Number(p[1]), Number(p[2])}) + ")"); };
    t.ActiveTexture = [](GLenum unit) { Record("glActiveTexture(" + Hex(unit) + ")"); };
    t.ClientActiveTexture = [](GLenum unit) { Record("glClientActiveTexture(" + Hex(unit) + ")"); };
    t.BindFramebuffer = [](GLenum target, GLuint framebuffer) {
        Record("glBindFramebuffer(" + Args({Hex(target), std::to_string(framebuffer)}) + ")");
    };
    // Both rectangles are dropped; only the buffers copied and the filter can be checked.
    t.BlitFramebuffer = [](GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield mask, GLenum filter) {
        Record("glBlitFramebuffer(" + Args({Hex(mask), Hex(filter)}) + ")");
    };
    t.GenBuffers = [](GLsizei count, GLuint* names) {
        for (GLsizei i = 0; i < count; i++) {
            // Pre-increment: lastBufferName is the name handed out last, not the next one as with
            // textures. Setting it to 9 makes the next buffer 10, whereas setting nextTexture to 9
            // makes the next texture 9.
            names[i] = ++GLRecorder::current->lastBufferName;
        }
        Record("glGenBuffers(" + std::to_string(count) + ")");
    };
    t.BindBuffer = [](GLenum target, GLuint name) {
        Record("glBindBuffer(" + Args({Hex(target), std::to_string(name)}) + ")");
    };
    // Size and usage are recorded but the contents are not, so uploading from null and uploading
    // real data give the same line.
    t.BufferData = [](GLenum target, GLsizeiptr size, const void*, GLenum usage) {
        Record("glBufferData(" + Args({Hex(target), std::to_string(size), Hex(usage)}) + ")");
    };
    t.BufferSubData = [](GLenum target, GLintptr offset, GLsizeiptr size, const void*) {
        Record("glBufferSubData(" + Args({Hex(target), std::to_string(offset), std::to_string(size)}) + ")");
    };
    t.BindProgramARB = [](GLenum target, GLuint program) {
        Record("glBindProgramARB(" + Args({Hex(target), std::to_string(program)}) + ")");
    };
    t.ProgramStringARB = [](GLenum target, GLenum, GLsizei length, const void* text) {
        // Copies exactly length bytes, so the text need not end in a null character. The full
        // program goes into programTexts and the line shows only its length. Clear empties calls
        // alone, so these texts keep collecting across a Clear and their indexes then no longer
        // match the recorded lines.
        GLRecorder::current->programTexts.push_back(std::string(static_cast<const char*>(text), length));
        Record("glProgramStringARB(" + Args({Hex(target), std::to_string(length)}) + ")");
    };
    t.ProgramEnvParameter4fvARB = [](GLenum target, GLuint index, const GLfloat* v) {
        Record("glProgramEnvParameter4fvARB(" +
               Args({Hex(target), std::to_string(index), Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}) +
               ")");
    };
    t.ProgramLocalParameter4fvARB = [](GLenum target, GLuint index, const GLfloat* v) {
        Record("glProgramLocalParameter4fvARB(" +
               Args({Hex(target), std::to_string(index), Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}) +
               ")");
    };
    // The returned name is part of the line, for example "glCreateShaderObjectARB(0x8b31) = 1", so
    // an exact match through Made must include it. Shaders and programs share one counter: two
    // shaders and then a program get 1, 2 and 3.
    t.CreateShaderObjectARB = [](GLenum type) -> GLhandleARB {
        const GLhandleARB name = ++GLRecorder::current->lastObjectName;
        Record("glCreateShaderObjectARB(" + Hex(type) + ") = " + std::to_string(name));
        return name;
    };
    t.ShaderSourceARB = [](GLhandleARB shader, GLsizei count, const GLcharARB** texts, const GLint*) {
        for (GLsizei i = 0; i < count; i++) {
            // The length array is ignored, so each string must end in a null character. A call
            // with two strings adds two entries to shaderTexts but only one line to calls.
            GLRecorder::current->shaderTexts.push_back(texts[i]);
        }
        Record("glShaderSourceARB(" + std::to_string(shader) + ")");
    };
    t.CompileShaderARB = [](GLhandleARB shader) { Record("glCompileShaderARB(" + std::to_string(shader) + ")"); };
    t.GetObjectParameterivARB = [](GLhandleARB object, GLenum name, GLint* value) {
        // An explicit answer for this object and name wins over the defaults below, so a test can
        // make one shader fail to compile while the others succeed, by setting that object's
        // compile status to 0. Object names follow creation order, which lets the test set the
        // answer beforehand.
        const auto found = GLRecorder::current->objectParameters.find({object, name});
        if (found != GLRecorder::current->objectParameters.end()) {
            *value = found->second;
        } else if (name == GL_OBJECT_INFO_LOG_LENGTH_ARB) {
            *value = static_cast<GLint>(GLRecorder::current->infoLog.size() + 1);
        } else {
            *value = 1;
        }
    };
    // The same log is given for every object.
    t.GetInfoLogARB = [](GLhandleARB, GLsizei size, GLsizei* length, GLcharARB* log) {
        const std::string& text = GLRecorder::current->infoLog;
        // Leaves room for the terminating null, so size must be at least 1. With the log "error"
        // and a size of 4, n is 3 and the caller gets "err". A buffer sized by the length query
        // above, which counts the null, receives the whole log.
        const GLsizei n = std::min<GLsizei>(size - 1, static_cast<GLsizei>(text.size()));
        std::copy(text.begin(), text.begin() + n, log);
        log[n] = '\0';
        // GL lets the caller pass null when it does not need the length.
        if (length != nullptr) {
            *length = n;
        }
    };
    // Draws from the shader counter too, which keeps the names usable as keys in objectParameters
    // without a shader and a program colliding.
    t.CreateProgramObjectARB = []() -> GLhandleARB {
        const GLhandleARB name = ++GLRecorder::current->lastObjectName;
        Record("glCreateProgramObjectARB() = " + std::to_string(name));
        return name;
    };
    t.AttachObjectARB = [](GLhandleARB program, GLhandleARB shader) {
        Record("glAttachObjectARB(" + Args({std::to_string(program), std::to_string(shader)}) + ")");
    };
    t.DetachObjectARB = [](GLhandleARB program, GLhandleARB shader) {
        Record("glDetachObjectARB(" + Args({std::to_string(program), std::to_string(shader)}) + ")");
    };
    t.LinkProgramARB = [](GLhandleARB program) { Record("glLinkProgramARB(" + std::to_string(program) + ")"); };
    t.DeleteObjectARB = [](GLhandleARB object) { Record("glDeleteObjectARB(" + std::to_string(object) + ")"); };
    // Returns -1 for names the test did not list, the value GL uses for a uniform that is not
    // active. The program is ignored, so a name has the same location in every program.
    t.GetUniformLocationARB = [](GLhandleARB, const GLcharARB* name) -> GLint {
        const auto found = GLRecorder::current->uniformLocations.find(name);
        return found == GLRecorder::current->uniformLocations.end() ? -1 : found->second;
    };
    t.UseProgramObjectARB = [](GLhandleARB program) {
        Record("glUseProgramObjectARB(" + std::to_string(program) + ")");
    };
    t.Uniform1iARB = [](GLint location, GLint value) {
        Record("glUniform1iARB(" + Args({std::to_string(location), std::to_string(value)}) + ")");
    };
    // The count is dropped and only the first element is written, here and in the wider variants
    // below. An array upload therefore looks like a single value, and v must hold at least one
    // element. A location of -1 is recorded like any other, although GL itself would ignore the
    // call.
    t.Uniform1fvARB = [](GLint location, GLsizei, const GLfloat* v) {
        Record("glUniform1fvARB(" + Args({std::to_string(location), Number(v[0])}) + ")");
    };
    t.Uniform2fvARB = [](GLint location, GLsizei, const GLfloat* v) {
        Record("glUniform2fvARB(" + Args({std::to_string(location), Number(v[0]), Number(v[1])}) + ")");
    };
    t.Uniform3fvARB = [](GLint location, GLsizei, const GLfloat* v) {
        Record("glUniform3fvARB(" + Args({std::to_string(location), Number(v[0]), Number(v[1]), Number(v[2])}) + ")");
    };
    t.Uniform4fvARB = [](GLint location, GLsizei, const GLfloat* v) {
        Record("glUniform4fvARB(" +
               Args({std::to_string(location), Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}) + ")");
    };
    // Writes all sixteen values in memory order, which for GL means column by column: a
    // translation shows up as the 13th to 15th numbers.
    t.LoadMatrixf = [](const GLfloat* m) {
        std::string text;
        for (int i = 0; i < 16; i++) {
            text += (i == 0 ? "" : ", ") + Number(m[i]);
        }
        Record("glLoadMatrixf(" + text + ")");
    };
    t.PushMatrix = [] { Record("glPushMatrix()"); };
    t.PopMatrix = [] { Record("glPopMatrix()"); };
    t.DepthRange = [](GLclampd n, GLclampd f) { Record("glDepthRange(" + Args({Number(n), Number(f)}) + ")"); };
    // The reference and mask are decimal here, so a mask of 0xff has to be expected as "255", in
    // contrast to the hex mask of glClear.
    t.StencilFunc = [](GLenum func, GLint ref, GLuint mask) {
        Record("glStencilFunc(" + Args({Hex(func), std::to_string(ref), std::to_string(mask)}) + ")");
    };
    t.StencilOp = [](GLenum fail, GLenum depthFail, GLenum pass) {
        Record("glStencilOp(" + Args({Hex(fail), Hex(depthFail), Hex(pass)}) + ")");
    };
    t.PolygonOffset = [](GLfloat factor, GLfloat units) {
        Record("glPolygonOffset(" + Args({Number(factor), Number(units)}) + ")");
    };
    t.DepthBoundsEXT = [](GLclampd zmin, GLclampd zmax) {
        Record("glDepthBoundsEXT(" + Args({Number(zmin), Number(zmax)}) + ")");
    };
    t.TexGenfv = [](GLenum coord, GLenum name, const GLfloat* v) {
        Record("glTexGenfv(" + Args({Hex(coord), Hex(name), Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}) +
               ")");
    };
    t.TexEnvfv = [](GLenum target, GLenum name, const GLfloat* v) {
        Record("glTexEnvfv(" + Args({Hex(target), Hex(name), Number(v[0]), Number(v[1]), Number(v[2]), Number(v[3])}) +
               ")");
    };
    // Recorded under the name of the four-argument form, so a test sees the same line whichever of
    // the two the renderer uses. The vector form of glTexCoord2f is treated alike.
    t.Color4fv = [](const GLfloat* c) {
        Record("glColor4f(" + Args({Number(c[0]), Number(c[1]), Number(c[2]), Number(c[3])}) + ")");
    };
    t.TexCoord2f = [](GLfloat s, GLfloat tc) { Record("glTexCoord2f(" + Args({Number(s), Number(tc)}) + ")"); };
    t.MultiTexCoord2f = [](GLenum unit, GLfloat s, GLfloat tc) {
        Record("glMultiTexCoord2f(" + Args({Hex(unit), Number(s), Number(tc)}) + ")");
    };
    t.TexCoord2fv = [](const GLfloat* st) { Record("glTexCoord2f(" + Args({Number(st[0]), Number(st[1])}) + ")"); };
    t.Vertex2f = [](GLfloat x, GLfloat y) { Record("glVertex2f(" + Args({Number(x), Number(y)}) + ")"); };
    t.LineWidth = [](GLfloat width) { Record("glLineWidth(" + Number(width) + ")"); };
    t.PointSize = [](GLfloat size) { Record("glPointSize(" + Number(size) + ")"); };
    t.DrawPixels = [](GLsizei width, GLsizei height, GLenum format, GLenum type, const void*) {
        Record("glDrawPixels(" + Args({std::to_string(width), std::to_string(height), Hex(format), Hex(type)}) + ")");
    };
    t.RasterPos2f = [](GLfloat x, GLfloat y) { Record("glRasterPos2f(" + Args({Number(x), Number(y)}) + ")"); };
    t.PushAttrib = [](GLbitfield mask) { Record("glPushAttrib(" + Hex(mask) + ")"); };
    t.PopAttrib = [] { Record("glPopAttrib()"); };
    t.ArrayElement = [](GLint index) { Record("glArrayElement(" + std::to_string(index) + ")"); };
    // Components are bytes from 0 to 255 and stay so in the text: opaque white reads
    // "glColor4ub(255, 255, 255, 255)", unlike the float colours, where it reads as ones.
    t.Color4ubv = [](const GLubyte* c) {
        Record("glColor4ub(" + Args({std::to_string(c[0]), std::to_string(c[1]), std::to_string(c[2]),
                                     std::to_string(c[3])}) + ")");
    };
    // The component type and the pointer are left out of all the array-pointer lines. A
    // client-memory address can differ from run to run and could not be matched against fixed
    // text.
    t.VertexPointer = [](GLint size, GLenum, GLsizei stride, const void*) {
        Record("glVertexPointer(" + Args({std::to_string(size), std::to_string(stride)}) + ")");
    };
    t.TexCoordPointer = [](GLint size, GLenum, GLsizei stride, const void*) {
        Record("glTexCoordPointer(" + Args({std::to_string(size), std::to_string(stride)}) + ")");
    };
    t.ColorPointer = [](GLint size, GLenum, GLsizei stride, const void*) {
        Record("glColorPointer(" + Args({std::to_string(size), std::to_string(stride)}) + ")");
    };
    t.NormalPointer = [](GLenum, GLsizei stride, const void*) {
        Record("glNormalPointer(" + std::to_string(stride) + ")");
    };
    t.VertexAttribPointerARB = [](GLuint index, GLint size, GLenum, GLboolean, GLsizei stride, const void*) {
        Record("glVertexAttribPointerARB(" + Args({std::to_string(index), std::to_string(size), std::to_string(stride)}) +
               ")");
    };
    t.EnableVertexAttribArrayARB = [](GLuint index) {
        Record("glEnableVertexAttribArrayARB(" + std::to_string(index) + ")");
    };
    t.DisableVertexAttribArrayARB = [](GLuint index) {
        Record("glDisableVertexAttribArrayARB(" + std::to_string(index) + ")");
    };
    // Shows the primitive mode and index count only; the index type and the indices are not read,
    // so no vertex data has to exist behind them.
    t.DrawElements = [](GLenum mode, GLsizei count, GLenum, const void*) {
        Record("glDrawElements(" + Args({Hex(mode), std::to_string(count)}) + ")");
    };
    return t;
}

}  // namespace

// The previous table is copied in the initialiser list, before the body overwrites glApi.
// Recorders must not be nested, since current is a single pointer that the destructor clears
// instead of handing back to an outer recorder.
GLRecorder::GLRecorder() : saved(glApi) {
    current = this;
    glApi = RecordingTable();
}

// Puts the old table back before clearing current, so glApi never holds recording entries with no
// recorder behind them.
GLRecorder::~GLRecorder() {
    glApi = saved;
    current = nullptr;
}

// A match must begin at position 0. The prefix "glClear" also counts glClearColor, glClearDepth
// and glClearStencil lines; include the bracket, as in "glClear(", to count one function alone. An
// empty prefix counts every line.
int GLRecorder::Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

// Needs the whole line, arguments included: "glFinish()" is found but "glFinish" is not. It tells
// nothing about order or repetition, for which a test reads calls itself.
bool GLRecorder::Made(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}
