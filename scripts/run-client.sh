#!/usr/bin/env bash
# Sets everything up, builds the client and runs it from the repository's root, where it
# finds data/ and keeps its credentials, progress and recordings. Arguments go to the client.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build" --target client data
cd "$root"
exec "$root/build/client" "$@"
