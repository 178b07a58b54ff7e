// PolySolver_Z: closed-form real roots of polynomials up to degree four in f64, and the
// intersection of a line with an elliptical torus built on them (the rounded rims of the
// swept-sphere cylinder test). Coefficients c[m] multiply x^m. Roots come unsorted, in the
// order of the formulas. Stateless.
#pragma once
#include "Core/Math_Z.h"

// The zero test of the solvers: |x| below 1e-9 taken as an f32 constant.
constexpr f64 POLY_EPSILON = (f64)1e-9f;

s32 SolveQuadric(const f64 c[3], f64 s[2]);     // 0, 1 or 2 roots
s32 SolveCubic(const f64 c[4], f64 s[3]);       // 1, 2 or 3 roots
s32 SolveQuartic(const f64 c[5], f64 s[4]);     // 0 to 4 roots

// The torus centred at the origin around the y axis: major radius R, minor radius rp in its
// plane and rn along the axis. The ray from base along the unit dir, both in that frame.
// Distances along the ray into hits; entries 0/1 and 2/3 exchanged (as f32 values) whatever
// the count. Answers 1 when the count is not 0.
s32 inttor(Vec3f base, Vec3f dir, f32 R, f32 rp, f32 rn, s32* count, f64 hits[4]);
