#!/bin/sh
# Stands in for the PDF tool where a test needs one that dies like a tool killed mid-write: it
# answers the version check, then leaves a hidden temporary file beside its output (as the real
# tool names it) and kills itself.
[ "$1" = "-version" ] && exit 0
output=
while [ $# -gt 0 ]; do
    [ "$1" = "-o" ] && output=$2
    shift
done
folder=$(dirname "$output")
name=$(basename "$output")
echo partial >"$folder/.$name.cpdf-Ab12Cd"
kill -9 $$
