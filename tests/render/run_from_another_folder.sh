#!/bin/sh
# scripts/run called from a folder other than the repository: the scenario script and the data
# folder it is given by relative paths are the caller's. The app and the server are those of the
# build under test, so nothing is installed or built.
# Arguments: the repository, the build folder, a scratch folder (made afresh).
set -eu
repo=$1
build=$2
work=$3
rm -rf "$work"
mkdir -p "$work/tmp"
cd "$work"
printf '%s\n' '# played from the folder scripts/run was called in' 'frames 30' 'expect-visible SceneLogin' >s.txt

status=0
# TMPDIR keeps the run folder scripts/run makes (certificates, the server's output) in here.
TMPDIR="$work/tmp" VI_RUN_BUILD_DIR="$build" "$repo/scripts/run" --headless s.txt --data-dir data >out.txt 2>&1 ||
  status=$?
cat out.txt
fail() {
  echo "FAILED: $1"
  exit 1
}
[ "$status" -eq 0 ] || fail "scripts/run exited with $status"
grep -q "^$work/s.txt: all 2 steps passed" out.txt || fail "the script in the caller's folder was not played"
grep -q "^data folder: $work/data" out.txt || fail "the data folder is not the caller's data/"
[ -d "$work/data" ] || fail "no data/ in the caller's folder"
