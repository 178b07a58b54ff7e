#!/usr/bin/env bash
# Layers point one way. Checks, over the sources under a root (default: this tree):
#  1. Engine/ includes nothing of Game/.
#  2. Only Platform/ and App/ touch the host: no host header (SDL, FFmpeg, png, threads,
#     clocks, file systems, POSIX) and no C stdio file call in Engine/ or Game/.
#  3. Between Engine subsystems, only the edges of the table below. Every subsystem may use
#     Core and the enum headers at the top of Engine/Includes; Core itself has no edge (it
#     reaches the subsystems above it through hooks, CoreHooks_Z); System, the aggregates
#     that own objects of every subsystem, sits above them; the start-up files reach
#     everything; a header that only holds a handle includes the handle's own declaration
#     (a "<Class>Hdl.h" header), which is no edge.
# Each offending include or call is printed as file:line; the exit status is then 1.
# Usage: tools/check_layers.sh [root]
set -u
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root" || exit 2

# Allowed edges between Engine subsystems, "from>to  reason": a new edge is a decision
# written here with its reason.
EDGES=(
    "Agents>Anim       animated agents hold their animation player and sequence manager; the runtime swaps the animation message pools each cycle"
    "Agents>Geometry   a game's players are level-of-detail objects; the runtime's object commands reach meshes, skeletons and skins"
    "Agents>Move       camera zones are spline zones (SplineZone_Z); agents hold and drive their movers"
    "Agents>Render     agents and games live on world nodes; the camera is a scene object (Object_Z)"
    "Agents>Services   the user camera flies on the first remote's buttons (RVLCameraUserInterface reads the input's device record)"
    "Anim>Geometry     animation players and their message records hold skeletons, which their tracks act on"
    "Anim>Render       animations move nodes; material animations hold and colour their material (Material_Z)"
    "Anim>Move         world animations follow splines (Spline_Z)"
    "Collision>Render  the grids file world nodes and set their flags"
    "Geometry>Anim     particle sprays derive from PlayParticles_Z"
    "Geometry>Collision point and surface data hold slots of the collision caches"
    "Geometry>Render   meshes, skins, particles and their data are scene objects (Object_Z, ObjectDatas_Z)"
    "Move>Agents       movers carry and hit agents and send them their collision messages"
    "Move>Collision    movers keep the world's collision result records (ColLineResult_Z)"
    "Move>Geometry     movers take their spheres from level-of-detail objects and their light from the ground"
    "Move>Render       splines and graph dummies are scene objects (Object_Z)"
    "Render>Agents     the renderer and viewports draw through the cameras; worlds hold camera zones and game objects and go to the agent runtime"
    "Render>Anim       worlds and collision volumes hold and play their animation frames; the material libraries hold material animations"
    "Render>Collision  Object_Z's collision slots and the worlds' grids"
    "Render>Move       occluders and cull masks are spline zones; worlds hold graphs"
    "Services>Agents   cursor states carry animated agents of the game; sounds find their speaking agent, and the sound manager answers the agents' sound-class lookup"
    "Services>Anim     a cursor model gets an agent when the animation manager knows its class; lip-sync sets the mouth animations on the speaker's animation player"
    "Services>Render   cursors draw in orthographic layers; remotes map the pointer to the renderer's screen; positioned sounds are heard from the viewports' cameras"
    "System>Agents     the system data keeps the worlds' game objects and the object libraries (GameObj_Z)"
    "System>Anim       the system data makes the default material animation"
    "System>Render     the system data and the object banks make the default light, material, texture and the bank nodes; the wrist-strap screen draws through the renderer"
    "System>Services   the wrist-strap screen keeps the remotes and the HOME button alive"
)

# Start-up files: the main loop, the class table and the global commands.
STARTUP=" Main_Z.cpp RVLMain_Z.cpp RegisterClasses.cpp GlobalCommands.cpp "

# Host headers, by name (with or without a folder before them).
HOST_HEADERS='^(SDL2?/.*|SDL.*\.h|libav[a-z]*/.*|libsw[a-z]*/.*|png\.h|zlib\.h|thread|chrono|filesystem|mutex|shared_mutex|condition_variable|future|fstream|iostream|ctime|time\.h|csignal|signal\.h|unistd\.h|fcntl\.h|dirent\.h|pthread\.h|dlfcn\.h|poll\.h|termios\.h|strings\.h|sys/.*)$'
# Host file calls of the C library, and its FILE type.
HOST_CALLS='(^|[^A-Za-z0-9_.>:]|std::)(fopen|fdopen|freopen|fread|fwrite|fseeko?|ftello?|fclose|fflush|fgets|fputs|fgetc|fputc|fscanf|fprintf|printf|puts|perror|tmpfile|popen|getenv|system)[[:space:]]*\(|(^|[^A-Za-z0-9_])FILE[[:space:]]*\*'

