# Sourced by the setup, run and test scripts: sets `jobs`, the number of parallel build and
# test jobs, to BRASSVALE_JOBS when that is set, else to the number of cores.
jobs=${BRASSVALE_JOBS:-$(nproc)}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
    echo "BRASSVALE_JOBS must be a whole number of parallel jobs (1 or more), not '$jobs'" >&2
    exit 1
fi
