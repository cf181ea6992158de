// The language string table, key tips and the loading-screen message.

#include "framework/common/LanguageTable.h"

#include <algorithm>
#include <cstring>

#include "baselib/text/LangDict.h"
#include "baselib/text/Str.h"
#include "framework/CommonLocal.h"
#include "framework/FileList.h"
#include "framework/input/KeyInput.h"
#include "renderer/RenderSystem.h"
#include "sys/platform/CommonPlatform.h"
#include "framework/common/EngineServices.h"
#include "framework/common/StartupLines.h"
#include "framework/decl/DeclObjectCast.h"

namespace {

// Fills the string table for the language named by sys_lang and uses it to caption key tips and to
// draw the message frame shown while loading. LoadLanguageTable lists the language files once,
// filters copies of that list by language name and feeds what is left to the table. The captions
// of unbound commands and the identifiers given to DrawLoadingMessageFor are looked up in that
// table, so it has to be loaded before they can be translated. Drawing works in virtual screen
// units, which BeginFrame and EndFrame enclose, and picks its pictures from lists of material
// names.
constexpr const char* LANGUAGE_FOLDER = "strings";
constexpr const char* LANGUAGE_EXTENSION = ".lang";
// "strings/": the part of a listed path before the language name.
constexpr int LANGUAGE_FOLDER_PREFIX_LENGTH = 8;
constexpr const char* DEFAULT_LANGUAGE = "english";

// GetKeyTipForBinding copies with this limit, so the two text buffers its caller passes must each
// hold at least 256 bytes.
constexpr int KEY_TIP_TEXT_SIZE = 256;
constexpr int KEY_COUNT = 256;
constexpr const char* KEY_TIP_KEY = "textures/interface/tips/key";
constexpr const char* KEY_TIP_KEYWIDE = "textures/interface/tips/keywide";
// Captions longer than this need the wide key picture.
constexpr int NARROW_CAPTION_LENGTH = 3;

struct KeyTip {
    const char* keyName;
    const char* material;
    bool wide;
};

// Keys in this table are shown by their picture alone: the key text handed back stays empty. The
// last field is the width reported to the caller, and a new entry needs the name that KeyName
// gives for the key.
constexpr KeyTip PICTURED_KEYS[] = {
    {"mouse1", "textures/interface/tips/mouse1", false},
    {"mouse2", "textures/interface/tips/mouse2", false},
    {"mouse3", "textures/interface/tips/mouse3", false},
    {"mwheelup", "textures/interface/tips/mouseup", false},
    {"mwheeldown", "textures/interface/tips/mousedn", false},
    {"uparrow", "textures/interface/tips/uparrow", false},
    {"downarrow", "textures/interface/tips/downarrow", false},
    {"leftarrow", "textures/interface/tips/leftarrow", false},
    {"rightarrow", "textures/interface/tips/rightarrow", false},
    {"enter", "textures/interface/tips/enter", true},
    {"backspace", "textures/interface/tips/backspace", true},
    {"tab", "textures/interface/tips/tab", true},
    {"menu", "textures/interface/tips/menu", false},
    {"shift", "textures/interface/tips/shift", true},
};

// Keys shown as their caption on the wide key picture.
constexpr const char* WIDE_CAPTION_KEYS[] = {"printscreen", "pause", "capslock", "lwin", "rwin", "ctrl", "alt", "space"};
constexpr const char* KEYPAD_PREFIX = "kp_";
// Has to equal the length of the prefix above, since it is the number of characters compared:
// "kp_ins" matches on "kp_" alone.
constexpr int KEYPAD_PREFIX_LENGTH = 3;

// The loading screen.
constexpr float LOADING_TEXT_Y = 410.0f;
constexpr float SMALL_CHAR_WIDTH = zkRenderSystem::SMALL_CHAR_WIDTH;
constexpr float SMALL_CHAR_HEIGHT = zkRenderSystem::CHAR_HEIGHT;
constexpr float LOADING_TEXT_COLOUR[4] = {0.65f, 0.75f, 1.0f, 0.8f};
constexpr const char* LOADING_BACKDROP = "guis/assets/loading/loading";
// Names in order of preference. These arrays are not constexpr because the lookup takes a const
// char**, to which an array of constant pointers does not convert. The call passes the count 4 by
// hand, so a name added or removed here needs that call changed too.
const char* LOADING_BACKDROPS[] = {LOADING_BACKDROP, "gfx/guis/loadscreens/generic", "gfx/splashScreen",
                                   "gfx/splashscreen"};
const char* LOADING_LEFT[] = {"guis/assets/loading/loading_left"};
const char* LOADING_RIGHT[] = {"guis/assets/loading/loading_right"};
const char* LOADING_TOP[] = {"guis/assets/loading/loading_top"};
const char* LOADING_BOTTOM[] = {"guis/assets/loading/loading_bottom"};
const char* WHITE_MATERIAL[] = {"_white"};
constexpr const char* FONT_MATERIAL = "textures/bigchars";

// Counts the characters that take up a cell, for centring. A colour escape is two characters long
// and draws nothing, so one escape followed by five letters counts 5, not 7. Spaces count, because
// DrawBigCharText moves on by a cell for them too.
int VisibleLength(const char* text) {
    int length = 0;
    while (*text != '\0') {
        if (zkStr::IsColorEscape(text)) {
            text += 2;
            continue;
        }
        length++;
        text++;
    }
    return length;
}

void LoadLanguageFiles(zkLangDict& table, const zkList<zkStr>& files) {
    for (int i = 0; i < files.Num(); i++) {
        table.Load(files[i].c_str(), false);
    }
}

void DrawPic(float x, float y, float w, float h, float s1, float t1, float s2, float t2, const zkMaterial* material) {
    renderSystem->DrawStretchPic(x, y, w, h, s1, t1, s2, t2, material);
}

// FindMaterial's lookups, kept as decls for their state and name.
const zkDecl* FirstUsableMaterialDecl(const char** names, int count) {
    const zkDecl* first = nullptr;
    for (int i = 0; i < count; i++) {
        if (names[i] == nullptr || names[i][0] == '\0') {
            continue;
        }
        const zkDecl* material = declManager->FindType(DECL_MATERIAL, names[i], true);
        if (material == nullptr) {
            continue;
        }
        if (material->GetState() != DS_DEFAULTED) {
            return material;
        }
        // A defaulted material is kept only as a last resort. If the first name is defaulted and
        // the third is a real material, the third is returned; if all are defaulted, the first one
        // found is.
        if (first == nullptr) {
            first = material;
        }
    }
    return first;
}

}  // namespace

