# The sanitizers' settings for the sanitized test run and the fuzz runs;
# sourced by scripts/test --sanitize and scripts/fuzz. What is suppressed,
# and why, is in the files named here.
sanitize_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export ASAN_OPTIONS="detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$sanitize_dir/lsan.supp:print_suppressions=0"
