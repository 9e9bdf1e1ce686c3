# Shared by the window tests (tests/window_*.sh): skipping where no window can open, and runs on a
# virtual screen the size of the game's canvas.
#
# Under the sanitizer build the GL driver, loaded and unloaded by SDL, leaves allocations no stack
# can name; the headless tests keep leak checking for our own code.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

need_tools() {  # need_tools LABEL TOOL...: ends the test as skipped when a tool is not installed
    local label="$1"; shift
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then echo "$label: skipped (no $tool)"; exit 0; fi
    done
}
in_xvfb() {  # in_xvfb SECONDS COMMAND...: runs the command under Xvfb at 1280x720, stopped after SECONDS
    local limit="$1"; shift
    timeout "$limit" xvfb-run -a -s "-screen 0 1280x720x24" "$@"
}
skip_without_window() {  # skip_without_window LABEL LOG: ends the test as skipped when the build has no window
    if grep -q "this build has no window" "$2" 2>/dev/null; then echo "$1: skipped (no window build)"; exit 0; fi
}