// Hands out the live table, not a copy: LoadLanguageTable clears and refills this same object.
zkLangDict& zkCommonLocal::GetLanguageDict() {
    return languageTable;
}

// Filters the list in place, keeping the paths whose file name begins with the language, ignoring
// case. For "french" the path "strings/french_extra.lang" loses its first 8 characters, the next 6
// are "french", and it stays. Because this is a prefix test, a language may be spread over several
// files, and a short name such as "eng" keeps the "english" files as well.
void zkCommonLocal::KeepLanguageFiles(zkList<zkStr>& paths, const char* language) {
    const int nameLength = static_cast<int>(std::strlen(language));
    // Every name begins with the empty text; an empty language names none.
    if (nameLength == 0) {
        paths.Clear();
        return;
    }
    for (int i = 0; i < paths.Num();) {
        const zkStr& path = paths[i];
        const char* rest = path.Length() >= LANGUAGE_FOLDER_PREFIX_LENGTH ? path.c_str() + LANGUAGE_FOLDER_PREFIX_LENGTH
                                                                         : path.c_str();
        const zkStr name = zkStr(rest).Left(nameLength);
        if (zkStr::CompareNoCase(name, language) != 0) {
            // The following paths move down into the freed place, so the index stays put;
            // advancing here would skip one path after each removal.
            paths.RemoveIndex(i);
        } else {
            i++;
        }
    }
}

