// Test agents whose behaviours answer what the test sets and log every call they get.
#pragma once
#include "Agents/Agent_Z.h"
#include <functional>
#include <map>
#include <string>
#include <vector>

enum : int { CAT_A = 4, CAT_B = 5, CAT_PRIVATE = 6 };

// One behaviour's own code: an answer per protocol value (none: BEHAVIOR_NO_CODE) and an
// optional action per value.
struct ProbeCode {
    std::map<int, int> answers;
    std::map<int, std::function<void(ABC_Behavior*)>> actions;
};

class Probe_Z : public Agent_Z {
    AGENT_CLASS_Z(Probe_Z, Agent_Z)
public:
    static void InitClass()
    {
        Agent_Z::InitClass();
        DeclareClass<Probe_Z>({&Probe_Z::A, &Probe_Z::B, &Probe_Z::C});
    }
    // A: public in CAT_A, private in CAT_PRIVATE. B: public in CAT_B. C: "cat_default" only.
    int A(behavior_state_type call, ABC_Behavior* b)
    {
        return Behave(&Probe_Z::A, call, b, {{CAT_A, 1}, {CAT_PRIVATE, 0}}, [&](int v) { return Run("A", v, b); });
    }
    int B(behavior_state_type call, ABC_Behavior* b)
    {
        return Behave(&Probe_Z::B, call, b, {{CAT_B, 1}}, [&](int v) { return Run("B", v, b); });
    }
    int C(behavior_state_type call, ABC_Behavior* b)
    {
        return Behave(&Probe_Z::C, call, b, {}, [&](int v) { return Run("C", v, b); });
    }

    int Run(const std::string& name, int value, ABC_Behavior* b)
    {
        if (value >= BEHAVIOR_START_CONDITION) log.push_back(name + ":" + std::to_string(value));
        ProbeCode& code = codes[name];
        if (auto a = code.actions.find(value); a != code.actions.end()) a->second(b);
        auto answer = code.answers.find(value);
        return answer == code.answers.end() ? BEHAVIOR_NO_CODE : answer->second;
    }
    ABC_Behavior* Instance(int (Probe_Z::*behavior)(behavior_state_type, ABC_Behavior*)) const
    {
        return GetBehavior(Func(behavior));
    }
    std::string Log() const
    {
        std::string s;
        for (const std::string& e : log) s += (s.empty() ? "" : " ") + e;
        return s;
    }

    std::map<std::string, ProbeCode> codes;
    std::vector<std::string> log;
};

// A class below Probe_Z with a behaviour of its own: D, public in CAT_A.
class ProbeChild_Z : public Probe_Z {
    AGENT_CLASS_Z(ProbeChild_Z, Probe_Z)
public:
    static void InitClass()
    {
        Probe_Z::InitClass();
        DeclareClass<ProbeChild_Z>({&ProbeChild_Z::D});
    }
    int D(behavior_state_type call, ABC_Behavior* b)
    {
        return Behave(&ProbeChild_Z::D, call, b, {{CAT_A, 1}}, [&](int v) { return Run("D", v, b); });
    }
};
