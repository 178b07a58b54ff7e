// The menu manager's disc and remote error screens: the two report callbacks render one
// whole frame each (the caller loops), the resolution callbacks put back what the first
// report changed, and the texts are drawn in the console's system font.
#include "Shell/MenuManager.h"
#include "Shell/ScriptManager_Z.h"
#include "Shell/BaseLogicAgent_Z.h"
#include "Actors/StreamGameAgent_Z.h"
#include "Core/AsyncManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/LanguageManager_Z.h"
#include "Core/Main_Z.h"
#include "Core/RVLGlobals.h"
#include "Agents/ABC_ScriptManager.h"
#include "Render/RVLRenderer_Z.h"
#include "Render/Viewport_Z.h"
#include "Services/CursorManager_Z.h"
#include "Services/HomeButtonManager_Z.h"
#include "Services/SoundManager_Z.h"
#include "Dvd.h"
#include "Os.h"

// This is the one instance the static disc and remote callbacks act on. Both init functions set it
// and the destructor clears it. It is atomic because DVDError may be entered off the main thread.
std::atomic<MenuManager*> MenuManager::m_pSelfPointer{nullptr};
// Static and shared by the disc and remote screens. It holds the cursor state from before the
// first error of a run.
u8 MenuManager::m_bCursorWasHidden = 0;

// Latin-1, as the system font reads it. Slots 0, 7, 8 and 9 hold no lines: a black screen.
// clang-format off
const char* const MenuManager::cpszDVDError[NB_LANGUAGE_SLOTS][NB_DVD_ERRORS][MAX_LINES] = {
    {},
    {   // 1
        {"Please insert the", "Tavelune Disc."},
        {"Please insert the", "Tavelune Disc."},
        {"The Disc could not be read.", "Please refer to the Wii", "Operations Manual for details."},
        {"An error has occurred.", "", "Press the EJECT Button, remove", "the Disc, and turn off the power", "to the console. Please refer to", "the Wii Operations Manual for details."},
        {"Loading..."},
    },
    {   // 2
        {"Veuillez ins\xE9rer le disque", "Tavelune."},
        {"Veuillez ins\xE9rer le disque", "Tavelune."},
        {"Impossible de lire le disque.", "Veuillez vous r\xE9" "f\xE9rer au mode", "d'emploi Wii pour plus de d\xE9tails."},
        {"Une erreur est survenue.", "", "Appuyez sur le bouton EJECT,", "retirez le disque et \xE9teignez la", "console. Veuillez vous r\xE9" "f\xE9rer au", "mode d'emploi Wii pour plus de d\xE9tails."},
        {"Chargement..."},
    },
    {   // 3
        {"Bitte schiebe die", "Tavelune-Disc ein."},
        {"Bitte schiebe die", "Tavelune-Disc ein."},
        {"Diese Disc kann nicht gelesen werden.", "Bitte lies die Wii-Bedienungsanleitung,", "um weitere Informationen zu erhalten."},
        {"Ein Fehler ist aufgetreten.", "", "Dr\xFC" "cke den Ausgabeknopf, entnimm die", "Disc und schalte die Wii-Konsole aus.", "Bitte lies die Wii-Bedienungsanleitung,", "um weitere Informationen zu erhalten."},
        {"Laden..."},
    },
    {   // 4
        {"Inserta el disco de", "Tavelune."},
        {"Inserta el disco de", "Tavelune."},
        {"No se puede leer el disco.", "Consulta el manual de", "instrucciones de la consola Wii", "para obtener m\xE1s informaci\xF3n."},
        {"Se ha producido un error.", "", "Pulsa el Bot\xF3n EJECT, extrae el", "disco y apaga la consola. Consulta el", "manual de instrucciones de la consola", "Wii para obtener m\xE1s informaci\xF3n."},
        {"Cargando..."},
    },
    {   // 5
        {"Inserisci il disco di", "Tavelune."},
        {"Inserisci il disco di", "Tavelune."},
        {"Impossibile leggere il disco.", "Per maggiori informazioni, consulta il", "manuale di istruzioni della console Wii."},
        {"Si \xE8 verificato un errore.", "", "Premi il pulsante EJECT,", "estrai il disco e spegni la console.", "Per maggiori informazioni, consulta il", "manuale di istruzioni della console Wii."},
        {"Caricamento..."},
    },
    {   // 6
        {"Voer de disk van", "Tavelune in."},
        {"Voer de disk van", "Tavelune in."},
        {"De disk kan niet worden gelezen.", "Lees de handleiding voor meer informatie."},
        {"Er is een fout opgetreden.", "", "Druk op de EJECT-knop, verwijder de", "disk en zet het Wii-systeem uit.", "Lees de handleiding voor meer informatie."},
        {"Laden..."},
    },
};

