// GxTransform.cpp: the vertex pipeline. A primitive is recorded with its fetched vertices
// and a snapshot of the vertex-stage state; at the next flush the recorded primitives are
// processed in parallel (transform, colour channels with lights, texture-coordinate
// generation, projection, assembly, clipping, culling, triangle setup), each into its own
// triangle list, which the rasteriser then bins in submission order.
#include "GxInternal.h"
#include <atomic>
#include <cmath>
#include <immintrin.h>
#include <memory>
#include <type_traits>

namespace gx {

// The vertex-stage state a primitive is processed with.
struct VState {
    // Records primitives for later set-up. DrawPrimitive takes vertices already written into the
    // heads and tails arenas, snapshots the vertex-stage state into vstates only when it changed,
    // and either appends a Job or joins the primitive to the last job as a Part. RunGeometryJob
    // processes one job on any thread into its own TriSink: transform in eight-lane AVX2 batches
    // or one vertex at a time, then lighting, texture-coordinate generation, outcodes, assembly,
    // clipping, culling and SetupTriangle. With several raster threads, every job but the last is
    // published to the workers while recording goes on, and any growth of a vector they read
    // happens through WhilePaused. ResetGeometry rewinds the arenas after a flush.
    f32 xfMtx[64][4];
    f32 nrmMtx[32][3];
    // Indexed by a post-transform matrix number minus 64.
    f32 ptMtx[64][4];
    f32 proj[6];
    // ToScreen reads vp[0..3] as the viewport origin and size, and vp[4] and vp[5] as the two ends
    // of its depth range.
    f32 vp[6];
    s32 scissor[4];
    u32 projType, cullMode, numChans, numTexGens;
    ChanCtrl chan[4];
    u8 ambColor[2][4], matColor[2][4];
    Light lights[8];
    TexGen texGen[8];
    u8 lineWidth, pointSize, pad[2];
};

// Marks a job, or a set of slots, that has no tails.
constexpr u32 kNoTails = ~0u;

struct Job {
    // first and tailFirst index the heads and tails arenas; present is a bit mask over the GX_VA_
    // attribute numbers; vstate indexes vstates; and pstate and planeMask come from the pixel
    // stage.
    u32 prim, first, tailFirst, count, present, vstate, pstate, planeMask;
    AttrLayout layout;
    u32 partFirst, nParts;     // nParts > 1: primitives parts[partFirst ..], one after another
};
// Primitives recorded one after another with one state and vertices next to each other are
// one job (an object's strips): each a part of it, its triangles set up in the same order.
struct Part { u32 prim, count; };
constexpr u32 kJoinedMax = 64;     // vertices of a job made of parts (jobs stay small enough to share out)

static_assert(std::is_trivially_copyable_v<VState>);
// The recorded vertices' heads and tails; grow only; the first ...Used are this flush's.
static std::vector<VtxHead> heads;
static std::vector<VtxTail> tails;
// Rewound to zero by ResetGeometry, while the arenas keep their size.
static size_t headsUsed = 0, tailsUsed = 0;
static std::vector<Job> jobs;
static std::vector<Part> parts;
static std::vector<VState> vstates;
// One sink per job index, kept from one flush to the next; each sink is its own allocation, so
// growing sinks never moves a sink a worker is writing to.
static std::vector<std::unique_ptr<TriSink>> sinks;

// ---- primitives set up while the frame is still recorded -----------------------------------
// Workers looking out for the next job (frames drawn back to back) meanwhile set up the
// primitives recorded so far; the flush then only bins them. Before the recording moves
// anything they read (a growing arena or list), it pauses them and waits for those running.
constexpr u32 kMaxJobs = 16385;                   // a flush comes before more are recorded
// Workers may claim jobs only while this is true.
static std::atomic<bool> earlyOpen{false};
// Counts the workers inside the claiming part of RunEarlyGeometry.
static std::atomic<int> earlyBusy{0};
// earlyNext is the next job to claim, and earlyReady is how many jobs have been published.
static std::atomic<u32> earlyNext{0}, earlyReady{0};
// Allocated once with kMaxJobs entries; the flush at kMaxJobs jobs keeps every index within it.
static std::unique_ptr<std::atomic<u8>[]> earlyDone;   // per job: set up already

static void PauseEarly()
{
    // Closing first and then waiting pairs with the worker's order of incrementing earlyBusy and
    // then checking earlyOpen again. A worker that entered earlier is waited for, and a later one
    // sees the gate closed, so once this returns no job can start until it is opened again.
    earlyOpen.store(false, std::memory_order_seq_cst);
    while (earlyBusy.load(std::memory_order_seq_cst)) _mm_pause();
}

// Runs when the vectors above are still alive: no worker sets up a primitive past this.
static struct EarlyGuard { ~EarlyGuard() { PauseEarly(); } } earlyGuard;

// Runs move() with the early set-up paused (it moves what the workers read), then goes on.
template <class F> static void WhilePaused(F move)
{
    // The gate is opened again only if it was open before, so WhilePaused never starts early
    // set-up that was not running.
    const bool open = earlyOpen.load(std::memory_order_relaxed);
    PauseEarly();
    move();
    if (open) earlyOpen.store(true, std::memory_order_seq_cst);
}

// Grows v by one at its end; when that moves v, with the early set-up paused.
template <class T> static void PushBack(std::vector<T>& v, T&& x)
{
    // Only a push_back that reallocates pauses the workers; the others leave the elements where
    // they are.
    if (v.size() == v.capacity()) WhilePaused([&] { v.push_back(std::move(x)); });
    else v.push_back(std::move(x));
}

// v: zeroed (its padding stays so)
static void Snapshot(VState& v)
{
    // SameVertexState compares exactly the fields copied here, so a field added to one must also
    // be added to the other.
    std::memcpy(v.xfMtx, g.xfMtx, sizeof v.xfMtx);
    std::memcpy(v.nrmMtx, g.nrmMtx, sizeof v.nrmMtx);
    std::memcpy(v.ptMtx, g.ptMtx, sizeof v.ptMtx);
    std::memcpy(v.proj, g.proj, sizeof v.proj);
    std::memcpy(v.vp, g.vp, sizeof v.vp);
    std::memcpy(v.scissor, g.scissor, sizeof v.scissor);
    v.projType = g.projType; v.cullMode = g.cullMode; v.numChans = g.numChans; v.numTexGens = g.numTexGens;
    std::memcpy(v.chan, g.chan, sizeof v.chan);
    std::memcpy(v.ambColor, g.ambColor, sizeof v.ambColor);
    std::memcpy(v.matColor, g.matColor, sizeof v.matColor);
    std::memcpy(v.lights, g.lights, sizeof v.lights);
    std::memcpy(v.texGen, g.texGen, sizeof v.texGen);
    v.lineWidth = g.lineWidth; v.pointSize = g.pointSize;
}

// True when the vertex-stage state is still the snapshot v (the fields Snapshot copies).
static bool SameVertexState(const VState& v)
{
    return std::memcmp(v.xfMtx, g.xfMtx, sizeof v.xfMtx) == 0 && std::memcmp(v.nrmMtx, g.nrmMtx, sizeof v.nrmMtx) == 0 &&
           std::memcmp(v.ptMtx, g.ptMtx, sizeof v.ptMtx) == 0 && std::memcmp(v.proj, g.proj, sizeof v.proj) == 0 &&
           std::memcmp(v.vp, g.vp, sizeof v.vp) == 0 && std::memcmp(v.scissor, g.scissor, sizeof v.scissor) == 0 &&
           v.projType == g.projType && v.cullMode == g.cullMode && v.numChans == g.numChans &&
           v.numTexGens == g.numTexGens && std::memcmp(v.chan, g.chan, sizeof v.chan) == 0 &&
           std::memcmp(v.ambColor, g.ambColor, sizeof v.ambColor) == 0 &&
           std::memcmp(v.matColor, g.matColor, sizeof v.matColor) == 0 &&
           std::memcmp(v.lights, g.lights, sizeof v.lights) == 0 && std::memcmp(v.texGen, g.texGen, sizeof v.texGen) == 0 &&
           v.lineWidth == g.lineWidth && v.pointSize == g.pointSize;
}

template <class T> static T* Take(std::vector<T>& arena, size_t& used, u32 count, u32& first)
{
    // Returns a pointer into the arena that is valid only until the next Take that grows it, while
    // the index first stays valid. Growth at least doubles: a size of 1000 with 990 used and 20
    // asked for becomes 2000.
    first = u32(used);
    if (arena.size() < used + count) WhilePaused([&] { arena.resize(std::max(arena.size() * 2, used + count)); });
    used += count;
    return arena.data() + first;
}

VtxSlots AllocVertices(u32 count, bool withTails)
{
    // Without tails, tailFirst stays kNoTails. The second Take grows a different vector, so it
    // never moves the head pointer.
    VtxSlots s{nullptr, nullptr, 0, kNoTails};
    s.head = Take(heads, headsUsed, count, s.first);
    if (withTails) s.tail = Take(tails, tailsUsed, count, s.tailFirst);
    return s;
}

static bool vertexStateDirty = true;
// Starts at 1 because a Geo whose preparedFlush is 0 holds no prepared channels.
static std::atomic<u64> flushSerial{1};     // the recorded states' numbers start again
void MarkVertexStateDirty() { vertexStateDirty = true; }

bool GeometryPending() { return !jobs.empty(); }
u32 GeometryJobCount() { return u32(jobs.size()); }
TriSink& GeometrySink(u32 job) { return *sinks[job]; }

void EndEarlyGeometry() { PauseEarly(); }
// The relaxed load works with RunEarlyGeometry, which fences and then sets the flag with release.
bool GeometryJobDone(u32 job) { return earlyDone && earlyDone[job].load(std::memory_order_relaxed); }

bool RunEarlyGeometry()
{
    // A cheap check that keeps workers from touching earlyBusy while the gate is closed.
    if (!earlyOpen.load(std::memory_order_acquire)) return false;
    earlyBusy.fetch_add(1, std::memory_order_seq_cst);
    bool ran = false;
    // Checked again after earlyBusy was raised; this is the half of the handshake that pairs with
    // PauseEarly.
    if (earlyOpen.load(std::memory_order_seq_cst)) {
        u32 j = earlyNext.load(std::memory_order_relaxed);
        // Only a published job can be claimed; the compare-exchange lets one worker take a given
        // job, and a worker that loses the race returns false.
        if (j < earlyReady.load(std::memory_order_acquire) &&
            earlyNext.compare_exchange_strong(j, j + 1, std::memory_order_acq_rel)) {
            RunGeometryJob(j);
            _mm_sfence();                  // its triangles may be stored past the caches
            earlyDone[j].store(1, std::memory_order_release);
            ran = true;
        }
    }
    earlyBusy.fetch_sub(1, std::memory_order_seq_cst);
    return ran;
}

void ResetGeometry()
{
    PauseEarly();
    // Adds up the jobs set up early, for the stats, and clears their flags for the next flush.
    for (u32 j = 0; j < u32(jobs.size()) && earlyDone; ++j)
        stats.primitivesEarly += earlyDone[j].exchange(0, std::memory_order_relaxed);
    earlyNext.store(0, std::memory_order_relaxed);
    earlyReady.store(0, std::memory_order_relaxed);
    headsUsed = tailsUsed = 0;
    // Vertex-state indices start again at 0, so the new serial marks as stale the channels each
    // thread prepared by index.
    ++flushSerial;
    jobs.clear();
    parts.clear();
    // Keeps the last snapshot as index 0, so a first primitive with unchanged state needs no new
    // snapshot.
    if (!vstates.empty()) { const VState keep = vstates.back(); vstates.clear(); vstates.push_back(keep); }
}

void DrawPrimitive(u32 prim, const VtxSlots& slots, u32 count, u32 present)
{
    if (!count) return;
    AttrLayout layout;
    layout.nColor = u8(g.numChans);
    layout.nCoord = u8(g.numTexGens);
    layout.perspective = g.projType == GX_PERSPECTIVE;
    layout.coordProjective = 0;
    for (u32 i = 0; i < layout.nCoord; ++i)
        if (g.texGen[i].func == GX_TG_MTX3x4 || g.texGen[i].postMtx != GX_PTIDENTITY) layout.coordProjective |= u8(1u << i);
    BeginDrawState(layout);
    // the setters mark the state changed: most primitives follow one another without that
    if (vstates.empty() || (vertexStateDirty && !SameVertexState(vstates.back()))) {
        // taken in place: the state is some kilobytes, copied once
        if (vstates.size() == vstates.capacity()) WhilePaused([] { vstates.reserve(std::max<size_t>(16, 2 * vstates.size())); });
        // emplace_back value-initialises the new state, which gives Snapshot the zeroed state it
        // needs.
        Snapshot(vstates.emplace_back());
    }
    vertexStateDirty = false;
    const u32 vstate = u32(vstates.size() - 1), pstate = CurrentDrawState(), planeMask = CurrentPlaneMask();
    stats.vertices += count;
    if (drawShortcuts && !jobs.empty()) {
        // the last job is not handed to the workers yet: it may take this primitive as a part
        Job& last = jobs.back();
        // The new vertices must directly follow the job's in the heads arena and, when there are
        // tails, in the tails arena as well; the two primitives must also agree on having tails.
        const bool nextVertices = slots.first == last.first + last.count &&
                                  (slots.tailFirst == kNoTails ? last.tailFirst == kNoTails
                                                               : last.tailFirst != kNoTails && slots.tailFirst == last.tailFirst + last.count);
        if (nextVertices && last.vstate == vstate && last.pstate == pstate && last.planeMask == planeMask &&
            last.present == present && std::memcmp(&last.layout, &layout, sizeof layout) == 0 &&
            last.count + count <= kJoinedMax) {
            // On the first join, the job's own primitive becomes part 0.
            if (last.nParts == 1) {
                last.partFirst = u32(parts.size());
                PushBack(parts, Part{last.prim, last.count});
            }
            PushBack(parts, Part{prim, count});
            ++last.nParts;
            last.count += count;
            // Flushes once more than 2^18 vertices are recorded in the heads arena.
            if (headsUsed > (1u << 18)) FlushRaster();
            return;
        }
    }
    PushBack(jobs, Job{prim, slots.first, slots.tailFirst, count, present, vstate, pstate, planeMask, layout, 0, 1});
    if (sinks.size() < jobs.size()) PushBack(sinks, std::make_unique<TriSink>());
    // Flushing at kMaxJobs keeps job indices within earlyDone.
    if (headsUsed > (1u << 18) || jobs.size() >= kMaxJobs) { FlushRaster(); return; }
    if (GetRasterThreads() > 1) {
        // hand the ones before it to the workers that look out (their vertices were stored
        // past the caches); the last may yet take the next primitive as a part
        if (!earlyDone) earlyDone.reset(new std::atomic<u8>[kMaxJobs]());
        _mm_sfence();
        // With drawShortcuts the last job is held back, because it may still grow by joining the
        // next primitive.
        earlyReady.store(u32(jobs.size() - (drawShortcuts ? 1 : 0)), std::memory_order_release);
        if (!earlyOpen.load(std::memory_order_relaxed)) {
            streamTriangles = true;
            earlyOpen.store(true, std::memory_order_seq_cst);
        }
    }
}

// ---- processing one recorded primitive (any thread) -------------------------------------
struct ChanPrep {
    // Components 0..2 come from the colour part and component 3 from the alpha part, with values
    // in [0, 1].
    alignas(16) f32 mat[4];
    alignas(16) f32 amb[4];
    alignas(16) u32 matVtxMask[4];   // per component, all ones: from the vertex, else the register
    alignas(16) u32 ambVtxMask[4];
    // chanPrep[c] takes its colour part from chan[c] and its alpha part from chan[c + 2].
    bool lit[2];                // colour part, alpha part
    u8 nLights[2], light[2][8];
    u8 diffFn[2], attnFn[2];
};

// Attributes: channel c's colour is at a[4c .. 4c + 3] and texture coordinate i's s, t, q at a[8 +
// 3i ..].
struct ClipVtx { f32 p[4]; f32 a[kMaxAttr]; };

// Scratch space for each thread, reused from job to job. The vertex arrays only grow, and
// screenDone marks which vertices already have a screen form.
struct Geo {
    const VState* vs;
    AttrLayout layout;
    u32 nAttr;
    TriSink* out;
    std::vector<ClipVtx> clipVerts;
    std::vector<ScreenVtx> screenVerts;
    std::vector<u8> screenDone, outcodes;
    ChanPrep chanPrep[2];
    alignas(16) f32 lightColor[8][4];
    u64 preparedFlush = 0;
    u32 preparedState = 0;   // the vertex state chanPrep holds (flush 0: none)
};

// Triangles are clipped in x and y only when they reach beyond eight times w, eight viewport
// halves from the centre; inside that band they go to set-up unclipped.
static constexpr f32 kGuard = 8.0f;    // guard band, in viewport halves
// The largest screen depth, 2^24 - 1.
static constexpr f32 kZMax = 16777215.0f;

static inline u8 Outcode(const f32* p)
{
    const f32 w = p[3];
    // a position that is not a number (bad vertex data) drops every primitive using it
    if (!(p[0] == p[0] && p[1] == p[1] && p[2] == p[2] && w == w)) return 0xFF;
    // Visible z runs from -w to 0, with a tolerance of 1e-5·|w|: for w = 2 and z = -2.00001, the
    // limit is -2.00002, so the vertex counts as inside.
    const f32 tol = 1e-5f * std::fabs(w);
    u8 c = 0;
    if (p[2] < -w - tol) c |= 1;            // nearer than the near plane
    if (p[2] > tol) c |= 2;                 // beyond the far plane (z_ndc > 0)
    if (p[0] > kGuard * w) c |= 4;
    if (p[0] < -kGuard * w) c |= 8;
    if (p[1] > kGuard * w) c |= 16;
    if (p[1] < -kGuard * w) c |= 32;
    // Bit 64 flags w at or below 1e-20, where dividing by w is not usable.
    if (w <= 1e-20f) c |= 64;
    return c;
}

static inline f32 Clamp01(f32 v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// A colour channel's settings decoded once per draw.



static void PrepareChannels(const VState& vs, ChanPrep* chanPrep, f32 (*lightColor)[4])
{
    // Scales the light colours from bytes to [0, 1] once per state, not once per vertex.
    for (int l = 0; l < 8; ++l)
        for (int k = 0; k < 4; ++k) lightColor[l][k] = vs.lights[l].color[k] * (1.0f / 255.0f);
    for (int c = 0; c < 2; ++c) {
        ChanPrep& p = chanPrep[c];
        for (int part = 0; part < 2; ++part) {
            const ChanCtrl& cc = vs.chan[c + 2 * part];
            p.lit[part] = cc.enable != 0;
            p.diffFn[part] = cc.diffFn;
            p.attnFn[part] = cc.attnFn;
            p.nLights[part] = 0;
            for (int l = 0; l < 8; ++l)
                if (cc.lightMask & (1u << l)) p.light[part][p.nLights[part]++] = u8(l);
            // Part 0 writes components 0..2 and part 1 writes component 3, so each component takes
            // its sources from its own part.
            for (int k = part ? 3 : 0; k < (part ? 4 : 3); ++k) {
                p.matVtxMask[k] = cc.matSrc == GX_SRC_VTX ? ~0u : 0u;
                p.ambVtxMask[k] = cc.ambSrc == GX_SRC_VTX ? ~0u : 0u;
                p.mat[k] = vs.matColor[c][k] * (1.0f / 255.0f);
                p.amb[k] = vs.ambColor[c][k] * (1.0f / 255.0f);
            }
        }
    }
}

// d is the normalised direction towards the light; when the vertex is at the light, d stays the
// zero vector. Unknown diffuse functions leave the diffuse factor at 1. Spot attenuation divides a
// polynomial in cos(d, dir) by one in the distance, while specular attenuation puts cos(n, dir)
// into both polynomials; a denominator at or below 1e-20 gives 1e20 or 0 for spot lights and 0 for
// specular ones.
static inline f32 LightFactor(const Light& L, u32 diffFn, u32 attnFn, const f32* pv, const f32* nv)
{
    f32 d[3] = {L.pos[0] - pv[0], L.pos[1] - pv[1], L.pos[2] - pv[2]};
    const f32 dist2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    const f32 dist = std::sqrt(dist2);
    if (dist > 0) { const f32 inv = 1.0f / dist; d[0] *= inv; d[1] *= inv; d[2] *= inv; }
    f32 diff = 1.0f;
    const f32 ndl = nv[0] * d[0] + nv[1] * d[1] + nv[2] * d[2];
    if (diffFn == GX_DF_SIGN) diff = ndl;
    else if (diffFn == GX_DF_CLAMP) diff = ndl > 0 ? ndl : 0;
    // Returns before any attenuation is computed; LightFactor8 gets the same zero by masking.
    if (diff == 0.0f) return 0.0f;
    f32 atten = 1.0f;
    if (attnFn == GX_AF_SPOT) {
        f32 cs = d[0] * L.dir[0] + d[1] * L.dir[1] + d[2] * L.dir[2];
        cs = cs > 0 ? cs : 0;
        f32 aa = L.a[0] + L.a[1] * cs + L.a[2] * cs * cs;
        aa = aa > 0 ? aa : 0;
        const f32 da = L.k[0] + L.k[1] * dist + L.k[2] * dist2;
        atten = da > 1e-20f ? aa / da : (aa > 0 ? 1e20f : 0.0f);
    } else if (attnFn == GX_AF_SPEC) {
        f32 cs = nv[0] * L.dir[0] + nv[1] * L.dir[1] + nv[2] * L.dir[2];
        cs = (cs > 0 && ndl > 0) ? cs : 0;
        const f32 aa = L.a[0] + L.a[1] * cs + L.a[2] * cs * cs;
        const f32 da = L.k[0] + L.k[1] * cs + L.k[2] * cs * cs;
        atten = da > 1e-20f ? (aa > 0 ? aa : 0) / da : 0.0f;
    }
    return diff * atten;
}

// Four components side by side (the same steps per component as one at a time): SSE lanes.
static inline __m128 Clamp01x4(__m128 v)
{
    // v < 0 ? 0 : (v > 1 ? 1 : v), NaN kept: max and min return their second operand on NaN
    return _mm_min_ps(_mm_set1_ps(1.0f), _mm_max_ps(_mm_setzero_ps(), v));
}

// factor(part, i, l): light l's factor, the i-th light of the part (colour 0, alpha 1).
template <class Factor>
static void LightChannel(const Geo& G, int c, Factor factor, const u8* vclr, bool hasVtxClr, f32* out)
{
    // The result starts from the material colour, taken from the vertex or the register component
    // by component. For each lit part, the ambient colour plus each light's colour times its
    // factor is clamped and multiplied in. Finally the result is scaled to [0, 255] and rounded by
    // adding 0.5 and truncating: 0.5 gives 128.
    static const u8 white[4] = {255, 255, 255, 255};
    const u8* vc = hasVtxClr ? vclr : white;    // NOTE: a missing vertex colour reads as white
    const ChanPrep& p = G.chanPrep[c];
    u32 bytes;
    std::memcpy(&bytes, vc, 4);
    // Widens the four colour bytes to four 32-bit lanes, byte 0 in lane 0.
    const __m128i vi = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(s32(bytes)), _mm_setzero_si128()), _mm_setzero_si128());
    const __m128 vcf = _mm_mul_ps(_mm_cvtepi32_ps(vi), _mm_set1_ps(1.0f / 255.0f));
    auto pick = [](const __m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
    __m128 res = pick(_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p.matVtxMask))), vcf, _mm_load_ps(p.mat));
    for (int part = 0; part < 2; ++part) {
        if (!p.lit[part]) continue;
        __m128 sum = pick(_mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p.ambVtxMask))), vcf, _mm_load_ps(p.amb));
        for (int i = 0; i < p.nLights[part]; ++i) {
            const int l = p.light[part][i];
            const f32 f = factor(part, i, l);
            // A zero factor adds nothing; TransformBatch8 keeps the sum unchanged in the same
            // case, so both paths round alike.
            if (f == 0.0f) continue;
            sum = _mm_add_ps(sum, _mm_mul_ps(_mm_load_ps(G.lightColor[l]), _mm_set1_ps(f)));
        }
        // this part's components only: colour lanes 0..2 or the alpha lane
        const __m128 lanes = _mm_castsi128_ps(part ? _mm_setr_epi32(0, 0, 0, -1) : _mm_setr_epi32(-1, -1, -1, 0));
        res = pick(lanes, _mm_mul_ps(res, Clamp01x4(sum)), res);
    }
    // in [0, 255]
    _mm_storeu_ps(out, _mm_cvtepi32_ps(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(res, _mm_set1_ps(255.0f)), _mm_set1_ps(0.5f)))));
}

