// RVLRenderer_Z: the console renderer (gData.m_pRenderer). Least form: the frame calls are empty.
#pragma once
#include "Types.h"
#include "Render/Renderer_Z.h"

class RVLRenderer_Z : public Renderer_Z {
public:
                    RVLRenderer_Z();
                    ~RVLRenderer_Z() override;
    void            Init(u32 width, u32 height) override;
    void            Shut() override;
    void            BeginRender() override;
    void            Draw() override;
    void            EndRender() override;
};
