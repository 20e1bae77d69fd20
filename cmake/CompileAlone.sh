#!/bin/sh
# The compiler launcher of the files checked alone (cmake/Unity.cmake): the compiler reads the
# file, with every #include it names and nothing else, and reports its errors; no code is made.
# The empty object left behind tells the build the file was checked.
out=
previous=
for arg in "$@"; do
    [ "$previous" = "-o" ] && out=$arg
    previous=$arg
done
"$@" -fsyntax-only || exit $?
[ -z "$out" ] || : > "$out"
