#ifndef RENDERER_RENDERSYSTEMLOCAL_H
#define RENDERER_RENDERSYSTEMLOCAL_H

// The one render system object. It owns the frame: BeginFrame opens it, 2D
// drawing and render worlds queue commands into frame memory, EndFrame hands
// the list to the back end, which executes it at once on this thread.

#include <cstdint>
#include <vector>

#include "renderer/RenderCommands.h"
#include "renderer/RenderSystem.h"
#include "renderer/ViewRecords.h"
#include "renderer/gui2d/GuiBatch.h"

constexpr int MAX_RENDER_CROPS = 8;

class zkCinematic;

struct cropRect_t {
    int x, y, width, height;
};

// Per-frame front-end counters, cleared at every end of frame.
struct frameCounters_t {
    int sphereCullIn, sphereCullClip, sphereCullOut;
    int boxCullIn, boxCullOut;
    int createInteractions, createLightTris, createShadowVolumes;
    int generateMd5, entityDefCallbacks;
    int alloc, free;
    int visibleViewEntities, shadowViewEntities, viewLights;
    int numViews;
    int modelCounter;
    int deformedVerts, deformedIndexes, tangentIndexes;
    int entityUpdates, lightUpdates, entityReferences, lightReferences;
    int guiSurfs;
    int frontEndMsec;
};
static_assert(sizeof(frameCounters_t) == 26 * sizeof(int));

class zkRenderSystemLocal : public zkRenderSystem {
public:
    zkRenderSystemLocal() { Clear(); }
    ~zkRenderSystemLocal() override = default;

