#!/usr/bin/env bash
# tools/check_layers.sh on a copy of Engine/ and Game/ with one fault planted at a time: it
# must fail and name the planted line (file:line), and pass on what its table, the start-up
# files and the handle headers allow, and on the tree as it is.
set -u
src=$(cd "$(dirname "$0")/../.." && pwd)
check="$src/tools/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cp -r "$src/Engine" "$src/Game" "$tree/"
failures=0

# plant <pass|fail> <file> <line>: appends the line, runs the check, puts the file back.
plant() {
    local want=$1 file=$2 text=$3 out status at
    printf '\n%s\n' "$text" >> "$tree/$file"
    at="$file:$(wc -l < "$tree/$file"):"
    out=$("$check" "$tree" 2>&1)
    status=$?
    cp "$src/$file" "$tree/$file"
    if [ "$want" = fail ] && { [ $status -ne 1 ] || [[ $out != *"$at"* ]]; }; then
        echo "FAILED: $file <- '$text': expected a failure naming $at; got status $status:"
        echo "$out"
        failures=$((failures + 1))
    elif [ "$want" = pass ] && [ $status -ne 0 ]; then
        echo "FAILED: $file <- '$text': expected a pass; got status $status:"
        echo "$out"
        failures=$((failures + 1))
    fi
}

plant fail Engine/Core/Main_Z.cpp '#include "Shell/ScriptManager_Z.h"'        # Engine -> Game, even at start-up
plant fail Engine/Render/Node_Z.cpp '#include "../../Game/Includes/Shell/MainGame_Z.h"'
plant fail Engine/Core/File_Z.cpp 'static void* Peek() { return fopen("X", "rb"); }'   # a host file call
plant fail Engine/Core/Sys_Z.cpp 'static long At(std::FILE *f) { return std::ftell(f); }'
plant fail Engine/Includes/Core/Sys_Z.h '#include <thread>'                  # host headers
plant fail Engine/Core/Console_Z.cpp '#  include <sys/stat.h>'
plant fail Game/Shell/MainGame_Z.cpp '#include <SDL2/SDL.h>'
plant fail Engine/Geometry/Mesh_Z.cpp '#include "Services/CursorManager_Z.h"' # no such edge
plant fail Engine/Includes/Render/Node_ZHdl.h '#include "Render/Node_Z.h"'   # a handle header holds only the handle
plant fail Engine/Core/ClassManager_Z.cpp '#include "Agents/StreamAgent_Z.h"'     # Core has no edge
plant fail Engine/Includes/Core/Manipulator_Z.h '#include "Anim/SequenceManager_Z.h"'
plant fail Engine/Render/Node_Z.cpp '#include "System/SystemDatas_Z.h"'           # nothing reaches up to System

plant pass Engine/Core/RegisterClasses.cpp '#include "Services/CursorManager_Z.h"'   # start-up files reach everything
plant pass Engine/Includes/System/SystemDatas_Z.h '#include "Render/World_ZHdl.h"'      # a handle is no edge
plant pass Engine/Render/Node_Z.cpp '#include "Agents/Camera_Z.h"'                     # an edge of the table
plant pass Engine/System/WristStrap_Z.cpp '#include "Services/CursorManager_Z.h"'
plant pass Engine/Core/StreamFile_Z.cpp '#include "Agents/ABC_AgentHdl.h"'              # Core may name a handle
plant pass Engine/Core/File_Z.cpp '// fopen("X", "rb"); printf("%s", name);'           # comments and strings
plant pass Engine/Core/File_Z.cpp 'static const char* kCall = "fopen(path)"; int Myfopen(int);'

if ! "$check" "$src" > /dev/null; then
    echo "FAILED: the tree itself does not pass:"
    "$check" "$src"
    failures=$((failures + 1))
fi
[ $failures -eq 0 ] && echo "check_layers_test: every planted fault was named"
exit $((failures > 0))
