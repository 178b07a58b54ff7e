// Renderer_Z: the renderer's portable part (gData.m_pRenderer holds its console class RVLRenderer_Z).
// Owner: start-up creates it, CloseProgram shuts and deletes it. Least form: the frame calls
// are empty; it allocates nothing yet.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class Renderer_Z : public HeapObject_Z {
public:
                    Renderer_Z();
    virtual         ~Renderer_Z();
    virtual void    Init(u32 width, u32 height);   // screen size; once, after construction
    virtual void    Shut();
    virtual void    BeginRender();                 // first step of every frame
    virtual void    Draw();                        // after every update of the frame
    virtual void    EndRender();                   // finishes the frame and swaps the picture
    void            InitViewport(long count);      // start-up: one full-screen viewport
};
