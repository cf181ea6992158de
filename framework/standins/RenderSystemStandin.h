#ifndef FRAMEWORK_STANDINS_RENDERSYSTEMSTANDIN_H
#define FRAMEWORK_STANDINS_RENDERSYSTEMSTANDIN_H

// Stand-in until the renderer exists: the part of the render system's
// interface that start-up, the frame and the loading screen call, with an
// object that opens no window and draws nothing. The renderer replaces this
// file with its own interface and object.

class zkMaterial;

class zkRenderSystem {
public:
    virtual ~zkRenderSystem() = default;

    // Data structures only, no window.
    virtual void Init() = 0;
    // Opens the window and the GL context.
    virtual void InitOpenGL() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsOpenGLRunning() const = 0;
    // Current render size in pixels; 0 until a video mode is set.
    virtual int GetScreenWidth() const = 0;
    virtual int GetScreenHeight() const = 0;
    // The window's drawable size in pixels; 0 while no window exists.
    virtual int GetWindowWidth() const = 0;
    virtual int GetWindowHeight() const = 0;
    virtual void BeginFrame(int windowWidth, int windowHeight) = 0;
    virtual void EndFrame(int* frontEndMsec, int* backEndMsec) = 0;
    virtual void SetColor4(float r, float g, float b, float a) = 0;
    // A 2D quad in the 640 x 480 virtual screen.
    virtual void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                                const zkMaterial* material) = 0;
    // One 8 x 16 glyph cell of the 16 x 16 glyph sheet; nothing for a blank
    // or above y = -16. Drawn with DrawStretchPic unless a renderer does better.
    virtual void DrawSmallChar(int x, int y, int ch, const zkMaterial* material);
    // Sets the colour and draws the text in 8-unit steps; colour escapes
    // change the colour unless forceColor and are not drawn; ends in white.
    virtual void DrawSmallStringExt(int x, int y, const char* text, const float colour[4], bool forceColor,
                                    const zkMaterial* material);
    virtual void GetVideoArchitectureFlags(bool& lessThanOptimal, bool& preferNormalCompression) = 0;
};

// The render model manager's interface; nothing of it is called yet.
class zkRenderModelManager {
public:
    virtual ~zkRenderModelManager() = default;
};

extern zkRenderSystem* renderSystem;
extern zkRenderModelManager* renderModelManager;

#endif
