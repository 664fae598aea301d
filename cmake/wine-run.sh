#!/bin/sh
# Runs a Windows program under wine, quietly and without set-up prompts. WINEPREFIX,
# when set, says where wine keeps its Windows folder.
: "${WINEDEBUG:=-all}"
: "${WINEDLLOVERRIDES:=mscoree,mshtml=}"
export WINEDEBUG WINEDLLOVERRIDES
exec wine "$@"
