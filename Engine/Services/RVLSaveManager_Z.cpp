/*
 * Keeps a game's save records on the console flash. Each record is written to a "/tmp" file and
 * then moved into the home directory, and a banner file describing the save is built the same way
 * when none exists. Init must run first: it allocates the banner buffer and the directory path,
 * and it starts the flash. GetBannerSize reads the icon texture once and caches the banner size
 * and icon count, which CreateBannerFile and QueryFile then rely on. The file operations record
 * their outcome with SetError. StreamUpdate runs between flash steps so sound streaming keeps its
 * buffers filled.
 */
#include "Services/RVLSaveManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include "Services/SoundManager_Z.h"
#include "Enc.h"
#include "Nand.h"
#include "Tpl.h"
#include <cstdio>
#include <cstring>

namespace {

// Used as the file name both in "/tmp" and in the home directory, and as the second file that
// DeleteFile removes with each record.
const char kBannerName[] = "banner.bin";
// Engine-form paths; LoadTpl turns them into system paths with PathKDBToSys before opening.
const char kBannerTpl[] = "DB:>banner.tpl";
const char kIconTpl[] = "DB:>icon.tpl";
const u8   kPermissions = NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE | NAND_PERM_GROUP_READ;   // 52
// Passed to NANDInitBanner as the banner header's flags word.
const u32  kBannerFlags = 0x10;

// Lets the sound streaming refill its buffers while the flash keeps the main thread.
void StreamUpdate()
{
    // Does nothing when no sound manager exists, so flash calls also work before sound starts.
    if (gData.m_pSoundManager) gData.m_pSoundManager->StreamUpdate();
}

long RoundUp32(long size)
{
    // Rounds up to the next multiple of 32 for the aligned transfer buffers: 100 gives 128, 128
    // stays 128, and 0 stays 0.
    return (size + 31) & ~31L;
}

// A whole texture file, bound. False with a message when it cannot be read or is no TPL.
bool LoadTpl(const char* path, File_Z& file, TPLPalette& palette)
{
    char sysPath[File_Z::PATH_SIZE];
    // Both callers declare file and palette in the same scope, so the bytes the palette is bound
    // over stay loaded while the palette is used.
    if (!PathKDBToSys(path, sysPath) || !file.Open(sysPath, FILE_READ)) {
        ConsoleReport("RVLSaveManager_Z : %s cannot be read\n", path);
        return false;
    }
    if (!TPLBind(&palette, file.GetBuffer(), file.GetSize())) {
        ConsoleReport("RVLSaveManager_Z : %s is no texture file\n", path);
        return false;
    }
    return true;
}

// Copies the image data of texture index into dest, which holds exactly size bytes.
bool CopyImage(const char* path, const TPLPalette& palette, u32 index, u8* dest, u32 size)
{
    TPLImage image;
    // Rejects an index the palette lacks, null image data, or an image shorter than size. A longer
    // image is cut to exactly size bytes.
    if (!TPLGetImage(&palette, index, &image) || !image.data || image.size < size) {
        ConsoleReport("RVLSaveManager_Z : texture %u of %s holds fewer than %u bytes\n", index, path, size);
        return false;
    }
    memcpy(dest, image.data, size);
    return true;
}

// NOTE: a "/tmp" file goes as soon as a later step fails: one left there would make
// NANDCreate refuse every later save of that name until the next start.
void DropTemporary(const char* path)
{
    // NOEXISTS counts as success, so calling this after the file is already gone stays quiet.
    const s32 r = NANDDelete(path);
    if (r != NAND_RESULT_OK && r != NAND_RESULT_NOEXISTS)
        ConsoleReport("RVLSaveManager_Z : %s could not be removed (%d)\n", path, (int)r);
}

} // namespace

RVLSaveManager_Z::RVLSaveManager_Z() {}

RVLSaveManager_Z::~RVLSaveManager_Z()
{
    // Each buffer is freed only if Init managed to allocate it.
    if (m_pBanner) Free_Z(m_pBanner);
    if (m_pDirPath) Free_Z(m_pDirPath);
}

void RVLSaveManager_Z::ToName(const char* text, size_t length, u16* out)
{
    // Clears all NAME_CHARS first, so a shorter name ends zero-filled and null text gives an empty
    // name.
    memset(out, 0, NAME_CHARS * sizeof(u16));
    if (!text) return;
    // Converts at most NAME_CHARS characters; longer text is cut.
    s32 src = (s32)(length < (size_t)NAME_CHARS ? length : (size_t)NAME_CHARS);
    s32 dst = NAME_CHARS;
    // When the conversion fails, the partial output is wiped again, so the name is empty rather
    // than half-written.
    if (ENCConvertStringLatin1ToUnicode(out, &dst, reinterpret_cast<const u8*>(text), &src) != ENC_OK)
        memset(out, 0, NAME_CHARS * sizeof(u16));
}

