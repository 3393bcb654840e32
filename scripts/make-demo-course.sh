#!/usr/bin/env bash
# Builds the demonstration course "Электрический ток" into a directory.
#
#   scripts/make-demo-course.sh [--fresh] OUTDIR
#
# BUILD_DIR              the CMake build directory (default: build in the source tree);
#                        it is configured when it has not been yet.
# KORVENT_DEMO_PASSWORD  the teacher's editing password. When it is not set the
#                        script asks for it on the terminal; without a terminal
#                        it uses "demo" and says so.
#
# A directory that already holds a course (db1.sqlite) is left as it is, so a
# teacher's changes and the journal survive; --fresh builds the course anew.
set -euo pipefail

usage() {
    echo "usage: $0 [--fresh] OUTDIR" >&2
    exit 2
}

fresh=0
out=""
for arg in "$@"; do
    case "$arg" in
        --fresh) fresh=1 ;;
        -h|--help) usage ;;
        -*) usage ;;
        *) [ -z "$out" ] || usage; out="$arg" ;;
    esac
done
[ -n "$out" ] || usage

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

if [ -f "$out/db1.sqlite" ] && [ "$fresh" -eq 0 ]; then
    echo "make-demo-course: $out already holds a course; left as it is (--fresh builds it anew)"
    exit 0
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" --target make_demo_course circuitcalc parallelcalc

if [ -n "${KORVENT_DEMO_PASSWORD+set}" ]; then
    password="$KORVENT_DEMO_PASSWORD"
elif [ -t 0 ]; then
    read -r -s -p "Пароль учителя для демонстрационного курса: " password
    echo
else
    password="demo"
    echo "make-demo-course: KORVENT_DEMO_PASSWORD is not set; the teacher's password is \"demo\"" \
         "(change it in Korvent: menu \"Пароль\", button \"Сменить пароль\")"
fi
if [ -z "$password" ]; then
    echo "make-demo-course: the password must not be empty" >&2
    exit 1
fi

force=()
[ "$fresh" -eq 0 ] || force=(--force)
# The password goes through a pipe (printf is built in), never on a command line.
printf '%s\n' "$password" | "$build/demo/make_demo_course" "$out" --password-file - \
    --circuitcalc "$build/calc/circuitcalc/circuitcalc" \
    --parallelcalc "$build/calc/parallelcalc/parallelcalc" "${force[@]}"
echo "make-demo-course: the course is in $out; start Korvent there"
