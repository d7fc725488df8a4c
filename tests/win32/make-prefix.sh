#!/usr/bin/env bash
# make-prefix.sh PREFIX [DPI [FROM]]
# Makes a Wine prefix of the end-to-end tests once. A prefix of their own keeps
# them apart from every other Wine program of the machine: the watcher of a
# Snaplore under test sees only the games that the test started. With DPI, the
# prefix is a copy of FROM whose screen has that many dots per inch.
set -euo pipefail
prefix="$1"
dpi="${2:-}"
from="${3:-}"
if [ -f "$prefix/system.reg" ]; then exit 0; fi
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "$dpi" ] && [ -f "$from/system.reg" ]; then
  rm -rf "$prefix.partial"
  cp -a "$from" "$prefix.partial"
  WINEPREFIX="$prefix.partial" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX="$prefix.partial" wineserver -w
  mv "$prefix.partial" "$prefix"
  exit 0
fi
mkdir -p "$prefix"
WINEPREFIX="$prefix" wineboot -i >/dev/null 2>&1
WINEPREFIX="$prefix" wineserver -w
if [ -n "$dpi" ]; then
  WINEPREFIX="$prefix" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  WINEPREFIX="$prefix" wineserver -w
fi
test -f "$prefix/system.reg"
