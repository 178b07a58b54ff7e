/*
 * Checks the vector, color, quaternion and matrix types. Matrices use row vectors with the
 * translation in row 3, so a * b applies b first. Norms come from the fast root and are held only
 * to its error. Quaternions built from angles use the table trigonometry, so the tables are
 * initialised at static init before any test, and the comparisons allow for the tables' error.
 * Helpers compare exactly, within a tolerance, or as rotations where q and -q count as equal.
 */
#include "Core/Math_Z.h"
#include <gtest/gtest.h>
#include <cmath>
#include <numbers>

namespace {
// Runs MathInitTables during static initialisation. The first vector test asserts the flag, which
// ties it to that test.
const bool kMathTables = (MathInitTables(), true);
const f32 kPi = std::numbers::pi_v<f32>;

void ExpectNear(const Vec3f& a, const Vec3f& b, f32 tol)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
void ExpectExact(const Vec3f& a, const Vec3f& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}
// Same rotation: q and -q are one rotation.
void ExpectSameRotation(const Quat& a, const Quat& b, f32 tol)
{
    // For unit quaternions the dot product is the cosine of half the angle between the two
    // rotations, so it is +1 or -1 when they agree.
    f32 d = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    EXPECT_NEAR(std::fabs(d), 1.0f, tol);
}
// A rotation of exactly unit length (C library trigonometry), where the table's would not be.
Quat UnitQuat(f32 angle, const Vec3f& axis)
{
    f32 s = std::sin(angle / 2);
    return Quat(std::cos(angle / 2), axis.x * s, axis.y * s, axis.z * s);
}
Vec3f Unit(f32 x, f32 y, f32 z)
{
    f32 l = std::sqrt(x * x + y * y + z * z);
    return Vec3f(x / l, y / l, z / l);
}
// The translation goes in row 3 because points are multiplied as row vectors.
Mat4x4 Translation(f32 x, f32 y, f32 z)
{
    Mat4x4 m;
    m.SetIdentity();
    m.m[3][0] = x; m.m[3][1] = y; m.m[3][2] = z;
    return m;
}
// +90 degrees about y, exact: x -> -z, z -> x.
Mat4x4 RotY90()
{
    Mat4x4 m;
    m.SetIdentity();
    m.m[0][0] = 0.0f; m.m[0][2] = -1.0f;
    m.m[2][0] = 1.0f; m.m[2][2] = 0.0f;
    return m;
}
} // namespace

