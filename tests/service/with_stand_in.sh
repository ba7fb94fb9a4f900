#!/usr/bin/env bash
# Runs PROGRAM with the stand-in service listening on 127.0.0.1 (a free port, stopped by its
# process id): its address in CDAFIELDS_STAND_IN_URL, its log of requests in
# CDAFIELDS_STAND_IN_LOG.
#   with_stand_in.sh FIXTURES PROGRAM [ARGUMENT...]
set -u
fixtures=$(readlink -f "$1")
shift
# shellcheck source=stand_in.sh
source "$(dirname "$0")/stand_in.sh" "$fixtures"
CDAFIELDS_STAND_IN_URL=$base CDAFIELDS_STAND_IN_LOG=$stage/log "$@"
status=$?
exit "$status"