mapfile -t files < <(find Engine Game -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' \) 2>/dev/null | sort)
[ ${#files[@]} -gt 0 ] || { echo "check_layers: no Engine/ or Game/ sources under $root"; exit 2; }

# One awk pass: the list of files first (to resolve includes), then every source.
printf '%s\n' "${files[@]}" | awk -v edges="$(printf '%s\n' "${EDGES[@]}")" -v startup="$STARTUP" \
    -v hostHeaders="$HOST_HEADERS" -v hostCalls="$HOST_CALLS" '
    function fail(where, what) { print where ": " what; ++failures }
    # Engine/<Sub>/... or Engine/Includes/<Sub>/... gives Sub; "" for the enum headers at the
    # top of Engine/Includes and for anything outside Engine.
    function subsystem(path,    rest, n, parts) {
        if (path !~ /^Engine\//) return ""
        rest = substr(path, 8)
        sub(/^Includes\//, "", rest)
        n = split(rest, parts, "/")
        return n > 1 ? parts[1] : ""
    }
    function dir(path) { sub(/\/[^\/]*$/, "", path); return path }
    function base(path) { sub(/.*\//, "", path); return path }
    BEGIN {
        n = split(edges, lines, "\n")
        for (i = 1; i <= n; ++i) if (split(lines[i], f, " ") > 0) allowed[f[1]] = 1
    }
    NR == FNR { exists[$0] = 1; next }
    FNR == 1 { inblock = 0 }
    {
        line = $0
        if (inblock) { if (sub(/.*\*\//, "", line)) inblock = 0; else next }
        gsub(/\/\*([^*]|\*+[^*\/])*\*+\//, "", line)
        if (sub(/\/\*.*/, "", line)) inblock = 1
        sub(/\/\/.*/, "", line)
        where = FILENAME ":" FNR
        if (!match(line, /^[ \t]*#[ \t]*include[ \t]*[<"][^>"]+[>"]/)) {
            text = line
            gsub(/"([^"\\]|\\.)*"/, "\"\"", text)   # nothing inside strings counts
            if (text ~ hostCalls) {
                sub(/^[ \t]+/, "", line)
                fail(where, "host file call (only Platform/ and App/ touch the host): " line)
            }
            next
        }
        inc = substr(line, RSTART, RLENGTH)
        sub(/^[^<"]*/, "", inc)
        quoted = substr(inc, 1, 1) == "\""
        name = substr(inc, 2, length(inc) - 2)
        if (FILENAME ~ /Hdl\.h$/ && subsystem(FILENAME) != "Core" && name !~ /Hdl\.h$/) {
            fail(where, "a handle header holds only the handle: \"" name "\"")
            next
        }
        if (name ~ hostHeaders) { fail(where, "host header <" name "> (only Platform/ and App/ touch the host)"); next }
        if (!quoted || FILENAME !~ /^Engine\//) next

        if ((dir(FILENAME) "/" name) in exists) target = dir(FILENAME) "/" name
        else if (("Engine/Includes/" name) in exists) target = "Engine/Includes/" name
        else if (("Game/Includes/" name) in exists) target = "Game/Includes/" name
        else target = name
        if (target ~ /(^|\/)Game\//) { fail(where, "includes the game'"'"'s \"" name "\" (Engine never includes Game)"); next }

        from = subsystem(FILENAME)
        to = subsystem(target)
        if (from == "" || to == "" || from == to || to == "Core") next
        if (index(startup, " " base(FILENAME) " ")) next
        if (name ~ /Hdl\.h$/) next
        if ((from ">" to) in allowed) used[from ">" to] = 1
        else fail(where, "includes \"" name "\": " from " -> " to " is no edge of tools/check_layers.sh")
    }
    END {
        for (e in allowed) if (!(e in used)) print "check_layers: note: the edge " e " is no longer used"
        if (failures) { print "check_layers: " failures " offending line(s)"; exit 1 }
        print "check_layers: Engine, Game and the host layer point one way"
    }' - "${files[@]}"
