/*
 * Builds, binds, resizes and copies an OpenGL framebuffer object over images it does not own. The
 * constructor and AddRenderImage only collect images; InitRenderTexture turns the list into a
 * framebuffer, and MakeCurrent, Resize and BlitTo reach it directly or through EnsureFramebuffer,
 * so the object appears on first use. The framebuffer name is the shared state: NO_FRAMEBUFFER
 * means none was made, and it stays that way where framebuffer objects are unsupported.
 * InitRenderTexture and BlitTo finish with framebuffer 0 bound, so drawing into the texture needs
 * MakeCurrent afterwards.
 */
#include "renderer/image/RenderTexture.h"

#include "framework/Common.h"
#include "renderer/BackEnd.h"
#include "renderer/GLCaps.h"
#include "renderer/GLTable.h"
#include "renderer/image/Image.h"

namespace {

// The target passed when attaching has to match the kind of texture, or GL rejects the attachment;
// any nonzero sample count means a multisample texture.
GLenum AttachTarget(const zkImage* image) {
    return image->opts.msaaSamples != 0 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
}

}  // namespace

zkRenderTexture::zkRenderTexture(zkImage* colorImage, zkImage* depth) : depthImage(depth) {
    if (colorImage != nullptr) {
        colorImages.push_back(colorImage);
    }
}

// The tests run from cheap to specific: IsFramebuffer may be called only once its pointer is known
// to exist, and it filters out a name that vanished with its context.
zkRenderTexture::~zkRenderTexture() {
    if (framebuffer != NO_FRAMEBUFFER && glCaps.hasFramebufferObjects && glApi.IsFramebuffer != nullptr &&
        glApi.IsFramebuffer(framebuffer)) {
        const GLuint name = framebuffer;
        glApi.DeleteFramebuffers(1, &name);
    }
}

void zkRenderTexture::AddRenderImage(zkImage* image) {
    if (framebuffer != NO_FRAMEBUFFER) {
        common->FatalError("zkRenderTexture::AddRenderImage: Can't add render image after FBO has been created!");
    }
    colorImages.push_back(image);
}

void zkRenderTexture::InitRenderTexture() {
    if (!glCaps.hasFramebufferObjects) {
        return;
    }
    if (framebuffer != NO_FRAMEBUFFER) {
        const GLuint old = framebuffer;
        glApi.DeleteFramebuffers(1, &old);
    }
    // What is drawn into the images is not known here.
    for (zkImage* image : colorImages) {
        image->uniformWhite = false;
    }
    GLuint name = 0;
    glApi.GenFramebuffers(1, &name);
    framebuffer = name;
    glApi.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);

    // The first colour image, or the depth image without one, picks the path for all attachments.
    // On the cube path the depth image is attached by its +X face too, so it must be a cube map as
    // well.
    const zkImage* first = !colorImages.empty() ? colorImages[0] : depthImage;
    if (first != nullptr && first->opts.textureType == IT_CUBE) {
        if (!colorImages.empty()) {
            glApi.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                       colorImages[0]->texnum, 0);
        } else {
            // A new framebuffer draws to and reads from colour attachment 0 by default; with no
            // colour image both must be switched off.
            glApi.DrawBuffer(GL_NONE);
            glApi.ReadBuffer(GL_NONE);
        }
        if (depthImage != nullptr) {
            glApi.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_CUBE_MAP_POSITIVE_X,
                                       depthImage->texnum, 0);
        }
    } else {
        for (size_t i = 0; i < colorImages.size(); i++) {
            glApi.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                                       AttachTarget(colorImages[i]), colorImages[i]->texnum, 0);
        }
        if (depthImage != nullptr) {
            GLenum attachment = GL_DEPTH_ATTACHMENT;
            if (depthImage->opts.format == FMT_DEPTH) {
                attachment = GL_DEPTH_ATTACHMENT;
            } else if (depthImage->opts.format == FMT_DEPTH_STENCIL) {
                // A packed format has to go to the combined attachment point, otherwise the
                // framebuffer would have no stencil.
                attachment = GL_DEPTH_STENCIL_ATTACHMENT;
            } else {
                common->FatalError("zkRenderTexture::InitRenderTexture: Unknown depth buffer format!");
            }
            glApi.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, AttachTarget(depthImage), depthImage->texnum, 0);
        }
        if (colorImages.size() > MAX_COLOR_TARGETS) {
            common->FatalError("InitRenderTextures: Too many render targets!");
        }
        // Draw buffers are state of the bound framebuffer, so this must come before framebuffer 0
        // is bound again; the setting then lasts across later binds.
        ApplyDrawBuffers();
        if (colorImages.empty()) {
            glApi.ReadBuffer(GL_NONE);
        }
    }
    if (glApi.CheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        common->FatalError("zkRenderTexture::InitRenderTexture: Failed to create rendertexture!");
    }
    glApi.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

