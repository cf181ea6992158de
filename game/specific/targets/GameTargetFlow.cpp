// The targets that steer the game's course: scripted paths, the autosave and the level end.

#include <algorithm>
#include <cstring>
#include <string_view>

#include "baselib/text/CmdArgs.h"
#include "baselib/text/LangDict.h"
#include "framework/CmdSystem.h"
#include "framework/Common.h"
#include "framework/DeclManager.h"
#include "game/EngineAccess.h"
#include "game/entity/EntityEventDefs.h"
#include "game/commands/SpawnCommands.h"
#include "game/GameLocal.h"
#include "game/script/Thread.h"
#include "game/specific/ai/MonsterAI.h"
#include "game/specific/player/Player.h"
#include "game/specific/targets/GameTargets.h"
#include "ui/UserInterface.h"

// wqTarget_EndLevel lists no event of its own: its Event_Activate is a virtual override of the one
// in zkTarget_EndLevel, whereas the other two bind EV_Activate to their own private handlers.
ZK_CLASS_DECLARATION(zkTarget, wqTarget_FollowPath)
    ZK_EVENT(EV_Activate, wqTarget_FollowPath::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget, wqTarget_Autosave)
    ZK_EVENT(EV_Activate, wqTarget_Autosave::Event_Activate)
ZK_END_CLASS

ZK_CLASS_DECLARATION(zkTarget_EndLevel, wqTarget_EndLevel)
ZK_END_CLASS

// ---- follow path ----

void wqTarget_FollowPath::Event_Activate(zkEntity*) {
    const zkStr funcName = spawnArgs.GetString("call", "");
    const zkStr altPath = spawnArgs.GetString("alt_path", "");
    // The callback runs per target and decides by its result. It takes altPath by reference, which
    // works because the string outlives the call.
    CallOnTargets(funcName.c_str(), [&altPath](zkEntity* ent) {
        // IsType has to come first, as the cast is valid only for a wqMonsterAI. Targets of other
        // types skip this test and get the key.
        if (ent->IsType(wqMonsterAI::Type) && static_cast<wqMonsterAI*>(ent)->AI_FOLLOWING_PATH.Get()) {
            gameLocal.Warning("wqTarget_FollowPath %s already following path", ent->GetName());
            return false;
        }
        // Set even when the relay has no "alt_path" key: the empty text then replaces a path that
        // an earlier relay left on the target.
        ent->spawnArgs.Set("alt_path", altPath.c_str());
        return true;
    });
}

// ---- autosave ----

zkStr wqTarget_Autosave::SaveTitle(const char* name) {
    const char* format = common->GetLanguageDict().GetString(TITLE_FORMAT_KEY);
    // The language text is used as a printf format, read here by hand: "%%" is a percent sign and one "%s"
    // takes the name; any other conversion, or a second "%s", would read arguments that are not there.
    // A language without the string hands back its key, which is no title either.
    zkStr title;
    bool usable = std::strcmp(format, TITLE_FORMAT_KEY) != 0;
    // Example: the format "%s - 100%%" with the name "Lab" gives "Lab - 100%". A format without
    // "%s" is usable too, and the title then leaves the name out.
    bool named = false;
    for (const char* c = format; usable && *c != '\0'; c++) {
        if (*c != '%') {
            title += *c;
        } else if (c[1] == '%') {
            title += '%';
            // Steps over the second character of the pair; the loop's own c++ steps over the
            // first.
            c++;
        } else if (c[1] == 's' && !named) {
            title += name;
            named = true;
            c++;
        } else {
            // A lone '%' at the end also lands here, since c[1] is then the terminator. Clearing
            // the flag ends the loop.
            usable = false;
        }
    }
    if (!usable) {
        gameLocal.Warning("wqTarget_Autosave: the save title format '%s' is not usable", format);
        return name;
    }
    return title;
}

