#!/usr/bin/env python3
"""The build settings guard over made-up settings files: what it lets pass
and what it reports, the changed keys named."""
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]

BEFORE = "\r\n[App]\r\nInitInstance=12\r\n[SystemEnvMgr]\r\nDlgPosMode=1\r\n"
CASES = [
    # (settings before the tests or None, after or None, passes, texts the report holds)
    (None, None, True, []),
    (BEFORE, BEFORE, True, []),
    (None, BEFORE, False, ["did not exist before"]),
    (BEFORE, None, False, ["removed"]),
    (BEFORE, BEFORE.replace("=12", "=13"), False, ["App/InitInstance: '12' -> '13'"]),
    (BEFORE, BEFORE + "[QyHttpClient]\r\nCacheDir=/tmp/velunor-test-x\r\n", False,
     ["QyHttpClient/CacheDir: None -> '/tmp/velunor-test-x'"]),
]

failures = 0
with tempfile.TemporaryDirectory() as root:
    settings = os.path.join(root, "velunor.ini")
    stamp = os.path.join(root, "Testing", "stamp.json")
    for before, after, passes, texts in CASES:
        for text, step in ((before, "record"), (after, "check")):
            if text is None:
                if os.path.exists(settings):
                    os.remove(settings)
            else:
                with open(settings, "w", encoding="utf-16", newline="") as f:
                    f.write(text)
            run = subprocess.run([sys.executable, script, step, settings, stamp], capture_output=True, text=True)
            if step == "record" and run.returncode != 0:
                print(f"FAIL: recording {before!r} answered {run.returncode}: {run.stdout}")
                failures += 1
        if (run.returncode == 0) != passes:
            print(f"FAIL: {before!r} -> {after!r} answered {run.returncode}: {run.stdout}")
            failures += 1
        for expected in texts:
            if expected not in run.stdout:
                print(f"FAIL: {before!r} -> {after!r}: no {expected!r} in {run.stdout!r}")
                failures += 1

print(f"{len(CASES)} cases, {failures} wrong")
sys.exit(1 if failures else 0)
