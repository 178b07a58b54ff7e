/*
 * Hands out slot indices into matrix arrays of NB_MATRIX entries each, and a bit array records
 * which slots are taken. GetNewMatrix takes the first clear bit and sets that slot to identity in
 * the first two buffers. RemoveMatrix only clears the bit, so a slot's matrices are reset only
 * when it is handed out again.
 */
#include "Core/Mat4x4Buffer_Z.h"
#include "Core/Console_Z.h"
#include "Core/RVLGlobals.h"

Mat4x4Buffer_Z::Mat4x4Buffer_Z()
{
    m_Used.SetSize(NB_MATRIX);
    m_Used.ClearAllBits();
    const unsigned long bytes = (unsigned long)NB_MATRIX * sizeof(Mat4x4);
    for (Mat4x4*& buffer : m_pBuffer) {
        buffer = (Mat4x4*)GetMemManager().Alloc(bytes, "Anonymous New", "MatrixCache_Z", 20, 16);
        if (!buffer && gData.m_pConsole)
            gData.m_pConsole->FatalMessage("Mat4x4Buffer_Z : cannot allocate %lu bytes of matrices", bytes);
    }
}

Mat4x4Buffer_Z::~Mat4x4Buffer_Z()
{
    for (Mat4x4*& buffer : m_pBuffer) {
        if (buffer) GetMemManager().Free(buffer);
        buffer = nullptr;
    }
}

s16 Mat4x4Buffer_Z::GetNewMatrix()
{
    if (!m_pBuffer[0] || !m_pBuffer[1]) {
        ConsoleReport("Mat4x4Buffer_Z : no matrix buffers");
        return -1;
    }
    s32 slot = m_Used.FindFirstBit(0, 0);
    if (slot < 0) {
        ConsoleReport("Mat4x4Buffer_Z : all %d matrix slots are taken", (int)NB_MATRIX);
        return -1;
    }
    m_Used.SetBit(slot);
    m_pBuffer[0][slot].SetIdentity();
    m_pBuffer[1][slot].SetIdentity();
    return (s16)slot;
}

void Mat4x4Buffer_Z::RemoveMatrix(s16 slot)
{
    // Out-of-range slots are ignored, including the -1 from a failed GetNewMatrix.
    if (slot < 0 || slot >= NB_MATRIX) return;
    m_Used.ClearBit(slot);
}
