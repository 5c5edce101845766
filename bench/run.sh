#!/usr/bin/env bash
# Builds the program and the benchmarks (Release), generates the benchmark database once into a
# cache folder, and runs every benchmark. Extra arguments go to the benchmark program, e.g.
#   bash bench/run.sh --benchmark_filter=search
# Environment: QARN_BENCH_PATIENTS, QARN_BENCH_CASES (default 1000000 and 5000000),
#              QARN_BENCH_BUILD (default build-bench, a Release build), QARN_BENCH_DATA (default <build>/bench-data).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${QARN_BENCH_BUILD:-$root/build-bench}
data=${QARN_BENCH_DATA:-$build/bench-data}
patients=${QARN_BENCH_PATIENTS:-1000000}
cases=${QARN_BENCH_CASES:-5000000}

if [ -f "$build/CMakeCache.txt" ]; then
  # An existing build folder keeps its own settings (a developer's build with tests, say).
  cmake -S "$root" -B "$build" -DQARN_BUILD_BENCH=ON >/dev/null
else
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQARN_BUILD_TESTS=OFF -DQARN_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$build" -j2

run="$data/run-$patients-$cases"
database="$run/sqlite/qarn_Case_data.db"
if [ ! -f "$database" ]; then
  mkdir -p "$run/sqlite"
  # About 0.8 KB per case with its indexes.
  need_kb=$(( cases * 9 / 10 + 1048576 ))
  free_kb=$(df --output=avail -k "$run" | tail -1)
  if [ "$free_kb" -lt "$need_kb" ]; then
    echo "bench/run.sh: $run needs about $(( need_kb / 1048576 )) GB free, has $(( free_kb / 1048576 )) GB" >&2
    exit 1
  fi
  "$build/bench/qarn_generate" --patients "$patients" --cases "$cases" --out "$database"
fi

exec "$build/bench/qarn_bench" --data "$run" --program "$build/run" "$@"
