# The sanitizers' settings for the sanitized test run and the fuzz runs;
# sourced by scripts/test --sanitize and scripts/fuzz. What is suppressed,
# and why, is in the files named here.
sanitize_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# OGRE frees the pixels of every image it decoded with delete[], while its
# image codec allocated them with malloc: the mismatch check is OGRE's
# alone to pass, and it cannot be suppressed by place.
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitize_dir/ubsan.supp"
export LSAN_OPTIONS="suppressions=$sanitize_dir/lsan.supp:print_suppressions=0"
