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
#include "Agents/AgentClassEntry_Z.h"
#include <iterator>
#include <string_view>

namespace {


// Parents first.
constexpr AgentClassEntry kAgentClasses[] = {
    AgentClassRow<Agent_Z>(),
    AgentClassRow<StreamAgent_Z>(),
    AgentClassRow<AnimatedMsgAgent_Z>(),
    AgentClassRow<AnimatedAgent_Z>(),
    AgentClassRow<LodDynAgent_Z>(),
    AgentClassRow<SkinAgent_Z>(),
    AgentClassRow<MovingAgent_Z>(),
    AgentClassRow<Throwable_Z>(),
    AgentClassRow<LodAgent_Z>(),
    AgentClassRow<Breakable_Z>(),
    AgentClassRow<CameraAgent_Z>(),
    AgentClassRow<RtcAgent_Z>(),
    AgentClassRow<VolumeAgent_Z>(),
    AgentClassRow<ParticlesAgent_Z>(),
    AgentClassRow<GraphDummyAgent_Z>(),
};

// Each parent is the runtime's root or a class listed above it: InitClass declares the
// parent's behaviours first, and the parent's row must exist for the inheritance walks.
constexpr bool ParentsFirst()
{
    for (size_t i = 0; i < std::size(kAgentClasses); ++i) {
        const std::string_view parent = kAgentClasses[i].baseName;
        bool found = parent == ABC_Agent::GetClassText_Z();
        for (size_t j = 0; j < i && !found; ++j) found = parent == kAgentClasses[j].name;
        if (!found) return false;
    }
    return true;
}
static_assert(ParentsFirst(), "an agent class is listed before its parent");

} // namespace

void InitEngineScriptClasses()
{
    ClassManager_Z* cm = gData.m_pClassManager;
    if (!cm) return;
    for (const AgentClassEntry& e : kAgentClasses) e.init(*cm);
}

void CleanEngineScriptClasses()
{
    for (const AgentClassEntry& e : kAgentClasses) e.clean();
}
