/*
 * Answers the session's questions about time, input, window and tools by forwarding them to the
 * engine's global services. The class has no fields: the frame and draw times it adds up live in
 * outside counters, so callers share one set of totals. Only the input flush does work of its own,
 * sorting the event queue before resetting it.
 */
#include "engine/session/SessionPlatform.h"

#include <malloc.h>

#include <vector>

#include "baselib/memory/Heap.h"
#include "framework/CommonLocal.h"
#include "framework/common/AsyncTic.h"
#include "framework/events/EventLoop.h"
#include "sys/events/EventQueue.h"
#include "renderer/RenderSystemLocal.h"
#include "sys/info/SystemInfo.h"
#include "sys/sdl/GLimp.h"
#include "sys/sdl/InputEvents.h"
#include "sys/threads/Threads.h"

namespace {

class zkEngineSessionPlatform : public zkSessionPlatform {
public:
    int TicNumber() override { return com_ticNumber; }
    void WaitForTic() override { Sys_SleepMs(1); }
    int Milliseconds() override { return Sys_Milliseconds(); }
    int EventMilliseconds() override { return eventLoop->Milliseconds(); }
    void PumpEvents() override { Sys_PumpEvents(); }
    // Drops the input queued meanwhile; lines typed at the terminal (and a quit
    // signal, which arrives as one) are commands and stay queued.
    void FlushEventQueue() override {
        // Pumped first, so that input still waiting in the system is queued and dropped too.
        Sys_PumpEvents();
        std::vector<zkSysEvent> lines;
        for (zkSysEvent event = Sys_NextEvent(); event.type != SE_NONE; event = Sys_NextEvent()) {
            if (event.type == SE_CONSOLE) {
                // The copy keeps the data pointer, so only dropped events are freed; the text goes
                // back into the queue below.
                lines.push_back(event);
            } else {
                Mem_Free(event.data);
            }
        }
        // The reset must come before the kept lines are queued again, or it would discard them.
        Sys_ResetEventQueue();
        for (const zkSysEvent& line : lines) {
            Sys_QueEvent(0, SE_CONSOLE, line.value, line.value2, line.dataLength, line.data);
        }
        Sys_ResetInputQueues();
    }
    void SetMouseGrab(bool grab) override { Sys_SetMouseGrab(grab); }
    bool IsWindowActive() override { return Sys_InputState().activeApp; }
    bool IsWindowVisible() override { return GLimp_VideoStarted(); }
    bool IsToolActive() override { return commonLocal.IsToolActive(); }
    // Flags count only while a tool is active.
    int ActiveToolFlags() override { return commonLocal.IsToolActive() ? commonLocal.toolFlags : 0; }
    int FreeDiskMegabytes(const char* osPath) override { return Sys_DriveFreeSpaceMB(osPath); }
    void TrimWorkingSet() override { malloc_trim(0); }
    void AddGameFrameTime(int msec) override { gameFrameMs += msec; }
    void AddGameDrawTime(int msec) override { gameDrawMs += msec; }
    int* FrontEndTime() override { return &frontEndMs; }
    int* BackEndTime() override { return &backEndMs; }
    void TakeScreenshot(int width, int height, const char* fileName, int blends) override {
        renderSystemLocal.TakeScreenshot(width, height, fileName, blends, nullptr);
    }
    void SleepMs(int msec) override { Sys_SleepMs(msec); }
};

}  // namespace

zkSessionPlatform& EngineSessionPlatform() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static zkEngineSessionPlatform platform;
    return platform;
}
