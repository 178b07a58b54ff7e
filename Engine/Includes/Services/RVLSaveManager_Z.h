// RVLSaveManager_Z: the save service (gData.m_pSaveManager): the game's save file in the
// flash's home directory and the banner the console's data screen shows ("banner.bin").
// One instance, made and Init-ed at start-up. Every operation blocks, answers one of the
// SAVE_* codes below and keeps it as the last error. Init takes a 61,600-byte banner
// buffer and a 64-byte directory buffer from the MEM2 heap; each save or load takes an
// aligned copy of the record for the call's length only.
#pragma once
#include "Types.h"
#include "Core/MemoryManager_Z.h"

// Error codes; callers test these values.
enum : long {
    SAVE_OK          = 0,
    SAVE_ERR_INIT    = 1,    // the flash did not start (also FormatCard, UnFormatCard)
    SAVE_ERR_DIR     = 4,    // no current or home directory, or the move into the home failed
    SAVE_ERR_NOFILE  = 5,    // no such file
    SAVE_ERR_OPEN    = 6,    // the file or the banner did not open
    SAVE_ERR_CLOSE   = 9,    // a file did not close after reading
    SAVE_ERR_NOSPACE = 13,   // not enough free blocks
    SAVE_ERR_DELETE  = 17,
    SAVE_ERR_READ    = 19,   // a short read (also SetBadVersion)
    SAVE_ERR_ACCESS  = 28,   // create, open, write, close or the space check failed
    SAVE_ERR_NOFILES = 30,   // not enough free file entries
};

class RVLSaveManager_Z : public HeapObject_Z {
public:
    static constexpr u32  BANNER_BUFFER_SIZE = 61600;     // a banner with 8 icons
    static constexpr u32  DIR_BUFFER_SIZE = 64;
    static constexpr int  NAME_CHARS = 32;                // each banner line
    static constexpr long BANNER_BASE_SIZE = 24736;       // header, lines and banner picture
    static constexpr long BANNER_ICON_SIZE = 4608;
    static constexpr long MAX_ICONS = 8;
    static constexpr long FLASH_BLOCK = 16384;

                    RVLSaveManager_Z();
    virtual int     Init();                                 // 1, or 0 with the last error set
    virtual char    SetAsynchMode(char mode);               // 0: every call is synchronous
    virtual char    GetAsynchMode();                        // 0
    virtual long    AsynchUpdate();                         // -1
    virtual long    GetLastError();
    // The title up to its first LF (32 characters at most) names the game; what follows
    // the LF, if anything, becomes the comment. The second argument is not used.
    virtual void    SetGameName(const char* title, const char* unused);
    virtual void    SetComment(const char* text);           // 32 characters at most
    // Writes the record to "/tmp/" + name, moves it into the home directory, then writes
    // the banner once. A step that fails removes the temporary file.
    virtual long    SaveFile(const char* name, const void* data, long size);
    // Exactly size bytes of the saved record, else SAVE_ERR_READ.
    virtual long    LoadFile(const char* name, void* data, long size);
    virtual long    DeleteFile(const char* name);           // the record and the banner; missing ones are fine
    // Blocks the record and the banner need, in bytes, through bytes (may be null).
    virtual long    CalculateSpaceNeeded(long size, long* bytes);
    virtual long    QueryFile(const char* name);            // the record opens and the banner is whole
    virtual long    FormatCard();                           // SAVE_ERR_INIT; erases nothing
    virtual long    UnFormatCard();                         // SAVE_ERR_INIT; erases nothing
    virtual long    SetBadVersion();                        // SAVE_ERR_READ
    virtual         ~RVLSaveManager_Z();

    // Bytes of the banner file: 24,736 + 4,608 per icon of "DB:>icon.tpl" (8 at most);
    // computed once. -1 (with a message) when the icon file cannot be read.
    long            GetBannerSize();
    // Writes "banner.bin" into the home directory unless one is there: 0, or a NAND result.
    long            CreateBannerFile();

    const u16*      GetGameName() const     { return m_GameName; }
    const u16*      GetComment() const      { return m_Comment; }

    u8              saveEnabled = 1;        // the game clears it to stop offering saves

private:
    long            SetError(long code)     { m_nLastError = code; return code; }
    // A home-directory path for name into out (NAND_MAX_PATH bytes); false when too long.
    bool            HomePath(const char* who, const char* home, const char* name, char* out);
    static void     ToName(const char* text, size_t length, u16* out);

    u8*             m_pBanner = nullptr;    // BANNER_BUFFER_SIZE bytes, 32-byte aligned
    char*           m_pDirPath = nullptr;   // the current directory read at Init
    u16             m_GameName[NAME_CHARS] = {};
    u16             m_Comment[NAME_CHARS] = {};
    long            m_nBannerSize = -1;
    long            m_nIconCount = -1;
    long            m_nLastError = SAVE_OK;
};
