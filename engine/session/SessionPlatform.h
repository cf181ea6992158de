#ifndef ENGINE_SESSION_SESSIONPLATFORM_H
#define ENGINE_SESSION_SESSIONPLATFORM_H

// What the session asks of the clock, the platform layer and the common
// object. The engine's answers come from the platform; tests hand the
// session their own clock and window so that nothing sleeps.

class zkSessionPlatform {
public:
    virtual ~zkSessionPlatform() = default;

    // com_ticNumber, advanced by the async tic thread.
    virtual int TicNumber() = 0;
    // Blocks about a millisecond while the session waits for the next tic.
    virtual void WaitForTic() = 0;
    // The wall clock in milliseconds.
    virtual int Milliseconds() = 0;
    // The event loop's clock in milliseconds.
    virtual int EventMilliseconds() = 0;
    virtual void PumpEvents() = 0;
    // Drops the input queued so far (after a load).
    virtual void FlushEventQueue() = 0;
    virtual void SetMouseGrab(bool grab) = 0;
    // The main window is the active foreground window.
    virtual bool IsWindowActive() = 0;
    // The main window is shown (tools may hide it).
    virtual bool IsWindowVisible() = 0;
    // A tool runs beside the game (whatever its flags).
    virtual bool IsToolActive() = 0;
    // The common object's active tool flags (level editor 2, GUI editor 4); 0 with no tool.
    virtual int ActiveToolFlags() = 0;
    // Free megabytes on the drive of the folder; a failed query answers 26.
    virtual int FreeDiskMegabytes(const char* osPath) = 0;
    // Gives unused heap back to the system.
    virtual void TrimWorkingSet() = 0;
    // Milliseconds the game frames and the game's drawing took, for com_speeds.
    virtual void AddGameFrameTime(int msec) = 0;
    virtual void AddGameDrawTime(int msec) = 0;
    // The render back end's time counters handed to EndFrame under com_speeds.
    virtual int* FrontEndTime() = 0;
    virtual int* BackEndTime() = 0;
    // Draws the session frame `blends` times and writes the averaged picture
    // as a TGA file of the given size.
    virtual void TakeScreenshot(int width, int height, const char* fileName, int blends) = 0;
    // Blocks the calling thread for the milliseconds (retry waits, "hitch").
    virtual void SleepMs(int msec) = 0;
};

// The platform layer's answers.
zkSessionPlatform& EngineSessionPlatform();

#endif
