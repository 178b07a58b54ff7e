// Mtx.h: the console matrix library helpers the renderer uses, in the console's layout:
// Mtx is 3 rows of 4 (rotation/scale in columns 0-2, translation in column 3) applied to
// column vectors; Mtx44 is a 4 x 4 projection. Plain float code, no allocation.
#pragma once
#include "Types.h"

typedef f32 Mtx[3][4];
typedef f32 (*MtxPtr)[4];
typedef f32 Mtx44[4][4];
typedef f32 (*Mtx44Ptr)[4];

#ifdef __cplusplus
extern "C" {
#endif

// Projections in the graphics processor's convention: the camera looks down -z and depth
// maps to [-1, 0] in clip space (near to far). fovY in degrees.
void C_MTXPerspective(Mtx44 m, f32 fovY, f32 aspect, f32 n, f32 f);
void C_MTXOrtho(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f);
void C_MTXFrustum(Mtx44 m, f32 t, f32 b, f32 l, f32 r, f32 n, f32 f);
void PSMTXIdentity(Mtx m);
void PSMTXCopy(const Mtx src, Mtx dst);
void PSMTXConcat(const Mtx a, const Mtx b, Mtx ab);      // ab = a * b (b applied first)
void PSMTXScale(Mtx m, f32 xS, f32 yS, f32 zS);
void PSMTXTrans(Mtx m, f32 xT, f32 yT, f32 zT);
u32  PSMTXInverse(const Mtx src, Mtx inv);               // 0 when singular (inv untouched)
u32  PSMTXInvXpose(const Mtx src, Mtx invX);             // inverse transpose of the 3x3 part; 0 when singular

#ifdef __cplusplus
}
#endif