// Rebuilds the table from nothing, so it can be called again after sys_lang changes. If neither
// the requested language nor the one the reset restores has files, the table gets at most the
// English texts.
void zkCommonLocal::LoadLanguageTable() {
    languageTable.Clear();
    zkFileList* listing = zkLib::fileSystem->ListFilesTree(LANGUAGE_FOLDER, LANGUAGE_EXTENSION, true);
    // The list is copied because the listing is freed on the next line. This copy stays
    // unfiltered, as each KeepLanguageFiles call below needs the full set to start from.
    const zkList<zkStr> allFiles = listing->GetList();
    zkLib::fileSystem->FreeFileList(listing);

    // Has to come before the cvar is read, so that a value given at startup decides which files
    // are loaded.
    ApplyStartupVariable("sys_lang", false);
    zkStr language = cvarSystem->GetString("sys_lang");
    zkList<zkStr> files = allFiles;
    KeepLanguageFiles(files, language.c_str());
    if (files.Num() == 0) {
        // Must run at once rather than be queued: the next line reads the cvar again and expects
        // its default. An empty sys_lang ends up here too, since KeepLanguageFiles clears the list
        // for it.
        cmdSystem->BufferCommandText(CMD_EXEC_NOW, "reset sys_lang");
        language = cvarSystem->GetString("sys_lang");
        files = allFiles;
        KeepLanguageFiles(files, language.c_str());
    }
    // For another language the English files go in first and the chosen ones after them. For
    // English itself this step is skipped, or the same files would be loaded twice.
    if (zkStr::CompareNoCase(language, DEFAULT_LANGUAGE) != 0) {
        zkList<zkStr> fallback = allFiles;
        KeepLanguageFiles(fallback, DEFAULT_LANGUAGE);
        LoadLanguageFiles(languageTable, fallback);
    }
    LoadLanguageFiles(languageTable, files);
    CommonPlatform().ApplyKeyboardLanguage();
}

// Finds the first key bound to the command and picks a picture and caption for it. The result has
// three forms: a pictured key with empty text, a caption on the narrow key, or a caption on the
// wide key. An unbound, empty or null command gives the wide key with the table's text for unbound
// keys. The wide pointer may be null; if either buffer is null, nothing is written here.
void zkCommonLocal::GetKeyTipForBinding(const char* binding, char* materialName, char* keyText, bool* wide) {
    zkCommon::GetKeyTipForBinding(binding, materialName, keyText, wide);
    if (materialName == nullptr || keyText == nullptr) {
        return;
    }
    const char* keyName = "";
    const char* caption = "";
    bool found = false;
    if (binding != nullptr && binding[0] != '\0') {
        // The lowest key number wins when several keys share the command; the loop ends as soon as
        // one is found.
        for (int key = 0; key < KEY_COUNT && !found; key++) {
            const char* keyBinding = keyInput->BindingOfKey(key);
            if (keyBinding != nullptr && zkStr::CompareNoCase(keyBinding, binding) == 0) {
                keyName = keyInput->KeyName(key, false);
                caption = keyInput->KeyName(key, true);
                found = true;
            }
        }
    }
    // Wide is the starting choice, which the unbound case and the long captions keep; only a
    // pictured key or a short caption changes it.
    bool isWide = true;
    const char* material = KEY_TIP_KEYWIDE;
    zkStr text;
    if (!found) {
        text = languageTable.GetString(UNBOUND_KEY_TEXT_ID);
        text.ToLower();
    } else {
        const KeyTip* pictured = nullptr;
        for (const KeyTip& tip : PICTURED_KEYS) {
            if (zkStr::CompareNoCase(keyName, tip.keyName) == 0) {
                pictured = &tip;
            }
        }
        bool wideCaption = zkStr::CompareNoCaseN(keyName, KEYPAD_PREFIX, KEYPAD_PREFIX_LENGTH) == 0;
        for (const char* name : WIDE_CAPTION_KEYS) {
            wideCaption = wideCaption || zkStr::CompareNoCase(keyName, name) == 0;
        }
        // The picture table is asked first, so a key listed there ignores its caption length.
        // Otherwise a caption of three characters such as "Ins" fits the narrow key, while "Home"
        // with four takes the wide one.
        if (pictured != nullptr) {
            material = pictured->material;
            isWide = pictured->wide;
        } else if (wideCaption || static_cast<int>(std::strlen(caption)) > NARROW_CAPTION_LENGTH) {
            text = caption;
        } else {
            material = KEY_TIP_KEY;
            isWide = false;
            text = caption;
        }
    }
    zkStr::Copynz(materialName, material, KEY_TIP_TEXT_SIZE);
    zkStr::Copynz(keyText, text.c_str(), KEY_TIP_TEXT_SIZE);
    if (wide != nullptr) {
        *wide = isWide;
    }
}

void zkCommonLocal::DrawLoadingMessageFor(const char* identifier) {
    DrawLoadingMessage(languageTable.GetString(identifier));
}

