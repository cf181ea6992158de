// The console commands of render demos, command demos and frame capture.

#include "engine/session/SessionDemoCommands.h"

#include "baselib/text/CmdArgs.h"
#include "framework/Common.h"
#include "framework/FileSystem.h"
#include "engine/session/SessionLocal.h"
#include "engine/session/SessionText.h"

namespace {

// Turns console words into calls on one shared session, so SetDemoCommandSession has to come
// before the first handler runs. Handlers that write files take a name from the argument or let
// FreeName probe for an unused number; an empty name means none was left, and the caller then
// gives up. Commands that combine playback with another step start the playback first, then look
// at the session's own state to learn whether it really began.
zkSessionLocal* demoSession = nullptr;

// Inclusive limit: the search tries 999 names, 000 to 998.
constexpr int MAX_FILE_NUMBER = 998;

// A free name of the format, or the empty name after saying there is none.
zkStr FreeName(const char* format) {
    zkStr name;
    if (!NextFreeFileName(format, name)) {
        common->Printf("no free file name for %s\n", format);
    }
    return name;
}

}  // namespace

void SetDemoCommandSession(zkSessionLocal* target) {
    demoSession = target;
}

bool NextFreeFileName(const char* format, zkStr& name) {
    for (int i = 0; i <= MAX_FILE_NUMBER; i++) {
        const zkStr candidate = SessionFormat(format, i);
        // Called without a buffer, ReadFile serves as an existence test: a negative result means
        // no such file, so even an empty file counts as taken. With 000 and 001 present, the third
        // probe fails to find 002 and that name is returned.
        if (fileSystem->ReadFile(candidate.c_str(), nullptr, nullptr) < 0) {
            name = candidate;
            return true;
        }
    }
    name = "";
    return false;
}

// ---------------------------------------------------------------- command demos

void WriteCmdDemo_f(const zkCmdArgs& args) {
    // Argc counts the command word itself, so 1 means no name was typed and a numbered one is
    // chosen. A typed name skips the search for a free file.
    if (args.Argc() == 1) {
        const zkStr name = FreeName("demos/cmdDemo%03i.cdemo");
        if (name.Length() > 0) {
            demoSession->WriteCmdDemo(name.c_str());
        }
    } else if (args.Argc() == 2) {
        demoSession->WriteCmdDemo(SessionFormat("demos/%s.cdemo", args.Argv(1)).c_str());
    } else {
        common->Printf("usage: writeCmdDemo [demoName]\n");
    }
}

void PlayCmdDemo_f(const zkCmdArgs& args) {
    demoSession->PlayCommandDemo(args.Argv(1));
}

void TimeCmdDemo_f(const zkCmdArgs& args) {
    demoSession->TimeCommandDemo(args.Argv(1));
}

void ExitCmdDemo_f(const zkCmdArgs&) {
    demoSession->ExitCommandDemo();
}

void AviCmdDemo_f(const zkCmdArgs& args) {
    demoSession->PlayCommandDemo(args.Argv(1));
    // Without a replay there is nothing to capture: images of whatever the
    // screen shows would pile up until the next "aviGame".
    if (demoSession->commandDemoFile != nullptr) {
        demoSession->StartFrameCapture(args.Argv(1));
    }
}

// ---------------------------------------------------------------- frame capture

void AviGame_f(const zkCmdArgs& args) {
    // The same command starts and ends a capture: while one is running, any argument is ignored
    // and the capture is finished.
    if (demoSession->capturingFrames) {
        demoSession->FinishFrameCapture();
        return;
    }
    if (!demoSession->gameRunning) {
        common->Printf("No map spawned.\n");
    }
    zkStr name = args.Argv(1);
    if (name.Length() == 0) {
        name = FreeName("demos/game%03i.game");
        if (name.Length() == 0) {
            return;
        }
        // Taken at once, so that the next capture picks another number.
        const char marker = 0;
        fileSystem->WriteFile(name.c_str(), &marker, 1, "fs_savepath");
    }
    demoSession->StartFrameCapture(name.c_str());
}

// ---------------------------------------------------------------- render demos

void RecordDemo_f(const zkCmdArgs& args) {
    // Only a single typed name is used as it stands; every other argument count falls through to
    // the numbered name.
    if (args.Argc() == 2) {
        demoSession->StartRecordingRenderDemo(SessionFormat("demos/%s.demo", args.Argv(1)).c_str());
        return;
    }
    const zkStr name = FreeName("demos/demo%03i.demo");
    if (name.Length() > 0) {
        demoSession->StartRecordingRenderDemo(name.c_str());
    }
}

void StopRecording_f(const zkCmdArgs&) {
    demoSession->StopRecordingRenderDemo();
}

void PlayDemo_f(const zkCmdArgs& args) {
    // The typed name keeps its extension here, unlike in recording, where ".demo" is appended. An
    // empty argument does nothing.
    if (args.Argv(1)[0] != '\0') {
        demoSession->StartPlayingRenderDemo(SessionFormat("demos/%s", args.Argv(1)));
    }
}

void TimeDemo_f(const zkCmdArgs& args) {
    if (args.Argv(1)[0] != '\0') {
        // The extra flag only depends on a further argument being present, not on its text.
        demoSession->StartTimedDemo(SessionFormat("demos/%s", args.Argv(1)).c_str(), args.Argc() > 2);
    }
}

void TimeDemoQuit_f(const zkCmdArgs& args) {
    demoSession->StartTimedDemo(SessionFormat("demos/%s", args.Argv(1)).c_str(), false);
    // Timing is ON only if the timed demo did start. Changing it to QUIT without this test would
    // leave a failed start marked as being timed.
    if (demoSession->demoTiming == DEMO_TIMING_ON) {
        demoSession->demoTiming = DEMO_TIMING_QUIT;
    }
}

void AviDemo_f(const zkCmdArgs& args) {
    demoSession->StartPlayingRenderDemo(SessionFormat("demos/%s", args.Argv(1)));
    // A reader exists only when playback has begun; without one no capture is started.
    if (demoSession->demoReader != nullptr) {
        demoSession->StartFrameCapture(SessionFormat("demos/%s", args.Argv(1)).c_str());
        demoSession->UpdateScreen(true);
    }
}

void CompressDemo_f(const zkCmdArgs& args) {
    if (args.Argc() == 2) {
        // The session takes the scheme before the file, the reverse of the order typed on the
        // console.
        demoSession->CompressRenderDemo("2", args.Argv(1));
    } else if (args.Argc() == 3) {
        demoSession->CompressRenderDemo(args.Argv(2), args.Argv(1));
    } else {
        common->Printf("use: CompressDemo <file> [scheme]\nscheme is the same as com_compressDemo, defaults to 2");
    }
}

void DemoShot_f(const zkCmdArgs& args) {
    // With the argument "a" the file is demos/shot_a.demo; without one it is the first free
    // number, such as demos/shot000.demo.
    const zkStr name = args.Argc() > 1 ? SessionFormat("demos/shot_%s.demo", args.Argv(1))
                                       : FreeName("demos/shot%03i.demo");
    if (name.Length() == 0) {
        return;
    }
    demoSession->StartRecordingRenderDemo(name.c_str());
    // The screen update must stand between start and stop: it is what gives the recording its
    // picture.
    demoSession->UpdateScreen(true);
    demoSession->StopRecordingRenderDemo();
}

void CompleteDemoNames(const zkCmdArgs& args, argCompletionCallback_t callback) {
    cmdSystem->CompleteFileNameArgs(args, callback, "demos/", true, ".demo", nullptr);
}
