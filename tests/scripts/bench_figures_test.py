#!/usr/bin/env python3
"""scripts/bench-figures on made-up benchmark output: the rows it finds (one
ratio, min / median / max, "ratios a and b", a counter "ratio=" that is not
a row, pairs of Google Benchmark lines by name and by arguments, a counter
named as a row), the join of a run on every core with the same run on one
processor, the marks of compare (kept, MOVED on either column, new, gone) and
record keeping the rows of benchmarks the run did not hold, with their
one-core column.

usage: bench_figures_test.py PATH_OF_BENCH_FIGURES
"""
import os
import subprocess
import sys
import tempfile

tool = sys.argv[1]
failures = []


def run(*args):
    return subprocess.run([sys.executable, tool, *args], capture_output=True, text=True, check=True).stdout


def check(condition, what):
    if not condition:
        failures.append(what)


with tempfile.TemporaryDirectory() as folder:
    log = os.path.join(folder, "a.log")
    with open(log, "w", encoding="utf-8") as f:
        f.write("BM_Zlib/iterations:1 12673 ms ratio=0.291598\n"
                "QyCrypt  561.1 ms   nettle  859.7 ms   ratio 0.653 (goal at most 1.05)\n"
                "  ours 0.494 / 0.506 / 0.526 s   peer 0.672 s   ours/peer 0.75 / 0.62 / 0.74 (goal below 0.9)\n"
                "1024 MB: form 1.8 s, curl 2.0 s: ratios 0.91 and 0.92 (goal at most 1.1)\n")
    rows = [line.split("\t") for line in run("extract", "a", log).splitlines()]
    check([r[2] for r in rows] == ["0.653", "0.740", "0.910", "0.920"], "ratios found: %r" % rows)
    check(rows[0][1] == "QyCrypt # ms nettle # ms ratio", "row name: %r" % rows[0][1])
    check(rows[2][1].endswith("ratios #1") and rows[3][1].endswith("ratios #2"), "two ratios: %r" % rows)

    # Google Benchmark's lines, paired as PAIRS names them (the first line of a name counts).
    log = os.path.join(folder, "b.log")
    with open(log, "w", encoding="utf-8") as f:
        f.write("Sqlite/iterations:3/real_time   566 ms   395 ms   3 rows=100k\n"
                "Sqlite3Csv/iterations:3/real_time   2.4 s   0.2 ms   3 rows=100k\n"
                "Sqlite3Csv/iterations:3/real_time   9999 ms   0.2 ms   3 rows=100k\n")
    rows = [line.split("\t") for line in run("extract", "attrdb_odbc_link_load", log).splitlines()]
    check(rows == [["attrdb_odbc_link_load", "Sqlite/Sqlite3Csv", "0.236"]], "pair: %r" % rows)

    # Pairs named with their arguments, and a ratio given as a named counter.
    log = os.path.join(folder, "c.log")
    with open(log, "w", encoding="utf-8") as f:
        f.write("BM_TableTextSort/1/iterations:3/manual_time   200 ms   150 ms   3\n"
                "BM_TableTextSort/2/iterations:3/manual_time   300 ms   250 ms   3\n"
                "BM_SqliteSort/1/iterations:3/manual_time   1.0 s   0.9 s   3\n"
                "BM_SqliteSort/2/iterations:3/manual_time   600 ms   550 ms   3\n")
    rows = [line.split("\t") for line in run("extract", "attrdb_text_sort", log).splitlines()]
    check(rows == [["attrdb_text_sort", "BM_TableTextSort/1/BM_SqliteSort/1", "0.200"],
                   ["attrdb_text_sort", "BM_TableTextSort/2/BM_SqliteSort/2", "0.500"]], "argument pairs: %r" % rows)
    with open(log, "w", encoding="utf-8") as f:
        f.write("ImportContours/iterations:1/real_time   900 ms   800 ms   1 file_MB=200 peak_RSS_MB=1.2k\n"
                "SmallImportsInOneRun/iterations:1/real_time   4.5 s   4.4 s   1 first_ms=246 "
                "twentieth_ms=210 twentieth_over_first=853.659m\n")
    rows = [line.split("\t") for line in run("extract", "fgd_contour_import", log).splitlines()]
    check(rows == [["fgd_contour_import", "SmallImportsInOneRun twentieth_over_first", "0.854"]], "counter: %r" % rows)

    now = os.path.join(folder, "now.tsv")
    figures = os.path.join(folder, "figures.tsv")
    with open(now, "w", encoding="utf-8") as f:
        f.write("a\tkept\t1.000\na\tmoved\t1.300\na\tfresh\t0.500\n")
    with open(figures, "w", encoding="utf-8") as f:
        f.write("# comment\na\tkept\t1.050\na\tmoved\t1.000\na\tdropped\t0.800\nb\tother\t0.700\n")
    table = run("compare", figures, now)
    lines = {line.split()[1]: line for line in table.splitlines() if line.startswith("a ")}
    check(lines["kept"].split()[-2:] == ["1.050", "-"], "kept row: %r" % lines["kept"])
    check(lines["moved"].rstrip().endswith("MOVED"), "moved row: %r" % lines["moved"])
    check(lines["fresh"].rstrip().endswith("new"), "new row: %r" % lines["fresh"])
    check(lines["dropped"].rstrip().endswith("gone"), "gone row: %r" % lines["dropped"])
    check("1 moved" in table, "summary: %r" % table.splitlines()[-1])

    run("record", figures, now)
    with open(figures, encoding="utf-8") as f:
        kept = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]
    check(sorted(r[1] for r in kept) == ["fresh", "kept", "moved", "other"], "recorded rows: %r" % kept)
    check(["a", "moved", "1.300", "-"] in kept and ["b", "other", "0.700", "-"] in kept,
          "recorded values: %r" % kept)

    # The same rows on one processor, joined beside the run on every core; a
    # row that moved only on one core is marked too, and recorded with it.
    wall = os.path.join(folder, "wall.tsv")
    one = os.path.join(folder, "one.tsv")
    with open(wall, "w", encoding="utf-8") as f:
        f.write("a\tkept\t1.000\na\tmoved\t1.300\n")
    with open(one, "w", encoding="utf-8") as f:
        f.write("a\tkept\t1.900\na\tsingle\t0.400\n")
    joined = run("join", wall, one)
    check(joined.splitlines() == ["a\tkept\t1.000\t1.900", "a\tmoved\t1.300\t-", "a\tsingle\t-\t0.400"],
          "joined: %r" % joined)
    with open(now, "w", encoding="utf-8") as f:
        f.write(joined)
    with open(figures, "w", encoding="utf-8") as f:
        f.write("a\tkept\t1.000\t1.000\na\tmoved\t1.300\t-\n")
    table = run("compare", figures, now)
    lines = {line.split()[1]: line for line in table.splitlines() if line.startswith("a ")}
    check(lines["kept"].split()[2:] == ["1.000", "1.900", "1.000", "1.000", "MOVED"], "one core moved: %r" % lines["kept"])
    check(lines["moved"].split()[2:] == ["1.300", "-", "1.300", "-"], "no one-core figure: %r" % lines["moved"])
    run("record", figures, now)
    with open(figures, encoding="utf-8") as f:
        kept = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]
    check(["a", "kept", "1.000", "1.900"] in kept and ["a", "single", "-", "0.400"] in kept,
          "recorded one-core values: %r" % kept)

for failure in failures:
    print("FAIL:", failure)
print("%d checks failed" % len(failures))
sys.exit(1 if failures else 0)
