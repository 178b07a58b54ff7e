// CameraEngine_Z: the base of every camera manipulator (zone camera, the game's own
// cameras). Runs in update group 7 for the viewport it serves, following a character
// mover for its game. Not created by name itself: a base of registered classes.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Move/LodMove_ZHdl.h"
#include "Render/Node_ZHdl.h"
#include "Render/World_ZHdl.h"
#include "Agents/Agent_Z.h"

HANDLE_CLASS_Z(CameraEngine_Z)

class CameraEngine_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(CameraEngine_Z, Manipulator_Z)
public:
                    CameraEngine_Z();
                    ~CameraEngine_Z() override;    // releases the game and the mover
    void            Load(void** ppData) override;
    void            Init() override;               // joins the list, then update group 7
    int             MarkHandles() override;        // and the mover and the game

    virtual void    InterpMessage(const int&, float)    {}
    virtual void    CaptureInit()                       {}
    virtual void    CaptureDo(float)                    {}
    virtual void    CaptureEnd()                        {}
    virtual void    CaptureParams(long, float)          {}
    virtual void    CaptureStart(long)                  {}
    // 1 holds the camera still, 0 lets it go; the base engine has nothing to hold.
    virtual void    Freeze(char)                        {}

    World_ZHdl      GetWorld() const;              // of viewport GetViewport(); null when none
    Node_ZHdl       GetCameraNode() const;         // of viewport GetViewport(); null when none
    LodMove_ZHdl&   GetLodMove()                    { return m_LodMove; }
    void            SetLodMove(const LodMove_ZHdl& m) { m_LodMove = m; }
    Game_ZHdl&      GetGame()                       { return m_Game; }
    void            SetGame(const Game_ZHdl& g)     { m_Game = g; }
    s32             GetViewport() const             { return m_nViewport; }
    void            SetViewport(long v)             { m_nViewport = s32(v); }

protected:
    s32             m_nViewport = -1;
    LodMove_ZHdl    m_LodMove;
    Game_ZHdl       m_Game;
};
