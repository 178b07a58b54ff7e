// The engine's agent classes, in one list: each declares its behaviours (InitClass), then is
// registered under its full name, parents first; the runtime's shutdown cleans them from the
// same list.
#include "Agents/ABC_ScriptManager.h"
#include "Agents/Agent_Z.h"
#include "Agents/AnimatedMsgAgent_Z.h"
#include "Agents/AnimatedAgent_Z.h"
#include "Agents/LodDynAgent_Z.h"
#include "Agents/SkinAgent_Z.h"
#include "Agents/MovingAgent_Z.h"
#include "Agents/Throwable_Z.h"
#include "Agents/LodAgent_Z.h"
#include "Agents/Breakable_Z.h"
#include "Agents/CameraAgent_Z.h"
#include "Agents/RtcAgent_Z.h"
#include "Agents/VolumeAgent_Z.h"
#include "Agents/ParticlesAgent_Z.h"
#include "Agents/GraphDummyAgent_Z.h"
#include "Agents/StreamAgent_Z.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"

namespace {

// One entry per agent class: Init declares its behaviours and registers it; Clean frees them.
struct AgentClassEntry {
    const char* name;
    const char* baseName;
    void (*init)(ClassManager_Z& cm, const char* name, const char* baseName);
    void (*clean)();
};

template <class A>
void RegisterAgentClass(ClassManager_Z& cm, const char* name, const char* baseName)
{
    A::InitClass();
    cm.Register<A>(name, baseName);
}

template <class A> constexpr AgentClassEntry Entry(const char* name, const char* baseName)
{
    return {name, baseName, &RegisterAgentClass<A>, &A::CleanClass};
}

// Parents first.
constexpr AgentClassEntry kAgentClasses[] = {
    Entry<Agent_Z>("Agent_Z", "ABC_Agent"),
    Entry<StreamAgent_Z>("StreamAgent_Z", "ABC_Agent"),
    Entry<AnimatedMsgAgent_Z>("AnimatedMsgAgent_Z", "Agent_Z"),
    Entry<AnimatedAgent_Z>("AnimatedAgent_Z", "AnimatedMsgAgent_Z"),
    Entry<LodDynAgent_Z>("LodDynAgent_Z", "AnimatedAgent_Z"),
    Entry<SkinAgent_Z>("SkinAgent_Z", "AnimatedAgent_Z"),
    Entry<MovingAgent_Z>("MovingAgent_Z", "AnimatedAgent_Z"),
    Entry<Throwable_Z>("Throwable_Z", "MovingAgent_Z"),
    Entry<LodAgent_Z>("LodAgent_Z", "Throwable_Z"),
    Entry<Breakable_Z>("Breakable_Z", "Throwable_Z"),
    Entry<CameraAgent_Z>("CameraAgent_Z", "Agent_Z"),
    Entry<RtcAgent_Z>("RtcAgent_Z", "AnimatedMsgAgent_Z"),
    Entry<VolumeAgent_Z>("VolumeAgent_Z", "Agent_Z"),
    Entry<ParticlesAgent_Z>("ParticlesAgent_Z", "Agent_Z"),
    Entry<GraphDummyAgent_Z>("GraphDummyAgent_Z", "Agent_Z"),
};

} // namespace

void InitEngineScriptClasses()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    for (const AgentClassEntry& e : kAgentClasses) e.init(*cm, e.name, e.baseName);
}

void CleanEngineScriptClasses()
{
    for (const AgentClassEntry& e : kAgentClasses) e.clean();
}