// Laid out like the disc table and indexed by language slot, then error code. A message ends at
// its first null entry or at MAX_LINES. The "" entries are real lines, so they leave a blank gap.
const char* const MenuManager::cpszPADError[NB_LANGUAGE_SLOTS][NB_PAD_ERRORS][MAX_LINES] = {
    {},
    {   // 1
        {"Communications with the Wii Remote", "have been interrupted."},
        {"The battery charge is running low."},
        {"The external extension controller", "connected is not supported.", "Please remove it."},
    },
    {   // 2
        {"La connexion avec la t\xE9l\xE9" "commande Wii", "a \xE9t\xE9 interrompue."},
        {"Les piles sont presque vides."},
        {"La manette d'extension branch\xE9" "e", "n'est pas support\xE9" "e.", "Veuillez la d\xE9" "brancher."},
    },
    {   // 3
        {"Die Verbindung zur Wii-Fernbedienung", "wurde unterbrochen."},
        {"Die Ladung der Batterien l\xE4sst nach."},
        {"Der Zusatz-Controller,", "den du angeschlossen hast,", "wird nicht unterst\xFCtzt.", "Bitte entferne ihn."},
    },
    {   // 4
        {"Se ha interrumpido la conexi\xF3n", "con el mando de Wii."},
        {"Las pilas est\xE1n a punto", "de agotarse."},
        {"El mando complementario", "que has conectado", "no es compatible.", "Descon\xE9" "ctalo."},
    },
    {   // 5
        {"Il collegamento con il telecomando Wii", "si \xE8 interrotto."},
        {"Le batterie sono quasi scariche."},
        {"Il controller complementare", "che hai collegato", "non \xE8 supportato.", "Rimuovilo."},
    },
    {   // 6
        {"De verbinding met de Wii-afstandsbediening", "is verbroken."},
        {"De batterijen van de Wii-afstandsbediening", "zijn bijna leeg."},
        {"De secundaire Controller die", "is aangesloten, wordt niet", "ondersteund.", "Verwijder deze."},
    },
};
// clang-format on

