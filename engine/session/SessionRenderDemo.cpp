// Render demos and frame capture: recording what the render and sound worlds
// are told, playing it back (also timed), recompressing demo files, and
// writing one numbered image per 1/30 s of game time with a parameter file
// for a RoQ encoder.
//
// Playing back, a render token is followed by one render record (the render
// world's own layout). The view record becomes the view drawn, a world-load
// record loads the named map into the render world, and the 2D batch that
// closes every recorded frame counts one shown frame and ends the step once
// the step's frames are read. Entity, light and portal records are read past:
// the render world has no way yet to take them from a demo.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "baselib/file/File.h"
#include "framework/CVarSystem.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "framework/console/Console.h"
#include "framework/files/DemoFile.h"
#include "framework/input/UsercmdGen.h"
#include "engine/session/SessionCVars.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"
#include "renderer/RenderWorld.h"
#include "renderer/world/RenderDemoCommands.h"
#include "renderer/world/RenderDemoReader.h"
#include "sound/SoundSystem.h"
#include "sound/SoundWorld.h"
#include "ui/UserInterface.h"

namespace {

// Demo stream tokens the session reads and writes itself; the render and
// sound tokens belong to their worlds.
constexpr int DEMO_TOKEN_END = 0;
constexpr int DEMO_TOKEN_SOUND = 2;
constexpr int DEMO_TOKEN_VERSION = 3;
constexpr int RENDER_DEMO_VERSION = 1;
// The save-game version the GUI restore code sees while a demo plays, before
// and after the demo names its own format.
constexpr int DEMO_START_SAVE_VERSION = 16;
constexpr int DEMO_SAVE_VERSION = 114;
// At most this many recorded frames are dropped to catch up with the clock.
constexpr int MAX_DEMO_SKIP = 4;
constexpr int COMPRESS_BLOCK_BYTES = 65535;
constexpr float CAPTURE_IMAGES_PER_SECOND = 30.0f;
constexpr const char* DEMO_STATE = "demo";
constexpr const char* LOADING_DEMO_TEXT = "#str_02087";
constexpr const char* PRELOADING_DEMO_TEXT = "#str_04852";
constexpr const char* CAPTURE_IMAGE_FORMAT = "demos/%s/%s_%05i.tga";

// The name with ".demo" unless it names an extension already.
zkStr WithDemoExtension(const char* name) {
    zkStr path = name;
    if (zkStr::FindChar(path.c_str(), '.', 0) < 0) {
        path += ".demo";
    }
    return path;
}

zkStr CaptureImageName(const zkStr& captureName, int image) {
    return SessionFormat(CAPTURE_IMAGE_FORMAT, captureName.c_str(), captureName.c_str(), image);
}

}  // namespace

// ---------------------------------------------------------------- recording

void zkSessionLocal::StartRecordingRenderDemo(const char* path) {
    if (demoWriter != nullptr) {
        StopRecordingRenderDemo();
        return;
    }
    if (path == nullptr || path[0] == '\0') {
        common->Printf("zkSessionLocal::StartRecordingRenderDemo: no name specified\n");
        return;
    }
    console->Close();
    auto* demo = new zkDemoFile;
    if (!demo->OpenForWriting(path)) {
        common->Printf("error opening %s\n", path);
        delete demo;
        return;
    }
    demoWriter = demo;
    common->Printf("recording to %s\n", demo->GetName());
    demo->WriteInt(DEMO_TOKEN_VERSION);
    demo->WriteInt(RENDER_DEMO_VERSION);
    gameSoundWorld->StartWritingDemo(demo);
    gameRenderWorld->StartWritingDemo(demo);
}

void zkSessionLocal::StopRecordingRenderDemo() {
    if (demoWriter == nullptr) {
        common->Printf("zkSessionLocal::StopRecordingRenderDemo: not recording\n");
        return;
    }
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->StopWritingDemo();
    }
    if (gameRenderWorld != nullptr) {
        gameRenderWorld->EmptyHook60();
        // The render world keeps the file it was given; hand it none, so
        // that later scenes do not write into the file deleted below.
        gameRenderWorld->StartWritingDemo(nullptr);
    }
    const zkStr name = demoWriter->GetName();
    demoWriter->Close();
    common->Printf("stopped recording %s.\n", name.c_str());
    delete demoWriter;
    demoWriter = nullptr;
}