static inline void MulRow4(const f32* row, const f32* v, f32& out)
{
    out = row[0] * v[0] + row[1] * v[1] + row[2] * v[2] + row[3] * v[3];
}

// A vertex's texture coordinate k; one not sent is zero.
static inline void ReadTex(const VtxHead& v, const VtxTail* tail, u32 k, f32* in)
{
    // Coordinate 0 is in the head and the others in the tail; with no tail, in keeps its preset
    // zeros.
    const f32* c = k == 0 ? v.tex0 : tail ? tail->tex[k - 1] : nullptr;
    if (!c) return;
    in[0] = c[0];
    in[1] = c[1];
}

// The texture coordinates of a vertex (tail: null when it has none).
static void TexGens(const Geo& G, const VtxHead& v, const VtxTail* tail, u32 present, ClipVtx& out)
{
    const VState& vs = *G.vs;
    for (u32 i = 0; i < G.layout.nCoord; ++i) {
        const TexGen& t = vs.texGen[i];
        // With q and the fourth input preset to 1, a coordinate source still gets both the third
        // and fourth matrix columns added.
        f32 in[4] = {0, 0, 1, 1};
        if (t.src == GX_TG_POS) { in[0] = v.pos[0]; in[1] = v.pos[1]; in[2] = v.pos[2]; }
        else if (t.src == GX_TG_NRM) { in[0] = v.nrm[0]; in[1] = v.nrm[1]; in[2] = v.nrm[2]; }
        else if (t.src >= GX_TG_TEX0 && t.src <= GX_TG_TEX7) ReadTex(v, tail, t.src - GX_TG_TEX0, in);
        // NOTE: sources 12..18 read the vertex coordinate of the same number, as the engine uses them.
        else if (t.src >= GX_TG_TEXCOORD0 && t.src <= GX_TG_TEXCOORD6) ReadTex(v, tail, t.src - GX_TG_TEXCOORD0, in);
        else if (t.src == GX_TG_COLOR0 || t.src == GX_TG_COLOR1) {
            const u8* c = v.clr[t.src - GX_TG_COLOR0];
            in[0] = c[0] / 255.0f; in[1] = c[1] / 255.0f; in[2] = c[2] / 255.0f;
        }
        u32 mid = t.mtx;
        // A matrix index sent with the vertex replaces the texture generator's own; any index
        // above 61 selects the identity.
        if (tail && ((present >> (GX_VA_TEX0MTXIDX + i)) & 1)) mid = tail->texIdx[i];
        if (mid > 61) mid = GX_IDENTITY;
        const f32* tm = vs.xfMtx[mid];
        f32 s, tt, q = 1.0f;
        MulRow4(tm, in, s);
        MulRow4(tm + 4, in, tt);
        // q stays 1 unless the generator uses a 3x4 matrix.
        if (t.func == GX_TG_MTX3x4) MulRow4(tm + 8, in, q);
        if (t.normalize) {
            const f32 len = std::sqrt(s * s + tt * tt + q * q);
            if (len > 0) { s /= len; tt /= len; q /= len; }
        }
        // Numbers 64..125 select ptMtx[0..61]; GX_PTIDENTITY and any other number skip the
        // post-transform step.
        if (t.postMtx != GX_PTIDENTITY && t.postMtx >= 64 && t.postMtx <= 125) {
            const f32* pm2 = vs.ptMtx[t.postMtx - 64];
            const f32 v4[4] = {s, tt, q, 1.0f};
            MulRow4(pm2, v4, s);
            MulRow4(pm2 + 4, v4, tt);
            MulRow4(pm2 + 8, v4, q);
        }
        f32* o = out.a + 8 + 3 * i;
        o[0] = s; o[1] = tt; o[2] = q;
    }
}

