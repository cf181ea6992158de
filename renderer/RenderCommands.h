#ifndef RENDERER_RENDERCOMMANDS_H
#define RENDERER_RENDERCOMMANDS_H

// The frame's render command list: records in frame memory, linked in issue
// order, executed by the back end at the end of the frame.

#include <cstdint>

struct frameView_t;
class zkImage;
class zkRenderTexture;

enum renderCommand_t {
    RCMD_NOP,                   // list head
    RCMD_DRAW_VIEW,             // one 3D or 2D view
    RCMD_SET_BUFFER,            // draw buffer of the frame, cleared per r_clear
    RCMD_COPY_RENDER,           // copy of the current crop into an image
    RCMD_SET_RENDER_TEXTURE,    // render target of the views that follow
    RCMD_BLIT_RENDER_TEXTURE,   // framebuffer-to-framebuffer copy
    RCMD_CLEAR_BUFFERS,         // explicit clear
    RCMD_SWAP_BUFFERS           // end of frame
};

struct renderCommandHeader_t {
    int commandId;
    renderCommandHeader_t* next;
};

struct drawViewCmd_t {
    renderCommandHeader_t header;
    frameView_t* view;
};

struct setBufferCmd_t {
    renderCommandHeader_t header;
    int buffer;
    int frameSerial;
};

struct copyRenderCmd_t {
    renderCommandHeader_t header;
    int x, y, width, height;
    zkImage* image;
};

struct setRenderTextureCmd_t {
    renderCommandHeader_t header;
    zkRenderTexture* texture;
    intptr_t value;    // carried for the caller, not consumed
};

struct blitRenderTextureCmd_t {
    renderCommandHeader_t header;
    zkRenderTexture* src;
    zkRenderTexture* dst;
    bool copyDepth;
};

struct clearBuffersCmd_t {
    renderCommandHeader_t header;
    bool clearColor;
    bool clearDepthStencil;
    float depth;
    float r, g, b, a;
};

// Starts a new list holding only its RCMD_NOP head.
void R_ResetRenderCommands();
// A record of `size` bytes appended to the list; the caller fills it.
void* R_AllocRenderCommand(int size);
template <class Command>
Command* R_QueueCommand(renderCommand_t id) {
    auto* command = static_cast<Command*>(R_AllocRenderCommand(sizeof(Command)));
    reinterpret_cast<renderCommandHeader_t*>(command)->commandId = id;
    return command;
}
void R_QueueDrawView(frameView_t* view);
// Called with every view R_QueueDrawView queues, when set: lets tests of
// the front end and the 2D batch see the views without a back end.
extern void (*R_QueuedViewObserver)(const frameView_t* view);
// The list's first record.
const renderCommandHeader_t* R_RenderCommandList();
// Executes the queued list (or drops it under r_skipBackEnd) and starts a new one.
void R_ExecuteRenderCommands();

#endif
