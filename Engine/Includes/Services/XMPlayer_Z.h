// XMPlayer_Z: the XM music player slot (gData.m_pXMPlayer): never filled, only deleted at shutdown.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

class XMPlayer_Z : public HeapObject_Z {
public:
                    XMPlayer_Z();
    virtual         ~XMPlayer_Z();
};