// One vertex at a time, the general path (tail: null when the vertex has none).
static void TransformVertex(const Geo& G, const VtxHead& v, const VtxTail* tail, u32 present, ClipVtx& out)
{
    // A matrix number names the first of three rows in xfMtx, which is why it must be below 62:
    // its rows pm .. pm + 2 then stay within the 64. Larger indices use matrix 0.
    const u32 pm = v.pnIdx < 62 ? v.pnIdx : 0;
    const VState& vs = *G.vs;
    const f32* m = vs.xfMtx[pm];
    f32 pv[3];
    for (int r = 0; r < 3; ++r) {
        const f32* row = m + 4 * r;
        pv[r] = row[0] * v.pos[0] + row[1] * v.pos[1] + row[2] * v.pos[2] + row[3];
    }
    f32 nv[3] = {0, 0, 0};
    const bool hasNrm = (present >> GX_VA_NRM) & 1;
    if (hasNrm) {
        // Normal matrices also take three rows, in nrmMtx, and exist only below 30; other matrix
        // numbers leave the normal unchanged.
        const f32 (*n)[3] = pm < 30 ? &vs.nrmMtx[pm] : nullptr;
        if (n) {
            for (int r = 0; r < 3; ++r) nv[r] = n[r][0] * v.nrm[0] + n[r][1] * v.nrm[1] + n[r][2] * v.nrm[2];
        } else {
            nv[0] = v.nrm[0]; nv[1] = v.nrm[1]; nv[2] = v.nrm[2];
        }
    }
    // projection
    const f32* P = vs.proj;
    // Orthographic projection gives w = 1; perspective projection gives w = -z in eye space, and
    // P[1] and P[3] take the eye z into x and y.
    if (vs.projType == GX_ORTHOGRAPHIC) {
        out.p[0] = P[0] * pv[0] + P[1];
        out.p[1] = P[2] * pv[1] + P[3];
        out.p[2] = P[4] * pv[2] + P[5];
        out.p[3] = 1.0f;
    } else {
        out.p[0] = P[0] * pv[0] + P[1] * pv[2];
        out.p[1] = P[2] * pv[1] + P[3] * pv[2];
        out.p[2] = P[4] * pv[2] + P[5];
        out.p[3] = -pv[2];
    }
    // colour channels
    for (u32 c = 0; c < G.layout.nColor; ++c) {
        const ChanPrep& p = G.chanPrep[c];
        auto factor = [&](int part, int, int l) { return LightFactor(vs.lights[l], p.diffFn[part], p.attnFn[part], pv, nv); };
        // A channel whose colour is not sent reads as white.
        LightChannel(G, int(c), factor, v.clr[c], (present >> (GX_VA_CLR0 + c)) & 1, out.a + 4 * c);
    }
    TexGens(G, v, tail, present, out);
}

