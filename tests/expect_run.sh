# Sourced by cdainfo's test scripts: one run of cdainfo, its exit status and its lines checked.
#   run DESCRIPTION STATUS PATTERN... -- ARGUMENT...
# runs "${command[@]}" ARGUMENT... "${after[@]}" (arrays the script sets) with standard output
# in $stage/out and standard error in $stage/err, without CRs; a status other than STATUS, or a PATTERN
# (an extended regular expression) that no line of either matches, is said with the output,
# and sets fail=1.
run() {
    local what=$1 want=$2; shift 2
    local patterns=()
    while [ "$1" != -- ]; do patterns+=("$1"); shift; done
    shift
    "${command[@]}" "$@" "${after[@]}" >"$stage/out.raw" 2>"$stage/err.raw"
    local got=$?
    # cdainfo.exe ends its lines with CR LF.
    tr -d '\r' <"$stage/out.raw" >"$stage/out"
    tr -d '\r' <"$stage/err.raw" >"$stage/err"
    if [ "$got" != "$want" ]; then
        echo "FAIL: $what: exit $got, expected $want"; cat "$stage/out" "$stage/err"; fail=1
        return
    fi
    for pattern in "${patterns[@]}"; do
        if ! grep -qE -- "$pattern" "$stage/out" "$stage/err"; then
            echo "FAIL: $what: no line matches \"$pattern\":"; cat "$stage/out" "$stage/err"; fail=1
        fi
    done
}
