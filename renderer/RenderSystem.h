#ifndef RENDERER_RENDERSYSTEM_H
#define RENDERER_RENDERSYSTEM_H

// The render system's interface. The game module calls it by table slot, so
// the order of the operations below is part of the contract between the two
// deliverables, the empty hooks included (slot numbers in the comments; the
// destructor is slot 0).

#include <cstdint>

class zkRenderWorld;
class zkMaterial;
class zkImage;
class zkRenderTexture;
class zkVec2;
class zkVec3;
class zkDrawVert;
struct registeredFont_t;
struct imageOptions_t;

class zkRenderSystem {
public:
    // The virtual screen of all 2D drawing: the 2D calls take positions and
    // sizes in these units, whatever the window's size.
    static constexpr float SCREEN_WIDTH = 640.0f;
    static constexpr float SCREEN_HEIGHT = 480.0f;
    // A character sheet holds 16 x 16 glyphs: glyph g (0-255) is the cell at
    // column g % 16 and row g / 16, each cell CHAR_CELL of the sheet across.
    static constexpr int CHAR_SHEET_COLUMNS = 16;
    static constexpr float CHAR_CELL = 1.0f / CHAR_SHEET_COLUMNS;
    // The glyphs of DrawSmallChar and DrawBigChar, in virtual units: both as high, the big one twice as wide.
    static constexpr int SMALL_CHAR_WIDTH = 8;
    static constexpr int BIG_CHAR_WIDTH = 16;
    static constexpr int CHAR_HEIGHT = 16;
    // The texture coordinates of the top-left corner of a glyph's cell.
    static void CharCellCorner(int glyph, float& s, float& t) {
        s = static_cast<float>(glyph & (CHAR_SHEET_COLUMNS - 1)) * CHAR_CELL;
        t = static_cast<float>((glyph >> 4) & (CHAR_SHEET_COLUMNS - 1)) * CHAR_CELL;
    }

    virtual ~zkRenderSystem() = default;                                                                 // 0