// ---- eight vertices at once (AVX2): the general path's steps in its order, one vertex a lane,
// so every value comes out the same bit for bit.
static bool vertexBatches = true;
// When set, gets each vertex's clip values and outcode after transform.
static void (*vertexTap)(const f32*, u32, void*) = nullptr;
static void* vertexTapCtx = nullptr;
// Checked once, at start-up; without AVX2 every job takes the path that handles one vertex at a
// time.
static const bool batchAvx2 = __builtin_cpu_supports("avx2");

// 32-byte alignment lets every row be stored with aligned AVX stores.
struct alignas(32) Lanes8 {
    f32 clip[4][8];
    f32 factor[2][2][8][8];    // [channel][part][i-th light of the part][lane]
    f32 colour[2][4][8];       // [channel][component][lane], in [0, 255]
    f32 coord[8][3][8];        // [texture coordinate][s, t, q][lane], when TexGensInBatch
    u8 outcode[8];
};

// The texture coordinates can be made in the batch: every one from the head's position, normal
// or first coordinate, through one matrix for all vertices, not normalised.
static bool TexGensInBatch(const Geo& G, bool tails, u32 present)
{
    // Depends only on the state, the present mask and whether there are tails, so it is decided
    // once per job; when it fails, FinishVertex computes every coordinate of the job one vertex at
    // a time.
    for (u32 i = 0; i < G.layout.nCoord; ++i) {
        const TexGen& t = G.vs->texGen[i];
        const bool headSource = t.src == GX_TG_POS || t.src == GX_TG_NRM || t.src == GX_TG_TEX0 || t.src == GX_TG_TEXCOORD0;
        if (!headSource || t.normalize || (tails && ((present >> (GX_VA_TEX0MTXIDX + i)) & 1))) return false;
    }
    return true;
}

