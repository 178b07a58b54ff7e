/*
 * Plays full-screen Bink movies straight into the renderer's two external frame buffers, outside
 * normal rendering, while keeping the HOME menu and disc-error handling working. Init points
 * Bink's memory and sound at engine allocators and records the renderer and its video mode.
 * PlayMovie builds the path from the name and a display variant, then opens the movie, waiting
 * through drive errors. Its frame loop handles A (skip) and HOME (HomePause), decodes, copies a
 * centred frame into m_pFrameBuffer, and shows it through ShowBuffer, which alternates between the
 * two buffers. Disc errors and HOME pauses share a pattern: mute, save the picture, run the menu
 * or the protected check read, clear both buffers and restore the picture.
 */
#include "Services/MovieRVL_Z.h"
#include "Core/Console_Z.h"
#include "Core/DVDHandler.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Render/RVLRenderer_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/RVLInput_Z.h"
#include "Gx.h"
#include "Mix.h"
#include "Pad.h"
#include "Sc.h"
#include "Vi.h"
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* MOVIE_FOLDER = "/Movies/";
constexpr const char* MOVIE_EXTENSION = ".bik";
constexpr const char* CHECK_FILE = "Boot.tsc";

// Bink's allocations go through the engine allocator, aligned to 32 bytes.
void* BinkMemAlloc(u32 bytes) { return AllocAlignL_Z(bytes, 32, "Movie"); }
void BinkMemFree(void* p) { if (p) Free_Z(p); }
void* AramMalloc(u32 bytes) { return AllocAlignL_Z(bytes, 32, "Movie sound"); }
void AramFree(void* p) { if (p) Free_Z(p); }

// Null when the input service is not an RVLInput_Z.
RVLInput_Z* Input() { return dynamic_cast<RVLInput_Z*>(gData.m_pInput); }

// The HOME-button manager is showing its menu or its icon.
bool HomeRequestPending(const HomeButtonManager_Z* home)
{
    return home && (home->m_nMenuState != 0 || home->m_nIconState != 0);
}

// The manager argument is unused. Only the input's pending HOME-menu call is cleared.
void ClearHomeRequest(HomeButtonManager_Z* home)
{
    if (RVLInput_Z* input = Input()) input->ClearHomeButtonMenuCall();
    (void)home;
}

} // namespace

MovieRVL_Z::MovieRVL_Z() {}
MovieRVL_Z::~MovieRVL_Z() { Shut(); }

// Bink's sound and memory hooks are set here, before any BinkOpen. Without an RVLRenderer_Z,
// m_pVideoMode and m_pFrameBuffer stay null and buffer sizes fall back to 640x480.
int MovieRVL_Z::Init()
{
    Movie_Z::Init();
    MIXInit();
    BinkSetSoundSystem(BinkOpenAX, AramMalloc, AramFree);
    BinkSetMemory(BinkMemAlloc, BinkMemFree);
    m_pRenderer = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    m_pVideoMode = m_pRenderer ? &m_pRenderer->GetRenderMode() : nullptr;
    TakeBuffers();
    m_pSavedPicture = nullptr;
    m_bPlaying = 0;
    m_bSkipAllowed = 1;
    return 1;
}

void MovieRVL_Z::Shut() { StopMovie(); }

// ---------------------------------------------------------------- paths

const char* MovieRVL_Z::Variant()
{
    // Example: 16:9 with EuRgb60 set gives "_PAL60_16x9". Progressive mode counts as 60 Hz only
    // when the DTV status is also set.
    const bool wide = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9;
    const bool sixty = SCGetEuRgb60Mode() || (SCGetProgressiveMode() && VIGetDTVStatus());
    if (sixty) return wide ? "_PAL60_16x9" : "_PAL60_4x3";
    return wide ? "_PAL50_16x9" : "_PAL50_4x3";
}

// Example: "Intro" on a 4:3 display at 50 Hz gives "/Movies/Intro_PAL50_4x3.bik". Every refusal
// leaves path empty when size is nonzero, and snprintf's count catches a path that does not fit.
bool MovieRVL_Z::MoviePath(const char* name, char* path, u32 size)
{
    if (size) path[0] = 0;
    // NOTE: a name that could leave the movie folder is refused (the console only ever
    // played names of its own).
    if (!name || !*name || strchr(name, '/') || strchr(name, '\\') || strstr(name, "..")) return false;
    const int n = snprintf(path, size, "%s%s%s%s", MOVIE_FOLDER, name, Variant(), MOVIE_EXTENSION);
    if (n < 0 || u32(n) >= size) {
        if (size) path[0] = 0;
        return false;
    }
    return true;
}