// ---------------------------------------------------------------- playback

void zkSessionLocal::StartPlayingRenderDemo(zkStr name) {
    if (name.Length() == 0) {
        common->Printf("zkSessionLocal::StartPlayingRenderDemo: no name specified\n");
        return;
    }
    for (zkSoundWorld* world : {gameSoundWorld, uiSoundWorld}) {
        if (world != nullptr) {
            world->StopAllSounds();
            world->PlayShaderDirectly("", 0);
        }
    }
    Stop();
    console->Close();
    loadingGui = FindFallbackLoadingGui();
    if (loadingGui != nullptr) {
        loadingGui->SetStateString(DEMO_STATE, LangText(LOADING_DEMO_TEXT));
    }
    const zkStr path = WithDemoExtension(name.c_str());
    auto* demo = new zkDemoFile;
    if (!demo->OpenForReading(path.c_str())) {
        common->Printf("couldn't open %s\n", path.c_str());
        delete demo;
        Stop();
        StartMenu(false);
        soundSystem->SetMute(false);
        return;
    }
    demoReader = demo;
    demoView = {};
    mapLoading = true;
    UpdateScreen(true);
    mapLoading = false;
    if (loadingGui != nullptr) {
        loadingGui->SetStateString(DEMO_STATE, "");
    }
    demoFormatVersion = RENDER_DEMO_VERSION;
    saveVersion = DEMO_START_SAVE_VERSION;
    demoFramesShown = 0;
    PlayRenderDemoStep(true);
    demoFramesShown = 1;
    demoTic = -1;
    demoTimingStart = platform->Milliseconds();
}

bool zkSessionLocal::PlayRenderDemoStep(bool singleFrameOnly) {
    if (demoReader == nullptr) {
        return false;
    }
    if (demoTic == -1) {
        demoTic = frameTic - 1;
    }
    int skip = 0;
    if (!capturingFrames && demoTiming == DEMO_TIMING_OFF && !singleFrameOnly) {
        skip = std::min((frameTic - demoTic) / 2 - 1, MAX_DEMO_SKIP);
        demoTic = frameTic - frameTic % 2;
    } else {
        demoTic = frameTic;
    }
    bool more = true;
    if (skip >= 0) {
        // The step shows skip + 1 recorded frames: the last one stays on screen.
        int framesLeft = skip + 1;
        while (framesLeft > 0 && demoReader != nullptr) {
            int token = DEMO_TOKEN_END;
            demoReader->ReadInt(token);
            if (token == DEMO_TOKEN_END) {
                more = false;
                if (demoFramesShown != 1) {
                    // A single-frame demo (a demo shot) stays on screen.
                    Stop();
                    StartMenu(false);
                }
                break;
            }
            if (token == DEMO_RENDER_TOKEN) {
                ApplyRenderDemoRecord(framesLeft);
            } else if (token == DEMO_TOKEN_SOUND) {
                gameSoundWorld->ProcessDemoCommand(demoReader);
            } else if (token == DEMO_TOKEN_VERSION) {
                demoReader->ReadInt(demoFormatVersion);
                common->Printf("reading a v%d render demo\n", demoFormatVersion);
                saveVersion = DEMO_SAVE_VERSION;
            } else {
                RaiseLoadError(SessionFormat("Bad render demo token in %s", demoReader->Path()).c_str());
            }
            // Past the last record the demo simply ends; a record that ends
            // early shows the file was cut short.
            if (demoReader != nullptr && demoReader->ReadCutShort()) {
                RaiseLoadError(
                    SessionFormat("render demo %s is damaged: it ends inside a record", demoReader->Path())
                        .c_str());
            }
        }
    }
    if (com_showDemo.GetBool()) {
        common->Printf("frame:%i DemoTic:%i latched:%i skip:%i\n", demoFramesShown, demoTic, frameTic, skip);
    }
    return more;
}