// MulRow4 for eight vertices.
__attribute__((target("avx2"))) static inline __m256 MulRow4x8(const f32* row, const __m256* in)
{
    // Adds in the same order as MulRow4, ((a + b) + c) + d, so the sums round exactly as they do
    // there.
    return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(row[0]), in[0]), _mm256_mul_ps(_mm256_set1_ps(row[1]), in[1])),
                                       _mm256_mul_ps(_mm256_set1_ps(row[2]), in[2])),
                         _mm256_mul_ps(_mm256_set1_ps(row[3]), in[3]));
}

__attribute__((target("avx2"))) static inline __m256 Dot3x8(__m256 a0, __m256 a1, __m256 a2, __m256 b0, __m256 b1, __m256 b2)
{
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a0, b0), _mm256_mul_ps(a1, b1)), _mm256_mul_ps(a2, b2));
}

// x > 0 ? x : 0 (NaN: 0)
__attribute__((target("avx2"))) static inline __m256 Positive8(__m256 x)
{
    // An ordered greater-than is false for NaN, so NaN becomes 0.
    return _mm256_and_ps(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GT_OQ), x);
}

// LightFactor for eight vertices.
__attribute__((target("avx2"))) static void LightFactor8(const Light& L, u32 diffFn, u32 attnFn, const __m256* pv,
                                                        const __m256* nv, f32* out)
{
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    __m256 d0 = _mm256_sub_ps(_mm256_set1_ps(L.pos[0]), pv[0]);
    __m256 d1 = _mm256_sub_ps(_mm256_set1_ps(L.pos[1]), pv[1]);
    __m256 d2 = _mm256_sub_ps(_mm256_set1_ps(L.pos[2]), pv[2]);
    const __m256 dist2 = Dot3x8(d0, d1, d2, d0, d1, d2);
    const __m256 dist = _mm256_sqrt_ps(dist2);
    // The mask plays the part of the scalar test dist > 0; for dist = 0, inv is infinite but the
    // blend drops it.
    const __m256 far = _mm256_cmp_ps(dist, zero, _CMP_GT_OQ);
    const __m256 inv = _mm256_div_ps(one, dist);
    d0 = _mm256_blendv_ps(d0, _mm256_mul_ps(d0, inv), far);
    d1 = _mm256_blendv_ps(d1, _mm256_mul_ps(d1, inv), far);
    d2 = _mm256_blendv_ps(d2, _mm256_mul_ps(d2, inv), far);
    const __m256 ndl = Dot3x8(nv[0], nv[1], nv[2], d0, d1, d2);
    __m256 diff = one;
    if (diffFn == GX_DF_SIGN) diff = ndl;
    else if (diffFn == GX_DF_CLAMP) diff = Positive8(ndl);
    __m256 atten = one;
    const __m256 a0 = _mm256_set1_ps(L.a[0]), a1 = _mm256_set1_ps(L.a[1]), a2 = _mm256_set1_ps(L.a[2]);
    const __m256 k0 = _mm256_set1_ps(L.k[0]), k1 = _mm256_set1_ps(L.k[1]), k2 = _mm256_set1_ps(L.k[2]);
    const __m256 dir0 = _mm256_set1_ps(L.dir[0]), dir1 = _mm256_set1_ps(L.dir[1]), dir2 = _mm256_set1_ps(L.dir[2]);
    const __m256 tiny = _mm256_set1_ps(1e-20f);
    if (attnFn == GX_AF_SPOT) {
        const __m256 cs = Positive8(Dot3x8(d0, d1, d2, dir0, dir1, dir2));
        const __m256 aa = Positive8(_mm256_add_ps(_mm256_add_ps(a0, _mm256_mul_ps(a1, cs)), _mm256_mul_ps(_mm256_mul_ps(a2, cs), cs)));
        const __m256 da = _mm256_add_ps(_mm256_add_ps(k0, _mm256_mul_ps(k1, dist)), _mm256_mul_ps(k2, dist2));
        // Where the denominator is at or below 1e-20, the result is 1e20 when the numerator is
        // positive and 0 otherwise, as in LightFactor.
        const __m256 none = _mm256_and_ps(_mm256_cmp_ps(aa, zero, _CMP_GT_OQ), _mm256_set1_ps(1e20f));
        atten = _mm256_blendv_ps(none, _mm256_div_ps(aa, da), _mm256_cmp_ps(da, tiny, _CMP_GT_OQ));
    } else if (attnFn == GX_AF_SPEC) {
        __m256 cs = Dot3x8(nv[0], nv[1], nv[2], dir0, dir1, dir2);
        cs = _mm256_and_ps(_mm256_and_ps(_mm256_cmp_ps(cs, zero, _CMP_GT_OQ), _mm256_cmp_ps(ndl, zero, _CMP_GT_OQ)), cs);
        const __m256 aa = _mm256_add_ps(_mm256_add_ps(a0, _mm256_mul_ps(a1, cs)), _mm256_mul_ps(_mm256_mul_ps(a2, cs), cs));
        const __m256 da = _mm256_add_ps(_mm256_add_ps(k0, _mm256_mul_ps(k1, cs)), _mm256_mul_ps(_mm256_mul_ps(k2, cs), cs));
        // A tiny denominator gives 0, as the scalar path does.
        atten = _mm256_and_ps(_mm256_cmp_ps(da, tiny, _CMP_GT_OQ), _mm256_div_ps(Positive8(aa), da));
    }
    // a factor whose diffuse part is zero is zero, whatever the attenuation
    _mm256_store_ps(out, _mm256_andnot_ps(_mm256_cmp_ps(diff, zero, _CMP_EQ_OQ), _mm256_mul_ps(diff, atten)));
}

// Outcode for the eight clip positions in L.
__attribute__((target("avx2"))) static void Outcode8(Lanes8& L)
{
    const __m256 x = _mm256_load_ps(L.clip[0]), y = _mm256_load_ps(L.clip[1]), z = _mm256_load_ps(L.clip[2]);
    const __m256 w = _mm256_load_ps(L.clip[3]);
    // |w| is made by clearing the sign bit; the tolerance and planes match Outcode bit for bit,
    // plane j giving bit 1 << j.
    const __m256 tol = _mm256_mul_ps(_mm256_set1_ps(1e-5f), _mm256_andnot_ps(_mm256_set1_ps(-0.0f), w));
    const __m256 gw = _mm256_mul_ps(_mm256_set1_ps(kGuard), w), ngw = _mm256_mul_ps(_mm256_set1_ps(-kGuard), w);
    const __m256 negW = _mm256_xor_ps(w, _mm256_set1_ps(-0.0f));
    const __m256 nan = _mm256_or_ps(_mm256_or_ps(_mm256_cmp_ps(x, x, _CMP_UNORD_Q), _mm256_cmp_ps(y, y, _CMP_UNORD_Q)),
                                    _mm256_or_ps(_mm256_cmp_ps(z, z, _CMP_UNORD_Q), _mm256_cmp_ps(w, w, _CMP_UNORD_Q)));
    const __m256 planes[7] = {_mm256_cmp_ps(z, _mm256_sub_ps(negW, tol), _CMP_LT_OQ), _mm256_cmp_ps(z, tol, _CMP_GT_OQ),
                              _mm256_cmp_ps(x, gw, _CMP_GT_OQ), _mm256_cmp_ps(x, ngw, _CMP_LT_OQ),
                              _mm256_cmp_ps(y, gw, _CMP_GT_OQ), _mm256_cmp_ps(y, ngw, _CMP_LT_OQ),
                              _mm256_cmp_ps(w, _mm256_set1_ps(1e-20f), _CMP_LE_OQ)};
    __m256i code = _mm256_setzero_si256();
    for (int j = 0; j < 7; ++j) code = _mm256_or_si256(code, _mm256_and_si256(_mm256_castps_si256(planes[j]), _mm256_set1_epi32(1 << j)));
    // A lane that is not a number gets every bit, 0xFF, as in Outcode.
    code = _mm256_or_si256(code, _mm256_and_si256(_mm256_castps_si256(nan), _mm256_set1_epi32(0xFF)));   // not a number: all
    alignas(32) s32 c[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(c), code);
    for (int k = 0; k < 8; ++k) L.outcode[k] = u8(c[k]);
}

