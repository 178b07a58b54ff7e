// The gesture recorder: the four straight basic movements detected, each recognised one listed
// on screen and kept as a step of the movement "test".
#include "Shell/MovementRecorderLogicAgent.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Render/Renderer_Z.h"
#include <cstdio>
#include <cstring>

using namespace FrontEndScreen;

namespace {

// Each row gives a movement's name, the message its recognition sends in the cursor context, and
// the flag passed to DetectMovement.
struct BasicRow {
    const char* name;
    int         message;
    char        detect;
};
// Kinds 1 to 8 in order, then the empty "TEST".
const BasicRow kRows[] = {
    {"LEFT", MSG_MOVEMENT_1, 1}, {"RIGHT", MSG_MOVEMENT_2, 1}, {"UP", MSG_MOVEMENT_3, 1}, {"DOWN", MSG_MOVEMENT_4, 1},
    {"LU", MSG_MOVEMENT_5, 0},   {"LD", MSG_MOVEMENT_6, 0},    {"RU", MSG_MOVEMENT_7, 0}, {"RD", MSG_MOVEMENT_8, 0},
    {"TEST", MSG_MOVEMENT_TEST, 0},
};
// Index of the "TEST" row, just past the eight movement kinds.
constexpr int TEST_ROW = 8;

void SetParameters(InputPlatForm_Z::Movement& m)
{
    m.m_nMinAmplitude = MovementRecorderLogicAgent::MIN_AMPLITUDE;
    m.m_nMaxAmplitude = MovementRecorderLogicAgent::MAX_AMPLITUDE;
    m.m_nSign = MovementRecorderLogicAgent::AMPLITUDE_FACTOR;
    m.m_fMinDuration = MovementRecorderLogicAgent::MIN_DURATION;
    m.m_fMaxDuration = MovementRecorderLogicAgent::MAX_DURATION;
    // A recognised movement must start from its defined start, with amplitude and duration inside
    // the class limits.
    m.m_bFreeStart = 0;
}

// A recording name stays a plain file name inside the MOVEMENT folder.
bool PlainName(const char* name)
{
    if (!name || !*name) return false;
    // ".." is refused anywhere in the name. The '>' separator of the DB:> paths is refused along
    // with '/', '\\' and ':'.
    if (strstr(name, "..")) return false;
    for (const char* c = name; *c; ++c)
        if (*c == '>' || *c == '/' || *c == '\\' || *c == ':') return false;
    return true;
}

void Draw(f32 x, f32 y, const char* text, const Color& colour)
{
    // Without a renderer, nothing is drawn.
    if (Renderer_Z* r = gData.m_pRenderer) r->DrawString(Vec2f(x, y), text, colour);
}

} // namespace

const char* const MovementRecorderLogicAgent::REQUEST_TEXT =
    "Please start the movement recording by entering the StartMovementRecording command in the console";

MovementRecorderLogicAgent::MovementRecorderLogicAgent()
{
    m_Recorded.m_Name = Name_Z("test");
}

MovementRecorderLogicAgent::~MovementRecorderLogicAgent()
{
    // The updater loses its target before it is deactivated, so it no longer refers to this agent.
    if (AgentUpdaterManipulator* u = m_Updater) {
        u->SetTarget(nullptr);
        u->Deactivate();
    }
    if (m_bFileOpen) m_File.Close();
}

void MovementRecorderLogicAgent::InitClass()
{
    BaseLogicAgent_Z::InitClass();
    // The nine behaviours are declared in row order: eight movement kinds, then the test.
    DeclareClass<MovementRecorderLogicAgent>(
        {&MovementRecorderLogicAgent::LeftBasicMovement, &MovementRecorderLogicAgent::RightBasicMovement,
         &MovementRecorderLogicAgent::UpBasicMovement, &MovementRecorderLogicAgent::DownBasicMovement,
         &MovementRecorderLogicAgent::LUBasicMovement, &MovementRecorderLogicAgent::LDBasicMovement,
         &MovementRecorderLogicAgent::RUBasicMovement, &MovementRecorderLogicAgent::RDBasicMovement,
         &MovementRecorderLogicAgent::TestMovement});
}

void MovementRecorderLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    // The updater drives this agent's Update each frame.
    m_Updater = AgentUpdaterManipulator::Start(this);
}

int MovementRecorderLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* u = m_Updater.GetPtr()) u->MarkHandles();
    return 1;
}

void MovementRecorderLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    HideIngameDatas(0);
}

void MovementRecorderLogicAgent::PrepareGame()
{
    DefaultCursor();
    SetInGameManager();
    BaseLogicAgent_Z::PrepareGame();
    MonoScreen(m_Game);
    InputPlatForm_Z* input = gData.m_pInput;
    ScriptInputManager_Z* contexts = gData.m_pScriptInputManager;
    if (input) {
        input->LoadMovementFile("MvtRec");
        // All eight kinds are registered, but only the four straight ones have detection on.
        for (int i = 0; i < TEST_ROW; ++i) input->DetectMovement(Name_Z(kRows[i].name), kRows[i].detect);
        // "TEST" is added as an empty movement.
        input->AddEmptyMovement(Name_Z(kRows[TEST_ROW].name));
        if (contexts)
            for (const BasicRow& r : kRows)
                contexts->SetContextMessageMovement(INPUT_CONTEXT_CURSOR, Name_Z(r.name), r.message, -1.0f);
    }
    SetParameters(m_Recorded);
    // The recording limits are applied to the movement being recorded and, when any movements were
    // loaded, to the first NB_BASIC rows.
    if (input && input->GetNbMovement() > 0)
        for (int i = 0; i < NB_BASIC; ++i)
            if (InputPlatForm_Z::Movement* m = input->GetMovement(Name_Z(kRows[i].name))) SetParameters(*m);
    // Fade id 6 falls to FadeEnded's default case, so it stops once the fade-in completes.
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
    String_Z<128> name;
    name = "test";
    // A recording named "test" is opened at once, so the request text shows only if that fails.
    StartMovementRecording(name);
}

void MovementRecorderLogicAgent::ResetInGameManager()
{
    BaseLogicAgent_Z::ResetInGameManager();
    // The file is closed so no recording outlives the in-game manager.
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = 0;
    }
}

bool MovementRecorderLogicAgent::StartMovementRecording(String_Z<128>& name)
{
    // Any open file is closed first. A refused name or failed open leaves none open, and Update
    // then shows REQUEST_TEXT.
    if (m_bFileOpen) {
        m_File.Close();
        m_bFileOpen = 0;
    }
    if (!PlainName(name)) {
        ConsoleReport("MovementRecorderLogicAgent : recording name \"%.60s\" refused (a plain file name only)",
                      (const char*)name);
        return false;
    }
    char dataPath[File_Z::PATH_SIZE], sysPath[File_Z::PATH_SIZE];
    // With locked paths, the recording path has no DB:> prefix.
    const char* format = (gData.m_nFlags & FLAG_LOCKED_PATHS) ? "MOVEMENT>%s.tmf" : "DB:>MOVEMENT>%s.tmf";
    const int n = snprintf(dataPath, sizeof(dataPath), format, (const char*)name);
    // An n at or above the buffer size means the path was truncated, so it is refused.
    if (n < 0 || n >= int(sizeof(dataPath)) || !PathKDBToSys(dataPath, sysPath)) {
        ConsoleReport("MovementRecorderLogicAgent : no path for the recording \"%.60s\"", (const char*)name);
        return false;
    }
    // Appending only: a recording file already there is never cut.
    if (!m_File.Open(sysPath, FILE_APPEND)) {
        ConsoleReport("MovementRecorderLogicAgent : cannot open %s for appending", dataPath);
        return false;
    }
    m_bFileOpen = 1;
    // Recorded steps are cleared only once a new file is open.
    m_Recorded.m_Steps.SetSize(0);
    return true;
}

void MovementRecorderLogicAgent::ActionButtonDown(long button, long device)
{
    BaseLogicAgent_Z::ActionButtonDown(button, device);
    // Button 1 down turns recognition on. Releasing the same button stops it.
    if (button == 1)
        if (InputPlatForm_Z* input = gData.m_pInput) input->SetRecognitionOn(1);
}

