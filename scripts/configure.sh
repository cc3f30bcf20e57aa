#!/usr/bin/env bash
# Sets up a build folder: configure.sh DIR [CMAKE OPTIONS...]. Ninja when it
# is installed; a folder set up by another generator is set up anew, since
# CMake cannot switch a folder's generator.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift
generator="Unix Makefiles"
command -v ninja >/dev/null 2>&1 && generator=Ninja
if [ -f "$dir/CMakeCache.txt" ] && ! grep -qx "CMAKE_GENERATOR:INTERNAL=$generator" "$dir/CMakeCache.txt"; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
fi
cmake -S . -B "$dir" -G "$generator" "$@" >/dev/null
