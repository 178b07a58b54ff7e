// Primitive_Z: one queued transparent primitive: everything needed to draw a recorded display
// list after the opaque scene (render context, material, matrices, lights, fog, sort key).
// Plain record of the renderer's fixed pool of 2,048; allocates nothing.
#pragma once
#include "Types.h"
#include "Core/Math_Z.h"
#include "Render/DisplayList_Z.h"
#include "Render/DrawInfo_Z.h"

class Material_Z;
class Light_Z;
class Node_Z;

struct Primitive_Z {
    static constexpr u16 END_OF_CHAIN = 0xFFFF;

    u32             m_nRenderContext;               // context bits it is drawn with
    u16             m_nNext;                        // next in drawing order; END_OF_CHAIN ends
    DisplayList_Z*  m_pDisplayList;
    void**          m_pArraySet;                    // positions, normals, colours, texture coordinates
    Material_Z*     m_pMaterial;
    f32             m_Local2Cam[3][4];              // processor form
    Mat4x4          m_LocalToCamera;                // engine form, for SetOmni
    Mat4x4          m_WorldToCamera;                // for SetLight: third column negated
    Light_Z*        m_pLight;
    OmniStruct      m_Omnis[3];
    Node_Z*         m_pNode;
    Vec3f           m_FogColor;
    u8              m_nGridSize;                    // k of a patch grid: (k + 1)^2 vertices
    Vec4f           m_FogPlane;
    f32             m_fKey;                         // larger keys are drawn first
    void*           m_pArrays[4];                   // positions, normals, colours, texture coordinates
};
