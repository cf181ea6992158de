// The main thread's frame and the async thread's tic.

#include <cstring>

#include "baselib/core/Exception.h"
#include "baselib/simd/SIMD.h"
#include "framework/CommonLocal.h"
#include "framework/common/AsyncTic.h"
#include "framework/common/CommonCVars.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "sys/events/EventQueue.h"

std::atomic<int> com_ticNumber = 0;
int ticClockMs = 0;
int lastTicMs = 0;
int frameCount = 0;
int lastFrameMs = 0;
int gameFrameMs = 0;
int gameDrawMs = 0;
int frontEndMs = 0;
int backEndMs = 0;
asyncTicRecord asyncTicStats[MAX_ASYNC_STATS] = {};

namespace {

constexpr int ASYNC_STATS_MASK = MAX_ASYNC_STATS - 1;

}  // namespace

int AsyncTicLength(float scale) {
    if (scale == 1.0f) {
        return USERCMD_MSEC;
    }
    const int length = static_cast<int>(static_cast<float>(USERCMD_MSEC) / scale);
    return length < 1 ? 1 : length;
}

void zkCommonLocal::Frame() {
    try {
        Sys_PumpEvents();

        if (initialized && (cvarSystem->GetModifiedFlags() & CVAR_ARCHIVE) != 0) {
            cvarSystem->ClearModifiedFlags(CVAR_ARCHIVE);
            // The write must print nothing.
            const bool developerWas = developer.GetBool();
            developer.SetBool(false);
            WriteConfigToFile(USER_CONFIG);
            developer.SetBool(developerWas);
        }

        if (com_forceGenericSIMD.IsModified()) {
            zkSIMD::InitProcessor(SIMD_MODULE_NAME, com_forceGenericSIMD.GetBool());
            com_forceGenericSIMD.ClearModified();
        }

        // The command line's commands are the first the frame runs, before
        // any typed line is taken, so that a failure reported among them is
        // told from one a console's command reports. An error among them
        // leaves the rest to the next frame, still as the command line's; a
        // "wait" among them leaves the rest to run as a console's would.
        cmdSystem->ExecuteBufferedCommands();
        commandLineRunning = false;
        eventLoop->DrainEventsAfterCommands(true);
        ticClockMs = com_ticNumber * USERCMD_MSEC;
        asyncNetwork->RunFrame();

        if (asyncNetwork->IsServerActive() || asyncNetwork->IsClientActive()) {
            if (cvarSystem->GetInteger("net_serverDedicated") != 1) {
                soundSystem->Frame();
                session->RunMenuEvents();
                session->UpdateScreen(false);
            }
        } else {
            session->Frame();
            session->UpdateScreen(false);
        }

        if (com_speeds.GetBool()) {
            const int now = CommonPlatform().Milliseconds();
            Printf("frame:%i all:%3i gfr:%3i rf:%3i bk:%3i\n", frameCount, now - lastFrameMs, gameFrameMs, frontEndMs,
                   backEndMs);
            lastFrameMs = now;
            gameFrameMs = 0;
            gameDrawMs = 0;
        }
    } catch (const zkException& error) {
        // The error path has stopped the session and printed its banner;
        // this frame ends here and is not counted.
        ShowErrorInMainMenu(error.error);
        return;
    }
    frameCount++;
    zkLib::baseFrameNumber = frameCount;
}

// A player with a window sees the error where the game was: the main menu
// with the error in a box. A failed load has put both up already.
void zkCommonLocal::ShowErrorInMainMenu(const char* message) {
    if (session == nullptr || !hooks->IsRendererRunning() || session->IsMenuActive()) {
        return;
    }
    session->StartMenu(false);
    session->MessageBox(MSGBOX_OK, message, ERROR_BOX_TITLE);
}

void zkCommonLocal::ModalFrame(bool execCommands, bool runNetwork) {
    Sys_PumpEvents();
    eventLoop->DrainEvents(execCommands);
    ticClockMs = com_ticNumber * USERCMD_MSEC;
    if (runNetwork) {
        asyncNetwork->RunFrame();
    }
    session->Frame();
    session->UpdateScreen(false);
}

void zkCommonLocal::AsyncUpdate() {
    if (shuttingDown) {
        return;
    }
    const int now = CommonPlatform().Milliseconds();
    if (lastTicMs == 0) {
        lastTicMs = now - USERCMD_MSEC;
    }
    if (!com_preciseTic.GetBool()) {
        RunAsyncTic();
        return;
    }
    const float scale = timescale.GetFloat();
    const int ticLength = AsyncTicLength(scale);
    if (scale == 1.0f && lastTicMs + MAX_ASYNC_CATCHUP_MS < now) {
        lastTicMs = now - MAX_ASYNC_CATCHUP_MS;
    }
    while (lastTicMs + ticLength <= now) {
        RunAsyncTic();
        lastTicMs += ticLength;
    }
}

void zkCommonLocal::RunAsyncTic() {
    zkCriticalSectionScope lock(0);
    const int tic = com_ticNumber;
    asyncTicRecord& record = asyncTicStats[tic & ASYNC_STATS_MASK];
    std::memset(&record, 0, sizeof(record));
    record.startMs = CommonPlatform().Milliseconds();
    record.sinceLastMs = record.startMs - asyncTicStats[(tic - 1) & ASYNC_STATS_MASK].startMs;
    if (usercmdGen != nullptr && com_asyncInput.GetBool()) {
        usercmdGen->SampleAsyncInput();
    }
    com_ticNumber = tic + 1;
    record.durationMs = CommonPlatform().Milliseconds() - record.startMs;
}