// ---- Vectors ----------------------------------------------------------------------------
TEST(Vec3f, ProductsNormsAndComparison)
{
    ASSERT_TRUE(kMathTables);
    // ^ is the cross product and * is the dot product: 1*4 + 2*5 + 3*6 = 32.
    ExpectExact(Vec3f(1, 0, 0) ^ Vec3f(0, 1, 0), Vec3f(0, 0, 1));
    EXPECT_EQ(Vec3f(1, 2, 3) * Vec3f(4, 5, 6), 32.0f);
    // The tolerance is the fast root's relative error of 4.7e-6 applied to 5.
    EXPECT_NEAR(Vec3f(3, 4, 0).GetNorm(), 5.0f, 5.0f * 4.7e-6f);   // fast root
    EXPECT_EQ(Vec3f(0, 0, 0).GetNorm(), 0.0f);
    EXPECT_EQ(Vec3f(3, 4, 0).GetNorm2(), 25.0f);
    ExpectExact(Vec3f(2, 4, 8) / 2.0f, Vec3f(1, 2, 4));
    ExpectExact(2.0f * Vec3f(1, 2, 3), Vec3f(2, 4, 6));

    struct Case { Vec3f a, b; bool equal; };
    // A difference of 5e-7 counts as equal and 1e-5 does not, in any component, and -0 equals 0.
    const Case cases[] = {
        {Vec3f(1, 2, 3), Vec3f(1, 2, 3.0000005f), true},
        {Vec3f(1, 2, 3), Vec3f(1, 2, 3.00001f), false},
        {Vec3f(1, 2, 3), Vec3f(1.00001f, 2, 3), false},
        {Vec3f(0, 0, 0), Vec3f(0, -0.0f, 0), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << " " << c.b.y << " " << c.b.z);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(Vec3f, NormalizeAndHNormalizeKeepZeroDefined)
{
    Vec3f v(0, 3, 4);
    v.Normalize();
    ExpectNear(v, Vec3f(0, 0.6f, 0.8f), 5e-6f);

    Vec3f zero(0, 0, 0);
    zero.Normalize();
    ExpectExact(zero, Vec3f(0, 0, 0));

    Vec3f h(3, 0, 4);
    h.HNormalize();
    ExpectNear(h, Vec3f(0.6f, 0, 0.8f), 1e-6f);
    Vec3f tilted(3, 4, 0);   // y counts in the length before it is cleared
    tilted.HNormalize();
    // HNormalize divides (3, 4, 0) by its full length of 5 and then clears y, which leaves (0.6,
    // 0, 0).
    ExpectNear(tilted, Vec3f(0.6f, 0, 0), 1e-6f);
    Vec3f hz(0, 0, 0);
    hz.HNormalize();
    ExpectExact(hz, Vec3f(0, 0, 0));
}

TEST(Vec3f, SmoothDividesTheGapEvery33Milliseconds)
{
    const Vec3f from(0, 0, 0), to(8, 4, -2);
    struct Case { f32 factor, dt; Vec3f expected; };
    // The remaining gap is divided by factor once per 33 ms. With factor 2 and 66 ms it is 1/4, so
    // the point moves 3/4 of the way. With factor 4 and 33 ms it is also 1/4. A factor of 1 or a
    // zero dt leaves from unchanged.
    const Case cases[] = {
        {2.0f, 0.033f, Vec3f(4, 2, -1)},       // halfway
        {2.0f, 0.066f, Vec3f(6, 3, -1.5f)},    // three quarters
        {2.0f, 0.0f, from},
        {1.0f, 0.5f, from},
        {4.0f, 0.033f, Vec3f(6, 3, -1.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.factor << " " << c.dt);
        Vec3f out;
        Smooth(from, to, c.factor, c.dt, out);
        ExpectExact(out, c.expected);
    }
    Vec3f out;
    Smooth(Vec3f(1e8f, 1, 0), Vec3f(1, 1e8f, 0), 3.0f, 0.0f, out);
    ExpectExact(out, Vec3f(1e8f, 1, 0));   // no time, no move, even where rounding would show
}

TEST(Vec4f, ThreeComponentProductsAndUnitW)
{
    // Building from a Vec3f sets w to 1. Dot, cross and norm use only x, y and z, the cross
    // product's w is 1, and /= divides w too (8 / 2 = 4).
    Vec4f p(Vec3f(1, 2, 3));
    EXPECT_EQ(p.w, 1.0f);
    Vec4f a(1, 0, 0, 5), b(0, 1, 0, 7);
    EXPECT_EQ(a * b, 0.0f);
    EXPECT_EQ(Vec4f(1, 2, 3, 100) * Vec4f(1, 1, 1, 100), 6.0f);
    Vec4f c = a ^ b;
    EXPECT_EQ(c.x, 0.0f); EXPECT_EQ(c.y, 0.0f); EXPECT_EQ(c.z, 1.0f); EXPECT_EQ(c.w, 1.0f);
    EXPECT_NEAR(Vec4f(3, 4, 0, 9).GetNorm(), 5.0f, 5.0f * 4.7e-6f);
    Vec4f d(2, 4, 6, 8);
    d /= 2.0f;
    EXPECT_EQ(d.w, 4.0f);
    Vec3f v(d);
    ExpectExact(v, Vec3f(1, 2, 3));
}

TEST(Color, ScalingSetsAlphaToOne)
{
    // Scaling sets alpha to 1 whatever it was, while addition adds the alphas: 0.5 + 0.25 = 0.75.
    Color c = Color(0.5f, 0.5f, 0.5f, 0.2f) * 2.0f;
    EXPECT_EQ(c.r, 1.0f); EXPECT_EQ(c.g, 1.0f); EXPECT_EQ(c.b, 1.0f); EXPECT_EQ(c.a, 1.0f);
    Color s = Color(0.1f, 0.2f, 0.25f, 0.5f) + Color(0.1f, 0.2f, 0.25f, 0.25f);
    EXPECT_EQ(s.b, 0.5f);
    EXPECT_EQ(s.a, 0.75f);
}

// ---- Quaternions ------------------------------------------------------------------------
TEST(Quat, QuarterTurnAboutYTakesZToX)
{
    Quat q(kPi / 2, Vec3f(0, 1, 0));
    // A +90 degree turn about y takes z to x, and x to -z as the 3x3 check below shows; both
    // matrix forms agree with the quaternion.
    ExpectNear(q * Vec3f(0, 0, 1), Vec3f(1, 0, 0), 1e-5f);
    Mat4x4 m;
    q.GetMatrix(m);
    ExpectNear(m * Vec3f(0, 0, 1), Vec3f(1, 0, 0), 1e-5f);
    Mat3x3 r;
    q.GetMatrix(r);
    ExpectNear(r * Vec3f(0, 0, 1), Vec3f(1, 0, 0), 1e-5f);
    ExpectNear(r * Vec3f(1, 0, 0), Vec3f(0, 0, -1), 1e-5f);

    Quat back = q;
    back.SetInverse();
    ExpectNear(back * (q * Vec3f(0.3f, 0.4f, 0.5f)), Vec3f(0.3f, 0.4f, 0.5f), 1e-5f);
}

TEST(Quat, IdentityAndProductOrder)
{
    Quat q(0.7f, Unit(1, 2, 3));
    Quat p = QUAT_NULL * q;
    // Multiplying by QUAT_NULL gives back q exactly.
    EXPECT_EQ(p.w, q.w); EXPECT_EQ(p.x, q.x); EXPECT_EQ(p.y, q.y); EXPECT_EQ(p.z, q.z);
    Mat4x4 m;
    QUAT_NULL.GetMatrix(m);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], i == j ? 1.0f : 0.0f);

    // (a * b) rotates by b first, then by a.
    Quat a(kPi / 2, Vec3f(0, 1, 0)), b(kPi / 2, Vec3f(1, 0, 0));
    Vec3f v(0.2f, 0.5f, 0.9f);
    ExpectNear((a * b) * v, a * (b * v), 1e-5f);
    Quat c = a;
    c *= b;
    ExpectNear(c * v, a * (b * v), 1e-5f);

    Quat zero(0, 0, 0, 0);
    // Normalizing a zero quaternion leaves it zero instead of dividing by zero; (2, 0, 0, 0)
    // becomes exactly (1, 0, 0, 0).
    zero.Normalize();
    EXPECT_EQ(zero.w, 0.0f); EXPECT_EQ(zero.x, 0.0f);
    Quat two(2, 0, 0, 0);
    two.Normalize();
    EXPECT_EQ(two.w, 1.0f);
}

TEST(Quat, MatrixRoundTripInEveryBranch)
{
    // The first case has a positive trace. The half turns and the near half turns each make a
    // different diagonal element the largest, so every branch of the matrix-to-quaternion
    // conversion runs.
    const Quat cases[] = {
        UnitQuat(0.4f, Unit(1, 2, 3)),       // trace > 0
        Quat(0, 1, 0, 0),                    // half turns: the largest diagonal is x, y, z
        Quat(0, 0, 1, 0),
        Quat(0, 0, 0, 1),
        UnitQuat(3.0f, Unit(-1, 0.2f, 0.1f)),
        UnitQuat(2.9f, Unit(0.1f, 0.3f, 1)),
        UnitQuat(2.9f, Unit(0.1f, 0.3f, -1)),
    };
    for (const Quat& q : cases) {
        SCOPED_TRACE(testing::Message() << q.w << " " << q.x << " " << q.y << " " << q.z);
        Mat3x3 r;
        q.GetMatrix(r);
        ExpectSameRotation(Quat(r), q, 1e-5f);
        Mat4x4 m;
        q.GetMatrix(m);
        Quat back(m);
        Vec3f v(0.3f, -0.6f, 0.7f);
        // The results are compared through a rotated vector, because the conversion may return -q.
        ExpectNear(back * v, q * v, 2e-5f);
    }
}

TEST(Quat, RotationBetweenTwoDirections)
{
    struct Case { Vec3f from, to; };
    const Case cases[] = {
        {Vec3f(1, 0, 0), Vec3f(0, 1, 0)},
        {Vec3f(0, 0, 1), Vec3f(0.6f, 0, 0.8f)},
        {Vec3f(1, 0, 0), Vec3f(-0.6f, 0.8f, 0)},   // obtuse: pi - asin
        {Unit(1, 1, 1), Unit(-1, 0.5f, -2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << " " << c.to.y << " " << c.to.z);
        Quat q(c.from, c.to);
        // The fast root's 4.4e-6 on |from ^ to| goes through asin, steep near a right angle.
        ExpectNear(q * c.from, c.to, 4e-3f);
    }
    const Vec3f d = Unit(1, 2, 3);
    // A direction already equal to from, and its negation, both give exactly (1, 0, 0, 0).
    for (const Vec3f& to : {d, -d}) {
        Quat q(d, to);
        EXPECT_EQ(q.w, 1.0f); EXPECT_EQ(q.x, 0.0f); EXPECT_EQ(q.y, 0.0f); EXPECT_EQ(q.z, 0.0f);
    }
}

TEST(Quat, SlerpTakesTheShorterArc)
{
    Quat a = QUAT_NULL;
    Quat b(kPi / 2, Vec3f(0, 1, 0));

    Quat start = Slerp(a, b, 0.0f);
    ExpectSameRotation(start, a, 1e-5f);
    Quat end = Slerp(a, b, 1.0f);
    ExpectSameRotation(end, b, 1e-5f);
    Quat mid = Slerp(a, b, 0.5f);
    // Halfway through a 90 degree turn about y, z moves 45 degrees towards x.
    ExpectNear(mid * Vec3f(0, 0, 1), Vec3f(std::sin(kPi / 4), 0, std::cos(kPi / 4)), 1e-3f);

    Quat negB(-b.w, -b.x, -b.y, -b.z);
    Quat midNeg = Slerp(a, negB, 0.5f);
    EXPECT_GT(negB.w, 0.0f);   // negated in place
    // The negated end gives the same midpoint, because Slerp flips it onto the shorter arc.
    ExpectNear(midNeg * Vec3f(0, 0, 1), mid * Vec3f(0, 0, 1), 1e-6f);

    Quat q(0.6f, 0.0f, 0.0f, 0.8f);   // of exactly unit length in float
    Quat opposite(-q.w, -q.x, -q.y, -q.z);
    Quat r = Slerp(q, opposite, 0.3f);
    EXPECT_EQ(r.w, q.w); EXPECT_EQ(r.x, q.x); EXPECT_EQ(r.y, q.y); EXPECT_EQ(r.z, q.z);
    // Once -q is flipped to q, both ends are equal and the result is q exactly.
    EXPECT_EQ(opposite.w, q.w); EXPECT_EQ(opposite.x, q.x);
}

TEST(Quat, LookAtRotationTurnsForwardToTheDirection)
{
    const Vec3f up(0, 1, 0);
    Quat q;
    BuildLookAtRotation(Vec3f(0, 1, 0), up, q);
    // A direction along up gives exactly the identity rotation.
    EXPECT_EQ(q.w, 1.0f); EXPECT_EQ(q.x, 0.0f); EXPECT_EQ(q.y, 0.0f); EXPECT_EQ(q.z, 0.0f);

    const Vec3f dirs[] = {Vec3f(1, 0, 0), Vec3f(0, 0, -1), Vec3f(0, 0, 1), Vec3f(0.6f, 0, 0.8f),
                          Vec3f(0, 0.6f, 0.8f), Unit(1, 1, 1), Unit(-0.48f, 0.6f, -0.64f), Unit(0.3f, -0.9f, -0.1f)};
    for (const Vec3f& d : dirs) {
        SCOPED_TRACE(testing::Message() << d.x << " " << d.y << " " << d.z);
        BuildLookAtRotation(d, up, q);
        // The rotation takes forward (0, 0, 1) to each direction, including straight back and
        // directions tilted above and below.
        ExpectNear(q * Vec3f(0, 0, 1), d, 2e-3f);
    }
}

// ---- Matrices ---------------------------------------------------------------------------
TEST(Mat3x3, RowVectorsAndProductOrder)
{
    Mat3x3 s;
    s.SetIdentity();
    s.m[0][0] = 2.0f;   // scale x by 2
    Mat3x3 r;
    Quat(kPi / 2, Vec3f(0, 1, 0)).GetMatrix(r);
    Vec3f p(1, 0, 0);
    // Row vectors: in r * s the scale s applies first, so (1, 0, 0) becomes (2, 0, 0) and the turn
    // then gives (0, 0, -2).
    ExpectNear((r * s) * p, r * (s * p), 1e-6f);   // s first
    ExpectNear((r * s) * p, Vec3f(0, 0, -2), 1e-5f);
    Mat3x3 rs = r;
    rs *= s;
    ExpectNear(rs * p, Vec3f(0, 0, -2), 1e-5f);
    Mat3x3 inv;
    Inverse(r, inv);
    ExpectNear(inv * (r * Vec3f(0.1f, 0.2f, 0.3f)), Vec3f(0.1f, 0.2f, 0.3f), 1e-5f);
    // The inverse of a rotation is its transpose.
    EXPECT_EQ(inv.m[0][2], r.m[2][0]);
}

TEST(Mat4x4, SetTRSScalesRotatesThenTranslates)
{
    Mat4x4 m;
    m.SetTRS(Vec3f(1, 2, 3), QUAT_NULL, Vec3f(2, 2, 2));
    // Scale 2 gives (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3). MulWithoutTrans stops before
    // the translation.
    ExpectExact(m * Vec3f(1, 0, 0), Vec3f(3, 2, 3));
    ExpectExact(m.MulWithoutTrans(Vec3f(1, 0, 0)), Vec3f(2, 0, 0));
    Vec4f w = m * Vec4f(1, 0, 0, 7);
    // Multiplying a Vec4f returns w = 1 whatever w went in.
    EXPECT_EQ(w.x, 3.0f); EXPECT_EQ(w.w, 1.0f);
    Vec3f t;
    m.GetMatrixTrans(t);
    ExpectExact(t, Vec3f(1, 2, 3));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m.m[i][3], i == 3 ? 1.0f : 0.0f);
}

TEST(Mat4x4, ProductAppliesTheRightOperandFirst)
{
    Mat4x4 t = Translation(1, 2, 3), t2 = Translation(4, 5, 6), r = RotY90();
    Mat4x4 s;
    s.SetIdentity();
    s.m[0][0] = 2.0f; s.m[1][1] = 2.0f; s.m[2][2] = 2.0f;
    const Vec3f p(1, 0, 0);
    ExpectExact((t * t2) * p, Vec3f(6, 7, 9));
    ExpectExact((Translation(1, 0, 0) * s) * p, Vec3f(3, 0, 0));   // scale, then move
    ExpectExact((s * Translation(1, 0, 0)) * p, Vec3f(4, 0, 0));   // move, then scale
    // Worked: r takes (1, 0, 0) to (0, 0, -1), then t adds (1, 2, 3). In the other order, t gives
    // (2, 2, 3) and r maps that to (3, 2, -2).
    ExpectExact((t * r) * p, Vec3f(1, 2, 2));                      // rotate, then translate
    ExpectExact((r * t) * p, Vec3f(3, 2, -2));                     // translate, then rotate

    // Element (i, j) of a * b is the sum over k of b(i, k) * a(k, j).
    Mat4x4 a, b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) { a.m[i][j] = (f32)(i * 4 + j); b.m[i][j] = (f32)(j - i); }
    Mat4x4 ab = a * b;
    EXPECT_EQ(ab.m[1][2], 36.0f);   // row 1 of b (-1, 0, 1, 2) . column 2 of a (2, 6, 10, 14)
    // The output may be either input.
    Mat4x4 x = a;
    // The result still matches a * b when the output aliases the first input, the second input, or
    // when *= is used.
    ConcatMat4x4(&x, &b, &x);
    Mat4x4 y = b;
    ConcatMat4x4(&a, &y, &y);
    Mat4x4 z = a;
    z *= b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(x.m[i][j], ab.m[i][j]);
            EXPECT_EQ(y.m[i][j], ab.m[i][j]);
            EXPECT_EQ(z.m[i][j], ab.m[i][j]);
        }
}

