#!/usr/bin/env python3
"""Checks that the dependencies between our folders run one way.

Reads the CMake file API's code model of a configured build folder (the query is made by
scripts/test) and fails when:
  - two of our targets depend on each other (a cycle);
  - a target or a source of a folder depends on, or includes a header of, another folder on its
    own level or above it: base/ on nothing of ours, updater/ on base/ and download/ only.
A source's includes are followed through our headers, each resolved as the compiler does (the
including file's folder first, then the target's include folders), so a header that no library
builds is judged by where it lies.

Usage: tools/check_layers.py BUILD_FOLDER
"""

import glob
import json
import os
import re
import sys

# Folder levels, lowest first: a folder may depend on folders of lower levels only. A path belongs
# to the longest folder that starts it (shell/windowbase/ is not shell/).
LEVELS = {
    "base": 0,
    "diagnostics": 1,
    "download": 1,
    "uikit": 1,
    "shell/windowbase": 2,
    "account": 3,
    "events": 4,
    "gamelink": 4,
    "ping": 4,
    "screenshots": 4,
    "stats": 4,
    "shell": 5,
    "updater": 5,
}
# Folders that may use only some of the folders below them.
ONLY = {
    "base": (),
    "updater": ("base", "download"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def folder_of(path):
    """Our folder that holds `path` (relative to the source tree, with "/"), or None."""
    best = None
    for folder in LEVELS:
        if (path == folder or path.startswith(folder + "/")) and (
                best is None or len(folder) > len(best)):
            best = folder
    return best


def refusal(folder, used):
    """Why `folder` may not use `used`, or None when it may."""
    if folder == used:
        return None
    if folder in ONLY:
        if not ONLY[folder]:
            return f"{folder}/ uses nothing of ours"
        if used not in ONLY[folder]:
            return f"{folder}/ may use only " + " and ".join(f"{f}/" for f in ONLY[folder])
        return None
    if LEVELS[used] >= LEVELS[folder]:
        return f"{used}/ is not below {folder}/"
    return None


def load_targets(build):
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    index_files = sorted(glob.glob(os.path.join(reply, "codemodel-v2-*.json")))
    if not index_files:
        sys.exit(f"check_layers: no code model in {reply}; configure with the file API query first")
    with open(index_files[-1], encoding="utf-8") as f:
        model = json.load(f)
    source_tree = model["paths"]["source"]
    targets = {}
    for entry in model["configurations"][0]["targets"]:
        with open(os.path.join(reply, entry["jsonFile"]), encoding="utf-8") as f:
            target = json.load(f)
        includes = []
        for group in target.get("compileGroups", []):
            for include in group.get("includes", []):
                if include["path"] not in includes:
                    includes.append(include["path"])
        targets[entry["id"]] = {
            "name": entry["name"],
            "folder": folder_of(target["paths"]["source"].replace("\\", "/")),
            "deps": [d["id"] for d in target.get("dependencies", [])],
            "sources": [os.path.join(source_tree, s["path"]) for s in target.get("sources", [])],
            "includes": includes,
        }
    return source_tree, targets


class IncludeReader:
    """The quoted includes of our files, resolved against a list of include folders."""

    def __init__(self, source_tree):
        self.source_tree = os.path.realpath(source_tree)
        self.names = {}
        self.resolved = {}
        self.relatives = {}

    def relative(self, path):
        """`path` relative to the source tree with "/", or None when it lies outside."""
        if path not in self.relatives:
            rel = os.path.relpath(os.path.realpath(path), self.source_tree).replace("\\", "/")
            self.relatives[path] = None if rel == ".." or rel.startswith("../") else rel
        return self.relatives[path]

    def included_names(self, path):
        if path not in self.names:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    self.names[path] = INCLUDE.findall(f.read())
            except OSError:
                self.names[path] = []
        return self.names[path]

    def includes(self, path, include_dirs):
        """(name, resolved path) for each quoted include of `path` that resolves to a file."""
        key = (path, tuple(include_dirs))
        if key not in self.resolved:
            found = []
            for name in self.included_names(path):
                for folder in [os.path.dirname(path)] + include_dirs:
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if os.path.isfile(candidate):
                        found.append((name, candidate))
                        break
            self.resolved[key] = found
        return self.resolved[key]


def include_problems(source_tree, targets):
    reader = IncludeReader(source_tree)
    problems = []
    for target in targets.values():
        pending = [s for s in target["sources"] if folder_of(reader.relative(s) or "") is not None]
        seen = set(pending)
        while pending:
            path = pending.pop()
            rel = reader.relative(path)
            folder = folder_of(rel)
            for name, header in reader.includes(path, target["includes"]):
                header_rel = reader.relative(header)
                used = folder_of(header_rel) if header_rel else None
                if used is None:
                    continue  # third-party, generated, tests
                why = refusal(folder, used)
                if why:
                    problems.append(f'{rel} includes "{name}" ({header_rel}): {why}')
                if header not in seen:
                    seen.add(header)
                    pending.append(header)
    return problems


def link_problems(targets):
    ours = {i: t for i, t in targets.items() if t["folder"] is not None}
    problems = []
    for tid, target in ours.items():
        for did in target["deps"]:
            dep = ours.get(did)
            if dep is None:
                continue  # third-party, tools, skin packing
            if tid in dep["deps"]:
                problems.append(f"cycle: {target['name']} and {dep['name']} depend on each other")
            why = refusal(target["folder"], dep["folder"])
            if why:
                problems.append(f"{target['name']} depends on {dep['name']}: {why}")
    return problems


def check(source_tree, targets):
    return sorted(set(link_problems(targets) + include_problems(source_tree, targets)))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    problems = check(*load_targets(sys.argv[1]))
    for problem in problems:
        print(f"check_layers: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
