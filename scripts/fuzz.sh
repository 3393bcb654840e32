#!/usr/bin/env bash
# Fuzzes every parser of course files for a bounded time each, with clang's
# libFuzzer and the address and undefined-behaviour sanitizers. Not part of
# the tests. Usage: scripts/fuzz.sh [seconds per target, default 120] [target...]
# Findings (crashes, leaks, timeouts) are left in build-fuzz/findings/<target>/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-120}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(fuzz_mht fuzz_treefile fuzz_answerkey fuzz_metafile fuzz_mdb)
fi

# clang and its libFuzzer runtime; the rest comes with the project's packages.
need=()
command -v clang++ > /dev/null || need+=(clang)
command -v python3 > /dev/null || need+=(python3)
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a > /dev/null 2>&1 || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

build="$root/build-fuzz"
sanitizers="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="$sanitizers -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" \
    -DKORVENT_FUZZ=ON -DBUILD_TESTING=OFF -DKORVENT_BENCH=OFF -DKORVENT_WERROR=OFF > /dev/null
cmake --build "$build" -j2 --target "${targets[@]}"

# Seeds: the shared fixtures and the demonstration course, by kind.
fixtures="$root/../shared/fixtures"
demo="$build/demo-course"
if [ ! -d "$demo" ]; then
    KORVENT_DEMO_PASSWORD=demo BUILD_DIR="$root/build" "$root/scripts/make-demo-course.sh" "$demo" > /dev/null
fi
# The course has no drawings: two small metafiles, one of each kind.
python3 - "$build/metafile-seeds" << 'PY'
import os, struct, sys
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
eof = struct.pack('<IH', 3, 0)
rect = struct.pack('<IHhhhh', 7, 0x041B, 90, 190, 10, 10)
body = rect + eof
wmf = struct.pack('<HHHIHIH', 1, 9, 0x300, (18 + len(body)) // 2, 0, 7, 0) + body
open(os.path.join(out, 'seed.wmf'), 'wb').write(wmf)
emf_eof = struct.pack('<IIIII', 14, 20, 0, 16, 20)
header = struct.pack('<II4i4iIIIIHHIIIiiii', 1, 88, 0, 0, 99, 99, 0, 0, 2645, 2645, 0x464D4520, 0x10000,
                     88 + len(emf_eof), 2, 1, 0, 0, 0, 0, 1920, 1080, 508, 285)
open(os.path.join(out, 'seed.emf'), 'wb').write(header + emf_eof)
PY
seed() {
    local target=$1 dir=$2
    shift 2
    mkdir -p "$dir"
    for pattern in "$@"; do
        find "$fixtures" "$demo" "$build/metafile-seeds" -type f -iname "$pattern" -size -2M -exec cp -t "$dir" {} + 2> /dev/null || true
    done
}

for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$corpus" "$findings"
    case $target in
    fuzz_mht) seed "$target" "$corpus" '*.mht' '*.mhtml' ;;
    fuzz_treefile) seed "$target" "$corpus" 'log.log' '*.log' ;;
    fuzz_answerkey) seed "$target" "$corpus" 'otwet.txt' ;;
    fuzz_metafile) seed "$target" "$corpus" '*.wmf' '*.emf' ;;
    fuzz_mdb) seed "$target" "$corpus" '*.mdb' ;;
    esac
    # libFuzzer wants at least one input.
    [ -n "$(ls -A "$corpus")" ] || printf 'x' > "$corpus/empty"
    echo "== $target: $(ls "$corpus" | wc -l) seeds, ${seconds}s"
    (cd "$findings" && "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=1048576 -print_final_stats=1 "$corpus" 2>&1 | tail -n 25) || echo "== $target: FINDING (see $findings)"
done
