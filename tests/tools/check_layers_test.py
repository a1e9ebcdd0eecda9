"""The layer check on small code models and source trees: what it must refuse and what it must let
through."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import check_layers  # noqa: E402


def write_tree(root, files):
    """files: {path relative to the source tree: the #include names it holds}"""
    for path, includes in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n" + "".join(f'#include "{name}"\n' for name in includes)
                    + "#include <windows.h>\nint f();\n")


def write_model(build, source, targets):
    """targets: {name: (folder, [dependency names], [sources], [include folders])}, the paths
    relative to `source`; the last two may be left out."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    os.makedirs(reply)
    entries = []
    for name, (folder, deps, *rest) in targets.items():
        sources, includes = (rest + [[], []])[:2]
        json_file = f"target-{name}.json"
        with open(os.path.join(reply, json_file), "w", encoding="utf-8") as f:
            json.dump({
                "paths": {"source": folder},
                "dependencies": [{"id": d + "::@"} for d in deps],
                "sources": [{"path": s, "compileGroupIndex": 0} for s in sources],
                "compileGroups": [{"includes": [{"path": os.path.join(source, i)}
                                                for i in includes]}],
            }, f)
        entries.append({"id": name + "::@", "name": name, "jsonFile": json_file})
    with open(os.path.join(reply, "codemodel-v2-1.json"), "w", encoding="utf-8") as f:
        json.dump({"paths": {"source": source, "build": build},
                   "configurations": [{"targets": entries}]}, f)


# A sound tree: each folder uses only folders below it, by link and by include.
SOUND_FILES = {
    "base/LifeToken.h": [],
    "base/Handles.h": [],
    "uikit/WindowImplBase.h": ["Handles.h"],
    "uikit/WindowImplBase.cpp": ["WindowImplBase.h", "LifeToken.h", "core/Queue.h"],
    "uikit/core/Queue.h": ["LifeToken.h"],
    "shell/windowbase/CBaseWnd.h": ["WindowImplBase.h"],
    "shell/windowbase/ShowMessageBox.h": [],
    "shell/windowbase/ShowMessageBox.cpp": ["ShowMessageBox.h", "CBaseWnd.h"],
    "account/SignIn.cpp": ["LifeToken.h", "CBaseWnd.h"],
    "events/CGwXuanfuWnd.h": ["CBaseWnd.h", "LifeToken.h", "OverlayRules.h"],
    "events/OverlayRules.h": [],
    "events/CGwXuanfuWnd.cpp": ["CGwXuanfuWnd.h", "ShowMessageBox.h", "ThirdParty.h",
                                "NotThere.h"],
    "shell/MainWindowMessages.h": [],
    "shell/main.cpp": ["MainWindowMessages.h", "ShowMessageBox.h", "../events/CGwXuanfuWnd.h"],
    "updater/Updater.cpp": ["Handles.h"],
    "third/ThirdParty.h": [],
}
SOUND_TARGETS = {
    "orvane_base": ("base", [], ["base/LifeToken.h"], ["base"]),
    "uikit": ("uikit", ["orvane_base"], ["uikit/WindowImplBase.cpp"], ["uikit", "base"]),
    "orvane_windowbase": ("shell/windowbase", ["uikit"], ["shell/windowbase/ShowMessageBox.cpp"],
                          ["shell/windowbase", "uikit", "base"]),
    "orvane_signin": ("account", ["orvane_windowbase", "pugixml"], ["account/SignIn.cpp"],
                      ["shell/windowbase", "uikit", "base"]),
    "orvane_events_ui": ("events", ["orvane_windowbase", "orvane_base"],
                         ["events/CGwXuanfuWnd.cpp"],
                         ["events", "shell/windowbase", "uikit", "base", "third"]),
    "Orvane": ("shell", ["orvane_events_ui", "orvane_windowbase", "orvane_signin"],
               ["shell/main.cpp"], ["shell", "shell/windowbase", "uikit", "base"]),
    "Updater": ("updater", ["orvane_base"], ["updater/Updater.cpp"], ["base"]),
    "pugixml": (".", []),
}


class CheckLayersTest(unittest.TestCase):
    def problems(self, files, targets):
        with tempfile.TemporaryDirectory() as folder:
            source, build = os.path.join(folder, "src"), os.path.join(folder, "build")
            write_tree(source, files)
            write_model(build, source, targets)
            return check_layers.check(*check_layers.load_targets(build))

    def test_a_tree_that_runs_downwards_passes(self):
        self.assertEqual(self.problems(SOUND_FILES, SOUND_TARGETS), [])

    def test_each_wrong_link_is_reported(self):
        cases = [
            ("cycle", {"orvane_log": ("diagnostics", ["orvane_base"]),
                       "orvane_base": ("base", ["orvane_log"])}),
            ("cycle in one folder", {"orvane_a": ("events", ["orvane_b"]),
                                     "orvane_b": ("events", ["orvane_a"])}),
            ("base reaching up", {"orvane_base": ("base", ["orvane_download"]),
                                  "orvane_download": ("download", [])}),
            ("sideways", {"orvane_events": ("events", ["orvane_ping"]),
                          "orvane_ping": ("ping", [])}),
            ("back up", {"orvane_download": ("download", ["orvane_account"]),
                         "orvane_account": ("account", [])}),
            ("updater on the companion", {"Updater": ("updater", ["orvane_log"]),
                                          "orvane_log": ("diagnostics", [])}),
            ("a feature on the companion's windows",
             {"orvane_pingwnd": ("ping", ["orvane_shellui"]),
              "orvane_shellui": ("shell", ["orvane_windowbase"]),
              "orvane_windowbase": ("shell/windowbase", [])}),
            ("the window base on account", {"orvane_windowbase": ("shell/windowbase",
                                                                  ["orvane_account"]),
                                            "orvane_account": ("account", [])}),
        ]
        for label, targets in cases:
            with self.subTest(label):
                self.assertNotEqual(self.problems({}, targets), [])

    def test_each_wrong_include_is_reported_where_it_is_written(self):
        # Each case adds includes to the sound tree; the check must name the file that holds the
        # wrong one.
        cases = [
            ("a header-only file of the companion, through a folder the target adds",
             "events/CGwXuanfuWnd.cpp", "MainWindowMessages.h", ["shell"]),
            ("the same, reached through a header of the feature's own",
             "events/CGwXuanfuWnd.h", "MainWindowMessages.h", ["shell"]),
            ("a relative path up out of the window base", "shell/windowbase/CBaseWnd.h",
             "../MainWindowMessages.h", []),
            ("sideways between features", "events/CGwXuanfuWnd.cpp", "../ping/PingRules.h", []),
            ("base on the kit", "base/Handles.h", "../uikit/WindowImplBase.h", []),
            ("the kit on a feature, by a path from the header's own folder", "uikit/core/Queue.h",
             "../../events/OverlayRules.h", []),
            ("the updater on the window base", "updater/Updater.cpp",
             "../shell/windowbase/ShowMessageBox.h", []),
        ]
        for label, writer, name, extra_includes in cases:
            with self.subTest(label):
                files = dict(SOUND_FILES)
                files[writer] = files[writer] + [name]
                files["ping/PingRules.h"] = []
                targets = dict(SOUND_TARGETS)
                target = "orvane_events_ui" if writer.startswith("events/") else None
                if target:
                    folder, deps, sources, includes = targets[target]
                    targets[target] = (folder, deps, sources, includes + extra_includes)
                problems = self.problems(files, targets)
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(writer + " "), problems)


if __name__ == "__main__":
    unittest.main()
