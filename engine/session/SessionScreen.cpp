// The session's screen: the layers of one frame, the splash screen, the
// wipe between pictures and the loading screen that keeps moving while a
// map loads.

#include <algorithm>

#include "framework/CVarSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "framework/FileSystem.h"
#include "framework/Game.h"
#include "framework/console/Console.h"
#include "framework/input/UsercmdGen.h"
#include "engine/session/SessionCVars.h"
#include "engine/session/SessionGuiNames.h"
#include "engine/session/SessionLocal.h"
#include "framework/AsyncNetwork.h"
#include "engine/network/ServerBrowser.h"
#include "renderer/RenderSystem.h"
#include "renderer/RenderWorld.h"
#include "renderer/material/Material.h"
#include "sound/SoundSystem.h"
#include "ui/UserInterface.h"


namespace {

// Draws the session's frames and keeps them coming while a map loads. UpdateScreen brackets a
// frame around DrawSessionFrame, which picks one source by the session's state, lays the wipe over
// it and, except on the splash screen, draws the console last. StartWipe captures the current
// picture and sets the tics that DrawFade turns into opacity. During a load the progress methods
// move the bar and ask UpdateScreen for frames themselves; while drawingScreen is set, neither
// path starts another one. Begin, Add and Finish are meant to be called in that order.
constexpr int PROGRESS_REFRESH_MS = 16;
// Share of the remaining gap that the bar closes per second: a refresh after 16 ms closes 16 *
// 0.001 * 20 = 0.32 of it, one after 50 ms or more the whole gap.
constexpr float PROGRESS_RATE = 20.0f;
// Easing by shares comes ever closer to the target without arriving, so a gap smaller than this is
// closed at once.
constexpr float PROGRESS_SNAP = 0.002f;
constexpr int ANGLE_GRAPH_TICS = 60;

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

void zkSessionLocal::UpdateScreen(bool outOfSequence) {
    if (platform->ActiveToolFlags() != 0 && !platform->IsWindowVisible()) {
        return;
    }
    // A print or a progress call from inside the draw asks again: it draws nothing.
    if (drawingScreen) {
        return;
    }
    drawingScreen = true;
    // UpdateLoadingProgress asks for such frames in the middle of a load; the mouse is released
    // for them.
    if (outOfSequence) {
        platform->SetMouseGrab(false);
    }
    renderSystem->BeginFrame(renderSystem->GetScreenWidth(), renderSystem->GetScreenHeight());
    DrawSessionFrame();
    if (cvarSystem->GetBool("com_speeds")) {
        renderSystem->EndFrame(platform->FrontEndTime(), platform->BackEndTime());
    } else {
        renderSystem->EndFrame(nullptr, nullptr);
    }
    drawingScreen = false;
}

// Tints a white material black over the whole virtual screen. The colour stays set, so whoever
// draws a picture next has to choose one.
void zkSessionLocal::DrawBlack() {
    renderSystem->SetColor4(0.0f, 0.0f, 0.0f, 1.0f);
    renderSystem->DrawStretchPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT, 0.0f, 0.0f,
                                 1.0f, 1.0f, declManager->FindMaterial(sessionGui::WHITE_MATERIAL, true));
}

// The game's view with the subtitles over it; true when the game drew.
bool zkSessionLocal::DrawGameView() {
    // The time booked as game drawing includes the subtitles. Callers have made sure that game is
    // not null.
    const int start = platform->Milliseconds();
    const bool drew = game->Draw(LocalViewClient());
    if (subtitleGui != nullptr) {
        subtitleGui->Redraw(FrameMsec());
    }
    platform->AddGameDrawTime(platform->Milliseconds() - start);
    return drew;
}

void zkSessionLocal::DrawActiveMenu() {
    // The message box is itself the active menu while it is open, so the menu it covers has to be
    // redrawn first to stay visible beneath it.
    if (activeMenu == messageBoxGui && coveredMenuGui != nullptr) {
        coveredMenuGui->Redraw(FrameMsec());
    }
    const bool gameViewAllowed = game != nullptr && !com_skipGameDraw.GetBool();
    if (activeMenu == takeNotesGui && gameViewAllowed) {
        DrawGameView();
    }
    // A menu can ask for the game behind it. The chain stops at the first condition that fails, so
    // the game is not asked to draw without a running game or a valid view client, and black takes
    // its place.
    if (activeMenu->GetStateInt(sessionGui::GAME_DRAW) != 0) {
        const bool drew = gameRunning && gameViewAllowed && LocalViewClient() >= 0 && DrawGameView();
        if (!drew) {
            DrawBlack();
        }
    } else if (activeMenu == mainMenuGui || activeMenu == introGui || activeMenu == loadingGui ||
               activeMenu == restartGui || activeMenu == gameOverGui) {
        DrawBlack();
    }
    activeMenu->Redraw(FrameMsec());
}

