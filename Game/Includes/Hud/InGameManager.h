// InGameManager: the HUD manager (the script manager's HUD slot): loads HUD layout files
// into groups and finds, shows, hides and activates their elements by name.
// Least form for now: it keeps the HUD files handed to it; groups and elements come later.
#pragma once
#include "Core/ManipulatorDraw_Z.h"
#include "Core/DynArray_Z.h"
#include "Core/Name_Z.h"
#include "Hud/InGameFile.h"

HANDLE_CLASS_Z(InGameManager)

class InGameManager : public ManipulatorDraw_Z {
    REGISTRY_CLASS_Z(InGameManager, ManipulatorDraw_Z)
public:
    // A file by its name; file is null when no HUD file of that path is loaded.
    virtual void    AddHUDFile(const char* name, const InGameFileHdl& file)
    {
        m_FileNames.Add(Name_Z(name ? name : ""));
        m_Files.Add(file);
    }
    s32             GetNbHUDFiles() const           { return m_Files.GetSize(); }
    const InGameFileHdl& GetHUDFile(int i) const    { return m_Files[i]; }
    const Name_Z&   GetHUDFileName(int i) const     { return m_FileNames[i]; }
    int             MarkHandles() override
    {
        if (!ManipulatorDraw_Z::MarkHandles()) return 0;
        for (InGameFileHdl& h : m_Files)
            if (BaseObject_Z* f = h) f->MarkHandles();
        return 1;
    }

private:
    DynArray_Z<Name_Z, 4> m_FileNames;
    DynArray_Z<InGameFileHdl, 4> m_Files;
};
