// GUI definition texts on untrusted bytes, with the engine's declaration
// manager over an empty file system: the text is read as the user
// interface reads a file, fixed up, driven through a few frames of ticks,
// key and mouse events, named events and drawing into the recording render
// system, saved, restored into a second GUI read from the same text (which
// must accept it and write the same bytes again), and that copy is driven
// through a frame too. Reading errors end as warnings or the host's
// recoverable error; nothing may crash, overrun, leak or hang.

#include <cstdint>
#include <string>

#include "baselib/file/File_Memory.h"
#include "baselib/parse/Parser.h"
#include "baselib/text/LangDict.h"
#include "baselib/parse/Token.h"
#include "engine/main/EngineDeclTypes.h"
#include "framework/DeclManager.h"
#include "framework/decl/DeclManagerLocal.h"
#include "sys/events/SysEvent.h"
#include "framework/input/KeyNumbers.h"
#include "engine/session/Session.h"
#include "renderer/RenderSystem.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/NullSession.h"
#include "tests/support/RecordingRenderSystem.h"
#include "ui/GuiCanvas.h"
#include "ui/UserInterfaceLocal.h"
#include "ui/Window.h"

namespace {

constexpr int GUI_LEXER_FLAGS = zkUserInterfaceLocal::GUI_PARSER_FLAGS;

class CurrentSaveSession : public zkNullSession {
public:
    int GetSaveGameVersion() override { return 114; }
};

CurrentSaveSession saveSession;
zkRecordingRenderSystem render;
// Language identifiers in the text find no texts.
zkLangDict languages;

// Reads the text into the GUI's desktop as the user interface reads a file.
void ReadInto(zkUserInterfaceLocal& gui, zkGuiCanvas& canvas, const std::string& text) {
    auto* desktop = new zkWindow(&canvas, &gui);
    desktop->SetFlag(WINFLAG_DESKTOP);
    gui.SetDesktop(desktop);
    gui.SetSourceFile("guis/fuzz.gui");
    fuzz::RunRefusable([&] {
        zkParser src(text.c_str(), static_cast<int>(text.size()), "guis/fuzz.gui", GUI_LEXER_FLAGS);
        zkToken keyword;
        if (src.ReadToken(&keyword) != 0) {
            desktop->Parse(&src, true);
        }
    });
    desktop->SetFlag(WINFLAG_DESKTOP);
    desktop->FixupParms();
}

void DriveFrames(zkUserInterfaceLocal& gui, int frames) {
    static const int keys[] = {K_MOUSE1, K_ENTER, K_ESCAPE, K_TAB, K_UPARROW, 'a'};
    gui.Activate(true, 0);
    for (int frame = 0; frame < frames; frame++) {
        const int time = 100 * (frame + 1);
        for (const bool down : {true, false}) {
            zkSysEvent key{};
            key.type = SE_KEY;
            key.value = keys[frame % 6];
            key.value2 = down ? 1 : 0;
            gui.HandleEvent(&key, time);
        }
        zkSysEvent move{};
        move.type = SE_MOUSE;
        move.value = 37 * (frame + 1);
        move.value2 = 23 * (frame + 1);
        gui.HandleEvent(&move, time);
        gui.HandleNamedEvent("go");
        gui.SetTime(time);
        gui.GetDesktop()->Tick(time);
        gui.StateChanged(time, false);
        gui.Redraw(time);
    }
}

std::string Saved(const zkUserInterfaceLocal& gui) {
    zkFile_Memory file("save");
    gui.WriteToSaveGame(&file);
    return std::string(file.GetDataPtr() != nullptr ? file.GetDataPtr() : "", static_cast<size_t>(file.Length()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ResetHost();
    common = &TestHost().common;
    TestHost().common.languageDict = &languages;
    // The engine's manager: names it does not know become default materials.
    declManager = &declManagerLocal;
    InstallEngineDeclTypes();
    declManagerLocal.Init();
    session = &saveSession;
    renderSystem = &render;
    render.quads.clear();
    zkWindow::ResetSharedEvaluationState();
    const std::string text(reinterpret_cast<const char*>(data), size);

    zkGuiCanvas canvas;
    canvas.Init();
    {
        zkUserInterfaceLocal gui;
        ReadInto(gui, canvas, text);
        DriveFrames(gui, 3);
        const std::string saved = Saved(gui);

        zkUserInterfaceLocal copy;
        ReadInto(copy, canvas, text);
        zkFile_Memory file("restore", saved.data(), static_cast<int>(saved.size()));
        const bool restored = copy.ReadFromSaveGame(&file);
        fuzz::FuzzCheck(restored, "a GUI's own save restores into a copy read from the same text");
        fuzz::FuzzCheck(Saved(copy) == saved, "the restored copy saves the same bytes");
        DriveFrames(copy, 1);
    }
    canvas.Shutdown();
    declManagerLocal.Shutdown();
    zkWindow::ResetSharedEvaluationState();
    return 0;
}
