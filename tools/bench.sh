#!/usr/bin/env bash
# Builds the benchmarks in release mode (folder build-bench, or $VELMORA_BENCH_BUILD_DIR)
# and runs every benchmark program under bench/, printing one table: each benchmark's
# time and, where it runs a comparison partner in the same run, the ratio of our
# time to the partner's (below 1: we are faster).
#
# A benchmark names its partner through a counter:
#   <partner>_ratio   our time over the partner's (lua_ratio: Lua 5.4, cp_ratio: cp)
#   scan_vs_quick     the literal scan's time over ours (shown inverted)
#
# Usage: tools/bench.sh           full runs; the table also goes to docs/benchmarks.md
#        tools/bench.sh --short   few iterations, for CI: fails when a benchmark no
#                                 longer builds, runs or reports an error; no timing
#                                 is judged and docs/benchmarks.md is left alone
# Any further arguments go to every benchmark program (e.g. --benchmark_filter=Sort).
set -euo pipefail
cd "$(dirname "$0")/.."

short=0
if [[ "${1:-}" == "--short" ]]; then
    short=1
    shift
fi

BUILD=${VELMORA_BENCH_BUILD_DIR:-build-bench}
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELMORA_GUI=OFF -DVELMORA_TESTS=OFF \
    -DVELMORA_BENCH=ON >/dev/null

# Every executable target defined under bench/.
mapfile -t targets < <(grep -ho 'add_executable([A-Za-z0-9_]*' bench/*/CMakeLists.txt | sed 's/add_executable(//' | sort)
if [[ ${#targets[@]} -eq 0 ]]; then
    echo "bench.sh: no benchmark under bench/" >&2
    exit 1
fi
cmake --build "$BUILD" -j"${VELMORA_BENCH_JOBS:-2}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=("$@")
if [[ $short -eq 1 ]]; then
    args=(--benchmark_min_time=0.001 "${args[@]}")
fi

failed=0
for t in "${targets[@]}"; do
    exe=$(find "$BUILD/bench" -type f -name "$t" -perm -u+x | head -n 1)
    if [[ -z "$exe" ]]; then
        echo "bench.sh: $t was not built" >&2
        failed=1
        continue
    fi
    echo "== $t" >&2
    if ! "$exe" --benchmark_format=json --benchmark_out="$out/$t.json" --benchmark_out_format=json \
        "${args[@]}" >/dev/null; then
        echo "bench.sh: $t failed" >&2
        failed=1
    fi
done

table=$(python3 - "$out" <<'PY'
import json, os, sys

folder = sys.argv[1]
partners = {"lua": "Lua 5.4", "cp": "cp"}
rows, errors = [], []
for name in sorted(os.listdir(folder)):
    with open(os.path.join(folder, name)) as f:
        try:
            data = json.load(f)
        except ValueError:
            errors.append(f"{name}: unreadable output")
            continue
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            errors.append(f"{b['name']}: {b.get('error_message', 'error')}")
            continue
        time = f"{b['real_time']:.3f} {b['time_unit']}"
        cpu = f"{b['cpu_time']:.3f} {b['time_unit']}"
        partner, ratio = "", ""
        for key, value in b.items():
            if key.endswith("_ratio") and isinstance(value, (int, float)):
                stem = key[: -len("_ratio")]
                partner, ratio = partners.get(stem, stem), f"{value:.2f}"
            elif key == "scan_vs_quick" and value:
                partner, ratio = "literal scan", f"{1 / value:.2f}"
        rows.append((name[: -len(".json")], b["name"], time, cpu, partner, ratio))
print("| Program | Benchmark | Time | CPU | Partner | Ratio (ours / partner) |")
print("|---|---|---:|---:|---|---:|")
for r in rows:
    print("| " + " | ".join(r) + " |")
for e in errors:
    print(f"ERROR {e}", file=sys.stderr)
sys.exit(1 if errors else 0)
PY
) || failed=1

echo "$table"
if [[ $short -eq 0 && $failed -eq 0 && $# -eq 0 ]]; then
    # The page's text is kept; its last section is this run's table.
    {
        if [[ -f docs/benchmarks.md ]]; then
            sed '/^## Latest run of tools\/bench.sh/,$d' docs/benchmarks.md
        else
            printf '# Benchmarks\n\n'
        fi
        echo "## Latest run of tools/bench.sh"
        echo
        echo "$(date -u +%Y-%m-%d), release build, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)."
        echo "Time and CPU are Google Benchmark's wall and CPU times per iteration; how each ratio"
        echo "is taken is said at the top of its benchmark's source under bench/."
        echo
        echo "$table"
    } > docs/benchmarks.md.tmp
    mv docs/benchmarks.md.tmp docs/benchmarks.md
    echo "Written to docs/benchmarks.md" >&2
fi
exit $failed
