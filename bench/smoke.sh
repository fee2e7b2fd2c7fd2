#!/usr/bin/env bash
# One short pass of every benchmark, of the terminal measurement and of the
# bytes-per-key floor, so they keep building and running. The bytes each key
# sends are judged against the floor's targets (judge_floor.py), so a frame
# writer that sends more fails here; no time is judged.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
HUEPAGER_BENCH_DIR=$dir HUEPAGER_BENCH_MB=4 build/bench/scan_bench --benchmark_min_time=0.01
HUEPAGER_BENCH_DIR=$dir HUEPAGER_BENCH_MB=4 build/bench/search_bench --benchmark_min_time=0.01
HUEPAGER_BENCH_DIR=$dir build/bench/draw_bench --benchmark_min_time=0.01
HUEPAGER_BENCH_DIR=$dir build/bench/canvas_bench --benchmark_min_time=0.01
HUEPAGER_BENCH_DIR=$dir build/bench/canvas_rss 2
build/bench/text_bench --benchmark_min_time=0.01
HUEPAGER_BENCH_DIR=$dir build/bench/pack_bench --benchmark_min_time=0.01
TMPDIR=$dir build/bench/pixel_bench --benchmark_min_time=0.01
python3 bench/art_keys.py --repeat 2 --big-rows 2000
python3 bench/measure.py --dir "$dir" --big-mb 8 --small-mb 4 --sizes 80x25 --repeat 3 --idle 1 --end-repeat 1 --bench-min-time 0.01
python3 bench/rss.py --dir "$dir" --big-mb 8 --sizes 80x25 --runs 1
HUEPAGER_BENCH_DIR=$dir python3 bench/text_view.py --targets --target-mb 4 --runs 1 --presses 2
python3 bench/floor.py --dir "$dir" --sizes 80x25 --repeat 2 | python3 bench/judge_floor.py
python3 bench/startup.py --dir "$dir" --repeat 1 --big-mb 8
python3 bench/play_floor.py --dir "$dir" --seconds 2 --judge