namespace {

s32 CurrentLanguage()
{
    const LanguageManager_Z* languages = gData.m_pLanguageManager;
    // Without a language manager, slot 1 is used, the first slot that holds text.
    return languages ? languages->GetCurLanguageId() : 1;
}

void SetCursorHidden(char hidden)
{
    // Only cursor 0 is hidden or shown, throughout both error paths.
    if (CursorManager_Z* cursors = gData.m_pCursorManager) cursors->HideCursor(hidden, 0);
}

char CursorHidden()
{
    CursorManager_Z* cursors = gData.m_pCursorManager;
    return cursors ? cursors->IsCursorHidden(0) : 0;
}

void SetAsyncFiles(u8 on)
{
    // DVDError turns asynchronous file work off and DVDErrorEnd turns it back on.
    if (AsyncManager_Z* async = gData.m_pAsyncManager) async->SetEnabled(on);
}

u8 RuntimePaused()
{
    const ABC_ScriptManager* runtime = gData.m_pScriptManager;
    // Without a script manager, this reports not paused.
    return runtime ? runtime->m_bPaused : 0;
}

// The loading hourglass would cover the error text.
void HideStreamHourglass()
{
    ABC_ScriptManager* runtime = gData.m_pScriptManager;
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!runtime || !cm) return;
    const ABC_AgentHdl& stream = runtime->GetStreamAgent();
    // The class name is checked first, so the static_cast below only ever runs on a
    // StreamGameAgent_Z.
    if (!stream.IsValid() || cm->GetClassName(stream) != Name_Z("StreamGameAgent_Z")) return;
    StreamGameAgent_Z* agent = static_cast<StreamGameAgent_Z*>(static_cast<ABC_Agent*>(stream));
    Hourglass* hourglass = agent->GetHourglass();
    if (!hourglass || !hourglass->IsActive()) return;
    // The hourglass is deactivated and also unregistered from the overlay viewport, so it is not
    // drawn over the error frames.
    hourglass->Deactivate();
    if (Renderer_Z* r = gData.m_pRenderer)
        if (Viewport_Z* overlay = r->GetViewport(Renderer_Z::OVERLAY_VIEWPORT))
            overlay->UnregisterManip(ManipulatorDraw_ZHdl(agent->GetHourglass()));
}

void FullScreenQuad(f32 alpha, f32 depth)
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return;
    Vec2f p0(0.0f, 0.0f);
    // This quad spans the renderer's whole screen, not a viewport.
    Vec2f p1(f32(r->GetScreenWidth()), f32(r->GetScreenHeight()));
    Color black(0.0f, 0.0f, 0.0f, alpha);
    r->SetActiveMaterial(Material_ZHdl());
    r->SetActiveTexture(Bitmap_ZHdl());
    r->DrawQuad(p0, p1, black, depth);
}

} // namespace

const char* const* MenuManager::GetDVDErrorLines(long language, long err)
{
    // Out-of-range language or error values return null instead of indexing the table.
    if (language < 0 || language >= NB_LANGUAGE_SLOTS || err < 0 || err >= NB_DVD_ERRORS) return nullptr;
    return cpszDVDError[language][err];
}

const char* const* MenuManager::GetPADErrorLines(long language, long err)
{
    if (language < 0 || language >= NB_LANGUAGE_SLOTS || err < 0 || err >= NB_PAD_ERRORS) return nullptr;
    return cpszPADError[language][err];
}

bool MenuManager::OnMainThread() const
{
    // m_pMainThread is the thread recorded by DVDErrorInit, which is the one that ran Init.
    return OSGetCurrentThread() == m_pMainThread.load();
}

// ---- frames ---------------------------------------------------------------------------------

void MenuManager::RenderErrorFrame()
{
    Renderer_Z* r = gData.m_pRenderer;
    // The step is ERROR_FIRST_STEP on the first frame of a new error and the measured delta time
    // on later frames.
    const f32 dt = m_fErrFrameStep;
    // One whole frame: begin, Update, draw, low-level program update, end, then EndFrame. Draw
    // brings in DrawMenuROMFont's error text.
    if (r) r->BeginRender();
    Update(dt);
    if (r) r->Draw();
    LowLevelUpdateProgram(dt);
    if (r) r->EndRender();
    EndFrame();
}

void MenuManager::EnterErrorState(u8& wasInFrame, u8& wasFrozen, u8& wasPaused)
{
    wasInFrame = 0;
    wasFrozen = 0;
    if (Renderer_Z* r = gData.m_pRenderer) {
        // Only an RVLRenderer_Z can report an open frame. With any other renderer, wasInFrame
        // stays 0.
        if (RVLRenderer_Z* rvl = dynamic_cast<RVLRenderer_Z*>(r)) wasInFrame = rvl->IsInFrame();
        const u32 flags = r->GetFlags();
        // A freeze counts only when no unfreeze is already requested.
        wasFrozen = (flags & RENDERER_FLAG_FROZEN) && !(flags & RENDERER_FLAG_UNFREEZE);
        // The interrupted frame is closed so the error frames can begin their own. RestoreRenderer
        // reopens it afterwards.
        if (wasInFrame) r->EndRender();
        // Freezing is switched off so that error frames actually reach the screen.
        r->DisableFlag(RENDERER_FLAG_FROZEN);
    }
    wasPaused = RuntimePaused();
}