// Positions, normals, projection, outcodes, colours and (texGens) texture coordinates of
// vertices v[0 .. n-1] (n <= 8).
__attribute__((target("avx2"))) static void TransformBatch8(const Geo& G, const VtxHead* v, u32 n, u32 present, bool texGens, Lanes8& L)
{
    const VState& vs = *G.vs;
    // lanes past n repeat the last vertex
    alignas(32) s32 at[8], pmx[8];
    bool samePm = true;
    for (u32 k = 0; k < 8; ++k) {
        // Lanes past n repeat the last vertex, so n must be at least 1, and the gathers never read
        // past v[n - 1].
        const u32 i = k < n ? k : n - 1;
        // The offset of each lane's vertex, counted in floats; the gathers below read the position
        // from floats 0..2 and the normal from 3..5.
        at[k] = s32(i * (sizeof(VtxHead) / 4));
        pmx[k] = v[i].pnIdx < 62 ? v[i].pnIdx : 0;
        // When every lane uses the same matrix, its values are broadcast instead of gathered.
        samePm = samePm && pmx[k] == pmx[0];
    }
    const __m256i atv = _mm256_load_si256(reinterpret_cast<const __m256i*>(at));
    const f32* base = reinterpret_cast<const f32*>(v);
    const __m256 px = _mm256_i32gather_ps(base + 0, atv, 4), py = _mm256_i32gather_ps(base + 1, atv, 4);
    const __m256 pz = _mm256_i32gather_ps(base + 2, atv, 4);
    const __m256i pm = _mm256_load_si256(reinterpret_cast<const __m256i*>(pmx));
    const f32* xf = &vs.xfMtx[0][0];
    // Matrix number times 4 is the float offset of its first row, as vs.xfMtx[pm] is in
    // TransformVertex.
    const __m256i pm4 = _mm256_slli_epi32(pm, 2);
    __m256 pv[3];
    for (int r = 0; r < 3; ++r) {
        const int k = 4 * r;
        __m256 m[4];
        for (int c = 0; c < 4; ++c) m[c] = samePm ? _mm256_set1_ps(xf[pmx[0] * 4 + k + c]) : _mm256_i32gather_ps(xf + k + c, pm4, 4);
        pv[r] = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[0], px), _mm256_mul_ps(m[1], py)), _mm256_mul_ps(m[2], pz)), m[3]);
    }
    __m256 nv[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
    if ((present >> GX_VA_NRM) & 1) {
        const __m256 nx = _mm256_i32gather_ps(base + 3, atv, 4), ny = _mm256_i32gather_ps(base + 4, atv, 4);
        const __m256 nz = _mm256_i32gather_ps(base + 5, atv, 4);
        // matrices 30 and up have no normal matrix: the normal as it is
        const __m256i own = _mm256_cmpgt_epi32(_mm256_set1_epi32(30), pm);
        const __m256i pm3 = _mm256_and_si256(own, _mm256_mullo_epi32(pm, _mm256_set1_epi32(3)));
        const f32* nm = &vs.nrmMtx[0][0];
        const bool allOwn = _mm256_movemask_ps(_mm256_castsi256_ps(own)) == 0xFF;
        for (int r = 0; r < 3; ++r) {
            const int k = 3 * r;
            __m256 m[3];
            for (int c = 0; c < 3; ++c)
                m[c] = samePm && allOwn ? _mm256_set1_ps(nm[pmx[0] * 3 + k + c]) : _mm256_i32gather_ps(nm + k + c, pm3, 4);
            const __m256 t = Dot3x8(m[0], m[1], m[2], nx, ny, nz);
            nv[r] = _mm256_blendv_ps(r == 0 ? nx : (r == 1 ? ny : nz), t, _mm256_castsi256_ps(own));
        }
    }
    const f32* P = vs.proj;
    const __m256 p0 = _mm256_set1_ps(P[0]), p1 = _mm256_set1_ps(P[1]), p2 = _mm256_set1_ps(P[2]);
    const __m256 p3 = _mm256_set1_ps(P[3]), p4 = _mm256_set1_ps(P[4]), p5 = _mm256_set1_ps(P[5]);
    if (vs.projType == GX_ORTHOGRAPHIC) {
        _mm256_store_ps(L.clip[0], _mm256_add_ps(_mm256_mul_ps(p0, pv[0]), p1));
        _mm256_store_ps(L.clip[1], _mm256_add_ps(_mm256_mul_ps(p2, pv[1]), p3));
        _mm256_store_ps(L.clip[2], _mm256_add_ps(_mm256_mul_ps(p4, pv[2]), p5));
        _mm256_store_ps(L.clip[3], _mm256_set1_ps(1.0f));
    } else {
        _mm256_store_ps(L.clip[0], _mm256_add_ps(_mm256_mul_ps(p0, pv[0]), _mm256_mul_ps(p1, pv[2])));
        _mm256_store_ps(L.clip[1], _mm256_add_ps(_mm256_mul_ps(p2, pv[1]), _mm256_mul_ps(p3, pv[2])));
        _mm256_store_ps(L.clip[2], _mm256_add_ps(_mm256_mul_ps(p4, pv[2]), p5));
        // Flipping the sign bit gives -pv[2] exactly, zero's sign included.
        _mm256_store_ps(L.clip[3], _mm256_xor_ps(pv[2], _mm256_set1_ps(-0.0f)));   // -pv[2], sign and all
    }
    Outcode8(L);
    // For each lit part, every light's factor is computed for all lanes first, then each colour
    // component is built from them.
    for (u32 c = 0; c < G.layout.nColor; ++c) {
        const ChanPrep& p = G.chanPrep[c];
        for (int part = 0; part < 2; ++part) {
            if (!p.lit[part]) continue;
            for (int i = 0; i < p.nLights[part]; ++i)
                LightFactor8(vs.lights[p.light[part][i]], p.diffFn[part], p.attnFn[part], pv, nv, L.factor[c][part][i]);
        }
        // LightChannel's steps, a component at a time
        const __m256i bytes = (present >> (GX_VA_CLR0 + c)) & 1
                                  ? _mm256_i32gather_epi32(reinterpret_cast<const int*>(base + offsetof(VtxHead, clr) / 4 + c), atv, 4)
                                  : _mm256_set1_epi32(-1);    // NOTE: a missing vertex colour reads as white
        for (int k = 0; k < 4; ++k) {
            const int part = k == 3;
            const __m256 vcf = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(bytes, 8 * k), _mm256_set1_epi32(255))),
                                             _mm256_set1_ps(1.0f / 255.0f));
            // The masks are all ones or all zeros per component, so a scalar test picks the
            // source.
            __m256 res = p.matVtxMask[k] ? vcf : _mm256_set1_ps(p.mat[k]);
            if (p.lit[part]) {
                __m256 sum = p.ambVtxMask[k] ? vcf : _mm256_set1_ps(p.amb[k]);
                for (int i = 0; i < p.nLights[part]; ++i) {
                    const __m256 f = _mm256_load_ps(L.factor[c][part][i]);
                    const __m256 add = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(G.lightColor[p.light[part][i]][k]), f));
                    // Keeps the sum where the factor is zero, matching the skipped step in
                    // LightChannel.
                    sum = _mm256_blendv_ps(add, sum, _mm256_cmp_ps(f, _mm256_setzero_ps(), _CMP_EQ_OQ));   // a zero factor adds nothing
                }
                res = _mm256_mul_ps(res, _mm256_min_ps(_mm256_set1_ps(1.0f), _mm256_max_ps(_mm256_setzero_ps(), sum)));
            }
            _mm256_store_ps(L.colour[c][k], _mm256_cvtepi32_ps(_mm256_cvttps_epi32(
                                                _mm256_add_ps(_mm256_mul_ps(res, _mm256_set1_ps(255.0f)), _mm256_set1_ps(0.5f)))));
        }
    }
    // TexGens' steps
    for (u32 i = 0; texGens && i < G.layout.nCoord; ++i) {
        const TexGen& t = vs.texGen[i];
        const __m256 one = _mm256_set1_ps(1.0f);
        __m256 in[4] = {px, py, pz, one};
        if (t.src == GX_TG_NRM) {
            in[0] = _mm256_i32gather_ps(base + 3, atv, 4);
            in[1] = _mm256_i32gather_ps(base + 4, atv, 4);
            in[2] = _mm256_i32gather_ps(base + 5, atv, 4);
        } else if (t.src != GX_TG_POS) {
            in[0] = _mm256_i32gather_ps(base + offsetof(VtxHead, tex0) / 4, atv, 4);
            in[1] = _mm256_i32gather_ps(base + offsetof(VtxHead, tex0) / 4 + 1, atv, 4);
            in[2] = one;
        }
        const f32* tm = vs.xfMtx[t.mtx > 61 ? u32(GX_IDENTITY) : t.mtx];
        // r[3] is 1 so the post-transform matrix adds its translation, as with v4 in TexGens.
        __m256 r[4] = {MulRow4x8(tm, in), MulRow4x8(tm + 4, in), t.func == GX_TG_MTX3x4 ? MulRow4x8(tm + 8, in) : one, one};
        if (t.postMtx != GX_PTIDENTITY && t.postMtx >= 64 && t.postMtx <= 125) {
            const f32* pm2 = vs.ptMtx[t.postMtx - 64];
            const __m256 s = MulRow4x8(pm2, r), tt = MulRow4x8(pm2 + 4, r), q = MulRow4x8(pm2 + 8, r);
            r[0] = s; r[1] = tt; r[2] = q;
        }
        for (int k = 0; k < 3; ++k) _mm256_store_ps(L.coord[i][k], r[k]);
    }
}

