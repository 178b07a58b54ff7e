// InputPlatForm_Z: the platform-neutral input service (gData.m_pInput holds its console class
// RVLInput_Z). Keeps the table of device records, one per remote attached by "AddInputDevice";
// the records grow by 8 in the main heap and are never removed before the service dies.
#pragma once
#include "Types.h"
#include "Core/DynArray_Z.h"
#include "Core/MemoryManager_Z.h"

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
    // The gesture classifier's entry; 1 when some movement took the direction.
    virtual char    MovementRecognitionInput(short, short, InputDevice*) { return 0; }

    // The record at that index of the device table; null outside it.
    InputDevice*    GetDevice(long i);
    s32             GetNbDevice() const             { return m_nNbDevice; }

    static constexpr s32 MAX_DEVICES = 4;
    // Start-button code (2 or 4) of device i; i outside the devices: 0, and nothing is set.
    u8              GetStartButton(long i) const;
    void            SetStartButton(long i, u8 code);

    s32             m_nNbDevice = 0;               // devices the service reads (the table's size)
    u8              m_StartButton[MAX_DEVICES] = {2, 2, 2, 2};

protected:
    // Appends a record and keeps every record's self link right after the table moved.
    InputDevice&    AppendDevice(const InputDevice& device);

    DynArray_Z<InputDevice, 8, 1, 0> m_Devices;
    DynArray_Z<s32, 8, 1, 0> m_Spare;              // stays empty on this console
    u8              m_bRecognitionOn = 0;          // gestures are recognised while set
};
