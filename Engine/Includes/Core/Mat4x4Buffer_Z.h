// Mat4x4Buffer_Z: the pool of 30,000 world matrices (gData.m_pMatrixBuffer), created once by
// ProgramInit and kept for the whole run. Every node takes two slots (world and inverse
// world matrix), so at most 15,000 nodes exist at once. Two arrays of 30,000 Mat4x4 are
// allocated once from the main heap; taking and giving back slots allocates nothing.
// Readers use the current buffer (always buffer 0) at their slot and keep that pointer.
// Main thread only.
#pragma once
#include "Core/BitArray_Z.h"
#include "Core/Math_Z.h"

class Mat4x4Buffer_Z : public HeapObject_Z {
public:
    static constexpr s32 NB_MATRIX = 30000;

                Mat4x4Buffer_Z();
    virtual     ~Mat4x4Buffer_Z();

    // Lowest free slot, its matrix set to the identity in both buffers.
    // NOTE: when all slots are taken (or the buffers could not be allocated) it says so on
    // the console and returns -1, which the caller must test.
    s16         GetNewMatrix();
    // Gives a slot back; its matrices stay as they are. A free slot stays free; an index
    // outside the pool (such as -1) is ignored.
    void        RemoveMatrix(s16 slot);

    Mat4x4*     GetMatrix(s16 slot) const { return m_pBuffer[m_nCurBuffer] + slot; }   // current buffer
    Mat4x4*     GetBuffer(int b) const    { return m_pBuffer[b]; }
    u8          GetCurBuffer() const      { return m_nCurBuffer; }
    s32         GetNbUsed() const         { return m_Used.CountSetBits(); }

private:
    Mat4x4*     m_pBuffer[2] = {nullptr, nullptr};
    BitArray_Z  m_Used;
    u8          m_nCurBuffer = 0;
};
