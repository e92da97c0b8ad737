#!/usr/bin/env bash
# Runs a command with a private X server (for window tests): with-xvfb.sh COMMAND [ARGS...]
# Exits 77 (skipped) when Xvfb is not installed. Xvfb picks a free display itself (-displayfd), so window
# tests running side by side never share or take down each other's server.
set -u
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb not installed; skipping" >&2; exit 77; }
numfile="$(mktemp)"
trap 'rm -f "$numfile"' EXIT
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 &
xpid=$!
n=""
for _ in $(seq 100); do
  n="$(tr -dc '0-9' < "$numfile")"
  [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
  kill -0 "$xpid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$n" ] || ! kill -0 "$xpid" 2>/dev/null; then
  echo "Xvfb did not start" >&2
  kill "$xpid" 2>/dev/null
  exit 1
fi
DISPLAY=":$n" SDL_AUDIODRIVER=dummy "$@"
rc=$?
kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
exit $rc