void zkRenderTexture::ApplyDrawBuffers() {
    if (colorImages.empty()) {
        glApi.DrawBuffer(GL_NONE);
        return;
    }
    GLenum buffers[MAX_COLOR_TARGETS];
    for (size_t i = 0; i < colorImages.size(); i++) {
        buffers[i] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
    }
    glApi.DrawBuffers(static_cast<GLsizei>(colorImages.size()), buffers);
}

// Where framebuffers are unsupported the name stays NO_FRAMEBUFFER, so the first test keeps
// IsFramebuffer from being called. The current binding changes only when the framebuffer has to be
// made again.
void zkRenderTexture::EnsureFramebuffer() {
    if (framebuffer != NO_FRAMEBUFFER && glApi.IsFramebuffer(framebuffer)) {
        return;
    }
    InitRenderTexture();
}

void zkRenderTexture::MakeCurrent() {
    EnsureFramebuffer();
    glApi.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

// Only the first colour image, or the depth image, is compared, so the images are expected to
// share one size. On a change InitRenderTexture replaces the framebuffer and attaches the images
// anew.
void zkRenderTexture::Resize(int width, int height) {
    const zkImage* reference = !colorImages.empty() ? colorImages[0] : depthImage;
    if (reference != nullptr && reference->opts.width == width && reference->opts.height == height) {
        EnsureFramebuffer();
        return;
    }
    for (zkImage* image : colorImages) {
        image->Resize(width, height);
    }
    if (depthImage != nullptr) {
        depthImage->Resize(width, height);
    }
    InitRenderTexture();
}

void zkRenderTexture::BlitTo(zkRenderTexture& dst, bool copyDepth) {
    // Both ends are ensured before either is bound, because creating one leaves framebuffer 0
    // bound.
    EnsureFramebuffer();
    dst.EnsureFramebuffer();
    // Without framebuffer objects neither end exists on the GL side.
    if (framebuffer == NO_FRAMEBUFFER || dst.framebuffer == NO_FRAMEBUFFER) {
        return;
    }
    const zkImage* reference = !colorImages.empty() ? colorImages[0] : depthImage;
    const int width = reference != nullptr ? reference->opts.width : 0;
    const int height = reference != nullptr ? reference->opts.height : 0;
    glApi.BindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glApi.BindFramebuffer(GL_DRAW_FRAMEBUFFER, dst.framebuffer);
    for (size_t i = 0; i < colorImages.size(); i++) {
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i);
        // A colour blit writes its one read buffer to every enabled draw buffer, so each pass
        // narrows both to a single attachment; otherwise image 0 would land in all of them.
        glApi.ReadBuffer(attachment);
        glApi.DrawBuffer(attachment);
        glApi.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    GL_CheckErrors();
    if (copyDepth) {
        glApi.ReadBuffer(GL_NONE);
        glApi.DrawBuffer(GL_NONE);
        glApi.BlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        GL_CheckErrors();
    }
    // Each framebuffer gets its own buffers back: attachment 0 to read (none
    // for a depth-only source) and every colour attachment to draw, so a
    // multi-target destination still fills all of them afterwards.
    glApi.ReadBuffer(colorImages.empty() ? GL_NONE : GL_COLOR_ATTACHMENT0);
    // Must run while `dst` is still bound for drawing, and on `dst`, whose number of colour images
    // may differ from this texture's.
    dst.ApplyDrawBuffers();
    glApi.BindFramebuffer(GL_FRAMEBUFFER, 0);
}
