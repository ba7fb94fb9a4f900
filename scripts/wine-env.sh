# Wine for the Windows tests: one prefix that serves 64-bit and 32-bit programs alike, and
# qemu-i386 for the 32-bit ones, since this kernel does not run 32-bit x86 programs itself.
# Sourced by run-windows-tests.sh; run on its own (scripts/wine-env.sh PREFIX) it only makes
# sure that qemu-i386 is registered and the prefix and the launcher exist. Every step is
# skipped when done.

export WINEDEBUG=-all
# No .NET or HTML engine: nothing here needs them, and installing them would ask for downloads.
# No debugger either: a test program that crashes must end at once, not wait in winedbg.
export WINEDLLOVERRIDES="mscoree,mshtml=d;winedbg.exe=d"
# qemu-i386 must leave the top of the 32-bit address space to Wine.
export QEMU_RESERVED_VA=0xffff0000

readonly WINE_ENV_WINE32=/usr/lib/wine/wine
readonly WINE_ENV_WINE64=/usr/lib/wine/wine64
readonly WINE_ENV_BINFMT=/proc/sys/fs/binfmt_misc

wine_env_loader_name() {
    if [ "$1" = win32 ]; then
        echo "wine (32-bit, through qemu-i386)"
    else
        echo "wine64"
    fi
}

