// The engine set-up of tests, fuzz targets and benchmarks: the name table, the math tables, the
// class registry with the engine's classes and, on request, the scene managers, all in gData.
// Tests take a TestEngine for one test; programs that keep one engine to their end (fuzz
// targets, benchmarks) call StartQuietEngine once.
#pragma once
#include "Support/TestConsoles.h"
#include "Core/ClassManager_Z.h"
#include "Core/RVLGlobals.h"
#include <string>

struct GameHooks_Z;

struct TestEngineOptions {
    bool classes = true;   // the engine's class table in the registry
    bool scene = false;    // the matrix pool, the world manager and the system data
    const GameHooks_Z* game = nullptr;   // the game's start-up hooks; none: the engine alone
};

// Makes what the options ask for in gData; gData's console, if any, must be there already
// (the registry registers its commands on it).
void StartTestEngine(const TestEngineOptions& options = {});
// Collects every object (nothing is a root any more), then deletes what StartTestEngine made.
void StopTestEngine(const TestEngineOptions& options = {});
// Takes every root marker away and runs the collector: every object nothing holds goes.
void CollectEverything();
// A quiet console as gData's, then StartTestEngine; for the whole run of the program.
void StartQuietEngine(const TestEngineOptions& options = {});

// The engine for one scope, on a fresh console of type C (a capturing one unless asked);
// everything is collected and gData put back when it goes.
template <class C = CaptureConsole> class TestEngine {
public:
    explicit TestEngine(const TestEngineOptions& options = {}) : m_Options(options) { StartTestEngine(options); }
    ~TestEngine() { StopTestEngine(m_Options); }
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    ClassManager_Z& Manager() { return *gData.m_pClassManager; }
    void Collect() { CollectEverything(); }
    bool Said(const std::string& part) const { return scope.Said(part); }
    int TimesSaid(const std::string& part) const { return scope.TimesSaid(part); }

    ConsoleScope<C> scope;   // made first: the registry registers its commands on it
    C& console = scope.console;

private:
    TestEngineOptions m_Options;
};