    virtual void EmptyHook1() = 0;                                                                      // 1
    // Data structures, materials and commands; no window.
    virtual void Init() = 0;                                                                            // 2
    virtual void Shutdown() = 0;                                                                        // 3
    // Opens the window and the GL context.
    virtual void InitOpenGL() = 0;                                                                      // 4
    virtual void ShutdownOpenGL() = 0;                                                                  // 5
    virtual bool IsOpenGLRunning() const = 0;                                                           // 6
    virtual bool IsFullScreen() const = 0;                                                              // 7
    // Current render size in pixels; 0 until GL runs.
    virtual int GetScreenWidth() const = 0;                                                             // 8
    virtual int GetScreenHeight() const = 0;                                                            // 9
    virtual int GetVidRestartCount() const = 0;                                                         // 10
    virtual zkRenderWorld* CreateRenderWorld() = 0;                                                     // 11
    virtual void FreeRenderWorld(zkRenderWorld* world) = 0;                                             // 12
    virtual void BeginLevelLoad() = 0;                                                                  // 13
    virtual void EndLevelLoad() = 0;                                                                    // 14
    virtual bool RegisterFont(const char* fontPath, registeredFont_t& font) = 0;                        // 15
    virtual void SetColor(const float rgba[4]) = 0;                                                     // 16
    virtual void SetColor4(float r, float g, float b, float a) = 0;                                     // 17
    // A 2D quad in the 640 x 480 virtual screen.
    virtual void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                                const zkMaterial* material) = 0;                                         // 18
    virtual void DrawStretchTri(const zkVec2& p1, const zkVec2& p2, const zkVec2& p3, const zkVec2& t1,
                                const zkVec2& t2, const zkVec2& t3, const zkMaterial* material) = 0;     // 19
    virtual float ProjectToScreen(const zkVec3& point, zkVec3& out) = 0;                                // 20
    virtual void GetRenderSize(int& width, int& height) const = 0;                                      // 21
    // Glyph cells of the 16 x 16 glyph sheet, 8 (small) or 16 (big) wide and
    // 16 high, drawn with DrawStretchPic; nothing for a blank or above y = -16.
    virtual void DrawSmallChar(int x, int y, int ch, const zkMaterial* material);                       // 22
    // Sets the colour and draws the text; colour escapes change the colour
    // unless forceColour and are not drawn; ends in white.
    virtual void DrawSmallStringExt(int x, int y, const char* text, const float colour[4], bool forceColour,
                                    const zkMaterial* material);                                         // 23
    virtual void DrawBigChar(int x, int y, int ch, const zkMaterial* material);                         // 24
    virtual void DrawBigStringExt(int x, int y, const char* text, const float colour[4], bool forceColour,
                                  const zkMaterial* material);                                           // 25
    virtual void EmptyHook26() = 0;                                                                     // 26
    virtual bool IsScopeView() const = 0;                                                               // 27
    virtual void SetScopeView(bool on) = 0;                                                             // 28
    virtual bool IsSpiritWalk() const = 0;                                                              // 29
    virtual void SetSpiritWalk(bool on) = 0;                                                            // 30
    virtual bool IsShuttleView() const = 0;                                                             // 31
    virtual void SetShuttleView(bool on) = 0;                                                           // 32
    virtual bool DefaultTrueQuery() const = 0;                                                          // 33
    virtual int DefaultZeroQuery() const = 0;                                                           // 34
    virtual void SetCameraViewHint() = 0;                                                               // 35
    virtual void WriteDemoPics() = 0;                                                                   // 36
    virtual void DrawDemoPics() = 0;                                                                    // 37
    virtual void BeginFrame(int windowWidth, int windowHeight) = 0;                                     // 38
    // Either pointer may be null.
    virtual void EndFrame(int* frontEndMsec, int* backEndMsec) = 0;                                     // 39
    virtual void CropRenderSize(int width, int height, bool makePowerOfTwo = false,
                                bool forceDimensions = false) = 0;                                       // 40
    virtual void CaptureRenderToImage(const char* imageName) = 0;                                       // 41
    virtual void CaptureRenderToFile(const char* fileName, bool fixAlpha = false) = 0;                  // 42
    virtual void UnCrop() = 0;                                                                          // 43
    virtual void GetVideoArchitectureFlags(bool& lessThanOptimal, bool& preferNormalCompression) = 0;   // 44
    virtual bool UploadImage(const char* imageName, const uint8_t* data, int width, int height) = 0;    // 45
    virtual zkImage* CreateScratchImage(const char* name, const imageOptions_t* imageOptions,
                                        int filter) = 0;                                                // 46
    virtual zkImage* LoadImage(const char* name) = 0;                                                   // 47
    virtual zkRenderTexture* CreateRenderTexture(zkImage* colour, zkImage* depth, zkImage* colour2,
                                                 zkImage* colour3) = 0;                                  // 48
    virtual void FreeRenderTexture(zkRenderTexture* texture) = 0;                                       // 49
    virtual void ResizeRenderImage(zkImage* image, int width, int height) = 0;                          // 50
    virtual void ResizeRenderTexture(zkRenderTexture* texture, int width, int height) = 0;              // 51
    virtual void SetRenderTexture(zkRenderTexture* texture, intptr_t value) = 0;                        // 52
    virtual void CopyRenderTexture(zkRenderTexture* src, zkRenderTexture* dst, bool copyDepth) = 0;     // 53
    virtual void ClearBuffers(bool clearColor, bool clearDepthStencil, float depth, float r, float g,
                              float b) = 0;                                                              // 54
    virtual void Set2DAspectCorrection(bool on) = 0;                                                    // 55
    virtual bool Is2DAspectCorrection() const = 0;                                                      // 56
    virtual void GetImageSize(zkImage* image, int& width, int& height) const = 0;                       // 57
    // An indexed triangle list in the 640 x 480 2D space for the GUI drawing;
    // `clip` marks vertices the caller moved (transformed or rotated).
    virtual void DrawVertexList(const zkDrawVert* verts, const int* indexes, int numVerts, int numIndexes,
                                const zkMaterial* material, bool clip) = 0;                              // 58
};

extern zkRenderSystem* renderSystem;

#endif