void zkSessionLocal::DrawSessionFrame() {
    // Prints during start-up ask for frames before the decls and GUIs exist.
    if (!initialized) {
        console->Draw(false);
        return;
    }
    bool splash = false;
    // The order of these tests is the precedence: loading, test GUI, menu, demo, running game, and
    // the splash screen when none applies. A menu open during a load is therefore not drawn,
    // except for the message box.
    if (mapLoading) {
        if (loadingGui != nullptr) {
            loadingGui->Redraw(FrameMsec());
        }
        // The null test is needed: with no active menu and no message box GUI the two pointers
        // would be equal, and the call would go through null.
        if (activeMenu != nullptr && activeMenu == messageBoxGui) {
            messageBoxGui->Redraw(FrameMsec());
        }
    } else if (testGui != nullptr) {
        DrawBlack();
        testGui->Redraw(FrameMsec());
    } else if (activeMenu != nullptr) {
        DrawActiveMenu();
    } else if (demoReader != nullptr) {
        // Until the demo's first view arrives there is only its 2D drawing.
        if (demoView.fov_horizontal > 0.0f && demoView.fov_y > 0.0f) {
            gameRenderWorld->RenderScene(&demoView);
        }
        renderSystem->DrawDemoPics();
    } else if (gameRunning) {
        bool drew = false;
        if (game != nullptr && !com_skipGameDraw.GetBool() && LocalViewClient() >= 0) {
            drew = DrawGameView();
        }
        if (saveNoticeGui != nullptr && FrameMsec() < saveNoticeUntil) {
            saveNoticeGui->Redraw(FrameMsec());
        }
        if (!drew) {
            DrawBlack();
        }
        if (demoWriter != nullptr) {
            renderSystem->WriteDemoPics();
        }
    } else {
        DrawSplashScreen();
        splash = true;
    }
    // Comes after the picture, so that a wipe covers whichever source was drawn, and before the
    // console, which stays on top.
    DrawFade();
    if (com_showAngles.GetBool()) {
        DrawAngleGraph();
    }
    if (!splash) {
        console->Draw(false);
    }
}

void zkSessionLocal::DrawFade() {
    const int now = platform->TicNumber();
    // Testing for an empty interval first also keeps the division below from a zero divisor. A
    // wipe past its end is dropped unless it is held.
    if (fadeStartTic >= fadeEndTic || fadeMaterial == nullptr || (!fadeHold && now >= fadeEndTic)) {
        return;
    }
    // Opacity grows evenly with the tics: for a wipe from tic 100 to 130, tic 115 gives 15 / 30 =
    // 0.5.
    const float alpha =
        static_cast<float>(now - fadeStartTic) / static_cast<float>(fadeEndTic - fadeStartTic);
    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, alpha);
    renderSystem->DrawStretchPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT, 0.0f, 0.0f,
                                 1.0f, 1.0f, fadeMaterial);
}

void zkSessionLocal::DrawAngleGraph() {
    constexpr float GRAPH_TOP = 352.0f;
    constexpr float GRAPH_WIDTH = 192.0f;
    constexpr float GRAPH_HEIGHT = 128.0f;
    renderSystem->SetColor4(0.1f, 0.1f, 0.1f, 1.0f);
    renderSystem->DrawStretchPic(0.0f, GRAPH_TOP, GRAPH_WIDTH, GRAPH_HEIGHT, 0.0f, 0.0f, 1.0f, 1.0f, flatWhite);
    renderSystem->SetColor4(0.9f, 0.9f, 0.9f, 1.0f);
    // One bar per tic, three units apart: frameTic - 60 stands at the left edge, frameTic - 1 at x
    // = 177.
    for (int i = 0; i < ANGLE_GRAPH_TICS; i++) {
        const userCommand_t command = usercmdGen->TicCmd(frameTic - ANGLE_GRAPH_TICS + i);
        // Bits 8 to 14 of the angle give 0 to 127, which fits the graph's height of 128: 0x5A00
        // draws a bar 90 units high. The top bit is dropped, so angles 0x8000 apart look the same.
        const int value = (command.viewAngles[1] >> 8) & 0x7f;
        renderSystem->DrawStretchPic(static_cast<float>(3 * i),
                                     zkRenderSystem::SCREEN_HEIGHT - static_cast<float>(value), 1.0f,
                                     static_cast<float>(value), 0.0f, 0.0f, 1.0f, 1.0f, flatWhite);
    }
}

