#!/usr/bin/env bash
# Runs qarn_server_bench on a private PostgreSQL cluster of its own (the tests' cluster script),
# which is stopped and removed afterwards. The data is generated each run.
# Usage: run-server-bench.sh <build folder> [--patients N] [--cases M] [--runs R]
set -euo pipefail
build=${1:?build folder}
shift
here=$(cd "$(dirname "$0")" && pwd)
state=$(mktemp -d /tmp/qarn-server-bench.XXXXXX)
trap 'bash "$here/../../tests/pgcluster/pg-cluster.sh" stop "$state"; rm -rf "$state"' EXIT
bash "$here/../../tests/pgcluster/pg-cluster.sh" start "$state"
conninfo=$(cat "$state/conninfo")
psql -X -q "$conninfo" -c 'CREATE DATABASE qarn_bench'
"$build/bench/qarn_server_bench" --conninfo "${conninfo/dbname=postgres/dbname=qarn_bench}" "$@"