void zkSessionLocal::ApplyRenderDemoRecord(int& framesLeft) {
    renderDemoRecord_t record;
    if (!R_ReadRenderDemoRecord(demoReader, record)) {
        RaiseLoadError(SessionFormat("Bad render demo token in %s", demoReader->Path()).c_str());
    }
    switch (record.command) {
        case DC_RENDERVIEW:
            demoView = record.view;
            break;
        case DC_WORLD_LOAD:
            if (gameRenderWorld != nullptr) {
                gameRenderWorld->InitFromMap(record.mapName.c_str());
            }
            break;
        case DC_GUI_BATCH:
            ApplyToRenderWorld(record);
            demoFramesShown++;
            framesLeft--;
            break;
        case DC_UPDATE_ENTITYDEF:
        case DC_DELETE_ENTITYDEF:
        case DC_UPDATE_LIGHTDEF:
        case DC_DELETE_LIGHTDEF:
        case DC_PORTAL_BLOCK_BITS:
            ApplyToRenderWorld(record);
            break;
        default:
            break;
    }
}

// The world redraws the recorded definitions, portal states and 2D batch.
void zkSessionLocal::ApplyToRenderWorld(const renderDemoRecord_t& record) {
    R_ApplyRenderDemoRecord(gameRenderWorld, record);
}

void zkSessionLocal::EndRenderDemoPlayback() {
    if (demoReader == nullptr) {
        demoTiming = DEMO_TIMING_OFF;
        return;
    }
    const int now = platform->Milliseconds();
    FinishFrameCapture();
    const zkStr name = demoReader->GetName();
    demoReader->Close();
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->StopAllSounds();
    }
    MakeSoundWorldAudible(uiSoundWorld);
    common->Printf("stopped playing %s.\n", name.c_str());
    delete demoReader;
    demoReader = nullptr;

    if (demoTiming != DEMO_TIMING_OFF) {
        const float seconds = static_cast<float>(now - demoTimingStart) * 0.001f;
        const zkStr result = SessionFormat("%i frames rendered in %3.1f seconds = %3.1f fps\n", demoFramesShown,
                                           seconds, static_cast<float>(demoFramesShown) / seconds);
        common->Printf("%s", result.c_str());
        if (demoTiming == DEMO_TIMING_QUIT) {
            cmdSystem->BufferCommandText(CMD_EXEC_APPEND, "quit\n");
        } else {
            soundSystem->SetMute(true);
            MessageBox(MSGBOX_OK, result.c_str(), "Time Demo Results", true, nullptr, nullptr, false);
            soundSystem->SetMute(false);
        }
    }
    demoTiming = DEMO_TIMING_OFF;
}

void zkSessionLocal::StartTimedDemo(const char* name, bool twice) {
    soundSystem->SetMute(true);
    StartPlayingRenderDemo(name);
    if (twice && demoReader == nullptr) {
        return;
    }
    if (twice && loadingGui != nullptr) {
        // A first pass loads every resource the demo uses, so the timed pass
        // measures drawing only. It ends at the demo's end even when the demo
        // is a single frame, which stays open on screen.
        loadingGui->SetStateString(DEMO_STATE, LangText(PRELOADING_DEMO_TEXT));
        loadingGui->StateChanged(FrameMsec(), false);
        bool more = true;
        while (demoReader != nullptr && more) {
            mapLoading = true;
            UpdateScreen(true);
            mapLoading = false;
            more = PlayRenderDemoStep(true);
        }
        loadingGui->SetStateString(DEMO_STATE, "");
        StartPlayingRenderDemo(name);
    }
    if (demoReader != nullptr) {
        demoTiming = DEMO_TIMING_ON;
    }
}

// ---------------------------------------------------------------- compression

