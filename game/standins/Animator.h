#ifndef GAME_STANDINS_ANIMATOR_H
#define GAME_STANDINS_ANIMATOR_H

// Stand-in for the animator until the animation system is built: it keeps
// the model name it was given, and knows only the empty animation (number
// 0), because model definitions are not read yet.

#include "baselib/containers/List.h"
#include "baselib/geometry/Bounds.h"
#include "baselib/text/Str.h"

class zkAnimator {
public:
    void SetModel(const char* modelName) { model = modelName; }
    int NumAnims() const { return 1; }
    const char* AnimFullName(int) const { return ""; }
    int Allocated() const { return static_cast<int>(sizeof(*this)); }
    // The bounds of the current pose at the time: the empty animation has none, so they are left as they are.
    void GetBounds(int /*time*/, zkBounds& /*bounds*/) const {}

    zkStr model;
};

// The animation manager and the model exporter: without the animation
// system there is nothing to reload or export, so each request is noted
// and answered with one line saying so.
class zkAnimManager {
public:
    void ReloadAnims();

    int reloads = 0;
};

class zkModelExport {
public:
    void ExportDefFile(const char* fileName);

    bool force = false;
    zkList<zkStr> exportedFiles;
    zkList<bool> forced;             // the force flag of each export, in order
};

extern zkAnimManager animationLib;
extern zkModelExport modelExporter;

#endif
