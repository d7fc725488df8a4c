#!/usr/bin/env bash
# snaplore-tool as a process: the exit status, and which stream carries the text.
# Usage: tool_process_test.sh PATH/TO/snaplore-tool
set -u
tool=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
printf '[General]\r\nScreen Shot Index=4\r\n' >Morrowind.ini

failures=0
# status | stream that has the text (out or err; the other stays empty) | text | arguments...
check() {
  local want=$1 stream=$2 text=$3; shift 3
  "$tool" "$@" >out 2>err
  local got=$?
  local has=out empty=err
  [ "$stream" = out ] || { has=err; empty=out; }
  if [ "$got" != "$want" ] || ! grep -qF -- "$text" "$has" || [ -s "$empty" ]; then
    echo "FAILED: snaplore-tool $* gave status $got (wanted $want)"
    echo "  stdout: $(cat out)"; echo "  stderr: $(cat err)"
    failures=$((failures + 1))
  fi
}

check 0 out "usage: snaplore-tool COMMAND" --help
check 0 out "usage: snaplore-tool COMMAND" -h
check 0 out "snaplore-tool " --version
check 2 err "usage: snaplore-tool COMMAND"
check 2 err 'there is no command "frobnicate"' frobnicate
check 0 out "4" ini get Morrowind.ini General "Screen Shot Index"
check 1 err "none.ini" ini get none.ini General "Screen Shot Index"
check 2 err 'there is no album "5"' album 5 sheet.png
check 0 out "Album 1: 0 of 25 pictures" album 1 sheet.png
[ -s sheet.png ] || { echo "FAILED: album 1 wrote no sheet.png"; failures=$((failures + 1)); }
[ "$failures" = 0 ] && echo "all cases passed"
exit $(( failures > 0 ))
