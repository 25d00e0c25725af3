#!/usr/bin/env python3
"""Guards the settings file the program keeps beside itself in the build
folder: no test may write it (tests run on settings folders of their own).

  build_settings_guard.py record SETTINGS STAMP
      notes what SETTINGS holds (or that it does not exist) in STAMP;
  build_settings_guard.py check SETTINGS STAMP
      fails, naming the keys that changed, when SETTINGS no longer holds
      what STAMP noted.

The settings file is UTF-16 text in sections of KEY=VALUE lines."""
import hashlib
import json
import os
import sys

LIMIT = 1 << 20  # a settings file is small; more is not read


def snapshot(path):
    if not os.path.exists(path):
        return {"exists": False}
    with open(path, "rb") as f:
        data = f.read(LIMIT + 1)
    return {"exists": True, "sha1": hashlib.sha1(data).hexdigest(), "keys": keys(data)}


def keys(data):
    try:
        text = data.decode("utf-16")
    except UnicodeDecodeError:
        return {}
    found, section = {}, ""
    for line in text.splitlines():
        line = line.strip()
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        elif "=" in line:
            key, value = line.split("=", 1)
            found[section + "/" + key] = value
    return found


def main(argv):
    if len(argv) != 4 or argv[1] not in ("record", "check"):
        print(__doc__)
        return 2
    mode, settings, stamp = argv[1:]
    now = snapshot(settings)
    if mode == "record":
        os.makedirs(os.path.dirname(os.path.abspath(stamp)), exist_ok=True)
        with open(stamp, "w", encoding="utf-8") as f:
            json.dump(now, f)
        return 0
    with open(stamp, encoding="utf-8") as f:
        before = json.load(f)
    if before.get("exists") == now["exists"] and before.get("sha1") == now.get("sha1"):
        return 0
    if not before.get("exists"):
        print(f"a test wrote {settings}, which did not exist before the tests")
        return 1
    if not now["exists"]:
        print(f"a test removed {settings}")
        return 1
    old, new = before.get("keys", {}), now["keys"]
    changed = sorted(k for k in set(old) | set(new) if old.get(k) != new.get(k))
    print(f"a test wrote {settings}; changed keys:")
    for key in changed:
        print(f"  {key}: {old.get(key)!r} -> {new.get(key)!r}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
