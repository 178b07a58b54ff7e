// The engine's agent classes: each declares its behaviours (InitClass), then is registered
// under its full name, parents first.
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

template <class A>
void RegisterAgentClass(ClassManager_Z& cm, const char* name, const char* baseName)
{
    A::InitClass();
    cm.Register<A>(name, baseName);
}

} // namespace

void InitEngineScriptClasses()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    RegisterAgentClass<Agent_Z>(*cm, "Agent_Z", "ABC_Agent");
    RegisterAgentClass<StreamAgent_Z>(*cm, "StreamAgent_Z", "ABC_Agent");
    RegisterAgentClass<AnimatedMsgAgent_Z>(*cm, "AnimatedMsgAgent_Z", "Agent_Z");
    RegisterAgentClass<AnimatedAgent_Z>(*cm, "AnimatedAgent_Z", "AnimatedMsgAgent_Z");
    RegisterAgentClass<LodDynAgent_Z>(*cm, "LodDynAgent_Z", "AnimatedAgent_Z");
    RegisterAgentClass<SkinAgent_Z>(*cm, "SkinAgent_Z", "AnimatedAgent_Z");
    RegisterAgentClass<MovingAgent_Z>(*cm, "MovingAgent_Z", "AnimatedAgent_Z");
    RegisterAgentClass<Throwable_Z>(*cm, "Throwable_Z", "MovingAgent_Z");
    RegisterAgentClass<LodAgent_Z>(*cm, "LodAgent_Z", "Throwable_Z");
    RegisterAgentClass<Breakable_Z>(*cm, "Breakable_Z", "Throwable_Z");
    RegisterAgentClass<CameraAgent_Z>(*cm, "CameraAgent_Z", "Agent_Z");
    RegisterAgentClass<RtcAgent_Z>(*cm, "RtcAgent_Z", "AnimatedMsgAgent_Z");
    RegisterAgentClass<VolumeAgent_Z>(*cm, "VolumeAgent_Z", "Agent_Z");
    RegisterAgentClass<ParticlesAgent_Z>(*cm, "ParticlesAgent_Z", "Agent_Z");
    RegisterAgentClass<GraphDummyAgent_Z>(*cm, "GraphDummyAgent_Z", "Agent_Z");
}

void CleanEngineScriptClasses()
{
    Agent_Z::CleanClass();
    StreamAgent_Z::CleanClass();
    AnimatedMsgAgent_Z::CleanClass();
    AnimatedAgent_Z::CleanClass();
    LodDynAgent_Z::CleanClass();
    SkinAgent_Z::CleanClass();
    MovingAgent_Z::CleanClass();
    Throwable_Z::CleanClass();
    LodAgent_Z::CleanClass();
    Breakable_Z::CleanClass();
    CameraAgent_Z::CleanClass();
    RtcAgent_Z::CleanClass();
    VolumeAgent_Z::CleanClass();
    ParticlesAgent_Z::CleanClass();
    GraphDummyAgent_Z::CleanClass();
}