void zkSessionLocal::DrawSplashScreen() {
    DrawBlack();
    const zkMaterial* picture = nullptr;
    const zkMaterial* firstFound = nullptr;
    for (const char* name : sessionGui::SPLASH_MATERIALS) {
        const zkMaterial* material = declManager->FindMaterial(name, true);
        if (material == nullptr) {
            continue;
        }
        // Remembered in case no material in the list is free of the defaulted state; the first one
        // found is then drawn all the same.
        firstFound = firstFound != nullptr ? firstFound : material;
        if (material->GetState() != DS_DEFAULTED) {
            picture = material;
            break;
        }
    }
    picture = picture != nullptr ? picture : firstFound;
    if (picture == nullptr) {
        return;
    }
    float x = 0.0f;
    float y = 0.0f;
    float w = zkRenderSystem::SCREEN_WIDTH;
    float h = zkRenderSystem::SCREEN_HEIGHT;
    if (cvarSystem->GetBool("ui_aspectCorrection")) {
        int pixelsWide = 0;
        int pixelsHigh = 0;
        renderSystem->GetRenderSize(pixelsWide, pixelsHigh);
        // Without a usable render size the screen size takes its place. If that is not positive
        // either, the picture stays stretched over the full screen and the divisions below are
        // skipped.
        if (pixelsWide <= 0 || pixelsHigh <= 0) {
            pixelsWide = renderSystem->GetScreenWidth();
            pixelsHigh = renderSystem->GetScreenHeight();
        }
        if (pixelsWide > 0 && pixelsHigh > 0) {
            const float pw = static_cast<float>(pixelsWide);
            const float ph = static_cast<float>(pixelsHigh);
            // The largest scale at which the whole picture fits. On 1920 by 1080 pixels, taking a
            // virtual screen of 640 by 480, m is min(3, 2.25) = 2.25 and the picture 1440 pixels
            // wide. In virtual units that is x = 80, w = 480, y = 0, h = 480, with black left and
            // right.
            const float m = std::min(pw / zkRenderSystem::SCREEN_WIDTH, ph / zkRenderSystem::SCREEN_HEIGHT);
            x = (pw - zkRenderSystem::SCREEN_WIDTH * m) / 2.0f * zkRenderSystem::SCREEN_WIDTH / pw;
            y = (ph - zkRenderSystem::SCREEN_HEIGHT * m) / 2.0f * zkRenderSystem::SCREEN_HEIGHT / ph;
            w = zkRenderSystem::SCREEN_WIDTH * m * zkRenderSystem::SCREEN_WIDTH / pw;
            h = zkRenderSystem::SCREEN_HEIGHT * m * zkRenderSystem::SCREEN_HEIGHT / ph;
        }
    }
    // DrawBlack left the colour at black, which would blacken the picture too.
    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
    renderSystem->DrawStretchPic(x, y, w, h, 0.0f, 0.0f, 1.0f, 1.0f, picture);
    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
}

// Closes the console first, because the frame captured below draws it as well. Without a material
// the wipe is cancelled through SetNoFade and nothing is captured. With hold set, DrawFade goes on
// drawing past the end tic.
void zkSessionLocal::StartWipe(const char* materialName, bool hold) {
    console->Close();
    fadeMaterial = nullptr;
    if (materialName != nullptr && materialName[0] != '\0') {
        fadeMaterial = declManager->FindMaterial(materialName, false);
        if (fadeMaterial == nullptr) {
            const char* remapped = nullptr;
            if (zkStr::Compare(materialName, sessionGui::WIPE_FADE) == 0) {
                remapped = "wipeMaterial";
            } else if (zkStr::Compare(materialName, sessionGui::WIPE_FADE_BLEND) == 0) {
                remapped = "wipe2Material";
            }
            if (remapped != nullptr) {
                fadeMaterial = declManager->FindMaterial(remapped, false);
                if (fadeMaterial != nullptr) {
                    common->DeveloperPrintf("Session: remapped wipe material '%s' to '%s'\n", materialName, remapped);
                }
            }
        }
    }
    if (fadeMaterial == nullptr) {
        common->Warning("zkSessionLocal::StartWipe: could not find wipe material '%s'",
                        materialName != nullptr ? materialName : "<null>");
        SetNoFade();
        return;
    }
    renderSystem->CropRenderSize(static_cast<int>(zkRenderSystem::SCREEN_WIDTH),
                                 static_cast<int>(zkRenderSystem::SCREEN_HEIGHT), true, false);
    DrawSessionFrame();
    renderSystem->CaptureRenderToImage("_scratch");
    renderSystem->UnCrop();
    // Read after the capture, so that the time the capture took is not taken from the wipe.
    fadeStartTic = platform->TicNumber();
    fadeHold = hold;
    // A wipe time of zero makes both tics equal, which DrawFade treats as no wipe, held or not.
    fadeEndTic = static_cast<int>(com_wipeSeconds.GetFloat() * USERCMD_HZ + static_cast<float>(fadeStartTic));
}

