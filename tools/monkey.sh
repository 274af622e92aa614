#!/bin/sh
# A long monkey run: tools/monkey.sh BUILD_DIR [SECONDS] [SEED]
# On a real X server (Xvfb) with a window manager (openbox) where both are
# installed, else on the offscreen platform. The seed is printed; give it
# again as SEED to repeat a run.
set -eu
build=${1:-build}
export MONKEY_SOAK=1
export MONKEY_SECONDS="${2:-1800}"
[ -n "${3:-}" ] && export MONKEY_SEED="$3"
export QTEST_FUNCTION_TIMEOUT=86400000
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
trap 'rm -rf "$runtime"' EXIT
# As the test suite sets them; a build without sanitizers ignores them.
export LSAN_OPTIONS="suppressions=$(pwd)/tests/sanitizer/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
test_binary="$build/tests/tst_monkey"
if command -v xvfb-run >/dev/null && command -v openbox >/dev/null; then
    exec xvfb-run -a -s '-screen 0 1366x768x24' \
        sh -c 'openbox >/dev/null 2>&1 & sleep 1; exec "$0" -maxwarnings 0 soak' "$test_binary"
fi
QT_QPA_PLATFORM=offscreen exec "$test_binary" -maxwarnings 0 soak
