# The sanitizers' settings for the sanitized test run and the fuzz runs;
# sourced by scripts/test --sanitize and scripts/fuzz. What is suppressed,
# and why, is in the files named here.
sanitize_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# OGRE frees the pixels of every image it decoded with delete[], while its
# image codec allocated them with malloc: the mismatch check is OGRE's
# alone to pass, and it cannot be suppressed by place.
#
# The runtime's __tls_get_addr hook notes each thread's dynamic TLS blocks
# (those of libraries loaded later, such as the software renderer's LLVM)
# as ranges for the leak scan. With this glibc it notes all of them as
# empty but one kind, which it gets wrong: a block that lies 16 bytes past
# a page boundary is taken for glibc 2.19's layout, and the allocator's own
# chunk header before it is read as the block's bounds, so the scan starts
# at a stack id such as 0xf80 and faults ("Tracer caught signal 11").
# Which block lands there depends on every allocation before it, down to
# the test's command line. Without the hook the scan reads what it read
# before, less that fault (tests/sanitize/DynamicTlsScan.cpp).
#
# A finding ends a program with status 23, not the runtime's default 1: the
# game's own failures end it with 1, and a test of them would take a report
# for the failure it expects.
export ASAN_OPTIONS="detect_leaks=1:alloc_dealloc_mismatch=0:intercept_tls_get_addr=0:exitcode=23"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$sanitize_dir/ubsan.supp"
export LSAN_OPTIONS="suppressions=$sanitize_dir/lsan.supp:print_suppressions=0"
