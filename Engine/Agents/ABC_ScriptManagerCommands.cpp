// ABC_ScriptManager: the parameter sets and console commands
// Engine parameter sets and the runtime's console commands.
#include "Agents/ABC_ScriptManager.h"
#include "Core/ClassManager_Z.h"
#include "Core/Console_Z.h"
#include "Core/File_Z.h"
#include "Core/RVLGlobals.h"
#include <cstdio>
#include <cstring>

void ABC_ScriptManager::AddEngineParameters(const char* name)
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm || !name) return;
    char path[File_Z::PATH_SIZE];
    const int n = snprintf(path, sizeof(path), "%s>Parameters>%s", gData.m_szDFPath, name);
    if (n < 0 || n >= (int)sizeof(path)) {
        ConsoleReport("AddParametersForEngine : the path of %.40s is longer than %d characters; refused",
                      name, File_Z::PATH_SIZE - 1);
        return;
    }
    for (char* c = path; *c; ++c)
        if (*c == '\\') *c = '>';
    // NOTE: the loaded resource is found by its path name among the live parameter sets
    // (the object name that big files give each resource).
    EngineParametersHdl set(cm->GetObjectByName(Name_Z(path), Name_Z("EngineParameters")));
    if (set) m_EngineParameters.Add(set);
}

void ABC_ScriptManager::SetEngineParametersFromName(const char* name)
{
    for (int i = 0; i < m_EngineParameters.GetSize(); ++i) {
        EngineParameters* set = m_EngineParameters[i];
        if (set && set->IsNamed(name)) {
            m_nCurrentEngineParameters = i;
            return;
        }
    }
}

EngineParameters* ABC_ScriptManager::GetEngineParameters(int i) const
{
    return i >= 0 && i < m_EngineParameters.GetSize() ? (EngineParameters*)m_EngineParameters[i] : nullptr;
}

EngineParameters* ABC_ScriptManager::GetCurrentEngineParameters() const
{
    return GetEngineParameters(m_nCurrentEngineParameters);
}

namespace {

// Runs op with a copy of argument 1; 0 (help) without it.
template <class Op>
char WithName(Op op)
{
    Console_Z* console = gData.m_pConsole;
    if (!console || console->GetNbArg() < 2) return 0;
    char name[Console_Z::LINE_SIZE];
    snprintf(name, sizeof(name), "%s", console->GetArgText(1));
    if (gData.m_pScriptManager) op(*gData.m_pScriptManager, name);
    return 1;
}

} // namespace

char AddEngineParameters()
{
    return WithName([](ABC_ScriptManager& runtime, const char* name) { runtime.AddEngineParameters(name); });
}

char SetCurrentEngineParameters()
{
    return WithName([](ABC_ScriptManager& runtime, const char* name) { runtime.SetEngineParametersFromName(name); });
}

void RegisterScriptCommands()
{
    Console_Z* console = gData.m_pConsole;
    if (!console) return;
    console->AddCommand("AddParametersForEngine", AddEngineParameters, "No Comment");
    console->AddCommand("SetCurrentEngine", SetCurrentEngineParameters, "No Comment");
}