// Example: a 640x480 buffer and a 321x240 movie give x = 319/2 = 159, rounded down to 158, and y =
// 120. x is kept even because each 4-byte word holds two pixels. A dimension at least as large as
// the buffer's is placed at 0.
void MovieRVL_Z::CentredAt(u32 bufferWidth, u32 bufferHeight, u32 width, u32 height, u32& x, u32& y)
{
    x = width < bufferWidth ? ((bufferWidth - width) / 2) & ~1u : 0;
    y = height < bufferHeight ? (bufferHeight - height) / 2 : 0;
}

// ---------------------------------------------------------------- frame buffers

u32 MovieRVL_Z::BufferWidth() const { return m_pVideoMode ? m_pVideoMode->fbWidth : 640; }
u32 MovieRVL_Z::BufferHeight() const { return m_pVideoMode ? m_pVideoMode->xfbHeight : 480; }

// The parity is the low bit of the renderer's frame counter.
void MovieRVL_Z::TakeBuffers()
{
    if (!m_pRenderer) {
        m_pFrameBuffer = nullptr;
        return;
    }
    m_nParity = u8(m_pRenderer->GetFrameCounter() & 1);
    // The renderer's next buffer: the one not on the screen.
    m_pFrameBuffer = m_pRenderer->GetCurrentBuffer();
}

void MovieRVL_Z::ShowBuffer()
{
    if (!m_pFrameBuffer || !m_pRenderer) return;
    // NOTE: host memory needs no cache store before the video interface reads it.
    VISetNextFrameBuffer(m_pFrameBuffer);
    VIFlush();
    // The next drawing target becomes the other of the renderer's buffers. A buffer that is
    // neither A nor B is followed by A.
    m_pFrameBuffer = m_pFrameBuffer == m_pRenderer->GetBufferA() ? m_pRenderer->GetBufferB() : m_pRenderer->GetBufferA();
}

void MovieRVL_Z::FillBlack(void* buffer)
{
    if (!buffer) return;
    u8* p = static_cast<u8*>(buffer);
    // At 2 bytes per pixel, one YUV_BLACK word covers two pixels, so 640x480 takes 153600 words,
    // written byte by byte, high byte first.
    const size_t words = size_t(BufferWidth()) * BufferHeight() / 2;
    for (size_t i = 0; i < words; ++i, p += 4) {
        p[0] = u8(YUV_BLACK >> 24);
        p[1] = u8(YUV_BLACK >> 16);
        p[2] = u8(YUV_BLACK >> 8);
        p[3] = u8(YUV_BLACK);
    }
}

// With the screen blanked, the current buffer is filled, shown, and then the other buffer is
// filled, so both end up black.
void MovieRVL_Z::ClearBackBuffers()
{
    VISetBlack(1);
    VIFlush();
    VIWaitForRetrace();
    FillBlack(m_pFrameBuffer);
    ShowBuffer();
    FillBlack(m_pFrameBuffer);
    VISetBlack(0);
    VIFlush();
}

// The copy is allocated once, at width times height times 2 bytes, and reused until PlayMovie
// finishes or StopMovie frees it. A failed allocation skips the save.
void MovieRVL_Z::SavePicture()
{
    if (!m_pFrameBuffer) return;
    const size_t bytes = size_t(BufferWidth()) * BufferHeight() * 2;
    if (!m_pSavedPicture) m_pSavedPicture = static_cast<u8*>(AllocAlignL_Z(bytes, 32, "Movie picture"));
    if (m_pSavedPicture) memcpy(m_pSavedPicture, m_pFrameBuffer, bytes);
}

// The buffer is shown even when no picture was saved.
void MovieRVL_Z::RestorePicture()
{
    if (m_pSavedPicture && m_pFrameBuffer) memcpy(m_pFrameBuffer, m_pSavedPicture, size_t(BufferWidth()) * BufferHeight() * 2);
    ShowBuffer();
}

// ---------------------------------------------------------------- disc errors and HOME

void MovieRVL_Z::ProtectedCheckRead(DVDFileInfo* checkFile, char* buffer)
{
    // NOTE: without the check file (a data folder lacking it) there is nothing to read: the
    // host disc answers at once anyway.
    if (m_bCheckFileOpen) DVDHandler::ReadProtected(checkFile, buffer, CHECK_READ_SIZE, 0);
}