void MenuManager::RestoreRenderer(u8 wasInFrame, u8 wasFrozen)
{
    Renderer_Z* r = gData.m_pRenderer;
    if (!r) return;
    if (wasFrozen) {
        // The frozen picture comes back black: what it showed is gone.
        r->BeginRender();
        // The opaque quad at depth 10 replaces the frozen picture before freezing is turned back
        // on.
        FullScreenQuad(1.0f, 10.0f);
        r->EndRender();
        r->EnableFlag(RENDERER_FLAG_FROZEN);
    }
    // The interrupted frame goes on.
    if (wasInFrame) r->BeginRender();
}

// ---- disc -------------------------------------------------------------------------------------

void MenuManager::DVDErrorInit()
{
    m_pSelfPointer = this;
    // The system's own fatal-error message is switched off, so these callbacks draw the message
    // instead.
    DVDSetAutoFatalMessaging(0);
    DVDHandler::m_errReportCb = &MenuManager::DVDError;
    DVDHandler::m_errResolutionCb = &MenuManager::DVDErrorEnd;
    // The ready flag is set only when both the report and the resolution callbacks are in place.
    DVDHandler::m_bErrorCbReady = DVDHandler::m_errReportCb.load() && DVDHandler::m_errResolutionCb.load();
    m_nDVDErrShown = -1;
    m_nDVDErrPending = -1;
    m_nDVDErrEndPending = -1;
    m_pMainThread = OSGetCurrentThread();
    m_bDVDErrScreen = 0;
    m_bCursorWasHidden = 0;
}

void MenuManager::DVDError(DVDHandler::DVDERR err)
{
    // After the destructor clears the pointer, the callback returns without acting.
    MenuManager* self = m_pSelfPointer;
    if (!self) return;
    // Off the main thread, only the code is recorded. DVDErrorCheckForOtherThread replays it on
    // the main thread.
    if (!self->OnMainThread()) {
        self->m_nDVDErrPending = s32(err);
        return;
    }
    // Setup runs only when the error code changes. A repeat of the shown code just renders another
    // frame.
    if (s32(err) != self->m_nDVDErrShown) {
        if (HomeButtonManager_Z* home = gData.m_pHomeButtonManager) {
            // A fatal error shuts the home button manager down. Any other error only makes its
            // menu unavailable.
            if (err == DVDHandler::DVDERR_FATAL) home->Deactivate();
            else home->SetMenuAvailable(0);
        }
        SetAsyncFiles(0);
        // Only the first error of a run records the cursor state. Later codes would otherwise
        // record it as already hidden.
        if (self->m_nDVDErrShown == -1) m_bCursorWasHidden = CursorHidden();
        SetCursorHidden(1);
        self->m_fErrFrameStep = ERROR_FIRST_STEP;
        // The game state is saved only when no disc screen is up yet. Moving from error A to error
        // B keeps the state recorded before A.
        if (!self->m_bDVDErrScreen)
            self->EnterErrorState(self->m_bDVDWasInFrame, self->m_bDVDWasFrozen, self->m_bDVDWasPaused);
        self->SetDVDErrorMenu(err, 1);
    }
    // Each call renders exactly one frame, so the caller must keep calling for the screen to stay
    // up.
    self->RenderErrorFrame();
    self->m_nDVDErrShown = s32(err);
    // Later frames of the same error step by the measured delta time.
    self->m_fErrFrameStep = gData.GetDeltaTime();
}

