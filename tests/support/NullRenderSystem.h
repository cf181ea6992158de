/*
 * Gives every render system call a fixed neutral answer, so a derived class replaces just the
 * calls its test watches. Queries report zero, false or null, except DefaultTrueQuery and
 * Is2DAspectCorrection, which report true. No state is kept, so a setter has no effect on the
 * matching getter: after SetScopeView(true), IsScopeView still reports false.
 * zkRecordingRenderSystem builds on this class and replaces the size, colour, font and vertex list
 * calls.
 */
#ifndef TESTS_SUPPORT_NULLRENDERSYSTEM_H
#define TESTS_SUPPORT_NULLRENDERSYSTEM_H

// A render system whose every operation does nothing, for tests that record
// the few calls they care about by overriding them.

#include "renderer/RenderSystem.h"

class zkNullRenderSystem : public zkRenderSystem {
public:
    void EmptyHook1() override {}
    void Init() override {}
    void Shutdown() override {}
    void InitOpenGL() override {}
    void ShutdownOpenGL() override {}
    bool IsOpenGLRunning() const override { return false; }
    bool IsFullScreen() const override { return false; }
    int GetScreenWidth() const override { return 0; }
    int GetScreenHeight() const override { return 0; }
    int GetVidRestartCount() const override { return 0; }
    // A test whose code draws into a world needs an override that returns a real one, as
    // WorldRecordingRenderSystem does.
    zkRenderWorld* CreateRenderWorld() override { return nullptr; }
    void FreeRenderWorld(zkRenderWorld*) override {}
    void BeginLevelLoad() override {}
    void EndLevelLoad() override {}
    // The font argument is left as the caller passed it; the false result says that no font was
    // filled in.
    bool RegisterFont(const char*, registeredFont_t&) override { return false; }
    void SetColor(const float*) override {}
    void SetColor4(float, float, float, float) override {}
    void DrawStretchPic(float, float, float, float, float, float, float, float, const zkMaterial*) override {}
    void DrawStretchTri(const zkVec2&, const zkVec2&, const zkVec2&, const zkVec2&, const zkVec2&, const zkVec2&,
                        const zkMaterial*) override {}
    // The output point is not written, so after this call it still holds what the caller put
    // there.
    float ProjectToScreen(const zkVec3&, zkVec3&) override { return 0.0f; }
    // Both outputs are written, so the caller reads defined values, but code that divides by the
    // size needs an override with a nonzero one.
    void GetRenderSize(int& width, int& height) const override { width = height = 0; }
    void EmptyHook26() override {}
    bool IsScopeView() const override { return false; }
    void SetScopeView(bool) override {}
    bool IsSpiritWalk() const override { return false; }
    void SetSpiritWalk(bool) override {}
    bool IsShuttleView() const override { return false; }
    void SetShuttleView(bool) override {}
    bool DefaultTrueQuery() const override { return true; }
    int DefaultZeroQuery() const override { return 0; }
    void SetCameraViewHint() override {}
    void WriteDemoPics() override {}
    void DrawDemoPics() override {}
    void BeginFrame(int, int) override {}
    void EndFrame(int*, int*) override {}
    void CropRenderSize(int, int, bool, bool) override {}
    void CaptureRenderToImage(const char*) override {}
    void CaptureRenderToFile(const char*, bool) override {}
    void UnCrop() override {}
    void GetVideoArchitectureFlags(bool& a, bool& b) override { a = b = false; }
    bool UploadImage(const char*, const uint8_t*, int, int) override { return false; }
    zkImage* CreateScratchImage(const char*, const imageOptions_t*, int) override { return nullptr; }
    zkImage* LoadImage(const char*) override { return nullptr; }
    zkRenderTexture* CreateRenderTexture(zkImage*, zkImage*, zkImage*, zkImage*) override { return nullptr; }
    void FreeRenderTexture(zkRenderTexture*) override {}
    void ResizeRenderImage(zkImage*, int, int) override {}
    void ResizeRenderTexture(zkRenderTexture*, int, int) override {}
    void SetRenderTexture(zkRenderTexture*, intptr_t) override {}
    void CopyRenderTexture(zkRenderTexture*, zkRenderTexture*, bool) override {}
    void ClearBuffers(bool, bool, float, float, float, float) override {}
    void Set2DAspectCorrection(bool) override {}
    // Stays true even after Set2DAspectCorrection(false); a test that depends on the switch has to
    // override both methods.
    bool Is2DAspectCorrection() const override { return true; }
    void GetImageSize(zkImage*, int& width, int& height) const override { width = height = 0; }
    void DrawVertexList(const zkDrawVert*, const int*, int, int, const zkMaterial*, bool) override {}
};

#endif
