#!/usr/bin/env bash
# Static checks of a Windows build of the plugin, read from its PE headers and its code:
#   - the export table: exactly the four names, undecorated, with ordinals 1 to 4;
#   - the imports: KERNEL32.dll and msvcrt.dll and nothing else, so it loads on a clean Windows;
#   - the entry point is DllMain itself, and there is nothing that start-up code would have had
#     to run: no static constructors or destructors, no thread-local data;
#   - on 32-bit, every return of each export removes its argument bytes (stdcall), and the
#     symbol behind each export carries the matching decoration (ContentGetValue@24).
# usage: scripts/check-windows-dll.sh OBJDUMP DLL
set -euo pipefail
objdump=$1 dll=$2

fail=0
problem() {
    echo "FAIL: $*"
    fail=1
}

headers=$("$objdump" -p "$dll")
image_base=$(awk '$1 == "ImageBase" { print $2; exit }' <<<"$headers")
entry_rva=$(awk '$1 == "AddressOfEntryPoint" { print $2; exit }' <<<"$headers")
format=$("$objdump" -f "$dll" | awk '/file format/ { print $NF }')

# "ordinal name rva" for each exported name.
exports=$(awk '
    /^Export Address Table -- Ordinal Base/ { base = $NF; section = "addresses"; next }
    /^\[Ordinal\/Name Pointer\] Table/ { section = "names"; next }
    /^$/ { section = "" }
    section == "addresses" && /Export RVA/ {
        split($0, parts, /\+base\[ */); split(parts[2], ord, /\]/); rva[ord[1] + 0] = $(NF - 2)
    }
    section == "names" && /^\t\[/ {
        gsub(/[\[\]]/, " "); ordinal = $1 + base; names[ordinal] = $2
    }
    END { for (o in names) print o, names[o], rva[o] }' <<<"$headers" | sort -n)

expected="1 ContentGetDetectString 8
2 ContentGetSupportedField 16
3 ContentGetValue 24
4 ContentSetDefaultParams 4"

if [ "$(cut -d' ' -f1,2 <<<"$exports")" != "$(cut -d' ' -f1,2 <<<"$expected")" ]; then
    problem "exports (ordinal name) are"$'\n'"$(cut -d' ' -f1,2 <<<"$exports")"$'\n'"expected"$'\n'"$(cut -d' ' -f1,2 <<<"$expected")"
fi
address_count=$(awk '/Export Address Table[ \t]+[0-9a-f]+$/ { print $NF; exit }' <<<"$headers")
[ "$((16#${address_count:-0}))" = 4 ] || problem "the export address table has ${address_count:-no} entries, expected 4"

imports=$(awk '/DLL Name:/ { print $3 }' <<<"$headers" | sort | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] || problem "imports from: ${imports}expected KERNEL32.dll msvcrt.dll only"

# The symbol at an address and the operands of every return up to the next symbol.
# Prints "symbol ret-operand..." ("-" for a return without operand).
function_at() {
    local address
    address=$(printf '0x%x' $((16#$image_base + 16#$1)))
    "$objdump" -d --start-address="$address" "$dll" | awk '
        /^[0-9a-f]+ <.*>:$/ {
            if (symbol != "") exit
            symbol = $2; gsub(/[<>:]/, "", symbol); next
        }
        /\tret/ { n = split($0, fields, /\tret[ \t]*/); rets = rets " " (fields[n] == "" ? "-" : fields[n]) }
        END { print symbol rets }'
}

if [ "$format" = pei-i386 ]; then
    while read -r ordinal name bytes; do
        rva=$(awk -v n="$name" '$2 == n { print $3 }' <<<"$exports")
        [ -n "$rva" ] || continue
        read -r symbol rets <<<"$(function_at "$rva")"
        want_symbol="_${name}@${bytes}"
        [ "$symbol" = "$want_symbol" ] || problem "ordinal $ordinal leads to $symbol, expected $want_symbol"
        want_ret=$(printf '$0x%x' "$bytes")
        [ -n "$rets" ] || problem "$name: no return found"
        for r in $rets; do
            [ "$r" = "$want_ret" ] || problem "$name returns with 'ret $r', expected 'ret $want_ret'"
        done
    done <<<"$expected"
    want_entry="_DllMain@12 \$0xc"
else
    want_entry="DllMain"
fi
read -r entry_symbol entry_rets <<<"$(function_at "$entry_rva")"
[ "$entry_symbol" = "${want_entry%% *}" ] || problem "the entry point is $entry_symbol, expected ${want_entry%% *}"
if [ "$format" = pei-i386 ]; then
    for r in $entry_rets; do
        [ "$r" = "\$0xc" ] || problem "DllMain returns with 'ret $r', expected 'ret \$0xc'"
    done
fi

# The linker frames the constructor and destructor lists with one marker at each end.
symbols=$("$objdump" -t "$dll")
symbol_value() { awk -v n="$1" '$NF == n { print $(NF - 1); exit }' <<<"$symbols"; }
pointer_size=$([ "$format" = pei-i386 ] && echo 4 || echo 8)
ctors=$(symbol_value __CTOR_LIST__) dtors=$(symbol_value __DTOR_LIST__)
if [ -z "$ctors" ] || [ -z "$dtors" ]; then
    problem "no symbol table: cannot see the constructor list"
elif [ $((16#${dtors#0x} - 16#${ctors#0x})) != $((2 * pointer_size)) ]; then
    problem "the library has static constructors, which nothing runs without start-up code"
fi
if "$objdump" -h "$dll" | awk '{ print $2 }' | grep -qx '.tls'; then
    problem "the library has thread-local data, which nothing sets up without start-up code"
fi

[ $fail = 0 ] && echo "ok: $dll ($format): 4 exports with ordinals 1-4, imports ${imports}entry point ${entry_symbol} with nothing else to run at load"
exit $fail
