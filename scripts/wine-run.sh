#!/usr/bin/env bash
# Runs a Windows test program under Wine: the emulator CMake names for
# cross-built tests. The exit code comes through (cut to 8 bits).
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
