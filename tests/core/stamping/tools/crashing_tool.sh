#!/bin/sh
# Stands in for the PDF tool where a test needs one that dies like a tool killed mid-write: it
# answers the version check, then, for the first call it gets (as arguments, or as a job line of
# the batch mode), leaves a hidden temporary file beside its output (as the real tool names it)
# and kills itself.
[ "$1" = "-version" ] && exit 0
output=
if [ "$1" = "-batch" ]; then
    IFS= read -r job || exit 0
    output=$(printf '%s\n' "$job" | sed -n 's/.*"-o","\([^"]*\)".*/\1/p')
else
    while [ $# -gt 0 ]; do
        [ "$1" = "-o" ] && output=$2
        shift
    done
fi
folder=$(dirname "$output")
name=$(basename "$output")
echo partial >"$folder/.$name.cpdf-Ab12Cd"
kill -9 $$
