#!/usr/bin/env bash
# Runs a command under a private Xvfb server. The server picks a free display number
# itself (-displayfd), so several runs on one machine never share or race for a display.
set -euo pipefail
fifo=$(mktemp -u /tmp/inkxvfb.XXXXXX)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 30 display <"$fifo" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
unset XAUTHORITY
"$@"
