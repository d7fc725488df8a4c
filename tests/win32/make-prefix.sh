#!/usr/bin/env bash
# Makes the Wine prefix of the end-to-end tests once. A prefix of their own keeps
# them apart from every other Wine program of the machine: the watcher of a
# Snaplore under test sees only the games that the test started.
set -euo pipefail
prefix="$1"
if [ -f "$prefix/system.reg" ]; then exit 0; fi
mkdir -p "$prefix"
WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w
test -f "$prefix/system.reg"
