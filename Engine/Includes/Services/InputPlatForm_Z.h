// InputPlatForm_Z: the platform-neutral input service (gData.m_pInput holds its console class
// RVLInput_Z). Keeps the table of device records, one per remote attached by "AddInputDevice";
// the records grow by 8 in the main heap and are never removed before the service dies.
// Also the gesture ("movement") recogniser: the templates of one movement file (main heap,
// replaced by the next file), the classifier of strokes into eight directions and the
// sequence matcher that raises a movement's flag in the device record.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"
#include "Core/Name_Z.h"

struct InputKeyMap;

// Indices of the buttons and gestures flags of a device record.
enum InputButton_Z : u8 {
    INPUT_BUTTON_B = 1,
    INPUT_BUTTON_A = 2,
    INPUT_BUTTON_UP = 6,
    INPUT_BUTTON_RIGHT = 7,
    INPUT_BUTTON_LEFT = 8,
    INPUT_BUTTON_DOWN = 9,
    INPUT_BUTTON_MINUS = 10,
    INPUT_BUTTON_PLUS = 11,
    INPUT_BUTTON_1 = 13,
    INPUT_BUTTON_2 = 15,
    INPUT_NB_BUTTONS = 16,          // flags 16 + m: movement m completed
    INPUT_NB_FLAGS = 40,
};

// Device statuses.
enum : s32 {
    INPUT_STATUS_OK = 0,
    INPUT_STATUS_NO_REMOTE = 1,
    INPUT_STATUS_EXTENSION = 4,
    INPUT_STATUS_ENABLED = 16,      // enabled, waiting for its first read
    INPUT_STATUS_ERROR = 32,
};

constexpr s32 INPUT_DEVICE_REMOTE = 3;

// One attached remote.
struct InputDevice {
    f32             m_fValue = 0.0f;        // not filled on this console
    s32             m_nValue0 = -1;
    s32             m_nType = INPUT_DEVICE_REMOTE;
    s32             m_nValue1 = -1;
    s16             m_Values[3] = {0, 0, 0};
    s16             m_nPointerX = 0;        // screen pixels
    s16             m_nPointerY = 0;
    s16             m_nValue2 = 0;
    u8              m_Flags[INPUT_NB_FLAGS] = {};   // buttons 0xFF while held; gestures 1
    s32             m_nStatus = INPUT_STATUS_NO_REMOTE;
    u8              m_bActive = 0;          // read each frame
    InputDevice*    m_pAttached = nullptr;  // the record itself while it is live
    s32             m_nChannel = -1;
};

class InputPlatForm_Z : public HeapObject_Z {
public:
                    InputPlatForm_Z();
    virtual         ~InputPlatForm_Z();
    virtual void    Init();
    virtual void    Shut();                        // before a reboot or power-off, and at shutdown
    virtual void    AddDevice()                     {}
    virtual void    ResetPads()                     {}
    virtual void    RemoveDevice(long)              {}
    virtual void    UpdateInput(f32 dt);           // once a frame and in the inner frame loops
    // True when any device holds the button of that index (InputButton_Z); none without remotes.
    virtual char    IsButtonPressed(unsigned char code);
    virtual void    EnableJoystick(long)            {}
    virtual void    DisableJoystick(long)           {}
    virtual void    GetInput(long&, long&)          {}
    virtual void    EnableVibration(long, char)     {}
    virtual void    Vibration(long, unsigned char, unsigned char) {}
    virtual s32     GetDeviceStatus(long)           { return -1; }
    virtual void    SetInputsConfig(unsigned char*, unsigned char*, unsigned char) {}
    virtual void    ChangeInputsConfig()            {}
    virtual void    InitInputsConfig()              {}
    virtual void    SetInputsConfig(unsigned char*, InputKeyMap*, unsigned char) {}
    virtual void    ChangeInputsConfig(long&, unsigned char&, InputKeyMap&) {}
    virtual long    GetNbJoystick()                 { return 0; }
    virtual long    GetKeyboardInputId(long)        { return -1; }
    virtual long    GetJoystickInputId(long)        { return -1; }
    virtual long    GetPointerInputId(long)         { return -1; }
    virtual long    GetCommonInputDeviceNumber()    { return 0; }
    virtual long    GetCommonCursorDeviceNumber()   { return 0; }
    virtual char    IsDeviceCommonInputDevice(long) { return 0; }
    virtual char    IsDeviceSameAsCommonInputDevice(long) { return 0; }
    // The gesture classifier's entry, fed by the stroke detector with a stroke's amplitudes
    // (x right, y down); 1 when some enabled movement took a direction.
    virtual char    MovementRecognitionInput(short dx, short dy, InputDevice* device);

