// Test set-up of the agent suites: the test engine (a class registry with the engine's classes,
// a console that keeps every message) and an agent runtime in gData.m_pScriptManager.
// Everything is put back, and every object collected, when it goes.
#pragma once
#include "Agents/ABC_ScriptManager.h"
#include "Support/TestEngine.h"
#include <vector>

// The runtime with the game's two script hooks doing nothing.
class TestRuntime : public ABC_ScriptManager {
public:
    void InterpBoot() override {}
    void InterpStart() override {}
};

class RuntimeTestEnv : public TestEngine<> {
public:
    explicit RuntimeTestEnv(const TestEngineOptions& options = {}) : TestEngine(options)
    {
        m_pPrevious = gData.m_pScriptManager;
        runtime = new TestRuntime;
        gData.m_pScriptManager = runtime;
    }
    ~RuntimeTestEnv()
    {
        for (void (*clean)() : m_Cleaners) clean();
        delete runtime;     // empties the gData slot itself
        gData.m_pScriptManager = m_pPrevious;
        ABC_ScriptManager::m_nCurrentEngineParameters = 0;
    }
    // Registers a test agent class (after its InitClass) under its own C++ name.
    template <class A> void RegisterAgent(const char* name, const char* base)
    {
        A::InitClass();
        Manager().Register<A>(name, base);
        m_Cleaners.push_back(&A::CleanClass);
    }

    TestRuntime* runtime = nullptr;

private:
    ABC_ScriptManager* m_pPrevious = nullptr;
    std::vector<void (*)()> m_Cleaners;
};
