#ifndef GAME_RENDERSYSTEMACCESS_H
#define GAME_RENDERSYSTEMACCESS_H

// The render system's scope view, reached as the other engine objects are
// (EngineAccess.cpp); false and nothing without a render system.

bool RenderSystemIsScopeView();
void RenderSystemSetScopeView(bool on);

#endif
