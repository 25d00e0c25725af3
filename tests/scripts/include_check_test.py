#!/usr/bin/env python3
"""The include check over a small made-up tree: a module `low`, its window
library in low/gui and a module `inner` nested in its folder, and a module
`high` linking `low` only."""
import os
import subprocess
import sys
import tempfile

script = sys.argv[1]

CASES = [
    # (file, its text, faults expected)
    ('high/uses_low.cpp', '#include "low/low.h"\n', []),
    ('high/own.cpp', '#include "high/high.h"\n#include <vector>\n#include "missing/none.h"\n', []),
    ('low/upward.cpp', '#include "high/high.h"\n', ['low/upward.cpp:1: includes "high/high.h" of velunor_high']),
    ('low/nested.cpp', '// a nested module is a library of its own\n#include "low/inner/inner.h"\n',
     ['low/nested.cpp:2: includes "low/inner/inner.h" of velunor_inner']),
    ('low/window.cpp', '  #  include "low/gui/window.h"\n', ['low/window.cpp:1: includes "low/gui/window.h" of velunor_low_gui']),
    ('low/gui/own.cpp', '#include "low/gui/window.h"\n#include "low/low.h"\n', []),
    ('low/inner/up.cpp', '#include "low/low.h"\n', []),
]

with tempfile.TemporaryDirectory() as root:
    src = os.path.join(root, 'src')
    for header in ['low/low.h', 'low/gui/window.h', 'low/inner/inner.h', 'high/high.h']:
        os.makedirs(os.path.dirname(os.path.join(src, header)), exist_ok=True)
        open(os.path.join(src, header), 'w').close()
    modules = [('velunor_low', 'low', ''), ('velunor_low_gui', 'low/gui', 'velunor_low Qt6::Widgets'),
               ('velunor_inner', 'low/inner', 'velunor_low'), ('velunor_high', 'high', 'velunor_low')]
    module_map = os.path.join(root, 'module-map.txt')
    with open(module_map, 'w') as f:
        for target, folder, links in modules:
            f.write(f'{target}\t{os.path.join(src, folder)}\t{links}\n')
    failed = 0
    for name, text, expected in CASES:
        path = os.path.join(src, name)
        with open(path, 'w') as f:
            f.write(text)
        run = subprocess.run([sys.executable, script, module_map, src, path], capture_output=True, text=True)
        lines = [l for l in run.stdout.splitlines() if not l.startswith('include-check:')]
        got = [l.split(', which')[0] for l in lines]
        if got != expected or run.returncode != (1 if expected else 0):
            print(f'{name}: expected {expected} (rc {1 if expected else 0}), got {got} (rc {run.returncode})')
            failed += 1
        os.remove(path)
    # The whole tree at once: the three faults together, and the exit code.
    for name, text, _ in CASES:
        with open(os.path.join(src, name), 'w') as f:
            f.write(text)
    run = subprocess.run([sys.executable, script, module_map, src], capture_output=True, text=True)
    if run.returncode != 1 or run.stdout.count('does not link') != 3:
        print(f'whole tree: rc {run.returncode}, output {run.stdout!r}')
        failed += 1
    sys.exit(1 if failed else 0)