void MovementRecorderLogicAgent::ActionButtonUp(long button, long device)
{
    BaseLogicAgent_Z::ActionButtonUp(button, device);
    if (button == 1)
        if (InputPlatForm_Z* input = gData.m_pInput) input->StopMovementRecognition();
}

void MovementRecorderLogicAgent::AddStep(s32 kind)
{
    InputPlatForm_Z::BasicMovement step;
    // A step keeps only the movement kind. Its time starts at 0 and it starts not done.
    step.m_nDirection = kind;
    step.m_fTime = 0.0f;
    step.m_bDone = 0;
    m_Recorded.m_Steps.Add(step);
}

const char* MovementRecorderLogicAgent::BasicName(s32 kind)
{
    // Kind 3 maps to kRows[2], "UP". Kinds outside 1 to NB_BASIC give an empty name.
    return kind >= 1 && kind <= NB_BASIC ? kRows[kind - 1].name : "";
}

// Each expansion answers one movement message with OnBasic for its kind.
#define RECORDER_BASIC(Behaviour, Message, Kind)                                                                  \
    int MovementRecorderLogicAgent::Behaviour(behavior_state_type call, ABC_Behavior* b)                         \
    {                                                                                                            \
        return BehaveOnMessage(&MovementRecorderLogicAgent::Behaviour, call, b, {}, Message,                     \
                               &MovementRecorderLogicAgent::OnBasic<Kind>);                                      \
    }
RECORDER_BASIC(LeftBasicMovement, MSG_MOVEMENT_1, InputPlatForm_Z::LEFT)
RECORDER_BASIC(RightBasicMovement, MSG_MOVEMENT_2, InputPlatForm_Z::RIGHT)
RECORDER_BASIC(UpBasicMovement, MSG_MOVEMENT_3, InputPlatForm_Z::UP)
RECORDER_BASIC(DownBasicMovement, MSG_MOVEMENT_4, InputPlatForm_Z::DOWN)
RECORDER_BASIC(LUBasicMovement, MSG_MOVEMENT_5, InputPlatForm_Z::LU)
RECORDER_BASIC(LDBasicMovement, MSG_MOVEMENT_6, InputPlatForm_Z::LD)
RECORDER_BASIC(RUBasicMovement, MSG_MOVEMENT_7, InputPlatForm_Z::RU)
RECORDER_BASIC(RDBasicMovement, MSG_MOVEMENT_8, InputPlatForm_Z::RD)
#undef RECORDER_BASIC

int MovementRecorderLogicAgent::TestMovement(behavior_state_type call, ABC_Behavior* b)
{
    // The test message is handled by OnTest.
    return BehaveOnMessage(&MovementRecorderLogicAgent::TestMovement, call, b, {}, MSG_MOVEMENT_TEST,
                           &MovementRecorderLogicAgent::OnTest);
}

void MovementRecorderLogicAgent::Update(float)
{
    if (!m_bFileOpen) {
        const Renderer_Z* r = gData.m_pRenderer;
        const f32 height = r ? f32(r->GetScreenHeight()) : 0.0f;
        // Without a file, only the request is drawn, 250 pixels above the screen's bottom edge (or
        // at -250 without a renderer).
        Draw(10.0f, height - 250.0f, REQUEST_TEXT, Color(0.0f, 0.0f, 0.0f, 1.0f));
        return;
    }
    const InputPlatForm_Z* input = gData.m_pInput;
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    // The top line shows whether recognition is currently running.
    Draw(40.0f, 384.0f, input && input->IsRecognitionOn() ? "/!\\ RECORDING /!\\" : "Hold B to record", red);
    Draw(40.0f, 396.0f, "Hold A to test", red);
    Draw(350.0f, 40.0f, "Basic movements :", Color(1.0f, 0.0f, 1.0f, 1.0f));
    // Each recorded step is listed by name, LIST_STEP apart, starting at LIST_Y.
    for (int i = 0; i < m_Recorded.m_Steps.GetSize(); ++i)
        Draw(LIST_X, LIST_Y + LIST_STEP * f32(i), BasicName(m_Recorded.m_Steps[i].m_nDirection),
             Color(0.0f, 0.5f, 1.0f, 1.0f));
}