# Hands 32-bit x86 ELF programs (the 32-bit Wine loader among them) to qemu-i386.
wine_env_register_qemu() {
    [ -e "$WINE_ENV_BINFMT/qemu-i386" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "wine-env: qemu-i386 is not registered with binfmt_misc and this is not root" >&2
        return 1
    fi
    if [ ! -e "$WINE_ENV_BINFMT/register" ]; then
        mount -t binfmt_misc binfmt_misc "$WINE_ENV_BINFMT"
    fi
    echo "wine-env: registering /usr/bin/qemu-i386 for 32-bit x86 programs (binfmt_misc)"
    # The kernel decodes the \x escapes itself. Flag F: the interpreter is opened now, so it
    # also works inside other mount namespaces.
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F' \
        >"$WINE_ENV_BINFMT/register"
}

# Creates the prefix once. Started from the 32-bit loader with WINEARCH=win64, Wine sets up the
# 64-bit system and the 32-bit one beside it (a prefix first started with wine64 lacks the
# 32-bit files). A lock keeps two test programs from creating it at once.
wine_env_prefix() {
    local prefix=$1
    mkdir -p "$(dirname "$prefix")"
    (
        flock 9
        [ -e "$prefix/.cdafields-ready" ] && exit 0
        echo "wine-env: creating the Wine prefix $prefix (once; a few minutes)"
        rm -rf "$prefix"
        local start
        start=$(date +%s)
        WINEPREFIX=$prefix WINEARCH=win64 "$WINE_ENV_WINE32" wineboot --init
        WINEPREFIX=$prefix /usr/lib/wine/wineserver -w
        touch "$prefix/.cdafields-ready"
        echo "wine-env: prefix ready after $(($(date +%s) - start)) s"
    ) 9>"$prefix.lock"
}

# The launcher of every test program (scripts/wine-run.c, which says why it is needed) and the
# reaper the runner starts it under (scripts/wine-reap.c), built into the prefix when missing
# or older than their sources.
wine_env_launcher() {
    local prefix=$1 scripts
    scripts=$(dirname "${BASH_SOURCE[0]}")
    WINE_ENV_LAUNCHER=$prefix/cdafields-wine-run.exe
    WINE_ENV_REAPER=$prefix/cdafields-wine-reap
    (
        flock 9
        if ! [ "$WINE_ENV_LAUNCHER" -nt "$scripts/wine-run.c" ]; then
            x86_64-w64-mingw32-gcc -municode -O2 -Wall -Wextra -Werror \
                -o "$WINE_ENV_LAUNCHER.new" "$scripts/wine-run.c" -lpsapi
            mv "$WINE_ENV_LAUNCHER.new" "$WINE_ENV_LAUNCHER"
        fi
        if ! [ "$WINE_ENV_REAPER" -nt "$scripts/wine-reap.c" ]; then
            gcc -O2 -Wall -Wextra -Werror -o "$WINE_ENV_REAPER.new" "$scripts/wine-reap.c"
            mv "$WINE_ENV_REAPER.new" "$WINE_ENV_REAPER"
        fi
    ) 9>"$prefix.lock"
}

# Wine's server for the prefix, started here and kept for 30 s after its last program ends.
# Debian's wineserver script starts it with -p0, to end the moment its last program does;
# started by the programs themselves, each test program would connect while the server of
# the one before it shuts down. Wine's client then either waits for the next server or, when
# the dying server had queued its connection and never takes it, ends without a word, and the
# program's exit code is never recorded. Started here, one server serves every program of a
# suite. Its standard error goes to the prefix's wineserver.log, which the runner shows when
# a program ends without an exit code; a server already running (status 2) is the one to use.
wine_env_server() {
    local prefix=$1 status=0
    WINE_ENV_SERVER_LOG=$prefix/wineserver.log
    WINEPREFIX=$prefix /usr/lib/wine/wineserver -p30 </dev/null >/dev/null \
        2>>"$WINE_ENV_SERVER_LOG" || status=$?
    if [ "$status" != 0 ] && [ "$status" != 2 ]; then
        echo "wine-env: Wine's server could not be started (status $status)" >&2
        return 1
    fi
}

# Both architectures need the 32-bit loader, since it is what creates the prefix.
wine_env_setup() {
    local prefix
    prefix=$(realpath -m "$1")
    wine_env_register_qemu
    wine_env_prefix "$prefix"
    wine_env_launcher "$prefix"
    wine_env_server "$prefix"
    export WINEPREFIX=$prefix
}

# A Unix path as Wine's drive Z: (the root) names it; a relative path stays relative to the
# current folder, which Wine also reaches through Z:.
wine_env_windows_path() {
    case $1 in
        /*) echo "Z:$1" ;;
        *) echo "$1" ;;
    esac
}

# Runs PROGRAM ARGUMENTS... and answers its exit status: the exit code Wine's server recorded
# for it, not the status of its Unix process (see scripts/wine-run.c), unless that process
# was gone when the server said the program had ended and a signal had ended it: a program
# that did not finish never passes. The program itself is 32-bit or 64-bit as its file says;
# ARCH names only what the log says it runs under.
wine_env_run() {
    local program=$2
    shift 2
    local status_file signals_file errors_file launcher_status=0 code alive signal logged
    status_file=$(mktemp)
    signals_file=$(mktemp)
    logged=$(stat -c %s "$WINE_ENV_SERVER_LOG" 2>/dev/null || echo 0)
    # Standard error goes through a file, shown once the program has ended: Wine's system
    # processes (services, devices) that a program starts keep its standard error open as
    # long as the server lasts, and a caller that reads to its end would wait for them.
    errors_file=$(mktemp)
    "$WINE_ENV_REAPER" "$signals_file" "$WINE_ENV_WINE64" "$WINE_ENV_LAUNCHER" \
        "$(wine_env_windows_path "$status_file")" "$(wine_env_windows_path "$program")" "$@" \
        2>"$errors_file" || launcher_status=$?
    cat "$errors_file" >&2
    rm -f "$errors_file"
    read -r code alive < <(tr -d '\r' <"$status_file")
    signal=$(awk 'NR == 1 { print $2 }' "$signals_file")
    rm -f "$status_file" "$signals_file"
    if [ -z "${code:-}" ]; then
        echo "wine-env: $(basename "$program"): no exit code recorded (the launcher ended with" \
            "status $launcher_status)" >&2
        if [ "$(stat -c %s "$WINE_ENV_SERVER_LOG" 2>/dev/null || echo 0)" -gt "$logged" ]; then
            echo "wine-env: Wine's server wrote meanwhile:" >&2
            tail -c +"$((logged + 1))" "$WINE_ENV_SERVER_LOG" | tail -n 20 >&2
        fi
        return $((launcher_status == 0 ? 1 : launcher_status))
    fi
    if [ "$alive" != 1 ] && [ -n "$signal" ]; then
        echo "wine-env: $(basename "$program"): ended by signal $signal before its own exit" >&2
        return 1
    fi
    if [ "$code" -gt 255 ]; then
        echo "wine-env: $(basename "$program") ended with code $(printf '0x%08X' "$code")" >&2
        return 1
    fi
    return "$code"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    wine_env_setup "${1:?usage: scripts/wine-env.sh PREFIX}"
fi
