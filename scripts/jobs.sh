# Sourced by the scripts: how many jobs a build or a test run starts at once.
# ZELQAR_JOBS when set, else one per core.
ZELQAR_JOBS=${ZELQAR_JOBS:-$(nproc)}
[[ "$ZELQAR_JOBS" =~ ^[1-9][0-9]*$ ]] ||
  { echo "ZELQAR_JOBS must be a whole number above 0, not '$ZELQAR_JOBS'" >&2; exit 2; }