// Draws one complete frame: black ground, backdrop, side fills, then the text centred across the
// screen. A null or empty text returns before BeginFrame, so a frame that is begun here is also
// ended here.
void zkCommonLocal::DrawLoadingMessage(const char* text) {
    if (text == nullptr || text[0] == '\0') {
        return;
    }
    renderSystem->BeginFrame(renderSystem->GetScreenWidth(), renderSystem->GetScreenHeight());

    const float w = static_cast<float>(renderSystem->GetScreenWidth());
    const float h = static_cast<float>(renderSystem->GetScreenHeight());
    float sx = 1.0f;
    float sy = 1.0f;
    float aw = zkRenderSystem::SCREEN_WIDTH;
    float ah = zkRenderSystem::SCREEN_HEIGHT;
    float ox = 0.0f;
    float oy = 0.0f;
    // A window without a size keeps the full-screen values set above and so avoids dividing by
    // zero.
    if (w > 0.0f && h > 0.0f) {
        // Fits the virtual screen into the window at one scale, the smaller of the two ratios.
        // Taking a virtual screen of 640 x 480 and a window of 1920 x 1080: m = min(3, 2.25) =
        // 2.25, sx = 0.75, sy = 1, the picture is 480 x 480 virtual units and ox = 80, oy = 0. On
        // the window that is 1440 x 1080 pixels with 240 left at each side.
        const float m = std::min(w / zkRenderSystem::SCREEN_WIDTH, h / zkRenderSystem::SCREEN_HEIGHT);
        sx = (zkRenderSystem::SCREEN_WIDTH / w) * m;
        sy = (zkRenderSystem::SCREEN_HEIGHT / h) * m;
        aw = zkRenderSystem::SCREEN_WIDTH * sx;
        ah = zkRenderSystem::SCREEN_HEIGHT * sy;
        ox = (w - zkRenderSystem::SCREEN_WIDTH * m) * 0.5f * (zkRenderSystem::SCREEN_WIDTH / w);
        oy = (h - zkRenderSystem::SCREEN_HEIGHT * m) * 0.5f * (zkRenderSystem::SCREEN_HEIGHT / h);
    }
    const bool aspectCorrect = cvarSystem->GetBool("ui_aspectCorrection");
    const float left = aspectCorrect ? ox : 0.0f;
    const float top = aspectCorrect ? oy : 0.0f;
    const float width = aspectCorrect ? aw : zkRenderSystem::SCREEN_WIDTH;
    const float height = aspectCorrect ? ah : zkRenderSystem::SCREEN_HEIGHT;

    // Blacks out the whole virtual screen first, so bars that no fill picture covers stay black.
    // The colour then goes back to white, or the backdrop would be tinted black.
    renderSystem->SetColor4(0.0f, 0.0f, 0.0f, 1.0f);
    DrawPic(0.0f, 0.0f, zkRenderSystem::SCREEN_WIDTH, zkRenderSystem::SCREEN_HEIGHT, 0.0f, 0.0f, 1.0f, 1.0f,
            FindFirstUsableMaterial(WHITE_MATERIAL, 1));
    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);

    const zkDecl* backdrop = FirstUsableMaterialDecl(LOADING_BACKDROPS, 4);
    if (backdrop != nullptr) {
        // The fill pictures go with the first backdrop only; when a substitute was found, the bars
        // stay black.
        if (zkStr::ComparePath(backdrop->GetName(), LOADING_BACKDROP) == 0) {
            if (left > 0.0f) {
                // The bar shows just the strip of its picture that touches the backdrop, at the
                // backdrop's scale. With left = 80 and width = 480, f is 1/6, so the left fill
                // uses s from 5/6 to 1 and the right one from 0 to 1/6. The limit of 1 keeps the
                // coordinates inside the picture.
                const float f = std::min(1.0f, left / width);
                if (const zkMaterial* fill = FindFirstUsableMaterial(LOADING_LEFT, 1)) {
                    DrawPic(0.0f, top, left, height, 1.0f - f, 0.0f, 1.0f, 1.0f, fill);
                }
                if (const zkMaterial* fill = FindFirstUsableMaterial(LOADING_RIGHT, 1)) {
                    DrawPic(left + width, top, left, height, 0.0f, 0.0f, f, 1.0f, fill);
                }
            } else if (top > 0.0f) {
                const float g = std::min(1.0f, top / height);
                if (const zkMaterial* fill = FindFirstUsableMaterial(LOADING_TOP, 1)) {
                    DrawPic(left, 0.0f, width, top, 0.0f, 1.0f - g, 1.0f, 1.0f, fill);
                }
                if (const zkMaterial* fill = FindFirstUsableMaterial(LOADING_BOTTOM, 1)) {
                    DrawPic(left, top + height, width, top, 0.0f, 0.0f, 1.0f, g, fill);
                }
            }
        }
        DrawPic(left, top, width, height, 0.0f, 0.0f, 1.0f, 1.0f, DeclObjectAs<zkMaterial>(backdrop));
    }

    // Uses the fitted scale even when aspect correction is off, so the letters keep their
    // proportions over a stretched backdrop. Escapes are left out of the length because they
    // occupy no cell.
    const float x = (aw - SMALL_CHAR_WIDTH * sx * static_cast<float>(VisibleLength(text))) * 0.5f + ox;
    const float y = LOADING_TEXT_Y * sy + oy + (aspectCorrect ? oy : 0.0f);
    DrawBigCharText(x, y, SMALL_CHAR_WIDTH * sx, SMALL_CHAR_HEIGHT * sy, text, LOADING_TEXT_COLOUR, true,
                    declManager->FindMaterial(FONT_MATERIAL, false));

    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
    renderSystem->EndFrame(nullptr, nullptr);
}

