#!/usr/bin/env python3
"""Checks that the dependencies between our libraries run one way.

Reads the CMake file API's code model of a configured build folder (the query is made by
scripts/test) and fails when:
  - two of our targets depend on each other (a cycle);
  - a target in base/ depends on anything of ours outside base/;
  - Updater depends on anything of ours outside base/, download/ and updater/;
  - a target of a subsystem folder depends on a folder on its own level or above it.

Usage: tools/check_layers.py BUILD_FOLDER
"""

import glob
import json
import os
import sys

# Folder levels, lowest first: a folder may depend on folders of lower levels only. The window
# base, the message boxes and the settings store in shell/ are open to the secondary windows of
# the folders below it (see WINDOW_BASE); the rest of shell/ is the companion itself.
LEVELS = {
    "base": 0,
    "diagnostics": 1,
    "download": 1,
    "uikit": 1,
    "account": 2,
    "events": 3,
    "gamelink": 3,
    "ping": 3,
    "screenshots": 3,
    "stats": 3,
    "shell": 4,
    "updater": 4,
}
# Targets of shell/ that the secondary windows in events/, account/, ping/ and screenshots/ build
# on: the window base with its message boxes, and the settings store.
WINDOW_BASE = {"orvane_shellui", "orvane_settings", "orvane_settings_core"}
WINDOW_FOLDERS = {"account", "events", "ping", "screenshots"}


def load_targets(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index_files = sorted(glob.glob(os.path.join(reply, "codemodel-v2-*.json")))
    if not index_files:
        sys.exit(f"check_layers: no code model in {reply}; configure with the file API query first")
    with open(index_files[-1], encoding="utf-8") as f:
        model = json.load(f)
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            target = json.load(f)
        folder = target["paths"]["source"].replace("\\", "/").split("/")[0]
        targets[entry["id"]] = {
            "name": entry["name"],
            "folder": folder,
            "deps": [d["id"] for d in target.get("dependencies", [])],
        }
    return targets


def check(targets):
    ours = {i: t for i, t in targets.items() if t["folder"] in LEVELS}
    problems = []
    for tid, target in ours.items():
        name, folder = target["name"], target["folder"]
        for did in target["deps"]:
            dep = ours.get(did)
            if dep is None:
                continue  # third-party, tools, skin packing
            if tid in dep["deps"]:
                problems.append(f"cycle: {name} and {dep['name']} depend on each other")
            if folder == dep["folder"]:
                continue
            if folder == "base":
                problems.append(f"{name} (base/) depends on {dep['name']} ({dep['folder']}/)")
            elif name == "Updater" and dep["folder"] not in ("base", "download", "updater"):
                problems.append(f"Updater depends on {dep['name']} ({dep['folder']}/)")
            elif folder in WINDOW_FOLDERS and dep["name"] in WINDOW_BASE:
                continue
            elif LEVELS[dep["folder"]] >= LEVELS[folder]:
                problems.append(
                    f"{name} ({folder}/) depends on {dep['name']} ({dep['folder']}/), "
                    "which is not below it")
    return sorted(set(problems))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(load_targets(sys.argv[1]))
    for problem in problems:
        print(f"check_layers: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