// Handles a drive error. The check read runs with the special-call flag at 0, and the flag is left
// at 1 afterwards. The movie is then reopened and, when a frame was already reached, seeks back to
// m_nLastFrame, with volume restored. A failed reopen leaves m_pMovie null.
void MovieRVL_Z::CheckForError(const char* path, DVDFileInfo* checkFile, char* buffer)
{
    HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    if (m_pMovie) BinkSetVolume(m_pMovie, 0, 0);
    VIWaitForRetrace();
    SavePicture();
    if (home) home->m_bSpecialCall = 0;
    ProtectedCheckRead(checkFile, buffer);
    if (home) home->m_bSpecialCall = 1;
    if (m_pMovie) BinkClose(m_pMovie);
    m_pMovie = BinkOpen(path, 0);
    if (m_pMovie) {
        if (m_nLastFrame > 0) BinkGoto(m_pMovie, u32(m_nLastFrame), 1);
        BinkSetVolume(m_pMovie, 0, 32768);
    }
    TakeBuffers();
    GXCopyDisp(m_pFrameBuffer, GX_TRUE);
    ClearBackBuffers();
    RestorePicture();
    ClearHomeRequest(home);
    if (home) home->SetMenuAvailable(1);
}

// Only drive states other than END and BUSY start the error handling.
void MovieRVL_Z::DriveCheck(const char* path, DVDFileInfo* checkFile, char* buffer)
{
    const s32 state = DVDGetDriveStatus();
    if (state != DVD_STATE_END && state != DVD_STATE_BUSY) CheckForError(path, checkFile, buffer);
}

// The special-call flag is saved, set to 1 for the HOME menu, set to 0 for the check read, and
// then restored as 0 or 1. The buffers are taken again and cleared before the saved picture goes
// back.
void MovieRVL_Z::HomePause(DVDFileInfo* checkFile, char* buffer)
{
    HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    ClearHomeRequest(home);
    BinkSetVolume(m_pMovie, 0, 0);
    BinkPause(m_pMovie, 1);
    const u8 permission = home ? home->m_bSpecialCall : 0;
    VIWaitForRetrace();
    SavePicture();
    if (home) {
        home->m_bSpecialCall = 1;
        home->SpecialCall();
    }
    ClearBackBuffers();
    if (home) home->m_bSpecialCall = 0;
    ProtectedCheckRead(checkFile, buffer);
    if (home) home->m_bSpecialCall = permission ? 1 : 0;
    BinkPause(m_pMovie, 0);
    BinkSetVolume(m_pMovie, 0, 32768);
    TakeBuffers();
    ClearBackBuffers();
    RestorePicture();
}

// ---------------------------------------------------------------- playing