void zkSessionLocal::CompressRenderDemo(const char* scheme, const char* name) {
    const zkStr source = WithDemoExtension((zkStr("demos/") + name).c_str());
    zkStr target = source;
    target.RemoveExtension();
    target += "_compressed.demo";

    const int oldCompression = com_compressDemos.GetInteger();
    const bool oldPreload = com_preloadDemos.GetBool();
    com_preloadDemos.SetBool(false);
    com_compressDemos.SetInteger(atoi(scheme));

    zkDemoFile reader;
    zkDemoFile writer;
    if (!reader.OpenForReading(source.c_str())) {
        common->Printf("Could not open %s for reading\n", source.c_str());
    } else if (!writer.OpenForWriting(target.c_str())) {
        common->Printf("Could not open %s for writing\n", target.c_str());
        reader.Close();
    } else {
        common->SetScreenUpdateOnPrint(true);
        common->Printf("Compressing %s to %s...\n", source.c_str(), target.c_str());
        std::vector<char> block(COMPRESS_BLOCK_BYTES);
        int read = 0;
        while ((read = reader.Read(block.data(), COMPRESS_BLOCK_BYTES)) > 0) {
            writer.Write(block.data(), read);
            common->Printf(".");
        }
        reader.Close();
        writer.Close();
        common->Printf("Done\n");
        common->SetScreenUpdateOnPrint(false);
    }
    com_compressDemos.SetInteger(oldCompression);
    com_preloadDemos.SetBool(oldPreload);
}

// ---------------------------------------------------------------- frame capture

void zkSessionLocal::StartFrameCapture(const char* name) {
    zkStr base = name;
    base.RemovePath();
    base.RemoveExtension();
    captureName = base;
    capturingFrames = true;
    captureClock = 0.0f;
    captureFrame = 0;
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->EmptyHook20();
    }
}

void zkSessionLocal::CaptureFrameStep() {
    zkStr name = CaptureImageName(captureName, captureFrame);
    // A game frame runs com_aviDemoTics tics of 16 ms; the images are 1/30 s apart.
    captureClock += CAPTURE_IMAGES_PER_SECOND / (USERCMD_HZ / static_cast<float>(com_aviDemoTics.GetInteger()));
    if (captureFrame + 1 != static_cast<int>(captureClock)) {
        // Slots the clock jumped over get the current picture too.
        const int missing = static_cast<int>(captureClock - static_cast<float>(captureFrame));
        for (int i = 0; i < missing; i++) {
            WriteCaptureImage(name);
            captureFrame++;
            name = CaptureImageName(captureName, captureFrame);
        }
    }
    captureFrame = static_cast<int>(captureClock);
    console->ClearNotifyLines();
    WriteCaptureImage(name);
}

void zkSessionLocal::WriteCaptureImage(const zkStr& name) {
    platform->TakeScreenshot(com_aviDemoWidth.GetInteger(), com_aviDemoHeight.GetInteger(), name.c_str(),
                             com_aviDemoSamples.GetInteger());
}

void zkSessionLocal::FinishFrameCapture() {
    if (!capturingFrames) {
        return;
    }
    if (gameSoundWorld != nullptr) {
        gameSoundWorld->EmptyHook21();
    }
    WriteRoqParameters();
    common->Printf("captured %i frames for %s.\n", static_cast<int>(captureClock), captureName.c_str());
    capturingFrames = false;
}

void zkSessionLocal::WriteRoqParameters() {
    const zkStr path = SessionFormat("demos/%s/%s.roqParam", captureName.c_str(), captureName.c_str());
    zkFile* file = fileSystem->OpenFileWrite(path.c_str(), "fs_savepath");
    if (file == nullptr) {
        common->Printf("Couldn't open %s for writing\n", path.c_str());
        return;
    }
    const char* base = captureName.c_str();
    file->Printf("INPUT_DIR demos/%s\n", base);
    file->Printf("FILENAME demos/%s/%s.RoQ\n", base, base);
    file->Printf("\nINPUT\n");
    file->Printf("%s_*.tga [00000-%05i]\n", base, static_cast<int>(captureClock - 1.0f));
    file->Printf("END_INPUT\n");
    fileSystem->CloseFile(file);
}
