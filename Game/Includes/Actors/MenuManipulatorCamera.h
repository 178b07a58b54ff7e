// MenuManipulatorCamera: the manipulator of the front-end screens' camera. ChangePos puts the
// camera at a station of the viewport's world (position node "POSCAM<n>", aim node
// "TARGET<n>", the camera zone's field of view and clips there): a cut, or an eased move after
// a short wait that ends with message 175 to the game's first camera agent and the logic
// agent. The station of the last change is kept for the whole run, so a new menu scene starts
// where the previous one ended. Created by the class registry (its agent's Init), main heap;
// main thread.
#pragma once
#include "Actors/StationCameraManipulator.h"

HANDLE_CLASS_Z(MenuManipulatorCamera)

class MenuManipulatorCamera : public StationCameraManipulator {
    REGISTRY_CLASS_Z(MenuManipulatorCamera, CameraEngineZone_Z)
public:
    static constexpr f32 WAIT_TIME = 0.02f;         // before a move starts
    static constexpr f32 MOVE_TIME = 0.01f;

    // The station of the last successful ChangePos of any menu camera; 1 at start.
    static inline s32 Pos = 1;

                    MenuManipulatorCamera();
                    ~MenuManipulatorCamera() override;
    // To station n: a cut (animated 0) or a move (animated 1). Without a camera node, or
    // without both station nodes, nothing changes (Pos neither).
    void            ChangePos(long station, char animated);

private:
    // The first update cuts to station Pos; a move without a station keeps the present view.
    bool            BeginUpdate(Node_Z& node) override;

    // NOTE: until a ChangePos succeeds no move is pending: an update keeps the present view.
    u8              m_bMoveSet = 0;
};
