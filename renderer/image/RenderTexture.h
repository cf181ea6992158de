#ifndef RENDERER_IMAGE_RENDERTEXTURE_H
#define RENDERER_IMAGE_RENDERTEXTURE_H

// A framebuffer object made of up to four colour images and one depth
// image, for off-screen rendering. The attachment list is frozen once the
// framebuffer exists; a framebuffer lost with the GL context is re-created
// on the next use.

#include <cstdint>
#include <vector>

class zkImage;

class zkRenderTexture {
public:
    zkRenderTexture(zkImage* colorImage, zkImage* depth);
    ~zkRenderTexture();
    zkRenderTexture(const zkRenderTexture&) = delete;
    zkRenderTexture& operator=(const zkRenderTexture&) = delete;

    void AddRenderImage(zkImage* image);
    void InitRenderTexture();
    void EnsureFramebuffer();
    void MakeCurrent();
    void Resize(int width, int height);
    // Copies every colour attachment (and with `copyDepth` the depth buffer)
    // into the same attachments of `dst`, over this texture's size; leaves
    // the default framebuffer bound.
    void BlitTo(zkRenderTexture& dst, bool copyDepth);

    static constexpr uint32_t NO_FRAMEBUFFER = 0xFFFFFFFF;
    static constexpr int MAX_COLOR_TARGETS = 4;

    std::vector<zkImage*> colorImages;  // attachments 0, 1, ... in order; not owned
    zkImage* depthImage;                // FMT_DEPTH or FMT_DEPTH_STENCIL; not owned
    uint32_t framebuffer = NO_FRAMEBUFFER;

private:
    // Draw buffers of the framebuffer bound for drawing: every colour
    // attachment, or none for a depth-only texture.
    void ApplyDrawBuffers();
};

#endif
