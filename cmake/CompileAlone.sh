#!/usr/bin/env bash
# The compiler launcher of the files checked alone (cmake/Unity.cmake): the compiler reads the
# file, with every #include it names and nothing else, and reports its errors; no code is made.
# The empty object left behind tells the build the file was checked.
#
# CompileAlone.sh --first HXX COMPILER ARGS...: the file includes first, before anything else, the
# header that HXX includes. Every check of the group reads HXX.gch, that header precompiled with
# the group's flags, in place of that first #include (which then finds the header already read);
# the headers it holds go into each check's dependencies. A check that finds no HXX.gch (a later
# build that checks a changed file again) precompiles it first.
#
# CompileAlone.sh --precompile HXX COMPILER ARGS...: precompiles HXX into HXX.gch with the flags of
# the command (whose own source is a file that only includes the same header), its dependencies
# in the command's dependency file: the first step of a group, so that no check waits for it.
set -u
mode=
first=
if [ "${1:-}" = "--first" ] || [ "${1:-}" = "--precompile" ]; then
    mode=$1
    first=$2
    shift 2
fi
out=
previous=
for arg in "$@"; do
    [ "$previous" = "-o" ] && out=$arg
    previous=$arg
done

# precompile KEEP_DEPS: HXX.gch from the command less its source and object (and, unless KEEP_DEPS,
# its dependency file), one compile at a time.
precompile() {
    local header=() skip=0 arg
    for arg in "${command[@]}"; do
        if [ $skip = 1 ]; then skip=0; continue; fi
        case "$arg" in
            -c | -o) skip=1 ;;
            -MT | -MF | -MQ) [ "$1" = 1 ] && header+=("$arg") || skip=1 ;;
            -MD | -MMD) [ "$1" = 1 ] && header+=("$arg") ;;
            *) header+=("$arg") ;;
        esac
    done
    (
        flock 9
        if [ "$1" = 1 ] || [ ! -f "$first.gch" ]; then
            "${header[@]}" -x c++-header "$first" -o "$first.gch.part" && mv "$first.gch.part" "$first.gch"
        fi
    ) 9> "$first.lock"
}

command=("$@")
case "$mode" in
    --precompile)
        precompile 1 || exit $? ;;
    --first)
        precompile 0 || exit $?
        "$@" -fsyntax-only -fpch-deps -Winvalid-pch -include "$first" || exit $? ;;
    *)
        "$@" -fsyntax-only || exit $? ;;
esac
[ -z "$out" ] || : > "$out"