int RVLSaveManager_Z::Init()
{
    // Only null pointers are allocated, so a repeated Init reuses the buffers it already has.
    if (!m_pBanner) m_pBanner = (u8*)AllocAlignL_Z(BANNER_BUFFER_SIZE, 32, "NANDBanner");
    if (!m_pDirPath) m_pDirPath = (char*)AllocAlignL_Z(DIR_BUFFER_SIZE, 32, "GameSaveDirPath");
    // These are set before the memory check, so even a failed Init leaves the default name and an
    // empty comment.
    ToName("No Game Name", strlen("No Game Name"), m_GameName);
    ToName("", 0, m_Comment);
    if (!m_pBanner || !m_pDirPath) {
        ConsoleReport("RVLSaveManager_Z : no memory for the banner and directory buffers\n");
        SetError(SAVE_ERR_INIT);
        return 0;
    }
    // Emptied first, so a failing NANDInit leaves an empty path behind.
    m_pDirPath[0] = 0;
    if (NANDInit() != NAND_RESULT_OK) {
        ConsoleReport("RVLSaveManager_Z : the flash did not start\n");
        SetError(SAVE_ERR_INIT);
        return 0;
    }
    if (NANDGetCurrentDir(m_pDirPath) != NAND_RESULT_OK) {
        SetError(SAVE_ERR_DIR);
        return 0;
    }
    return 1;
}

// Every request runs synchronously: this returns 0 whatever mode is asked for.
char RVLSaveManager_Z::SetAsynchMode(char)
{
    return 0;
}

// Always 0, matching SetAsynchMode.
char RVLSaveManager_Z::GetAsynchMode()
{
    return 0;
}

// Always -1: there is no asynchronous operation to advance.
long RVLSaveManager_Z::AsynchUpdate()
{
    return -1;
}

long RVLSaveManager_Z::GetLastError()
{
    return m_nLastError;
}

// The text before the first newline becomes the name, and the rest becomes the comment.
// "Save\nSlot 1" gives the name "Save" and the comment "Slot 1". Without a newline, or with
// nothing after it, the comment is left unchanged. The second argument is ignored.
void RVLSaveManager_Z::SetGameName(const char* title, const char*)
{
    if (!title) {
        ToName(nullptr, 0, m_GameName);
        return;
    }
    const char* lf = strchr(title, '\n');
    ToName(title, lf ? (size_t)(lf - title) : strlen(title), m_GameName);
    if (lf && lf[1]) ToName(lf + 1, strlen(lf + 1), m_Comment);
}

void RVLSaveManager_Z::SetComment(const char* text)
{
    // A null text clears the comment.
    ToName(text, text ? strlen(text) : 0, m_Comment);
}

// Writes home, a slash and name into out, which must hold NAND_MAX_PATH characters; "/tmp" and
// "game.dat" give "/tmp/game.dat". Fails on a null or empty name, or when snprintf reports a
// result that would not fit, so a cut path is never used.
bool RVLSaveManager_Z::HomePath(const char* who, const char* home, const char* name, char* out)
{
    if (!name || !*name) {
        ConsoleReport("%s : no file name\n", who);
        return false;
    }
    const int n = snprintf(out, NAND_MAX_PATH, "%s/%s", home, name);
    if (n < 0 || n >= NAND_MAX_PATH) {
        ConsoleReport("%s : the path of \"%s\" is longer than %d characters\n", who, name, NAND_MAX_PATH - 1);
        return false;
    }
    return true;
}

