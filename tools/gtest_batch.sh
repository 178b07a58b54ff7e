#!/usr/bin/env bash
# Runs a batch of GoogleTest cases in one process and leaves one result file per case
# (OUT/<n>.txt, n the case's place on the command line) that the case's own ctest entry
# prints: "[       OK ]", "[  FAILED  ]" or "[  SKIPPED ]" first, then the case's output.
#   gtest_batch.sh SECONDS PROGRAM OUT CASE...
# A process that dies in a case fails that case with what it printed (the sanitizer's
# report too); the cases it had not reached run again in a fresh process. A process that
# fails after its last case (a leak report, a bad exit code) fails every case it ran.
# SECONDS bounds each case, as it would a test of its own: a case (or the start-up before
# the first) that runs longer is stopped and fails as timed out, and the rest go on.
set -u
seconds=$1 program=$2 out=$3
shift 3
cases=("$@")
rm -rf "$out"
mkdir -p "$out"

# Stops process $1 when its log $2 shows no new case for $seconds, and leaves a mark.
watch_cases() {
    local pid=$1 log=$2 seen=-1 since=$SECONDS n
    while sleep 1; do
        kill -0 "$pid" 2>/dev/null || return
        n=$(grep -c '^\[ RUN      \] ' "$log")
        if [ "$n" != "$seen" ]; then
            seen=$n since=$SECONDS
        elif ((SECONDS - since >= seconds)); then
            : >"$out/timedout"
            kill -TERM "$pid" 2>/dev/null
            sleep 5
            kill -KILL "$pid" 2>/dev/null
            return
        fi
    done
}

# Until a process reports on it, a case has failed: a batch stopped from outside leaves
# no case passing.
: >"$out/names"
for n in "${!cases[@]}"; do
    printf '%s %s\n' "$n" "${cases[$n]}" >>"$out/names"
    printf '[  FAILED  ] %s\nNo result: the process of its batch did not finish.\n' "${cases[$n]}" >"$out/$n.txt"
done
pending=("${!cases[@]}")

# Reads the names file and a process's output; writes the result file of every case that
# ended and prints "ended N" for those, "started N" for a case that began but did not end,
# and "trailer" lines: what the process printed after its last case outside the summary.
split_output() {
    awk -v out="$out" '
    function emit(status, name, n,    file, j) {
        file = out "/" n ".txt"
        print status, name > file
        for (j = 0; j < lines; j++) print text[j] > file
        close(file)
        print "ended", n
    }
    NR == FNR { index_of[substr($0, index($0, " ") + 1)] = $1; next }
    /^\[ RUN      \] / {
        name = substr($0, 14)
        if (name in index_of) { cur = name; lines = 0; next }
    }
    cur != "" {
        if (index($0, "[       OK ] " cur " (") == 1) { emit("[       OK ]", cur, index_of[cur]); cur = ""; trailer = 0; next }
        if (index($0, "[  FAILED  ] " cur " (") == 1) { emit("[  FAILED  ]", cur, index_of[cur]); failed = 1; cur = ""; trailer = 0; next }
        if (index($0, "[  SKIPPED ] " cur " (") == 1) { emit("[  SKIPPED ]", cur, index_of[cur]); cur = ""; trailer = 0; next }
        text[lines++] = $0
        next
    }
    /^\[/ || /^$/ || /^Note: Google Test filter/ || /^  YOU HAVE / || /^ *[0-9]+ FAILED TESTS?$/ { next }
    { print "trailer", $0 }
    END {
        if (cur != "") {
            for (j = 0; j < lines; j++) print text[j] > (out "/started.txt")
            print "started", index_of[cur]
        }
        if (failed) print "failed"
    }' "$out/names" "$1"
}

run=0 processes=0 badlog=
while ((${#pending[@]})); do
    filter=
    for n in "${pending[@]}"; do filter+="${filter:+:}${cases[$n]}"; done
    log="$out/run$run.log"
    rm -f "$out/timedout"
    "$program" --gtest_filter="$filter" >"$log" 2>&1 &
    pid=$!
    watch_cases "$pid" "$log" >/dev/null 2>&1 &
    watcher=$!
    wait "$pid"
    rc=$?
    kill "$watcher" 2>/dev/null
    wait "$watcher" 2>/dev/null
    timedout=
    [ -e "$out/timedout" ] && timedout=1
    processes=$((processes + 1))
    declare -A ended=()
    started= failed=0 trailer=
    while read -r kind rest; do
        case $kind in
        ended) ended[$rest]=1 ;;
        started) started=$rest ;;
        failed) failed=1 ;;
        trailer) trailer+="$rest"$'\n' ;;
        esac
    done < <(split_output "$log")

    if [ -n "$started" ]; then
        badlog=$log
        if [ -n "$timedout" ]; then why="Timed out: no result after ${seconds}s; the test process was stopped."; else why="The test process ended with code $rc in this case."; fi
        { printf '[  FAILED  ] %s\n' "${cases[$started]}"; cat "$out/started.txt" 2>/dev/null; printf '%s\n' "$why"; } >"$out/$started.txt"
        rm -f "$out/started.txt"
        ended[$started]=1
    elif [ "$rc" != "$failed" ] || [[ "$trailer" == *Sanitizer* ]] || [[ "$trailer" == *"runtime error"* ]]; then
        # Failed after its last case: no case of this process can be trusted to have passed.
        badlog=$log
        for n in "${!ended[@]}"; do
            read -r status <"$out/$n.txt"
            case $status in "[       OK ]"*) had=passed ;; "[  SKIPPED ]"*) had="been skipped" ;; *) had=failed ;; esac
            tail -n +2 "$out/$n.txt" >"$out/body"
            { printf '[  FAILED  ] %s\n' "${cases[$n]}"; cat "$out/body"
              printf 'The test process that ran this case (which had %s) exited with code %d after its last case, printing:\n%s' \
                  "$had" "$rc" "$trailer"; } >"$out/$n.txt"
        done
    fi
    if ((${#ended[@]} == 0)); then
        # Nothing began: a start-up failure, or names the program does not know.
        for n in "${pending[@]}"; do
            { printf '[  FAILED  ] %s\nThe test process ended with code %d%s before this case began:\n' "${cases[$n]}" "$rc" "${timedout:+ (stopped after ${seconds}s)}"
              tail -n 40 "$log"; } >"$out/$n.txt"
        done
        badlog=$log
        pending=()
        break
    fi
    rest=()
    for n in "${pending[@]}"; do [ -n "${ended[$n]:-}" ] || rest+=("$n"); done
    pending=("${rest[@]}")
    unset ended
    run=$((run + 1))
done

pass=$(awk 'FNR == 1 && /^\[       OK \]/' "$out"/[0-9]*.txt | wc -l)
skip=$(awk 'FNR == 1 && /^\[  SKIPPED \]/' "$out"/[0-9]*.txt | wc -l)
echo "${#cases[@]} cases in $processes process(es): $pass passed, $skip skipped, $((${#cases[@]} - pass - skip)) failed"
if [ -n "$badlog" ]; then
    echo "A test process failed outside its cases' own checks; the cases concerned say how. Its output ends:"
    tail -n 60 "$badlog"
fi
exit 0