int MovieRVL_Z::PlayMovie(const char* name)
{
    // 0 only when a movie is already playing. A refused name or a missing file still returns 1.
    if (m_bPlaying) return 0;
    m_nLastFrame = -1;
    f32 frameTime = 1.0f / 60.0f;

    // NOTE: the console built the path in a 32-byte buffer, which names longer than 8
    // characters overran: the path has a buffer of its own, sized to fit.
    const size_t pathSize = (name ? strlen(name) : 0) + 32;
    // 32 bytes beyond the name covers the rest of the path: folder 8, longest variant 11,
    // extension 4 and the terminator 1, which makes 24.
    char* path = static_cast<char*>(AllocAlignL_Z(pathSize, 32, "Movie path"));
    char* buffer = static_cast<char*>(AllocAlignL_Z(CHECK_READ_SIZE, 32, "Movie check read"));
    if (!path || !buffer || !MoviePath(name, path, u32(pathSize))) {
        if (path && buffer) ConsoleReport("PlayMovie : refused movie name \"%s\"", name ? name : "");
        if (path) Free_Z(path);
        if (buffer) Free_Z(buffer);
        return 1;
    }

    GXSetColorUpdate(GX_TRUE);
    if (m_pFrameBuffer) GXCopyDisp(m_pFrameBuffer, GX_TRUE);

    DVDFileInfo checkFile{};
    // Remembered so that the check reads and the cleanup know whether the check file is open.
    m_bCheckFileOpen = DVDOpen(CHECK_FILE, &checkFile) != 0;

    m_pMovie = BinkOpen(path, 0);
    // A drive reporting END or BUSY is working, so the movie is taken to be missing. Any other
    // state goes through CheckForError, which reopens the movie.
    while (!m_pMovie) {
        // NOTE: the console tried again for ever, which a movie missing from the disc never
        // ends: only a drive in error is waited for; else the movie is missing.
        const s32 state = DVDGetDriveStatus();
        if (state == DVD_STATE_END || state == DVD_STATE_BUSY) {
            ConsoleReport("PlayMovie : cannot open %s", path);
            if (m_bCheckFileOpen) DVDClose(&checkFile);
            m_bCheckFileOpen = false;
            Free_Z(path);
            Free_Z(buffer);
            return 1;
        }
        CheckForError(path, &checkFile, buffer);
    }

    // A frame the renderer had begun is ended here and begun again after the movie.
    const bool endedRender = m_pRenderer && m_pRenderer->IsInFrame();
    if (endedRender) {
        m_pRenderer->EndRender();
        EndFrame();
    }

    TakeBuffers();
    ClearBackBuffers();
    const u32 width = BufferWidth(), height = BufferHeight();
    GXSetViewport(0.0f, 0.0f, f32(width), f32(height), 0.0f, 1.0f);
    GXSetScissor(0, 0, width, height);

    m_bPlaying = 1;
    HomeButtonManager_Z* home = gData.m_pHomeButtonManager;
    if (home) {
        if (HomeRequestPending(home)) home->SpecialDisplay();
        ClearHomeRequest(home);
        home->SetMenuAvailable(1);
    }

    // f counts passes through the loop. HOME is ignored on the first pass.
    for (u32 f = 0;; ) {
        if (gData.m_pInput) gData.m_pInput->UpdateInput(frameTime);
        // The first input update uses 1/60 s, and later ones use the engine's frame delta.
        frameTime = gData.m_fDeltaTime;
        RVLInput_Z* input = Input();
        const KPADStatus* pad = input ? input->GetKPadStatus(0) : nullptr;
        const u32 trig = pad ? pad->trig : 0;

        // A skip seeks to the key frame Bink reports for the last frame and leaves the loop.
        if ((trig & TRIGGER_A) && m_bSkipAllowed) {
            BinkGoto(m_pMovie, BinkGetKeyFrame(m_pMovie, m_pMovie->Frames, 1), 1);
            break;
        }
        if (f > 0 && input && input->IsHomeButtonMenuCall() && (trig & TRIGGER_HOME) && !HomeRequestPending(home))
            HomePause(&checkFile, buffer);

        BinkDoFrame(m_pMovie);
        // When decoding falls behind, frames are advanced without being shown, each followed by a
        // drive check.
        while (BinkShouldSkip(m_pMovie)) {
            m_nLastFrame = s32(m_pMovie->FrameNum);
            BinkNextFrame(m_pMovie);
            DriveCheck(path, &checkFile, buffer);
            EndFrame();
            BinkDoFrame(m_pMovie);
        }

        ++f;
        if (HomeRequestPending(home)) {
            ClearHomeRequest(home);
            home->Update(frameTime, 0);
        }

        // A movie taller than the buffer is decoded but never drawn. width * 2 is the row pitch in
        // bytes.
        if (m_pMovie->Height <= height) {
            u32 x, y;
            CentredAt(width, height, m_pMovie->Width, m_pMovie->Height, x, y);
            if (BinkCopyToBuffer(m_pMovie, m_pFrameBuffer, s32(width * 2), height, x, y, COPY_FLAGS) == 0) {
                ShowBuffer();
                // NOTE: the host shows a picture (window, screenshots) at a retrace.
                VIWaitForRetrace();
            }
        }

        // Busy-waits until Bink says the next frame is due.
        while (BinkWait(m_pMovie)) {}
        EndFrame();

        // The end is reached when the current frame number equals the frame count.
        if (m_pMovie->FrameNum == m_pMovie->Frames) {
            m_nLastFrame = s32(m_pMovie->FrameNum);
            break;
        }
        m_nLastFrame = s32(m_pMovie->FrameNum);
        BinkNextFrame(m_pMovie);
        DriveCheck(path, &checkFile, buffer);
    }

    // Teardown: both buffers are cleared, the renderer's frame is resumed if one was ended, and
    // the check file, path, read buffer and saved picture are released.
    BinkClose(m_pMovie);
    m_pMovie = nullptr;
    EndFrame();
    GXSetColorUpdate(GX_TRUE);
    if (m_pFrameBuffer) GXCopyDisp(m_pFrameBuffer, GX_TRUE);
    ClearBackBuffers();
    VIWaitForRetrace();
    if (endedRender) m_pRenderer->BeginRender();
    if (m_bCheckFileOpen) DVDClose(&checkFile);
    m_bCheckFileOpen = false;
    Free_Z(path);
    Free_Z(buffer);
    m_bPlaying = 0;
    if (m_pSavedPicture) Free_Z(m_pSavedPicture);
    m_pSavedPicture = nullptr;
    return 1;
}

// Acts only while a movie is playing. It does not resume a renderer frame ended by PlayMovie.
void MovieRVL_Z::StopMovie()
{
    if (!m_bPlaying) return;
    m_bPlaying = 0;
    if (m_pMovie) BinkClose(m_pMovie);
    if (m_pSavedPicture) Free_Z(m_pSavedPicture);
    m_pSavedPicture = nullptr;
    GXSetColorUpdate(GX_TRUE);
    if (m_pFrameBuffer) GXCopyDisp(m_pFrameBuffer, GX_TRUE);
    ClearBackBuffers();
    m_pMovie = nullptr;
}
