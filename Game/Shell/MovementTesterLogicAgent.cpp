// The gesture tester: recognition of the first loaded gesture, its last time and index kept.
#include "Shell/MovementTesterLogicAgent.h"
#include "FrontEndScreen.h"
#include "Shell/MenuManager.h"
#include "Shell/ScriptInputManager_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/Main_Z.h"
#include "Services/InputPlatForm_Z.h"

using namespace FrontEndScreen;

MovementTesterLogicAgent::~MovementTesterLogicAgent()
{
    // Clears the updater's target before deactivating it, so the updater no longer points at this
    // agent once it is destroyed.
    if (AgentUpdaterManipulator* u = m_Updater) {
        u->SetTarget(nullptr);
        u->Deactivate();
    }
}

void MovementTesterLogicAgent::InitClass()
{
    BaseLogicAgent_Z::InitClass();
    // Registers TestMovement as this class's behaviour; it is what routes MSG_MOVEMENT_1 to
    // OnTestMovement.
    DeclareClass<MovementTesterLogicAgent>({&MovementTesterLogicAgent::TestMovement});
}

void MovementTesterLogicAgent::Init()
{
    BaseLogicAgent_Z::Init();
    m_Updater = AgentUpdaterManipulator::Start(this);
    // Index 0 is the first movement loaded; -1 in m_nLastDetectedMovement means nothing has been
    // recognised yet.
    m_nMovementToDetect = 0;
    m_fLastDetectionTime = 0.0f;
    m_nLastDetectedMovement = -1;
}

int MovementTesterLogicAgent::MarkHandles()
{
    if (!BaseLogicAgent_Z::MarkHandles()) return 0;
    if (BaseObject_Z* u = m_Updater.GetPtr()) u->MarkHandles();
    return 1;
}

void MovementTesterLogicAgent::SetInGameManager()
{
    BaseLogicAgent_Z::SetInGameManager();
    HideIngameDatas(0);
}

void MovementTesterLogicAgent::PrepareGame()
{
    DefaultCursor();
    SetInGameManager();
    BaseLogicAgent_Z::PrepareGame();
    MonoScreen(m_Game);
    InputPlatForm_Z* input = gData.m_pInput;
    if (!input) return;
    // A file that cannot be read keeps the table as it was: only a read that brings
    // movements counts.
    if (!input->LoadMovementFile(MOVEMENT_FILE) || input->GetNbMovement() == 0) return;
    input->SetRecognitionOn(1);
    if (ScriptInputManager_Z* contexts = gData.m_pScriptInputManager) {
        if (DynArray_Z<Name_Z, 8>* names = input->GetAllMovementNames()) {
            // Each movement name sends MSG_MOVEMENT_1 with its own index as the parameter: the
            // third name sends 2.0, which OnTestMovement turns back into 2.
            for (int i = 0; i < names->GetSize(); ++i)
                contexts->SetContextMessageMovement(INPUT_CONTEXT_CURSOR, (*names)[i], MSG_MOVEMENT_1, f32(i));
            // The name array is deleted here, after the loop, because the caller owns what
            // GetAllMovementNames returns.
            delete names;
        }
        contexts->SetCurrentContext(input->GetCommonCursorDeviceNumber(), INPUT_CONTEXT_CURSOR);
    }
    if (MenuManager* menu = GetGameMenuManager()) menu->StartFade(1, 0, 6);
    // Detection starts last, once the cursor context maps every name to a message.
    input->DetectMovement(long(m_nMovementToDetect), 1);
}

int MovementTesterLogicAgent::TestMovement(behavior_state_type call, ABC_Behavior* b)
{
    return BehaveOnMessage(&MovementTesterLogicAgent::TestMovement, call, b, {}, MSG_MOVEMENT_1,
                           &MovementTesterLogicAgent::OnTestMovement);
}

void MovementTesterLogicAgent::OnTestMovement()
{
    m_fLastDetectionTime = GetAbsoluteTime();
    // The message parameter is a float index; the cast to s32 recovers the movement's position in
    // the loaded list.
    m_nLastDetectedMovement = s32(GetLastMessageParam());
}
