// The sample's "Missions" rows: phase 0 with the train's journeys from the hub's world,
// four phases of three missions each (one host each), and the ending phase.
#include "SampleSet.h"
#include "GameWriters.h"

std::vector<MissionsRow> SampleMissions()
{
    std::vector<MissionsRow> rows;
    auto phase = [&rows](int n) { rows.push_back({"Phase", n, 0.0f, "", "", -1, -1}); };
    phase(0);
    rows.push_back({"Train", 0, 0.0f, "Driver", "SampleWorld", 20, 3});
    const char* hosts[4] = {"Mirabine", "Colimar", "Vachelle", "Lapinet"};
    for (int host = 1; host <= 4; ++host) {
        phase(host);
        rows.push_back({"Story", 0, 0.0f, hosts[host - 1], "SampleWorld", 30 + host, -1});
        for (int game = 1; game <= 3; ++game)
            rows.push_back({"Mission", 0, float(host) + 0.1f * float(game), hosts[host - 1], "SampleWorld",
                            40 + 10 * host + 2 * game, 2});
    }
    phase(5);
    return rows;
}