// Expects the text to be drawn between BeginFrame and EndFrame. Unusable input returns before the
// colour is touched; otherwise the renderer's colour is left white.
void DrawBigCharText(float x, float y, float cw, float ch, const char* text, const float colour[4], bool forceColour,
                     const zkMaterial* font) {
    if (text == nullptr || text[0] == '\0' || font == nullptr || cw <= 0.0f || ch <= 0.0f) {
        return;
    }
    renderSystem->SetColor4(colour[0], colour[1], colour[2], colour[3]);
    for (const char* c = text; *c != '\0';) {
        if (zkStr::IsColorEscape(c)) {
            if (!forceColour) {
                // Code 0 returns to the caller's own colour. The other codes replace red, green
                // and blue but keep the caller's alpha, so a faded text stays faded.
                if (c[1] == '0') {
                    renderSystem->SetColor4(colour[0], colour[1], colour[2], colour[3]);
                } else {
                    const float* code = zkStr::ColorForCode(c[1]);
                    renderSystem->SetColor4(code[0], code[1], code[2], colour[3]);
                }
            }
            c += 2;
            continue;
        }
        // Each character fills the cell at x, then x moves on: a text drawn
        // from a centred x stays centred.
        const int glyph = static_cast<unsigned char>(*c);
        if (*c != ' ') {
            float s = 0.0f;
            float t = 0.0f;
            zkRenderSystem::CharCellCorner(glyph, s, t);
            renderSystem->DrawStretchPic(x, y, cw, ch, s, t, s + zkRenderSystem::CHAR_CELL, t + zkRenderSystem::CHAR_CELL,
                                         font);
        }
        x += cw;
        c++;
    }
    renderSystem->SetColor4(1.0f, 1.0f, 1.0f, 1.0f);
}

const zkMaterial* FindFirstUsableMaterial(const char** names, int count) {
    return DeclObjectAs<zkMaterial>(FirstUsableMaterialDecl(names, count));
}

// Walks the tree depth first. The output list is not cleared, which lets the recursive calls and
// successive calls by the user gather into one list.
void ListFilesRecursive(const char* directory, const char* extension, zkList<zkStr>& out) {
    zkList<zkStr> folders;
    CommonPlatform().ListDirectory(directory, "/", folders);
    for (int i = 0; i < folders.Num(); i++) {
        // Following these two entries would lead back into the same or the parent folder, and the
        // recursion would not end.
        if (folders[i] == "." || folders[i] == "..") {
            continue;
        }
        zkStr sub;
        zkStr::FormatTo(sub, "%s/%s", directory, folders[i].c_str());
        ListFilesRecursive(sub.c_str(), extension, out);
    }
    zkList<zkStr> files;
    CommonPlatform().ListDirectory(directory, extension, files);
    for (int i = 0; i < files.Num(); i++) {
        zkStr path;
        zkStr::FormatTo(path, "%s/%s", directory, files[i].c_str());
        out.Append(path);
    }
}

// The marks are searched for anywhere in the text, not just at its start, so "on/off" is refused
// for its slash. The text must not be null.
bool IsLocalizableText(const char* text, const zkList<zkStr>& excluded) {
    if (std::strstr(text, zkLangDict::ID_PREFIX) != nullptr || zkStr::IsNumeric(text) ||
        std::strstr(text, "::") != nullptr || std::strchr(text, '/') != nullptr) {
        return false;
    }
    for (int i = 0; i < excluded.Num(); i++) {
        if (excluded[i] == text) {
            return false;
        }
    }
    return true;
}
