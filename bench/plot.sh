#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the swap benchmark and draws its time per exchange against the length,
# log-log, for the member swap and for the copy exchange, with the standard
# library's short-string capacity marked. The title names the library, the
# compiler and the machine the run came from.
#
# usage: bench/plot.sh [--write DOC] BENCHMARK OUTPUT.svg [BENCHMARK-OPTION...]
#   BENCHMARK  a built swap-benchmark, e.g. build/default/bench/swap-benchmark
#   options such as --benchmark_min_time=0.01 are handed to the benchmark,
#   whose own table is printed as it runs. Then it prints the run's table
#   for docs/benchmarks.md, with its date and machine; --write DOC puts it
#   in DOC, in place of the lines between its two "swap table" comments.
# exit status: 0 drawn, 1 the benchmark's output lacks what it draws, or
#   gnuplot drew no SVG, 2 misuse.
set -euo pipefail
usage="usage: bench/plot.sh [--write DOC] BENCHMARK OUTPUT.svg [BENCHMARK-OPTION...]"
doc=""
if [ "${1:-}" = --write ]; then
    doc=${2:?$usage}
    grep -qx '<!-- swap table -->' "$doc" || { echo "$doc has no line '<!-- swap table -->'" >&2; exit 2; }
    shift 2
fi
if [ $# -lt 2 ]; then
    echo "$usage" >&2
    exit 2
fi
benchmark=$1 output=$2
shift 2
[ -x "$benchmark" ] || { echo "no benchmark at $benchmark: build the swap-benchmark target first" >&2; exit 2; }
command -v gnuplot >/dev/null || { echo "gnuplot is not installed (Debian package gnuplot-nox)" >&2; exit 2; }
command -v jq >/dev/null || { echo "jq is not installed (Debian package jq)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The console's table goes on to stdout, from the same run as the figure.
"$benchmark" --benchmark_out="$work/run.json" --benchmark_out_format=json "$@"

# Each run becomes a line "length ns" in NAME.dat; the context's keys
# become lines "key=value" in context. jq reads the JSON as JSON.
jq -r '(.context // {}) | to_entries[]
    | select(.key | IN("host_name", "num_cpus", "mhz_per_cpu", "compiler", "standard_library",
                       "short_string_capacity", "library_build_type"))
    | "\(.key)=\(.value)"' "$work/run.json" >"$work/context"
while read -r name length ns; do
    echo "$length $ns" >>"$work/$name.dat"
done < <(jq -r '.benchmarks[] | select(.run_type == "iteration")
    | (.name | split("/")) as $part
    | "\($part[0]) \($part[1]) \(.real_time * ({"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[.time_unit]))"' \
    "$work/run.json")
for file in context BM_MemberSwap.dat BM_CopyExchange.dat; do
    [ -s "$work/$file" ] || { echo "the benchmark's output holds no $file" >&2; exit 1; }
done

declare -A context
while IFS='=' read -r key value; do context[$key]=$value; done <"$work/context"
capacity=${context[short_string_capacity]:-}
[[ $capacity =~ ^[0-9]+$ ]] || { echo "the benchmark reports no short-string capacity" >&2; exit 1; }
machine="${context[num_cpus]:-?} CPUs at ${context[mhz_per_cpu]:-?} MHz (host ${context[host_name]:-?})"
library="${context[standard_library]:-?}, compiler ${context[compiler]:-?}, libbenchmark built as ${context[library_build_type]:-?}"

gnuplot <<GNUPLOT
set terminal svg size 800,520 dynamic noenhanced font "sans,12" background "white"
set output "$output"
set title "Exchanging two std::string of equal length\n$library; $machine"
set logscale xy
set xlabel "length of each string (characters)"
set ylabel "time per exchange"
set xrange [0.8:2.2e7]
set xtics ("1" 1, "16" 16, "256" 256, "4 Ki" 4096, "64 Ki" 65536, "1 Mi" 1048576, "16 Mi" 16777216)
set ytics ("1 ns" 1, "10 ns" 10, "100 ns" 100, "1 µs" 1e3, "10 µs" 1e4, "100 µs" 1e5, "1 ms" 1e6, "10 ms" 1e7, "100 ms" 1e8, "1 s" 1e9)
set grid xtics ytics
set key top left
set arrow from $capacity, graph 0 to $capacity, graph 1 nohead dashtype 2 linecolor "gray40"
set label "short-string capacity: $capacity" at $capacity, graph 0.5 offset 0.5, 0 textcolor "gray40"
plot "$work/BM_CopyExchange.dat" with linespoints pointtype 7 pointsize 0.6 title "copy exchange through a temporary", \
     "$work/BM_MemberSwap.dat" with linespoints pointtype 5 pointsize 0.6 title "member swap: first.swap(second)"
GNUPLOT
grep -q '<svg' "$output" 2>/dev/null || { echo "gnuplot drew no SVG in $output" >&2; exit 1; }
echo "wrote $output"

# The doc's table: a few lengths on either side of the short-string
# capacity, and the fitted complexity.
table=$work/table
{
    echo "That run, on $(date -u +%Y-%m-%d), on $machine; $library; time per exchange:"
    echo
    # shellcheck disable=SC2016 # Markdown's backquotes
    echo '| length | `BM_MemberSwap` | `BM_CopyExchange` |'
    echo '|---:|---:|---:|'
    for length in 1 15 16 64 4096 262144 16777216; do
        awk -v length_="$length" '$1 == length_ { print $2 }' "$work/BM_MemberSwap.dat" "$work/BM_CopyExchange.dat" |
            awk -v length_="$length" '
                function shown(ns) {
                    if (ns < 1e3) return sprintf("%.3g ns", ns)
                    if (ns < 1e6) return sprintf("%.3g µs", ns / 1e3)
                    return sprintf("%.3g ms", ns / 1e6)
                }
                function named(n) { return n >= 1048576 ? n / 1048576 " Mi" : n >= 1024 ? n / 1024 " Ki" : n }
                { time[NR] = shown($1) }
                END { printf "| %s | %s | %s |\n", named(length_), time[1], time[2] }'
    done
    jq -r '.benchmarks[] | select(.aggregate_name == "BigO") | "\(.real_coefficient | . * 100 | round / 100) \(.big_o)"' \
        "$work/run.json" | awk '{ fit[NR] = $1 " " ($2 == "o1" ? "(1)" : $2 == "oN" ? "N" : $2) }
        END { printf "| fitted | %s | %s |\n", fit[1], fit[2] }'
} >"$table"
cat "$table"
if [ -n "$doc" ]; then
    awk -v table="$table" '
        $0 == "<!-- end of swap table -->" { skipping = 0 }
        !skipping { print }
        $0 == "<!-- swap table -->" { while ((getline line < table) > 0) print line; skipping = 1 }' "$doc" >"$doc.new"
    mv "$doc.new" "$doc"
    echo "wrote its table in $doc"
fi
