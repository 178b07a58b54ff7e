// Ghost_Z: records the world position and rotation of one node every frame of a run, keeps
// a chosen run as the best run, replays the best run on a ghost node (linear positions,
// rotations the short way, extrapolated past the last sample), and writes the best run to
// a ghost file or reads it back. Ghost file, big-endian: u32 n, then n samples of 32 bytes
// (f32 time, three f32 position, four f32 rotation w x y z); nothing else.
// Whoever starts playback sets the ghost node, the playing state and the play index.
// Created by the class registry ("Ghost"), main heap. Main thread only.
#pragma once
#include "Core/Manipulator_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Math_Z.h"
#include "Render/Node_ZHdl.h"

HANDLE_CLASS_Z(Ghost_Z)

class File_Z;

// One sample: also the record of the ghost file.
struct NodeState {
    f32             m_fTime = 0.0f;                 // the recorder's running time, seconds
    Vec3f           m_Pos{0.0f, 0.0f, 0.0f};        // world position
    Quat            m_Rot{1.0f, 0.0f, 0.0f, 0.0f};  // world rotation
};

typedef DynArray_Z<NodeState, 64, 1, 0> GhostRun_Z;

class Ghost_Z : public Manipulator_Z {
    REGISTRY_CLASS_Z(Ghost_Z, Manipulator_Z)
public:
    enum : u8 { STATE_PLAYING = 1, STATE_RECORDING = 2 };
    static constexpr u32 SAMPLE_BYTES = 32;

                    Ghost_Z();                      // with its "Ghost_PlayAnim" manipulator
                    ~Ghost_Z() override;
    void            Load(void** ppData) override;
    int             MarkHandles() override;
    void            Reset() override;               // the ghost node leaves its world; idle
    void            Update(f32 dt) override;        // record, then play

    virtual void    ResetGhost();                   // the current run emptied
    virtual void    UpdateBestGhost();              // the best run = a copy of the current run
    virtual u8      GetPlayerState(f32)             { return 0; }
    virtual void    Save(f32 dt);                   // one sample of the recorded node
    virtual void    Play(f32 dt);                   // the ghost node placed from the best run
    virtual u8      StartSave(const Node_ZHdl& node);   // 0 when the node does not resolve
    // False when the file refuses a write.
    virtual bool    SaveToFile(File_Z& file);
    // False (with a message, the best run kept) for a file shorter than its count says.
    virtual bool    LoadFromFile(File_Z& file);

    void            SetGhostNode(const Node_ZHdl& node) { m_GhostNode = node; }
    Node_ZHdl&      GetGhostNode()                  { return m_GhostNode; }
    Node_ZHdl&      GetRecordedNode()               { return m_RecordedNode; }
    void            SetState(u8 state)              { m_State = state; }
    u8              GetState() const                { return m_State; }
    void            SetPlayIndex(s32 k)             { m_nPlayIndex = k; }
    s32             GetPlayIndex() const            { return m_nPlayIndex; }
    u8              GetLastPlayerState() const      { return m_LastPlayerState; }
    GhostRun_Z&     GetCurrentRun()                 { return m_Current; }
    GhostRun_Z&     GetBestRun()                    { return m_Best; }
    BaseObject_ZHdl& GetPlayAnim()                  { return m_PlayAnim; }

protected:
    s32             m_nPlayIndex = 0;
    Node_ZHdl       m_RecordedNode;
    Node_ZHdl       m_GhostNode;
    u8              m_State = 0;
    u8              m_LastPlayerState = 0;
    BaseObject_ZHdl m_PlayAnim;
    GhostRun_Z      m_Current;
    GhostRun_Z      m_Best;
};