void MenuManager::DVDErrorEnd(DVDHandler::DVDERR err)
{
    MenuManager* self = m_pSelfPointer;
    if (!self) return;
    if (!self->OnMainThread()) {
        // The end first: the main thread's loop stops on the cleared error and then finds it.
        self->m_nDVDErrEndPending = s32(err);
        self->m_nDVDErrPending = -1;
        return;
    }
    // NOTE: an end with no screen shown (an error ended on another thread before the main
    // thread saw it) restores nothing: nothing was recorded. But the disc handler gave the
    // buttons its error callbacks when the other thread reported: the game's come back.
    if (!self->m_bDVDErrScreen && self->m_nDVDErrShown == -1) {
        OSSetResetCallback(RestartGameCallback);
        OSSetPowerCallback(PowerOffCallback);
        self->m_nDVDErrPending = -1;
        self->m_nDVDErrEndPending = -1;
        return;
    }
    // The game's reset and power callbacks are put back here too.
    OSSetResetCallback(RestartGameCallback);
    OSSetPowerCallback(PowerOffCallback);
    if (HomeButtonManager_Z* home = gData.m_pHomeButtonManager) home->SetMenuAvailable(1);
    SetAsyncFiles(1);
    // The cursor returns to its state from before the first error, and the shared flag is cleared.
    SetCursorHidden(char(m_bCursorWasHidden));
    m_bCursorWasHidden = 0;
    // The error text is removed before the renderer and sound are restored.
    self->SetDVDErrorMenu(-1, 0);
    self->DVDErrorGameStateRestore();
    self->m_nDVDErrShown = -1;
    self->m_nDVDErrPending = -1;
    self->m_nDVDErrEndPending = -1;
}

void MenuManager::DVDErrorCheckForOtherThread()
{
    // On the main thread, DVDError never clears m_nDVDErrPending. This loop therefore renders
    // frame after frame until another thread's DVDErrorEnd sets it to -1 or reports a new code.
    for (s32 err = m_nDVDErrPending; err != -1; err = m_nDVDErrPending) {
        // The streaming thread, which reports the music's disc errors, looks at the drive
        // again only when woken: each error frame wakes it, as the game's frames do.
        if (SoundManager_Z* sound = gData.m_pSoundManager) sound->StreamUpdate();
        DVDError(DVDHandler::DVDERR(err));
    }
    const s32 end = m_nDVDErrEndPending;
    // The end is applied only after the loop, once no report is pending.
    if (end != -1) DVDErrorEnd(DVDHandler::DVDERR(end));
}

// The second parameter is unused.
void MenuManager::SetDVDErrorMenu(long err, char)
{
    if (err == -1) {
        m_bDVDErrScreen = 0;
        CreateMenuROMFont(nullptr);
        return;
    }
    m_bDVDErrScreen = 1;
    CreateMenuROMFont(GetDVDErrorLines(CurrentLanguage(), err));
    HideStreamHourglass();
    if (SoundManager_Z* sound = gData.m_pSoundManager) {
        // Sound effects are paused only if the runtime was not already paused. Music is always
        // paused.
        if (!m_bDVDWasPaused) sound->PauseSfx();
        sound->PauseMusic();
    }
}

void MenuManager::DVDErrorGameStateRestore()
{
    RestoreRenderer(m_bDVDWasInFrame, m_bDVDWasFrozen);
    if (SoundManager_Z* sound = gData.m_pSoundManager) {
        // This mirrors SetDVDErrorMenu, so sound the game had paused itself stays paused.
        if (!m_bDVDWasPaused) sound->UnPauseSfx();
        sound->UnPauseMusic();
    }
}

// ---- remotes ----------------------------------------------------------------------------------

void MenuManager::PADErrorInit()
{
    // No thread is recorded here, and PADError acts on whichever thread calls it.
    m_pSelfPointer = this;
    PaddleManager::m_errReportCb = &MenuManager::PADError;
    PaddleManager::m_errResolutionCb = &MenuManager::PADErrorEnd;
    m_nPADErrShown = -1;
    m_bPADErrScreen = 0;
}

