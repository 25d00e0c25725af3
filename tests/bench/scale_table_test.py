#!/usr/bin/python3
"""The growth table of scripts/bench --scale read from made-up results: the
growth and "x work" columns, GROWS on our own rows past 1.3, "peer" on the
rows of the peers, the largest factor taken from our own rows only, the
work counter and the .times lines.

usage: scale_table_test.py PATH-OF-bench-scale-table
"""
import json
import os
import subprocess
import sys
import tempfile
import unittest

TABLE = sys.argv.pop(1) if len(sys.argv) > 1 else None


def write_json(folder, name, scale, rows):
    """rows: (benchmark name, cpu ms, real ms, work or None)."""
    benchmarks = []
    for i, (bench, cpu, real, work) in enumerate(rows):
        entry = {"name": bench, "family_index": i, "per_family_instance_index": 0, "run_type": "iteration",
                 "time_unit": "ms", "cpu_time": cpu, "real_time": real}
        if work is not None:
            entry["work"] = work
        benchmarks.append(entry)
    with open(os.path.join(folder, f"{name}@{scale}.json"), "w") as f:
        json.dump({"benchmarks": benchmarks}, f)


def run(folder, names, scales, cpu=False):
    env = dict(os.environ)
    env.pop("VELUNOR_BENCH_SCALE_TIME", None)
    if cpu:
        env["VELUNOR_BENCH_SCALE_TIME"] = "cpu"
    out = subprocess.run([sys.executable, TABLE, folder, *names, "--", *scales], env=env, check=True,
                         capture_output=True, text=True).stdout
    return {line.split()[1]: line for line in out.splitlines() if line.startswith(tuple(n.split("@")[0] for n in names))}, out


class ScaleTable(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        for name in os.listdir(self.folder):
            os.remove(os.path.join(self.folder, name))
        os.rmdir(self.folder)

    def test_own_rows_grow_and_peer_rows_are_marked_as_peers(self):
        # Ours: 10x then 20x over 10x work; the SQLite peer 10x then 30x; a
        # project row whose name holds "Proj" only as part of a word.
        for scale, ours, peer, project in (("0.1", 1.0, 2.0, 1.0), ("1", 10.0, 20.0, 10.0),
                                           ("10", 200.0, 600.0, 100.0)):
            write_json(self.folder, "demo", scale, [("BM_TableSort/0", ours, ours, None),
                                                    ("BM_SqliteSort/0", peer, peer, None),
                                                    ("BM_SaveProject", project, project, None)])
        rows, out = run(self.folder, ["demo"], ["0.1", "1", "10"])
        ours, peer, project = rows["BM_TableSort/0"].split(), rows["BM_SqliteSort/0"].split(), rows["BM_SaveProject"].split()
        self.assertEqual(ours[5:10], ["10.00", "1.00", "20.00", "2.00", "GROWS"])
        self.assertEqual(peer[5:10], ["10.00", "1.00", "30.00", "3.00", "peer"])
        self.assertNotIn("GROWS", rows["BM_SqliteSort/0"])
        self.assertEqual(len(project), 9)  # no mark: within 1.3
        self.assertIn("largest of our own rows here 2.00", out)

    def test_the_peers_are_found_by_their_names(self):
        labels = ["ProjPlaneToLonLat", "WholeBufferThroughIconv/932", "BM_GdalTranslate/0", "BM_GeosPointsOnly",
                  "BM_XmllintStream", "BM_CurlXargs/1", "BM_QgisRender", "BM_ZlibCompress2", "BM_NettleArcfour",
                  "BM_QPainterDirect", "exiftool", "openpyxl"]
        own = ["BM_OpenProject", "BM_PullRead", "BM_QyDeflateBuffer", "JpegReadGps", "OursPlaneToLonLat"]
        for scale, ms in (("1", 1.0), ("10", 50.0)):
            write_json(self.folder, "names", scale, [(label, ms, ms, None) for label in labels + own])
        rows, _ = run(self.folder, ["names"], ["1", "10"])
        for label in labels:
            self.assertTrue(rows[label].rstrip().endswith("peer"), rows[label])
        for label in own:
            self.assertTrue(rows[label].rstrip().endswith("GROWS"), rows[label])

    def test_the_work_counter_and_cpu_times_and_timings_of_their_own(self):
        # The work grows 100x while the time grows 50x: within the work. CPU
        # time is read unless the benchmark measures the wall clock.
        write_json(self.folder, "work", "1", [("BM_PullRead", 1.0, 9.0, 1000.0),
                                              ("BM_XmllintStream/real_time", 1.0, 4.0, 1000.0)])
        write_json(self.folder, "work", "10", [("BM_PullRead", 50.0, 900.0, 100000.0),
                                               ("BM_XmllintStream/real_time", 1.0, 400.0, 100000.0)])
        with open(os.path.join(self.folder, "work@1.times"), "w") as f:
            f.write("openpyxl\t0.002\t1\n")
        with open(os.path.join(self.folder, "work@10.times"), "w") as f:
            f.write("openpyxl\t0.040\t10\n")
        rows, out = run(self.folder, ["work"], ["1", "10"], cpu=True)
        self.assertEqual(rows["BM_PullRead"].split()[1:6], ["BM_PullRead", "1.000", "50.000", "50.00", "0.50"])
        self.assertEqual(rows["BM_XmllintStream"].split()[2:6], ["4.000", "400.000", "100.00", "1.00"])
        self.assertEqual(rows["openpyxl"].split()[2:7], ["2.000", "40.000", "20.00", "2.00", "peer"])
        self.assertIn("largest of our own rows here 0.50", out)

    def test_own_scales_are_named_and_a_missing_run_leaves_dashes(self):
        write_json(self.folder, "own", "0.001", [("BM_PullRead", 1.0, 1.0, None)])
        write_json(self.folder, "own", "0.1", [("BM_PullRead", 100.0, 100.0, None)])
        rows, out = run(self.folder, ["own@0.001,0.01,0.1"], ["0.01", "0.1", "1"])
        self.assertIn("own at scales 0.001 0.01 0.1:", out)
        self.assertEqual(rows["BM_PullRead"].split()[2:8], ["1.000", "-", "100.000", "-", "-", "-"])


if __name__ == "__main__":
    unittest.main()