long RVLSaveManager_Z::SaveFile(const char* name, const void* data, long size)
{
    char tmp[NAND_MAX_PATH];
    // The name and data are checked before anything touches the flash.
    if (!HomePath("RVLSaveManager_Z::SaveFile", "/tmp", name, tmp)) return SetError(SAVE_ERR_ACCESS);
    if (!data || size < 0) {
        ConsoleReport("RVLSaveManager_Z::SaveFile : no record to write for \"%s\"\n", name);
        return SetError(SAVE_ERR_ACCESS);
    }
    // 1. The temporary file.
    if (NANDCreate(tmp, kPermissions, 0) != NAND_RESULT_OK) return SetError(SAVE_ERR_ACCESS);
    // 2.
    StreamUpdate();
    // 3.-5. The record, written from an aligned copy, then closed.
    NANDFileInfo info;
    // From here on, every failure removes the temporary file before returning.
    if (NANDOpen(tmp, &info, NAND_ACCESS_WRITE) != NAND_RESULT_OK) {
        DropTemporary(tmp);
        return SetError(SAVE_ERR_ACCESS);
    }
    const long aligned = RoundUp32(size);
    // A zero-byte record still gets a 32-byte buffer, so the allocation is never of zero bytes.
    u8* copy = (u8*)AllocAlignL_Z(aligned ? (unsigned long)aligned : 32, 32, "SaveFile");
    if (!copy) {
        ConsoleReport("RVLSaveManager_Z::SaveFile : no memory for %ld bytes\n", size);
        NANDClose(&info);
        DropTemporary(tmp);
        return SetError(SAVE_ERR_ACCESS);
    }
    memcpy(copy, data, (size_t)size);
    // The padding is zeroed but never written: only size bytes go to the file. With size 100,
    // bytes 100 to 127 are zero.
    memset(copy + size, 0, (size_t)(aligned - size));
    const s32 written = NANDWrite(&info, copy, (u32)size);
    Free_Z(copy);
    // A short write or a negative error result both fail the save.
    if (written != size) {
        NANDClose(&info);
        DropTemporary(tmp);
        return SetError(SAVE_ERR_ACCESS);
    }
    if (NANDClose(&info) != NAND_RESULT_OK) {
        DropTemporary(tmp);
        return SetError(SAVE_ERR_ACCESS);
    }
    // 6. Into the home directory: the old record stays whole until the new one replaces it.
    StreamUpdate();
    char home[NAND_MAX_PATH];
    if (NANDGetHomeDir(home) != NAND_RESULT_OK || NANDMove(tmp, home) != NAND_RESULT_OK) {
        DropTemporary(tmp);
        return SetError(SAVE_ERR_DIR);
    }
    // 7.
    StreamUpdate();
    // The record is already in the home directory by now. A banner failure still returns
    // SAVE_ERR_ACCESS, and a banner that already exists counts as success.
    return SetError(CreateBannerFile() == 0 ? SAVE_OK : SAVE_ERR_ACCESS);
}

long RVLSaveManager_Z::GetBannerSize()
{
    // A non-negative value is the result of an earlier call. A failure stores nothing, so the next
    // call reads the texture again.
    if (m_nBannerSize >= 0) return m_nBannerSize;
    File_Z file;
    TPLPalette palette;
    if (!LoadTpl(kIconTpl, file, palette)) return -1;
    // Icons beyond MAX_ICONS are dropped, and m_nIconCount keeps the clamped count that
    // CreateBannerFile loops over.
    long icons = (long)TPLGetCount(&palette);
    if (icons > MAX_ICONS) {
        ConsoleReport("RVLSaveManager_Z : %s holds %ld icons; the banner takes the first %ld\n", kIconTpl, icons,
                      MAX_ICONS);
        icons = MAX_ICONS;
    }
    m_nIconCount = icons;
    // With 3 icons, the size is BANNER_BASE_SIZE plus 3 times BANNER_ICON_SIZE.
    m_nBannerSize = BANNER_BASE_SIZE + BANNER_ICON_SIZE * icons;
    return m_nBannerSize;
}