    // The record at that index of the device table; null outside it.
    InputDevice*    GetDevice(long i);
    s32             GetNbDevice() const             { return m_nNbDevice; }

    static constexpr s32 MAX_DEVICES = 4;
    // Start-button code (2 or 4) of device i; i outside the devices: 0, and nothing is set.
    u8              GetStartButton(long i) const;
    void            SetStartButton(long i, u8 code);

    s32             m_nNbDevice = 0;               // devices the service reads (the table's size)
    u8              m_StartButton[MAX_DEVICES] = {2, 2, 2, 2};

    // ---- gestures
    enum BasicMovementEnum : s32 { NONE = 0, LEFT = 1, RIGHT = 2, UP = 3, DOWN = 4, LU = 5, LD = 6, RU = 7, RD = 8 };
    struct BasicMovement {
        s32         m_nDirection = NONE;    // BasicMovementEnum
        f32         m_fTime = 0.0f;         // when it was matched (s); 0: never
        u8          m_bDone = 0;
    };
    struct Movement {
        DynArray_Z<BasicMovement, 4> m_Steps;
        s16         m_DirectionCount[9] = {};   // steps per direction 0-8
        s16         m_nMinAmplitude = 0;
        s16         m_nMaxAmplitude = 0;
        f32         m_fMinDuration = 0.0f;      // s; a faster performance does not count
        f32         m_fMaxDuration = 0.0f;      // s; a performance this long is abandoned
        u8          m_bFreeStart = 0;           // any step may begin the sequence
        u8          m_bDetect = 0;
        s8          m_nAllowedSkips = 0;
        s8          m_nSkipsUsed = 0;
        s32         m_nLastDirection = NONE;
        f32         m_fStartTime = 0.0f;        // first matched step of this performance; 0: none
        Name_Z      m_Name;
        Name_Z      m_HintName;                 // the on-screen hint; 0 when absent
        s16         m_nSign = 1;                // factor on both amplitudes
    };
    // Only movements 0-23 can report: the flag of movement m is device flag 16 + m.
    static constexpr s32 MAX_REPORTED_MOVEMENTS = INPUT_NB_FLAGS - INPUT_NB_BUTTONS;
    static constexpr int MOVEMENT_WORD_SIZE = 128;   // longer words of a movement file are cut
    static constexpr int MOVEMENT_LINE_SIZE = 1024;  // longer lines are cut, with a message

    // Replaces the table with the templates of "DB:>MOVEMENT>" name "Wii.tmf" (".cmf", scrambled,
    // with option 0x1000000; "DB:>" dropped with option 0x800). False, table kept, when the
    // file cannot be read.
    bool            LoadMovementFile(const char* name);
    void            DetectMovement(const Name_Z& name, char on);   // unknown name: refused
    void            DetectMovement(long id, char on);              // id outside the table: refused
    // The template of that name, the first one when unknown; null (with a message) when the
    // table is empty.
    Movement*       GetMovement(const Name_Z& name);
    long            GetMovementId(const Name_Z& name) const;       // 0 when unknown
    // A new array (main heap; the caller deletes it) of the names in table order.
    DynArray_Z<Name_Z, 8>* GetAllMovementNames() const;
    void            AddEmptyMovement(const Name_Z& name);          // thresholds 0, no step
    // Recognition off; every template's progress cleared. The detect flags stay.
    void            StopMovementRecognition();
    // The matcher of one template; 1 when it has just been completed.
    char            BasicMovementChanged(long id, BasicMovementEnum dir);
    s32             GetNbMovement() const           { return m_Movements.GetSize(); }
    Movement*       GetMovementById(long id)        { return id >= 0 && id < m_Movements.GetSize() ? &m_Movements[(int)id] : nullptr; }
    void            SetRecognitionOn(u8 on)         { m_bRecognitionOn = on; }
    u8              IsRecognitionOn() const         { return m_bRecognitionOn; }

protected:
    // Appends a record and keeps every record's self link right after the table moved.
    InputDevice&    AppendDevice(const InputDevice& device);

    DynArray_Z<InputDevice, 8, 1, 0> m_Devices;
    DynArray_Z<s32, 8, 1, 0> m_Spare;              // stays empty on this console
    DynArray_Z<Movement, 4> m_Movements;           // a movement's index is its id
    u8              m_bRecognitionOn = 0;          // gestures are recognised while set
};