void MenuManager::PADError(PaddleManager::PADError err)
{
    MenuManager* self = m_pSelfPointer;
    if (!self) return;
    // Same shape as DVDError: setup only on a new code, and one frame per call.
    if (s32(err) != self->m_nPADErrShown) {
        if (self->m_nPADErrShown == -1) m_bCursorWasHidden = CursorHidden();
        SetCursorHidden(1);
        self->m_fErrFrameStep = ERROR_FIRST_STEP;
        if (!self->m_bPADErrScreen)
            self->EnterErrorState(self->m_bPADWasInFrame, self->m_bPADWasFrozen, self->m_bPADWasPaused);
        self->SetPADErrorMenu(err);
    }
    self->RenderErrorFrame();
    self->m_nPADErrShown = s32(err);
    self->m_fErrFrameStep = gData.GetDeltaTime();
}

void MenuManager::PADErrorEnd(PaddleManager::PADError)
{
    MenuManager* self = m_pSelfPointer;
    if (!self) return;
    // The remote error always ends here, whether or not a remote screen was ever set up.
    SetCursorHidden(char(m_bCursorWasHidden));
    self->SetPADErrorMenu(-1);
    self->PADErrorGameStateRestore();
    self->m_nPADErrShown = -1;
}

void MenuManager::SetPADErrorMenu(long err)
{
    if (err == -1) {
        m_bPADErrScreen = 0;
        CreateMenuROMFont(nullptr);
        return;
    }
    m_bPADErrScreen = 1;
    CreateMenuROMFont(GetPADErrorLines(CurrentLanguage(), err));
    HideStreamHourglass();
    // The game is paused through the logic agent only if the runtime was not paused already.
    // PADErrorGameStateRestore undoes it under the same condition.
    if (!m_bPADWasPaused)
        if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->PauseGame(-1);
    // Unlike the disc path, sound effects are not paused, only music.
    if (SoundManager_Z* sound = gData.m_pSoundManager) sound->PauseMusic();
}

void MenuManager::PADErrorGameStateRestore()
{
    RestoreRenderer(m_bPADWasInFrame, m_bPADWasFrozen);
    if (!m_bPADWasPaused)
        if (BaseLogicAgent_Z* logic = GetGameLogicAgent()) logic->StopPauseGame(-1);
    if (SoundManager_Z* sound = gData.m_pSoundManager) sound->UnPauseMusic();
}

// ---- text -------------------------------------------------------------------------------------

void MenuManager::DrawMenuROMFont()
{
    // Text is drawn only while an error message is set.
    if (m_ppErrorLines) DrawMenuSzROMFont(m_ppErrorLines);
}

void MenuManager::DrawMenuSzROMFont(const char* const* lines)
{
    // Lines are counted up to the first null entry or MAX_LINES.
    long count = 0;
    while (count < MAX_LINES && lines[count]) ++count;
    // An opaque black full-screen quad at depth 1 goes behind the text.
    FullScreenQuad(FADE_OPAQUE, 1.0f);
    RVLRenderer_Z* rvl = dynamic_cast<RVLRenderer_Z*>(gData.m_pRenderer);
    if (!rvl) return;
    // The block is centred vertically. With three lines, top is H/2 − spacing, so the middle line
    // lands at H/2.
    const long top = (m_nScreenHeight - (count - 1) * ERROR_LINE_SPACING) / 2;
    for (long i = 0; i < count; ++i) {
        const f32 width = rvl->GetStringSizeROMFont(lines[i]).x;
        // Each line is centred horizontally on half the screen width (integer division) minus half
        // its measured width.
        const long x = long(f32(m_nScreenWidth / 2) - width / 2.0f);
        const long y = top + ERROR_LINE_SPACING * i;
        rvl->DrawStringROMFont(Vec2f(f32(x), f32(y)), lines[i], PureWhiteness, 1.0f);
    }
}
