// One row of an agent-class table: Init declares the class's behaviours and registers it; Clean
// frees them. Its name and its parent's are those of its AGENT_CLASS_Z line.
#pragma once
#include "Core/ClassManager_Z.h"

struct AgentClassEntry {
    const char* name;
    const char* baseName;
    void (*init)(ClassManager_Z& cm);
    void (*clean)();
};

template <class A>
void RegisterAgentClass(ClassManager_Z& cm)
{
    A::InitClass();
    cm.RegisterDeclared<A>();
}

template <class A> constexpr AgentClassEntry AgentClassRow()
{
    return {A::GetClassText_Z(), A::RegistryParent_Z::GetClassText_Z(), &RegisterAgentClass<A>, &A::CleanClass};
}