    void EmptyHook1() override {}
    void Init() override;
    void Shutdown() override;
    void InitOpenGL() override;
    void ShutdownOpenGL() override;
    bool IsOpenGLRunning() const override;
    bool IsFullScreen() const override;
    int GetScreenWidth() const override;
    int GetScreenHeight() const override;
    int GetVidRestartCount() const override { return vidRestartCount; }
    zkRenderWorld* CreateRenderWorld() override;
    void FreeRenderWorld(zkRenderWorld* world) override;
    void BeginLevelLoad() override;
    void EndLevelLoad() override;
    bool RegisterFont(const char* fontPath, registeredFont_t& font) override;
    void SetColor(const float rgba[4]) override;
    void SetColor4(float r, float g, float b, float a) override;
    void DrawStretchPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2,
                        const zkMaterial* material) override;
    void DrawStretchTri(const zkVec2& p1, const zkVec2& p2, const zkVec2& p3, const zkVec2& t1, const zkVec2& t2,
                        const zkVec2& t3, const zkMaterial* material) override;
    float ProjectToScreen(const zkVec3& point, zkVec3& out) override;
    void GetRenderSize(int& width, int& height) const override;
    void EmptyHook26() override {}
    bool IsScopeView() const override { return scopeView; }
    void SetScopeView(bool on) override { scopeView = on; }
    bool IsSpiritWalk() const override { return spiritWalk; }
    void SetSpiritWalk(bool on) override { spiritWalk = on; }
    bool IsShuttleView() const override { return shuttleView; }
    void SetShuttleView(bool on) override { shuttleView = on; }
    bool DefaultTrueQuery() const override { return true; }
    int DefaultZeroQuery() const override { return 0; }
    void SetCameraViewHint() override {}
    void WriteDemoPics() override;
    void DrawDemoPics() override;
    void BeginFrame(int windowWidth, int windowHeight) override;
    void EndFrame(int* frontEndMsec, int* backEndMsec) override;
    void CropRenderSize(int width, int height, bool makePowerOfTwo, bool forceDimensions) override;
    void CaptureRenderToImage(const char* imageName) override;
    void CaptureRenderToFile(const char* fileName, bool fixAlpha) override;
    void UnCrop() override;
    void GetVideoArchitectureFlags(bool& lessThanOptimal, bool& preferNormalCompression) override;
    bool UploadImage(const char* imageName, const uint8_t* data, int width, int height) override;
    zkImage* CreateScratchImage(const char* name, const imageOptions_t* imageOptions, int filter) override;
    zkImage* LoadImage(const char* name) override;
    zkRenderTexture* CreateRenderTexture(zkImage* colour, zkImage* depth, zkImage* colour2,
                                         zkImage* colour3) override;
    void FreeRenderTexture(zkRenderTexture* texture) override;
    void ResizeRenderImage(zkImage* image, int width, int height) override;
    void ResizeRenderTexture(zkRenderTexture* texture, int width, int height) override;
    void SetRenderTexture(zkRenderTexture* texture, intptr_t value) override;
    void CopyRenderTexture(zkRenderTexture* src, zkRenderTexture* dst, bool copyDepth) override;
    void ClearBuffers(bool clearColor, bool clearDepthStencil, float depth, float r, float g, float b) override;
    void Set2DAspectCorrection(bool on) override;
    bool Is2DAspectCorrection() const override { return use2DAspectCorrection; }
    void GetImageSize(zkImage* image, int& width, int& height) const override;
    void DrawVertexList(const zkDrawVert* verts, const int* indexes, int numVerts, int numIndexes,
                        const zkMaterial* material, bool clip) override;
    // Only in the local object, after the interface's slots.
    virtual void PrintImageMemInfo(void* memoryReport);
    virtual void TakeScreenshot(int width, int height, const char* fileName, int blends, void* view);

    // Resets every field (see the field list); the constructor and Shutdown call it.
    void Clear();
    // The full and partial restarts of "vid_restart".
    void VidRestart(bool partial, bool windowed);
    // Makes viewSerial a serial no view or area walk has had yet.
    void AdvanceViewSerial();

    bool capturingScreenshot;
    int frameSerial;
    // The serial of the view being built, which per-view caches compare with.
    int viewSerial;
    // The largest serial handed out: a serial given back to a view being
    // built (zkScopedViewSerial) must not be handed out again.
    int highestViewSerial;
    int vidRestartCount;
    int staticAllocCount;
    float guiShaderTime;
    int tileOffset[2];
    int tileSize[2];
    int backEndPath;
    bool backEndUsesVertexPrograms;
    float backEndLightLimit;
    float ambientLightDir[4];
    float viewSortBias;
    std::vector<zkRenderWorld*> worlds;
    zkRenderWorld* mainWorld;
    renderViewParms_t mainRenderView;
    frameView_t* mainView;
    const zkMaterial* fallbackMaterial;
    zkImage* testImageShown;
    zkCinematic* testVideo;    // plays into testImageShown while set
    float testVideoStart;      // main view time in seconds when the video started
    frameView_t* currentView;
    frameCounters_t frameCounters;
    drawViewCmd_t lockedViewCmd;
    visibleEntity_t identityEntity;
    int stencilOpIncrement, stencilOpDecrement;
    cropRect_t cropStack[MAX_RENDER_CROPS];
    int currentRenderCrop;
    int guiNestingDepth;
    std::vector<zkRenderTexture*> pendingFreeRenderTextures;
    bool use2DAspectCorrection;
    bool scopeView;
    bool spiritWalk;
    bool shuttleView;
    zkRenderTexture* currentRenderTexture;
    uint16_t gammaTable[256];
    zkGuiBatch guiBatch;       // the frame's 2D drawing
    zkGuiBatch demoGuiBatch;   // 2D drawing replayed from a render demo
};

extern zkRenderSystemLocal renderSystemLocal;

// A new view serial for a view or for a walk that must see each area once.
// A view may be built, or definitions placed, while another view is still
// being built (a GUI's 3D window drawn onto one of its surfaces): when this
// ends, that view gets back the serial its definitions and surfaces are
// stamped with. Outside any view the new serial stays.
class zkScopedViewSerial {
public:
    zkScopedViewSerial();
    ~zkScopedViewSerial();
    zkScopedViewSerial(const zkScopedViewSerial&) = delete;
    zkScopedViewSerial& operator=(const zkScopedViewSerial&) = delete;

private:
    const frameView_t* enclosingView;
    int enclosingSerial;
};

// The pixel rectangle of a virtual 640 x 480 rectangle in the current crop.
zkPixelRect R_ViewToCropViewport(float x, float y, float width, float height);
// Queues a copy of the current crop into the image (the capture behind CaptureRenderToImage).
void R_CaptureRenderToImage(zkImage* image);
void R_ChooseBackEndPath();
void R_PrintFrameCounters();
void R_FreePendingRenderTextures();
void R_BuildGammaRamp();
void R_InitOpenGL();
void R_FullVidRestart(bool windowed);
// Registers the renderer's console commands.
void R_InitCommands();

#endif
