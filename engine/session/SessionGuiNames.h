#ifndef ENGINE_SESSION_SESSIONGUINAMES_H
#define ENGINE_SESSION_SESSIONGUINAMES_H

// The names the session shares with its ".gui" files: the files it loads,
// the state variables it reads and writes, and the named events it sends.
// Code and test fixtures both take them from here; a GUI file that names
// anything else is not talking to the session.

namespace sessionGui {

// The session's GUIs, loaded once at start-up.
inline constexpr const char* MAIN_MENU = "guis/mainmenu.gui";
inline constexpr const char* RESTART = "guis/restart.gui";
// Where the restart menu's cursor rests when the player dies, whatever it
// pointed at before: a click made in play, or the last click on Restart,
// lands on no button. The GUI keeps its buttons off this point.
inline constexpr float RESTART_CURSOR_X = 320.0f;
inline constexpr float RESTART_CURSOR_Y = 110.0f;
inline constexpr const char* GAME_OVER = "guis/gameover.gui";
inline constexpr const char* MESSAGE_BOX = "guis/msg.gui";
inline constexpr const char* TAKE_NOTES = "guis/takeNotes.gui";
inline constexpr const char* INTRO = "guis/intro.gui";
// Optional: without them subtitles and the save notice are not shown.
inline constexpr const char* SUBTITLES = "guis/subtitles.gui";
inline constexpr const char* SAVE_NOTICE = "guis/save.gui";

// Loading screens: a map's own ("guis/map/<map>.gui"), then the fallbacks in
// the order they are tried.
inline constexpr const char* MAP_LOADING_FORMAT = "guis/map/%s.gui";
inline constexpr const char* LOADING_MAP = "guis/map/loading.gui";
inline constexpr const char* LOADING_SINGLE_PLAYER = "guis/loading/splevel.gui";
inline constexpr const char* LOADING_GENERIC = "guis/loading/generic.gui";
inline constexpr const char* LOADING_MULTIPLAYER = "guis/loading/mplevel.gui";
inline constexpr const char* LOADING_IMAGE = "guis/assets/loading/loading";

// Materials the screen draws.
inline constexpr const char* WHITE_MATERIAL = "_white";
inline constexpr const char* WIPE_FADE = "gfx/wipes/fade";
inline constexpr const char* WIPE_FADE_BLEND = "gfx/wipes/fade_blend";
inline constexpr const char* SPLASH_MATERIALS[] = {"gfx/guis/loadscreens/generic", "guis/assets/loading/loading",
                                                   "gfx/splashScreen", "gfx/splashscreen"};

// State every menu may carry: non-zero when the game's view is drawn under it
// and its commands go to the game.
inline constexpr const char* GAME_DRAW = "gameDraw";

// Main menu.
inline constexpr const char* MAP_LIST = "mapList";
inline constexpr const char* SERVER_LIST = "serverList";
inline constexpr const char* GAME_LIST = "game_list";
inline constexpr const char* EVENT_PLAY_INTRO = "playIntro";
inline constexpr const char* EVENT_NO_INTRO = "noIntro";
// New-game options read by "startGame".
inline constexpr const char* NEW_GAME_SKILL = "skill";
inline constexpr const char* NEW_GAME_CASINO = "casino";
inline constexpr const char* NEW_GAME_WICKED = "wicked";
// Server browser and server creation.
inline constexpr const char* LAN_SET = "lanSet";
inline constexpr const char* BROWSER_SELECTED_ID = "serverList_selid_0";
inline constexpr const char* DEDICATED = "dedicated";
inline constexpr const char* SERVER_TYPE = "server_type";
inline constexpr const char* CHAT_TEXT = "chattext";
// Named events the settings words send; the group name follows the blank.
inline constexpr const char* EVENT_CVAR_READ_RENDER = "cvar read render";
inline constexpr const char* EVENT_CVAR_READ_SOUND = "cvar read sound";
inline constexpr const char* EVENT_CVAR_WRITE_RENDER = "cvar write render";
// Save games: rows "title<TAB>date<TAB>time", the selected row, its shot and details.
inline constexpr const char* SAVE_ITEM_FORMAT = "loadgame_item_%i";
inline constexpr const char* SAVE_SELECTION = "loadgame_sel_0";
inline constexpr const char* SAVE_SHOT = "loadgame_shot";
inline constexpr const char* SAVE_NAME = "saveGameName";
inline constexpr const char* SAVE_DESCRIPTION = "saveGameDescription";
inline constexpr const char* SAVE_DATE = "saveGameDate";
inline constexpr const char* SAVE_TIME = "saveGameTime";
inline constexpr const char* EVENT_SAVE_OVERWRITE = "saveGameOverwrite";
inline constexpr const char* EVENT_AUTOSAVE_OVERWRITE = "autosaveOverwriteError";
// Mods, skins and multiplayer models.
inline constexpr const char* MODS_ITEM_FORMAT = "modsList_item_%i";
inline constexpr const char* MODS_SELECTION = "modsList_sel_0";
inline constexpr const char* SKIN_FORMAT = "skin%i";
inline constexpr const char* MODEL_PORTRAIT_FORMAT = "mp_modelportrait%d";
inline constexpr const char* MODEL_NAME_FORMAT = "mp_modelname%d";
inline constexpr const char* MODEL_CURRENT_PORTRAIT = "mp_currentmodelportrait";
inline constexpr const char* MODEL_CURRENT_NAME = "mp_currentmodelname";
// Sound settings.
inline constexpr const char* DEVICE_NAME = "device_name";
inline constexpr const char* OPENAL = "openAL";
inline constexpr const char* OPENAL_LOWER = "openal";
inline constexpr const char* SUPPORTS_EAX = "supportsEax";
inline constexpr const char* EAX = "eax";
inline constexpr const char* MIXER_OPTION = "mixeroption";
inline constexpr const char* OLD_AUDIO_DRIVER = "oldAudioDriver";
inline constexpr const char* EVENT_UPDATE_OPTIONS = "UpdateOptions";
// Plain main-menu state.
inline constexpr const char* LEVEL_SHOT = "current_levelshot";
inline constexpr const char* SERVER_SELECTION = "serverlist_sel_0";
inline constexpr const char* SERVER_SELECTION_ID = "serverlist_selid_0";
inline constexpr const char* MACHINE_SPEC = "com_machineSpec";
inline constexpr const char* INTERNET_ADDRESS = "inetGame";
inline constexpr const char* IN_GAME = "inGame";
inline constexpr const char* IN_GAME_LOWER = "ingame";
inline constexpr const char* NIGHTMARE = "nightmare";
inline constexpr const char* VOZARAVUR_COMPLETED = "vozaravurCompleted";
inline constexpr const char* BROWSER_LEVEL_SHOT = "browser_levelshot";
inline constexpr const char* DRIVER_PROMPT = "driver_prompt";

// Message box.
inline constexpr const char* MSG_TITLE = "title";
inline constexpr const char* MSG_MESSAGE = "message";
inline constexpr const char* MSG_VISIBLE_BOX = "visible_msgbox";
inline constexpr const char* MSG_VISIBLE_WAIT = "visible_waitbox";
inline constexpr const char* MSG_VISIBLE_ENTRY = "visible_entry";
inline constexpr const char* MSG_MID = "mid";
inline constexpr const char* MSG_LEFT = "left";
inline constexpr const char* MSG_RIGHT = "right";
inline constexpr const char* MSG_VISIBLE_MID = "visible_mid";
inline constexpr const char* MSG_VISIBLE_LEFT = "visible_left";
inline constexpr const char* MSG_VISIBLE_RIGHT = "visible_right";
inline constexpr const char* MSG_ENTRY = "str_entry";
inline constexpr const char* MSG_PROGRESS = "progress";
inline constexpr const char* EVENT_PROMPT = "Prompt";
// Command words the message box's buttons return.
inline constexpr const char* MSG_COMMAND_STOP = "stop";

// Notes GUI: the note, its file name and the people it is for.
inline constexpr const char* NOTE_TEXT = "note";
inline constexpr const char* NOTE_FILE = "notefile";
inline constexpr const char* NOTE_EXTENDED = "extended";
inline constexpr const char* NOTE_SEVERITY = "severity";
inline constexpr const char* NOTE_PERSON_COUNT = "person_numsel";
inline constexpr const char* NOTE_PERSON_SELECTION_FORMAT = "person_sel_%i";
inline constexpr const char* NOTE_PERSON_FORMAT = "person_item_%i";

// Loading screen.
inline constexpr const char* MAP_LOADING = "map_loading";
inline constexpr const char* LOADING_BACKGROUND = "loading_bkgnd";
inline constexpr const char* LOADING_IMAGE_VAR = "image";
inline constexpr const char* LOADING_LEVEL_NAME = "loading_levelname";
inline constexpr const char* LOADING_FRIENDLY_NAME = "friendlyname";
inline constexpr const char* LOADING_OBJECTIVES = "loading_objectives";
inline constexpr const char* LOADING_AUTHOR = "loading_author";
inline constexpr const char* LOADING_AUTHOR_VISIBLE = "loading_author_visible";
inline constexpr const char* LOADING_MESSAGE = "loading_message";
inline constexpr const char* SERVER_LOAD_INFO = "server_loadinfo";
inline constexpr const char* SERVER_NAME = "server_name";
inline constexpr const char* SERVER_IP = "server_ip";
inline constexpr const char* SERVER_GAME_TYPE = "server_gametype";
inline constexpr const char* SERVER_LIMIT = "server_limit";
inline constexpr const char* SHOW_DDA_INFO = "showddainfo";
inline constexpr const char* LOAD_ICONS = "load_icons";
inline constexpr const char* LOAD_ICON_FORMAT = "load_icon_%d";
inline constexpr const char* LOAD_ICON_IMAGE_FORMAT = "load_icon_img_%d";
inline constexpr int LOAD_ICON_COUNT = 20;
// The edges of the background picture: "image_left" with "loading_bkgnd_left", and so on.
inline constexpr const char* EDGE_SUFFIXES[] = {"_left", "_right", "_top", "_bottom"};

// Subtitles: texts 1 to 3 and alphas 1 to 5.
inline constexpr const char* SUBTITLE_TEXT_FORMAT = "subtitleText%d";
inline constexpr const char* SUBTITLE_ALPHA_FORMAT = "subtitleAlpha%d";
inline constexpr int SUBTITLE_TEXTS = 3;
inline constexpr int SUBTITLE_ALPHAS = 5;

// Save notice: 0 hidden, 1 game saved, 2 quick-load prompt.
inline constexpr const char* NOTICE_TYPE = "messagetype";
inline constexpr const char* NOTICE_KEY = "saveKey";
inline constexpr const char* NOTICE_KEY_MATERIAL = "keyMaterial";
inline constexpr const char* NOTICE_KEY_WIDE = "keywide";

}  // namespace sessionGui

#endif
