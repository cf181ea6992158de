#ifndef UI_WIDGETSUPPORT_H
#define UI_WIDGETSUPPORT_H

// Small pieces the widget windows share: the characters a user may type,
// the settings menus' "cvar read"/"cvar write" named events, and the
// material look-up every GUI drawing does.

class zkMaterial;
class zkSliderWindow;
class zkWindow;

// Printable single-byte characters: 32..126 and the accented and symbol
// bytes of the fonts' upper half.
bool IsTypeableChar(int c);

enum cvarEvent_t { CVAR_EVENT_NONE, CVAR_EVENT_READ, CVAR_EVENT_WRITE };

// Which of the two events the name is, when the rest after "cvar read " or
// "cvar write " equals the group (both compared with letter case).
cvarEvent_t MatchCvarEvent(const char* eventName, const char* group);

// A material for GUI drawing: looked up with make-default on, so never
// null, and given the GUI sort value.
const zkMaterial* FindGuiMaterial(const char* name);
void SetGuiSort(const zkMaterial* material);

// The scrollbar a list or edit window made for itself, as one of its
// children, however often the window's block is read: a block read again
// finds it among them, and a rebuilt block, whose clean-up deleted it with
// the other children, gets a new one. `attached` says whether `made` has
// ever joined the children (and is no longer the owner's to delete).
zkSliderWindow* AttachScrollbar(zkWindow* owner, zkSliderWindow* made, bool& attached);

// The leading decimal integer of a text with an optional sign; 0 without one.
int LeadingInt(const char* text);

#endif