// The rest of lane k's vertex, one at a time as in the general path.
static void FinishVertex(const Geo& G, const VtxHead& v, const VtxTail* tail, u32 present, bool texGens, const Lanes8& L, u32 k,
                         ClipVtx& out)
{
    for (int r = 0; r < 4; ++r) out.p[r] = L.clip[r][k];
    for (u32 c = 0; c < G.layout.nColor; ++c)
        for (int r = 0; r < 4; ++r) out.a[4 * c + r] = L.colour[c][r][k];
    // Without texGens, every texture coordinate comes from TexGens.
    if (!texGens) { TexGens(G, v, tail, present, out); return; }
    for (u32 i = 0; i < G.layout.nCoord; ++i)
        for (int r = 0; r < 3; ++r) out.a[8 + 3 * i + r] = L.coord[i][r][k];
}

static inline void ToScreen(const Geo& G, const ClipVtx& c, ScreenVtx& s)
{
    const VState& vs = *G.vs;
    const f32 iw = 1.0f / c.p[3];
    const f32 hw = vs.vp[2] * 0.5f, hh = vs.vp[3] * 0.5f;
    // Maps x from [-w, w] onto the viewport, and y with its direction flipped.
    s.x = vs.vp[0] + hw + c.p[0] * iw * hw;
    s.y = vs.vp[1] + hh - c.p[1] * iw * hh;
    // z/w = -1 gives vp[4]·kZMax and 0 gives vp[5]·kZMax; the result is clamped to [0, kZMax].
    f32 z = vs.vp[5] * kZMax + c.p[2] * iw * (vs.vp[5] - vs.vp[4]) * kZMax;
    s.z = z < 0 ? 0 : (z > kZMax ? kZMax : z);
    // For perspective, the attributes are divided by w, and iw is kept for interpolating them with
    // the right perspective.
    if (G.layout.perspective) {
        s.iw = iw;
        for (u32 k = 0; k < G.nAttr; ++k) s.a[k] = c.a[k] * iw;
    } else {
        s.iw = 1.0f;
        for (u32 k = 0; k < G.nAttr; ++k) s.a[k] = c.a[k];
    }
}

static const ScreenVtx& Screen(Geo& G, u32 i)
{
    // Vertices shared by several triangles, as in strips and fans, are projected only once.
    if (!G.screenDone[i]) { ToScreen(G, G.clipVerts[i], G.screenVerts[i]); G.screenDone[i] = 1; }
    return G.screenVerts[i];
}

static bool CullScreen(const Geo& G, const ScreenVtx& a, const ScreenVtx& b, const ScreenVtx& c)
{
    const f32 area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    // Triangles with zero or NaN area are always culled; otherwise the sign of the area decides,
    // according to the cull mode.
    if (!(area != 0.0f)) return true;
    switch (G.vs->cullMode) {
    case GX_CULL_FRONT: return area > 0;
    case GX_CULL_BACK: return area < 0;
    case GX_CULL_ALL: return true;
    default: return false;
    }
}

static f32 PlaneDist(const ClipVtx& v, int plane)
{
    const f32 w = v.p[3];
    switch (plane) {
    case 0: return v.p[2] + w + 1e-5f * std::fabs(w);
    case 1: return -v.p[2] + 1e-5f * std::fabs(w);
    case 2: return kGuard * w - v.p[0];
    case 3: return kGuard * w + v.p[0];
    case 4: return kGuard * w - v.p[1];
    case 5: return kGuard * w + v.p[1];
    default: return w - 1e-6f;
    }
}

static void ClipAndSubmit(Geo& G, u32 i0, u32 i1, u32 i2)
{
    ClipVtx bufA[12], bufB[12];
    ClipVtx* in = bufA;
    ClipVtx* out = bufB;
    in[0] = G.clipVerts[i0]; in[1] = G.clipVerts[i1]; in[2] = G.clipVerts[i2];
    int n = 3;
    const u8 codes = G.outcodes[i0] | G.outcodes[i1] | G.outcodes[i2];
    for (int plane = 0; plane < 7 && n >= 3; ++plane) {
        const u8 bit = u8(plane < 6 ? (1u << plane) : 64u);
        if (!(codes & bit)) continue;
        int m = 0;
        for (int k = 0; k < n; ++k) {
            const ClipVtx& a = in[k];
            const ClipVtx& b = in[(k + 1) % n];
            const f32 da = PlaneDist(a, plane), db = PlaneDist(b, plane);
            if (da >= 0) out[m++] = a;
            // m < 12 stops the output from growing past the buffer.
            if ((da >= 0) != (db >= 0) && m < 12) {
                const f32 t = da / (da - db);
                ClipVtx& r = out[m++];
                for (int c = 0; c < 4; ++c) r.p[c] = a.p[c] + (b.p[c] - a.p[c]) * t;
                for (u32 c = 0; c < G.nAttr; ++c) r.a[c] = a.a[c] + (b.a[c] - a.a[c]) * t;
            }
        }
        std::swap(in, out);
        n = m;
    }
    if (n < 3) return;
    ++G.out->clipped;
    ScreenVtx s[12];
    for (int k = 0; k < n; ++k) ToScreen(G, in[k], s[k]);
    for (int k = 1; k + 1 < n; ++k) {
        if (CullScreen(G, s[0], s[k], s[k + 1])) { ++G.out->culled; continue; }
        ++G.out->triangles;
        SetupTriangle(*G.out, s[0], s[k], s[k + 1]);
    }
}

static void Triangle(Geo& G, u32 i0, u32 i1, u32 i2)
{
    const u8 o0 = G.outcodes[i0], o1 = G.outcodes[i1], o2 = G.outcodes[i2];
    // A plane shared by all three outcodes puts the whole triangle outside, and bit 0x80 appears
    // only for NaN positions.
    if ((o0 & o1 & o2) || ((o0 | o1 | o2) & 0x80)) { ++G.out->culled; return; }
    if (G.vs->cullMode == GX_CULL_ALL) { ++G.out->culled; return; }
    // A triangle entirely inside needs no clipping and uses the screen vertices cached per vertex.
    if ((o0 | o1 | o2) == 0) {
        const ScreenVtx& a = Screen(G, i0);
        const ScreenVtx& b = Screen(G, i1);
        const ScreenVtx& c = Screen(G, i2);
        if (CullScreen(G, a, b, c)) { ++G.out->culled; return; }
        ++G.out->triangles;
        SetupTriangle(*G.out, a, b, c);
        return;
    }
    ClipAndSubmit(G, i0, i1, i2);
}