// The banner record's layout, header fields included, is NANDBanner's (Nand.h): signature
// and flags (big-endian words at 0 and 4), the icon-speed word at 8, the title and comment
// lines (32 big-endian UTF-16 characters each) at 32 and 96, the banner picture at 160 and
// the icons from 24,736. The file holds the header, the picture and the icons it shows.
long RVLSaveManager_Z::CreateBannerFile()
{
    NANDFileInfo info;
    // An existing banner that opens is kept as it is: a game name or comment set later is not
    // written into it.
    if (NANDOpen(kBannerName, &info, NAND_ACCESS_READ) == NAND_RESULT_OK) {
        NANDClose(&info);
        return 0;
    }
    if (!m_pBanner) return NAND_RESULT_FATAL_ERROR;
    const long size = GetBannerSize();
    // Besides the size, this call sets the icon count used by the icon loop below.
    if (size < 0) return NAND_RESULT_ACCESS;

    // NOTE: the record is prepared before the temporary file is made, so that a missing or
    // broken picture file fails the banner (with a message) and leaves nothing in "/tmp".
    NANDBanner* banner = reinterpret_cast<NANDBanner*>(m_pBanner);
    // Fills the header with the flags and the UTF-16 title and comment lines.
    NANDInitBanner(banner, kBannerFlags, m_GameName, m_Comment);
    {
        File_Z file;
        TPLPalette palette;
        if (!LoadTpl(kBannerTpl, file, palette) ||
            !CopyImage(kBannerTpl, palette, 0, banner->bannerTexture, NAND_BANNER_TEXTURE_SIZE))
            return NAND_RESULT_ACCESS;
    }
    {
        File_Z file;
        TPLPalette palette;
        if (!LoadTpl(kIconTpl, file, palette)) return NAND_RESULT_ACCESS;
        // Copies one icon per counted texture, in palette order; any short or missing icon fails
        // the whole banner.
        for (long i = 0; i < m_nIconCount; ++i) {
            if (!CopyImage(kIconTpl, palette, (u32)i, banner->iconTexture[i], NAND_BANNER_ICON_SIZE))
                return NAND_RESULT_ACCESS;
        }
    }
    // Speed 3 for each icon; the field after the last one stays 0 (end of the animation).
    u16 speed = 0;
    // With 3 icons, the shifts give 3, 12 and 48, so speed is 0x003F, and the two bits after the
    // last icon stay 0.
    for (long i = 0; i < m_nIconCount; ++i) speed |= (u16)(3u << (2 * i));
    u8* speedBytes = reinterpret_cast<u8*>(&banner->iconSpeed);
    // Written high byte first, so the field is big-endian whatever the processor's byte order.
    speedBytes[0] = (u8)(speed >> 8);
    speedBytes[1] = (u8)speed;

    char tmp[NAND_MAX_PATH];
    snprintf(tmp, sizeof(tmp), "/tmp/%s", kBannerName);
    // The raw flash result goes back to SaveFile, which turns any nonzero result into
    // SAVE_ERR_ACCESS.
    s32 r = NANDCreate(tmp, kPermissions, 0);
    if (r != NAND_RESULT_OK) return r;
    r = NANDOpen(tmp, &info, NAND_ACCESS_WRITE);
    if (r != NAND_RESULT_OK) {
        DropTemporary(tmp);
        return r;
    }
    const s32 written = NANDWrite(&info, m_pBanner, (u32)size);
    if (written != size) {
        NANDClose(&info);
        DropTemporary(tmp);
        // A negative write result is returned as the error, and a short positive count becomes
        // NAND_RESULT_ACCESS.
        return written < 0 ? written : NAND_RESULT_ACCESS;
    }
    r = NANDClose(&info);
    char home[NAND_MAX_PATH];
    // Each step runs only when the previous one succeeded, and any failure, the close included,
    // drops the temporary file.
    if (r == NAND_RESULT_OK) r = NANDGetHomeDir(home);
    if (r == NAND_RESULT_OK) r = NANDMove(tmp, home);
    if (r != NAND_RESULT_OK) DropTemporary(tmp);
    return r;
}

long RVLSaveManager_Z::LoadFile(const char* name, void* data, long size)
{
    char home[NAND_MAX_PATH], path[NAND_MAX_PATH];
    if (NANDGetHomeDir(home) != NAND_RESULT_OK) return SetError(SAVE_ERR_DIR);
    if (!HomePath("RVLSaveManager_Z::LoadFile", home, name, path)) return SetError(SAVE_ERR_OPEN);
    if (!data || size < 0) {
        ConsoleReport("RVLSaveManager_Z::LoadFile : no room to read \"%s\" into\n", name);
        return SetError(SAVE_ERR_READ);
    }
    NANDFileInfo info;
    const s32 r = NANDOpen(path, &info, NAND_ACCESS_READ);
    // A missing record is reported as SAVE_ERR_NOFILE, apart from other open failures.
    if (r != NAND_RESULT_OK) return SetError(r == NAND_RESULT_NOEXISTS ? SAVE_ERR_NOFILE : SAVE_ERR_OPEN);
    const long aligned = RoundUp32(size);
    u8* copy = (u8*)AllocAlignL_Z(aligned ? (unsigned long)aligned : 32, 32, "LoadFile");
    if (!copy) {
        ConsoleReport("RVLSaveManager_Z::LoadFile : no memory for %ld bytes\n", size);
        NANDClose(&info);
        return SetError(SAVE_ERR_READ);
    }
    // Asks for up to the aligned size but succeeds only when exactly size bytes come back. With
    // size 100, a 100-byte file reads 100 and passes, while a 120-byte file reads 120 and fails.
    const s32 read = NANDRead(&info, copy, (u32)aligned);
    if (read != size) {
        Free_Z(copy);
        NANDClose(&info);
        return SetError(SAVE_ERR_READ);
    }
    // Only size bytes reach the caller's buffer, never the padding.
    memcpy(data, copy, (size_t)size);
    Free_Z(copy);
    return SetError(NANDClose(&info) == NAND_RESULT_OK ? SAVE_OK : SAVE_ERR_CLOSE);
}

