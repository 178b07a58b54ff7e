// CameraAgent_Z: the camera agent of one player. It owns one camera manipulator (with
// flag 0x400 a "CameraEngineZone") that does the per-frame work, hands it what the game
// says (viewport, followed mover, game), and suspends it while a cut-scene plays on its
// viewport (messages 35 and 36). Created by the runtime's NewAgent (class registry).
#pragma once
#include "Agents/Agent_Z.h"
#include "Agents/CameraEngine_Z.h"

HANDLE_CLASS_Z(CameraAgent_Z)

class CameraAgent_Z : public Agent_Z {
    AGENT_CLASS_Z(CameraAgent_Z, Agent_Z)
public:
                    CameraAgent_Z();                // flag 0x400
                    ~CameraAgent_Z() override;
    static void     InitClass();                   // CameraAgentSuspend, CameraAgentRestore
    void            Init() override;               // category 0; with 0x400 the zone engine
    int             MarkHandles() override;
    void            Reset() override;              // category 0, then the engine's Reset
    void            Suspend() override;            // unless 0x20000: engine, then agent
    void            Restore() override;            // unless 0x40000: engine, then agent
    void            RegisterWithGame(Game_ZHdl& game) override;   // the engine's game only

    virtual s32     GetNbCameraManipulator()        { return 0; }
    virtual CameraEngine_ZHdl GetCameraManipulator(long) { return m_Manipulator; }
    virtual void    SetViewport(long id);
    virtual void    InterpMessage(int id, float value);
    bool            SetLodMove(const LodMove_ZHdl& mover);   // true when the mover resolves

    int             CameraAgentSuspend(behavior_state_type call, ABC_Behavior* b);   // on message 35
    int             CameraAgentRestore(behavior_state_type call, ABC_Behavior* b);   // on message 36

protected:
    void            OnRtcStart();
    void            OnRtcEnd();
    s32             ManipulatorViewport() const;

    CameraEngine_ZHdl m_Manipulator;
};