// Lines and points become screen-aligned quads (width in sixths of a pixel).
static void QuadFrom(Geo& G, const ScreenVtx& a, const ScreenVtx& b, f32 ox, f32 oy)
{
    // Offsets each end by (ox, oy) on both sides, making two triangles; a line width of 6 gives a
    // half-width of 0.5, which is one pixel wide.
    ScreenVtx q[4] = {a, a, b, b};
    q[0].x -= ox; q[0].y -= oy; q[1].x += ox; q[1].y += oy;
    q[2].x += ox; q[2].y += oy; q[3].x -= ox; q[3].y -= oy;
    G.out->triangles += 2;
    SetupTriangle(*G.out, q[0], q[1], q[2]);
    SetupTriangle(*G.out, q[0], q[2], q[3]);
}

static void Line(Geo& G, u32 i0, u32 i1)
{
    if (G.outcodes[i0] | G.outcodes[i1]) { ++G.out->culled; return; }   // NOTE: lines are not clipped, only dropped
    const ScreenVtx& a = Screen(G, i0);
    const ScreenVtx& b = Screen(G, i1);
    const f32 half = G.vs->lineWidth / 12.0f;
    // Lines that are mostly horizontal are widened in y, and steep ones in x.
    if (std::fabs(b.x - a.x) >= std::fabs(b.y - a.y)) QuadFrom(G, a, b, 0, half);
    else QuadFrom(G, a, b, half, 0);
}

static void Point(Geo& G, u32 i)
{
    if (G.outcodes[i]) { ++G.out->culled; return; }
    const ScreenVtx& a = Screen(G, i);
    const f32 half = G.vs->pointSize / 12.0f;
    ScreenVtx l = a, r = a;
    l.x -= half; r.x += half;
    // A point becomes a square, pointSize/6 pixels on each side.
    QuadFrom(G, l, r, 0, half);
}

// The primitive prim of vertices b .. b + count - 1.
static void Assemble(Geo& G, u32 prim, u32 b, u32 count)
{
    // Indices are relative to the job's vertex arrays; trailing vertices that do not complete a
    // primitive are ignored, so seven vertices of GX_TRIANGLES give two triangles.
    switch (prim) {
    case GX_QUADS: case GX_QUADS2:
        for (u32 i = b; i + 3 < b + count; i += 4) { Triangle(G, i, i + 1, i + 2); Triangle(G, i, i + 2, i + 3); }
        break;
    case GX_TRIANGLES:
        for (u32 i = b; i + 2 < b + count; i += 3) Triangle(G, i, i + 1, i + 2);
        break;
    case GX_TRIANGLESTRIP:
        for (u32 i = 0; i + 2 < count; ++i) {
            // Odd triangles of a strip swap their first two vertices, which keeps every triangle
            // of the strip wound the same way.
            if (i & 1) Triangle(G, b + i + 1, b + i, b + i + 2); else Triangle(G, b + i, b + i + 1, b + i + 2);
        }
        break;
    case GX_TRIANGLEFAN:
        for (u32 i = 1; i + 1 < count; ++i) Triangle(G, b, b + i, b + i + 1);
        break;
    case GX_LINES:
        for (u32 i = b; i + 1 < b + count; i += 2) Line(G, i, i + 1);
        break;
    case GX_LINESTRIP:
        for (u32 i = b; i + 1 < b + count; ++i) Line(G, i, i + 1);
        break;
    case GX_POINTS:
        for (u32 i = b; i < b + count; ++i) Point(G, i);
        break;
    default:
        break;
    }
}

void RunGeometryJob(u32 index)
{
    // Each thread keeps its own Geo, reused from job to job. The job writes only sinks[index] and
    // reads jobs, heads, tails, vstates and parts, which the recording thread moves only while the
    // workers are paused.
    static thread_local std::unique_ptr<Geo> geo(new Geo);
    Geo& G = *geo;
    const Job& j = jobs[index];
    TriSink& out = *sinks[index];
    out.tris.clear();
    out.planes.clear();
    out.triangles = out.culled = out.clipped = 0;
    out.state = j.pstate;
    out.planeMask = j.planeMask;
    // Eight colour slots are always reserved, for two channels of four components, plus three per
    // texture coordinate.
    out.nAttr = 8 + 3u * j.layout.nCoord;
    G.vs = &vstates[j.vstate];
    std::memcpy(out.scissor, G.vs->scissor, sizeof out.scissor);
    G.layout = j.layout;
    G.nAttr = out.nAttr;
    G.out = &out;
    if (j.layout.nColor) {
        // most primitives follow one of the same vertex state
        const u64 serial = flushSerial.load(std::memory_order_relaxed);
        // Prepared channels are reused when the flush serial and the state index match; without
        // drawShortcuts they are prepared for every job.
        if (!drawShortcuts || G.preparedFlush != serial || G.preparedState != j.vstate) {
            PrepareChannels(*G.vs, G.chanPrep, G.lightColor);
            G.preparedFlush = drawShortcuts ? serial : 0;
            G.preparedState = j.vstate;
        }
    }
    const u32 count = j.count;
    // Only grows, so a thread's arrays keep the size of the largest job it has seen.
    if (G.clipVerts.size() < count) {
        G.clipVerts.resize(count);
        G.screenVerts.resize(count);
        G.screenDone.resize(count);
        G.outcodes.resize(count);
    }
    const VtxHead* v = heads.data() + j.first;
    const VtxTail* t = j.tailFirst == kNoTails ? nullptr : tails.data() + j.tailFirst;
    if (vertexBatches && batchAvx2) {
        static thread_local Lanes8 lanes;
        const bool texGens = TexGensInBatch(G, t != nullptr, j.present);
        // Batches of eight vertices, the last batch possibly partial.
        for (u32 i0 = 0; i0 < count; i0 += 8) {
            const u32 n = std::min(8u, count - i0);
            TransformBatch8(G, v + i0, n, j.present, texGens, lanes);
            for (u32 k = 0; k < n; ++k) {
                const u32 i = i0 + k;
                FinishVertex(G, v[i], t ? t + i : nullptr, j.present, texGens, lanes, k, G.clipVerts[i]);
                G.outcodes[i] = lanes.outcode[k];
                G.screenDone[i] = 0;
            }
        }
    } else {
        for (u32 i = 0; i < count; ++i) {
            TransformVertex(G, v[i], t ? t + i : nullptr, j.present, G.clipVerts[i]);
            G.outcodes[i] = Outcode(G.clipVerts[i].p);
            G.screenDone[i] = 0;
        }
    }
    if (vertexTap)
        for (u32 i = 0; i < count; ++i) {
            // Each vertex's clip position and attributes, 4 + nAttr floats, are passed first, then
            // its outcode as a float.
            const f32 code = G.outcodes[i];
            vertexTap(G.clipVerts[i].p, 4 + G.nAttr, vertexTapCtx);
            vertexTap(&code, 1, vertexTapCtx);
        }
    if (j.nParts == 1) Assemble(G, j.prim, 0, count);
    else
        for (u32 k = 0, b = 0; k < j.nParts; ++k) {
            const Part& part = parts[j.partFirst + k];
            Assemble(G, part.prim, b, part.count);
            b += part.count;
        }
}

} // namespace gx

void GXHostSetVertexBatches(bool on)
{
    // Jobs already queued are processed before the setting changes.
    gx::FlushRaster();
    gx::vertexBatches = on;
}

void GXHostTapVertices(void (*tap)(const float* values, u32 count, void* ctx), void* ctx)
{
    // Jobs already queued are processed before the tap changes.
    gx::FlushRaster();
    gx::vertexTap = tap;
    gx::vertexTapCtx = ctx;
}
