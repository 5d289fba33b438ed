# Sourced by the scripts: keeps Qt's known harmless platform chatter out of what they print.
# Real warnings still pass: the known lines are matched whole.

# Platforms without a window manager (offscreen, vnc) warn on every size hint a window gives, and
# the VNC platform announces its port (the scripts print the address to open instead).
qt_harmless='^(This plugin does not support propagateSizeHints\(\)|QVncServer created on port [0-9]+)$'

# Copies standard input (a program's standard error) to standard error without the known lines.
quiet_qt() {
  grep --line-buffered -v -E "$qt_harmless" >&2 || true
}

# A private runtime folder when the session has none (Qt would warn and make one itself).
ensure_runtime_dir() {
  if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -d "$XDG_RUNTIME_DIR" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/korva-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    korva_own_runtime_dir=$XDG_RUNTIME_DIR
  fi
}
