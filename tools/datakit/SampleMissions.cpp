// The sample's "Missions" rows: phase 0 with the train's journeys from the country's world,
// four phases of three missions each (one host each), and the ending phase. Zones are world
// names: the hub's world is "Town" (level 9), where phase 1 opens with Mirabine's mission 1.1
// (level 17); her other missions and the other hosts' lie in their homes.
#include "SampleSet.h"
#include "GameWriters.h"

std::vector<MissionsRow> SampleMissions()
{
    std::vector<MissionsRow> rows;
    auto phase = [&rows](int n) { rows.push_back({"Phase", n, 0.0f, "", "", -1, -1}); };
    phase(0);
    rows.push_back({"Train", 0, 0.0f, "Driver", "TownWorld", 20, 3});
    const char* hosts[4] = {"Mirabine", "Colimar", "Vachelle", "Lapinet"};
    for (int host = 1; host <= 4; ++host) {
        phase(host);
        const char* home = hosts[host - 1];
        // Mirabine waits in the Town; her Story row there gives way to her open mission.
        const char* storyZone = host == 1 ? "Town" : home;
        rows.push_back({"Story", 0, 0.0f, hosts[host - 1], storyZone, 30 + host, -1});
        for (int game = 1; game <= 3; ++game) {
            const bool town = host == 1 && game == 1;
            // Mission 1.1's talk asks nothing: one cut-scene, TOWN_TALK_RTC.
            rows.push_back({"Mission", 0, float(host) + 0.1f * float(game), hosts[host - 1], town ? "Town" : home,
                            town ? TOWN_TALK_RTC : 40 + 10 * host + 2 * game, town ? 1 : 2});
        }
    }
    phase(5);
    return rows;
}
