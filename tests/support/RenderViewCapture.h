#ifndef TESTS_SUPPORT_RENDERVIEWCAPTURE_H
#define TESTS_SUPPORT_RENDERVIEWCAPTURE_H

// Lets renderer code that queues views run without a window: GL counts as
// running and every queued draw view is kept for the test to read. The
// destructor puts both back. Frame memory must exist (R_InitFrameData).

#include <vector>

#include "renderer/GLCaps.h"
#include "renderer/RenderCommands.h"

class RenderViewCapture {
public:
    RenderViewCapture() : wasRunning(glCaps.glRunning), savedObserver(R_QueuedViewObserver) {
        Views().clear();
        glCaps.glRunning = true;
        R_QueuedViewObserver = [](const frameView_t* view) { Views().push_back(view); };
    }
    ~RenderViewCapture() {
        R_QueuedViewObserver = savedObserver;
        glCaps.glRunning = wasRunning;
    }
    RenderViewCapture(const RenderViewCapture&) = delete;
    RenderViewCapture& operator=(const RenderViewCapture&) = delete;

    // The views queued since construction, in order.
    static std::vector<const frameView_t*>& Views() {
        static std::vector<const frameView_t*> views;
        return views;
    }

private:
    bool wasRunning;
    void (*savedObserver)(const frameView_t*);
};

#endif