void wqTarget_Autosave::Event_Activate(zkEntity*) {
    zkStr name = spawnArgs.GetString("text_savename", "");
    // A missing name is only warned about; the save is still queued, with a title made from the
    // empty name.
    if (name.Length() == 0) {
        gameLocal.Warning("wqTarget_Autosave has no text_savename key");
    }
    // The title travels as one argument, so quotes or ';' in it cannot add commands.
    zkCmdArgs args;
    args.AppendArg("savegame");
    args.AppendArg(SaveTitle(name.c_str()).c_str());
    cmdSystem->BufferCommandArgs(CMD_EXEC_APPEND, args);
}

// ---- level end ----

bool wqTarget_EndLevel::IsPlainMapName(const char* name) {
    if (name == nullptr) {
        return false;
    }
    const std::string_view path(name);
    size_t start = 0;
    while (true) {
        // find gives npos after the last '/', and min turns that into the end of the text. For
        // "game/level2" the parts are 0 to 4 and 5 to 11, and 11 is the size, so the walk ends
        // there.
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        // An empty part covers the empty text, a leading or trailing '/' and a doubled one.
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        for (const char c : part) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '-' || c == '.';
            if (!plain) {
                return false;
            }
        }
        if (end == path.size()) {
            return true;
        }
        start = end + 1;
    }
}

void wqTarget_EndLevel::Event_Activate(zkEntity* activator) {
    const bool endOfGame = spawnArgs.GetInt("endOfGame") != 0;
    if (const zkDictPair* next = spawnArgs.FindKey("nextMap")) {
        const zkStr mapName = next->GetValue();
        // A bad name stops the level end altogether, before the GUI or the player is touched. With
        // endOfGame set, the name does not hold the ending back.
        if (!IsPlainMapName(mapName.c_str()) && !endOfGame) {
            gameLocal.Warning("wqTarget_EndLevel %s: '%s' is not a plain map name", GetName(), mapName.c_str());
            return;
        }
        PrepareLoadingGui(mapName);
        if (activator != nullptr && activator->IsType(wqPlayer::Type)) {
            ReturnPlayerToBody(static_cast<wqPlayer*>(activator));
        }
    }
    // Comes last so that the loading GUI and the player's state are ready when the base class ends
    // the level. Without a "nextMap" key this is the only step.
    zkTarget_EndLevel::Event_Activate(activator);
}

void wqTarget_EndLevel::PrepareLoadingGui(const zkStr& mapName) const {
    zkStr name = mapName;
    // The GUI and the map declaration go by the bare name: "game/level2" becomes "level2" and asks
    // for "guis/map/level2.gui".
    name.RemovePath();
    name.RemoveExtension();
    if (userInterfaceManager == nullptr) {
        return;
    }
    const zkStr mapGui = FormatTemp("guis/map/%s.gui", name.c_str());
    // guiName may point into mapGui, so mapGui has to live until FindGui has used it.
    const char* guiName = userInterfaceManager->CheckGui(mapGui.c_str()) ? mapGui.c_str() : "guis/map/loading.gui";
    zkUserInterface* gui = userInterfaceManager->FindGui(guiName, true, false);
    if (gui == nullptr) {
        return;
    }
    gui->SetStateFloat("map_loading", 0.0f);
    gui->SetStateBool("showddainfo", true);
    // A map without a declaration skips this and leaves "friendlyname" as it was.
    if (const zkDecl* mapDecl = declManager->FindType(DECL_MAPDEF, name.c_str(), false)) {
        gui->SetStateString("friendlyname", EntityDefDict(mapDecl).GetString("name", ""));
    }
    // Called after the values above are set, so the GUI is told of them together.
    gui->StateChanged(gameLocal.time);
}

void wqTarget_EndLevel::ReturnPlayerToBody(wqPlayer* player) {
    // The two states are checked separately, so a player in both gets both treatments. Leaving
    // possession sets health to 50 whatever it was before.
    if (player->IsPossessed()) {
        player->possessed = false;
        player->health = POSSESSION_END_HEALTH;
        player->SetSpiritPower(0);
    }
    if (player->IsSpiritWalking()) {
        player->RestoreWeaponAfterSpirit();
    }
}