TEST(Mat4x4, Inverse2UndoesSetTRS)
{
    struct Case { Vec3f t; f32 angle; Vec3f axis; Vec3f s; };
    const Case cases[] = {
        {Vec3f(1, 2, 3), 0.0f, Vec3f(0, 1, 0), Vec3f(1, 1, 1)},
        {Vec3f(-5, 0.5f, 12), 1.1f, Unit(1, 2, 3), Vec3f(2, 0.5f, 3)},
        {Vec3f(100, -40, 7), 2.8f, Unit(-1, 0, 0.4f), Vec3f(0.1f, 0.1f, 0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        Mat4x4 m, inv;
        m.SetTRS(c.t, Quat(c.angle, c.axis), c.s);
        EXPECT_TRUE(Inverse2(m, inv));
        for (const Vec3f& p : {Vec3f(0, 0, 0), Vec3f(1, -2, 3), Vec3f(0.25f, 8, -0.5f)}) {
            Vec3f q = m * p;
            // The tolerance grows with the size of the transformed point, to allow for large
            // translations.
            ExpectNear(inv * q, p, 1e-4f * (1.0f + std::fabs(q.x) + std::fabs(q.y) + std::fabs(q.z)));
        }
        // Column 3 stays (0, 0, 0, 1) in the inverse.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(inv.m[i][3], i == 3 ? 1.0f : 0.0f);
    }
}

TEST(Mat4x4, Inverse2OfASingularMatrixIsDefined)
{
    Mat4x4 m, inv;
    // A zero scale on y makes the matrix singular. Inverse2 then returns false and leaves only the
    // negated translation.
    m.SetTRS(Vec3f(4, 5, 6), Quat(0.5f, Vec3f(0, 1, 0)), Vec3f(1, 0, 1));
    EXPECT_FALSE(Inverse2(m, inv));
    Mat4x4 expected = Translation(-4, -5, -6);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(inv.m[i][j], expected.m[i][j]);
    Mat4x4 tiny;
    // A near-zero scale also returns false and leaves no NaN in the output.
    tiny.SetTRS(Vec3f(0, 0, 0), QUAT_NULL, Vec3f(1e-20f, 1e-20f, 1e-20f));
    EXPECT_FALSE(Inverse2(tiny, inv));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_FALSE(std::isnan(inv.m[i][j]));
}

TEST(Mat4x4, ConvertMtxGivesTheColumnLayout)
{
    Mat4x4 m;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = (f32)(10 * i + j);
    f32 out[3][4];
    ConvertMtx(&m, out);
    // out[i][k] = m[k][i]: the first three columns become rows, and row 3, the translation,
    // becomes the last column.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k) EXPECT_EQ(out[i][k], (f32)(10 * k + i)) << i << "," << k;
}

TEST(Mat4x4, LookAtMatrixRows)
{
    Mat4x4 m;
    BuildLookAtMatrix(Vec3f(0, 0, 1), Vec3f(0, 1, 0), m);
    const f32 forward[4][4] = {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m.m[i][j], forward[i][j], 5e-6f) << i << "," << j;

    // With the direction along up, the side axis is (1, 0, 0), so rows 1 and 2 swap.
    BuildLookAtMatrix(Vec3f(0, 1, 0), Vec3f(0, 1, 0), m);   // dir along up: side (1, 0, 0)
    const f32 vertical[4][4] = {{1, 0, 0, 0}, {0, 0, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m.m[i][j], vertical[i][j]) << i << "," << j;

    BuildLookAtMatrix(Vec3f(0, 0, 2), Vec3f(0, 3, 0), m);   // side normalised, dir kept
    EXPECT_NEAR(m.m[0][0], -1.0f, 5e-6f);
    // The side row is normalized to -1, but the direction row keeps its length of 2.
    EXPECT_EQ(m.m[2][2], 2.0f);
}