// ---------------------------------------------------------------- loading progress

void zkSessionLocal::BeginLoadingProgress(int total) {
    // Cleared before the test, so that a call that cannot start leaves no earlier count running.
    progressActive = false;
    progressTotal = 0;
    progressDone = 0;
    if (total > 0 && mapLoading && loadingGui != nullptr) {
        progressActive = true;
        progressTotal = total;
        // The steps are spread over what the bar has left from here: starting at 0.2, half of them
        // lead to 0.2 + 0.8 * 0.5 = 0.6.
        progressBase = Clamp01(loadingGui->GetStateFloat(sessionGui::MAP_LOADING));
    }
}

void zkSessionLocal::AddLoadingProgress(int count) {
    if (!progressActive || count <= 0) {
        return;
    }
    // Surplus counts stop at the total, so more steps than announced cannot push the bar past its
    // end.
    progressDone = std::min(progressTotal, progressDone + count);
    UpdateLoadingProgress();
}

void zkSessionLocal::FinishLoadingProgress() {
    if (!progressActive) {
        return;
    }
    progressDone = progressTotal;
    // Has to run before the fields are cleared, since it computes the target from them.
    UpdateLoadingProgress();
    progressActive = false;
    progressTotal = 0;
    progressDone = 0;
}

void zkSessionLocal::UpdateLoadingProgress() {
    if (!mapLoading || drawingScreen) {
        return;
    }
    const int now = platform->EventMilliseconds();
    // The first refresh counts as one refresh interval, not as the time
    // since the clock started.
    int dt = PROGRESS_REFRESH_MS;
    if (lastProgressUpdate != 0) {
        dt = now - lastProgressUpdate;
        // Two limits apply: a refresh interval since the last update, and the pause that the cost
        // of the last frame imposed.
        if (dt < PROGRESS_REFRESH_MS || now < nextProgressRedraw) {
            return;
        }
    }
    lastProgressUpdate = now;
    // Clients of a server that loads a map are kept fed meanwhile, and a
    // client that loads one tells its server it is still there.
    asyncNetwork->ServerPacifierUpdate();
    serverBrowser->KeepAliveWhileLoading();
    if (loadingGui != nullptr) {
        float shown = Clamp01(loadingGui->GetStateFloat(sessionGui::MAP_LOADING));
        float target = shown;
        const bool byteTarget = expectedLoadBytes > 0;
        if (byteTarget) {
            const int readCount = std::max(0, fileSystem->GetReadCount());
            target = Clamp01(static_cast<float>(readCount) / static_cast<float>(expectedLoadBytes));
        }
        if (progressActive && progressTotal > 0) {
            const float total = static_cast<float>(progressTotal);
            const float step = progressBase + (1.0f - progressBase) * Clamp01(static_cast<float>(progressDone) / total);
            const float next =
                progressBase +
                (1.0f - progressBase) * Clamp01(static_cast<float>(std::min(progressTotal, progressDone + 1)) / total);
            // While the bytes read are level with the steps or ahead of them, they may carry the
            // bar as far as the next step, not beyond. With base 0.2 and 5 of 10 steps done, step
            // is 0.6 and next 0.68: a byte share of 0.9 gives 0.68, one of 0.65 stays 0.65, and
            // one of 0.5 gives way to 0.6.
            target = byteTarget && step <= target ? std::min(next, target) : step;
        }
        // Keeps the bar from running backwards when the new estimate is lower than what is already
        // shown.
        target = std::max(target, shown);
        // With 0.2 shown, a target of 0.6 and 16 ms passed, the bar moves to 0.2 + 0.4 * 0.32 =
        // 0.328.
        shown += (target - shown) * Clamp01(static_cast<float>(dt) * 0.001f * PROGRESS_RATE);
        if (target - shown < PROGRESS_SNAP) {
            shown = target;
        }
        loadingGui->SetStateFloat(sessionGui::MAP_LOADING, shown);
        loadingGui->StateChanged(FrameMsec(), false);
    }
    // The load holds up the caller, so sound, window events and the picture are served from here.
    // The sound world is selected before the sound system's frame runs.
    SelectActiveSoundWorld();
    soundSystem->Frame();
    platform->PumpEvents();
    UpdateScreen(true);
    const int finished = platform->EventMilliseconds();
    // Waits at least as long as this refresh took, so that refreshing uses no more than about half
    // of the loading time: begun at 1000 and finished at 1040, the next may start at 1080.
    nextProgressRedraw = finished + std::max(PROGRESS_REFRESH_MS, finished - now);
}
