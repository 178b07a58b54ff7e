// RVLGlobals: the one global object gData. Its fixed slots hold every manager
// singleton; each slot is null until its start-up step creates it and null again
// once shutdown deletes it. Static object, never destroyed; allocates nothing itself.
#pragma once
#include "Types.h"

class Console_Z;
class Renderer_Z;
class ClassManager_Z;
class WorldManager_Z;
class MaterialManager_Z;
class ABC_ScriptManager;
class LanguageManager_Z;
class ColSurfaceCache_Z;
class ColSurfaceDatasCache_Z;
class PointsCache_Z;
class Mat4x4Buffer_Z;
class ActivableManager_Z;
class GameManager_Z;
class AnimationManager_Z;
class EffectManager_Z;
class SystemDatas_Z;
class ObjectBankManager_Z;
class InputPlatForm_Z;
class CursorManager_Z;
class PackManager_Z;
class SoundManager_Z;
class LipSyncManager_Z;
class Movie_Z;
class XMPlayer_Z;
class ScriptInputManager_Z;
class RVLSaveManager_Z;
class ParticlesManager_Z;
class SurfaceCache_Z;
class SurfaceDatasCache_Z;
class RVLParticlesManager_Z;
class TextureManager_Z;
class AramManager_Z;
class HomeButtonManager_Z;
class AsyncManager_Z;

// Option flags word bits (m_nFlags).
enum : u32 {
    FLAG_50HZ             = 0x80,
    FLAG_LOCKED_PATHS     = 0x800,
    FLAG_FRAME_LIMITER    = 0x10000,
    FLAG_SCRAMBLED_SCRIPTS   = 0x40000,    // scripts only in their scrambled form ".csc"
    FLAG_CONSOLE_OFF         = 0x80000,
    FLAG_SCRAMBLED_SENTENCES = 0x100000,   // sentence files as ".cst"
    FLAG_NODE_USERDEF_WALK   = 0x200000,   // node loading walks each node's user-defined commands
    FLAG_SCRAMBLED_GAMEDEF   = 0x800000,   // game-definition and mission files as ".cgf"
    FLAG_SCRAMBLED_GESTURES  = 0x1000000,  // gesture files as ".cmf"
};

// Debug display bits (m_nDebugFlags).
enum : u32 {
    DEBUG_FULLSCREEN  = 1,
    DEBUG_WIREFRAME   = 2,
    DEBUG_PROFILER    = 4,
    DEBUG_POSITION    = 8,
    DEBUG_FRAMERATE   = 16,
    DEBUG_FRAMEBAR    = 32,
    DEBUG_CONSOLE_OFF = 64,
    DEBUG_MENU_OFF    = 128,
};

class RVLGlobals {
public:
                    RVLGlobals();
    virtual         ~RVLGlobals();

    f32             GetDeltaTime();           // measures the frame step (main loop)

    char            m_szDBPath[128];
    char            m_szDFPath[128];
    char            m_szMainDBPath[128];
    char            m_szDBPathAlias[128];
    u32             m_nDebugFlags = 0;
    u8              m_nJob = 0;
    u32             m_nFlags = 0;
    u32             m_nScreenWidth = 640;
    u32             m_nScreenHeight = 480;
    Console_Z*              m_pConsole = nullptr;
    Renderer_Z*             m_pRenderer = nullptr;
    ClassManager_Z*         m_pClassManager = nullptr;
    WorldManager_Z*         m_pWorldManager = nullptr;
    MaterialManager_Z*      m_pMaterialManager = nullptr;
    ABC_ScriptManager*      m_pScriptManager = nullptr;
    LanguageManager_Z*      m_pLanguageManager = nullptr;
    ColSurfaceCache_Z*      m_pColSurfaceCache = nullptr;
    ColSurfaceDatasCache_Z* m_pColSurfaceDatasCache = nullptr;
    PointsCache_Z*          m_pPointsCache = nullptr;
    Mat4x4Buffer_Z*         m_pMatrixBuffer = nullptr;
    ActivableManager_Z*     m_pActivableManager = nullptr;
    GameManager_Z*          m_pGameManager = nullptr;
    AnimationManager_Z*     m_pAnimationManager = nullptr;
    EffectManager_Z*        m_pEffectManager = nullptr;
    SystemDatas_Z*          m_pSystemDatas = nullptr;
    ObjectBankManager_Z*    m_pObjectBankManager = nullptr;
    InputPlatForm_Z*        m_pInput = nullptr;
    CursorManager_Z*        m_pCursorManager = nullptr;
    PackManager_Z*          m_pPackManager = nullptr;
    SoundManager_Z*         m_pSoundManager = nullptr;
    LipSyncManager_Z*       m_pLipSyncManager = nullptr;
    Movie_Z*                m_pMovie = nullptr;
    XMPlayer_Z*             m_pXMPlayer = nullptr;
    ScriptInputManager_Z*   m_pScriptInputManager = nullptr;
    RVLSaveManager_Z*       m_pSaveManager = nullptr;
    ParticlesManager_Z*     m_pParticlesManager = nullptr;
    u8              m_bPaused = 0;
    u32             m_pszDataKey = 0;         // low byte XORs every byte of a scrambled file
    f32             m_fDeltaTime = 1.0f / 60.0f;
    SurfaceCache_Z*         m_pSurfaceCache = nullptr;
    SurfaceDatasCache_Z*    m_pSurfaceDatasCache = nullptr;
    RVLParticlesManager_Z*  m_pParticlesRVLManager = nullptr;
    TextureManager_Z*       m_pTextureManager = nullptr;
    AramManager_Z*          m_pAramManager = nullptr;
    HomeButtonManager_Z*    m_pHomeButtonManager = nullptr;
    AsyncManager_Z*         m_pAsyncManager = nullptr;
    char            m_szBFPath[128];
    f32             m_fFixedFrame = 0.0f;
    u32             m_nLastTimeMs = 0;
};

extern RVLGlobals gData;
