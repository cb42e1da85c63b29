#!/usr/bin/env bash
# Sets everything up, builds the client and runs it from the repository's root, where it
# finds data/ and keeps its credentials, progress and recordings. Arguments go to the client.
# BRASSVALE_JOBS bounds the parallel build jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/jobs.sh"
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build" --target client data -j "$jobs"
cd "$root"
exec "$root/build/client" "$@"
