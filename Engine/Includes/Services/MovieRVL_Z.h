// MovieRVL_Z: the console movie player (gData.m_pMovie). PlayMovie takes the display over
// from the renderer and runs its own frame loop: each movie frame is decoded, copied centred
// into the television frame buffers and shown; A skips (when allowed), HOME pauses into the
// HOME display, reset, power-off and --frames are served by EndFrame between frames, and a
// disc error reopens the movie at the frame it had reached. The saved picture (one frame
// buffer's bytes) and the check read's buffer come from the main heap while a movie plays.
#pragma once
#include "Types.h"
#include "Services/Movie_Z.h"
#include "Dvd.h"
#include "Movie.h"

struct GXRenderModeObj;
class RVLRenderer_Z;

class MovieRVL_Z : public Movie_Z {
public:
    static constexpr u32 YUV_BLACK = 0x10801080;   // two black pixels of the frame buffer
    static constexpr u32 TRIGGER_A = 0x0800;
    static constexpr u32 TRIGGER_HOME = 0x8000;
    static constexpr u32 COPY_FLAGS = 0x8008000D;
    static constexpr u32 CHECK_READ_SIZE = 32;

                    MovieRVL_Z();
                    ~MovieRVL_Z() override;        // Shut
    int             Init() override;
    void            Shut() override;               // StopMovie
    int             PlayMovie(const char* name) override;
    void            StopMovie() override;

    // Blanks the output and fills both frame buffers with black, the next one shown last.
    void            ClearBackBuffers();
    // After a disc error: waits (through the check file's protected read) until the disc is
    // readable, reopens the movie at the last frame reached and puts the picture back.
    void            CheckForError(const char* path, DVDFileInfo* checkFile, char* buffer);

    // "/Movies/<name><variant>.bik" for the console's video settings; false (path empty) for
    // a name that is empty or holds '/', '\\' or "..".
    static bool     MoviePath(const char* name, char* path, u32 size);
    static const char* Variant();                  // "_PAL60_4x3" ... from the settings
    // Where a picture of that width and height goes in the buffer: x made even.
    static void     CentredAt(u32 bufferWidth, u32 bufferHeight, u32 width, u32 height, u32& x, u32& y);

    HBINK           GetMovie() const               { return m_pMovie; }
    bool            IsPlaying() const              { return m_bPlaying != 0; }
    s32             GetLastFrame() const           { return m_nLastFrame; }
    void*           GetFrameBuffer() const         { return m_pFrameBuffer; }

private:
    void            TakeBuffers();                 // the renderer's next buffer is ours
    void            ShowBuffer();                  // the buffer shown, the other one next
    void            FillBlack(void* buffer);
    void            SavePicture();
    void            RestorePicture();
    void            HomePause(DVDFileInfo* checkFile, char* buffer);
    void            DriveCheck(const char* path, DVDFileInfo* checkFile, char* buffer);
    void            ProtectedCheckRead(DVDFileInfo* checkFile, char* buffer);
    u32             BufferWidth() const;
    u32             BufferHeight() const;

    HBINK           m_pMovie = nullptr;
    const GXRenderModeObj* m_pVideoMode = nullptr;
    RVLRenderer_Z*  m_pRenderer = nullptr;
    void*           m_pFrameBuffer = nullptr;
    u8*             m_pSavedPicture = nullptr;     // main heap, width x height x 2
    u8              m_bPlaying = 0;
    u8              m_nParity = 0;
    s32             m_nLastFrame = -1;
    bool            m_bCheckFileOpen = false;      // the check file of the running movie
};