long RVLSaveManager_Z::QueryFile(const char* name)
{
    char home[NAND_MAX_PATH], path[NAND_MAX_PATH];
    if (NANDGetHomeDir(home) != NAND_RESULT_OK) return SetError(SAVE_ERR_DIR);
    if (!HomePath("RVLSaveManager_Z::QueryFile", home, name, path)) return SetError(SAVE_ERR_OPEN);
    NANDFileInfo info;
    s32 r = NANDOpen(path, &info, NAND_ACCESS_READ);
    if (r != NAND_RESULT_OK) return SetError(r == NAND_RESULT_NOEXISTS ? SAVE_ERR_NOFILE : SAVE_ERR_OPEN);
    if (NANDClose(&info) != NAND_RESULT_OK) return SetError(SAVE_ERR_CLOSE);
    // Reuses path for the banner in the same home directory once the record is known to exist.
    HomePath("RVLSaveManager_Z::QueryFile", home, kBannerName, path);
    if (NANDOpen(path, &info, NAND_ACCESS_READ) != NAND_RESULT_OK) return SetError(SAVE_ERR_OPEN);
    const long size = GetBannerSize();
    // The banner is read into m_pBanner and must come back at exactly the cached banner size.
    if (size < 0 || !m_pBanner || NANDRead(&info, m_pBanner, (u32)size) != size) {
        NANDClose(&info);
        return SetError(SAVE_ERR_READ);
    }
    return SetError(NANDClose(&info) == NAND_RESULT_OK ? SAVE_OK : SAVE_ERR_CLOSE);
}

long RVLSaveManager_Z::DeleteFile(const char* name)
{
    char home[NAND_MAX_PATH], path[NAND_MAX_PATH];
    if (NANDGetHomeDir(home) != NAND_RESULT_OK) return SetError(SAVE_ERR_DIR);
    if (!HomePath("RVLSaveManager_Z::DeleteFile", home, name, path)) return SetError(SAVE_ERR_DELETE);
    // The record is deleted first and then its banner. A missing file of either kind counts as
    // deleted.
    s32 r = NANDDelete(path);
    if (r != NAND_RESULT_OK && r != NAND_RESULT_NOEXISTS) return SetError(SAVE_ERR_DELETE);
    HomePath("RVLSaveManager_Z::DeleteFile", home, kBannerName, path);
    r = NANDDelete(path);
    if (r != NAND_RESULT_OK && r != NAND_RESULT_NOEXISTS) return SetError(SAVE_ERR_DELETE);
    return SetError(SAVE_OK);
}

long RVLSaveManager_Z::CalculateSpaceNeeded(long size, long* bytes)
{
    const long banner = GetBannerSize();
    if (banner < 0 || size < 0) {
        if (size < 0) ConsoleReport("RVLSaveManager_Z::CalculateSpaceNeeded : negative size %ld\n", size);
        return SetError(SAVE_ERR_ACCESS);
    }
    // Each file takes whole blocks, and one more even when it fills its last one.
    const long need = (banner / FLASH_BLOCK) * FLASH_BLOCK + FLASH_BLOCK + (size / FLASH_BLOCK) * FLASH_BLOCK + FLASH_BLOCK;
    if (bytes) *bytes = need;
    u32 answer = 0;
    // Asks for the block count and for two files: the record and its banner.
    if (NANDCheck((u32)(need / FLASH_BLOCK), 2, &answer) != NAND_RESULT_OK) return SetError(SAVE_ERR_ACCESS);
    // Space is tested before the file count, so when both are short, SAVE_ERR_NOSPACE is reported.
    if (answer & (NAND_CHECK_HOME_NO_SPACE | NAND_CHECK_SYS_NO_SPACE)) return SetError(SAVE_ERR_NOSPACE);
    if (answer & (NAND_CHECK_HOME_NO_FILES | NAND_CHECK_SYS_NO_FILES)) return SetError(SAVE_ERR_NOFILES);
    return SetError(SAVE_OK);
}

// Formatting does not apply to the flash: this always reports SAVE_ERR_INIT.
long RVLSaveManager_Z::FormatCard()
{
    return SetError(SAVE_ERR_INIT);
}

// Always reports SAVE_ERR_INIT, like FormatCard.
long RVLSaveManager_Z::UnFormatCard()
{
    return SetError(SAVE_ERR_INIT);
}

// Records SAVE_ERR_READ without touching the flash.
long RVLSaveManager_Z::SetBadVersion()
{
    return SetError(SAVE_ERR_READ);
}
