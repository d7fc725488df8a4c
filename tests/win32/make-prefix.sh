#!/usr/bin/env bash
# make-prefix.sh PREFIX [DPI [FROM]]
# Makes a 32-bit Wine prefix once, or makes it again when it cannot run the
# 32-bit programs of the build. A prefix made while Debian's wine32 was missing
# is a 64-bit one without 32-bit system files ("could not load kernel32.dll"),
# and such a prefix is thrown away and made afresh.
# A prefix of their own keeps the end-to-end tests apart from every other Wine
# program of the machine: the watcher of a Snaplore under test sees only the
# games that the test started. With DPI, the prefix is a copy of FROM whose
# screen has that many dots per inch.
set -euo pipefail
prefix="$1"
dpi="${2:-}"
from="${3:-}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win32

if [ ! -x /usr/lib/wine/wine ] && [ "$(uname -m)" = x86_64 ] && command -v dpkg >/dev/null; then
  echo "make-prefix: the 32-bit Wine loader is missing; run scripts/install-deps windows" >&2
  exit 1
fi

# Usable: a 32-bit prefix with its system files, in which Wine starts a program.
usable() {
  [ -f "$1/system.reg" ] && grep -q '^#arch=win32' "$1/system.reg" &&
    [ -f "$1/drive_c/windows/system32/kernel32.dll" ] &&
    WINEPREFIX="$1" timeout 60 wine cmd /c ver >/dev/null 2>&1
}

set_dpi() {
  WINEPREFIX="$1" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
}

if [ -f "$prefix/system.reg" ]; then
  # The check starts the prefix's Wine server and desktop without a display;
  # left running, they would serve the next test's windows with no display
  # driver at all, and no window could be made. So the check waits for them to
  # end, as the other ways out of this script do.
  if usable "$prefix"; then
    WINEPREFIX="$prefix" wineserver -w
    exit 0
  fi
  echo "make-prefix: $prefix cannot run 32-bit programs; making it again" >&2
  WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1 || true
fi

# Made beside its place and moved in when complete, so an interrupted run
# never leaves a half-made prefix that looks finished.
rm -rf "$prefix" "$prefix.partial"
if [ -n "$dpi" ] && [ -n "$from" ] && [ -f "$from/system.reg" ]; then
  cp -a "$from" "$prefix.partial"
else
  mkdir -p "$prefix.partial"
  WINEPREFIX="$prefix.partial" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$prefix.partial" wineserver -w
fi
if [ -n "$dpi" ]; then set_dpi "$prefix.partial"; WINEPREFIX="$prefix.partial" wineserver -w; fi
mv "$prefix.partial" "$prefix"
usable "$prefix" || { echo "make-prefix: Wine cannot run programs in $prefix" >&2; exit 1; }
WINEPREFIX="$prefix" wineserver -w
