#!/usr/bin/env bash
# Runs a command with a private X server (for window tests): with-xvfb.sh COMMAND [ARGS...]
# Exits 77 (skipped) when Xvfb is not installed.
set -u
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not installed; skipping" >&2; exit 77; }
for n in $(seq 120 180); do
  [ -e "/tmp/.X${n}-lock" ] && continue
  Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
  if kill -0 "$xpid" 2>/dev/null; then
    DISPLAY=":$n" SDL_AUDIODRIVER=dummy "$@"
    rc=$?
    kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
    exit $rc
  fi
done
echo "no free display for Xvfb" >&2
exit 1
