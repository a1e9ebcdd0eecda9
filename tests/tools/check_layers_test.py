"""The layer check on small code models: what it must refuse and what it must let through."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools"))
import check_layers  # noqa: E402


def write_model(folder, targets):
    """targets: {name: (source folder, [dependency names])}"""
    reply = os.path.join(folder, ".cmake", "api", "v1", "reply")
    os.makedirs(reply)
    entries = []
    for name, (source, deps) in targets.items():
        json_file = f"target-{name}.json"
        with open(os.path.join(reply, json_file), "w", encoding="utf-8") as f:
            json.dump({"paths": {"source": source},
                       "dependencies": [{"id": d + "::@"} for d in deps]}, f)
        entries.append({"id": name + "::@", "name": name, "jsonFile": json_file})
    with open(os.path.join(reply, "codemodel-v2-1.json"), "w", encoding="utf-8") as f:
        json.dump({"configurations": [{"targets": entries}]}, f)


class CheckLayersTest(unittest.TestCase):
    def problems(self, targets):
        with tempfile.TemporaryDirectory() as folder:
            write_model(folder, targets)
            return check_layers.check(check_layers.load_targets(folder))

    def test_a_tree_that_runs_downwards_passes(self):
        self.assertEqual(self.problems({
            "orvane_base": ("base", []),
            "orvane_download": ("download", ["orvane_base"]),
            "orvane_account": ("account", ["orvane_base", "pugixml"]),
            "orvane_shellui": ("shell", ["orvane_base"]),
            "orvane_signin": ("account", ["orvane_shellui", "orvane_account"]),
            "Updater": ("updater", ["orvane_download", "orvane_base"]),
            "Orvane": ("shell", ["orvane_signin", "orvane_download"]),
            "pugixml": (".", []),
        }), [])

    def test_each_wrong_arrow_is_reported(self):
        cases = [
            ("cycle", {"orvane_log": ("diagnostics", ["orvane_base"]),
                       "orvane_base": ("base", ["orvane_log"])}),
            ("base reaching up", {"orvane_base": ("base", ["orvane_download"]),
                                  "orvane_download": ("download", [])}),
            ("sideways", {"orvane_events": ("events", ["orvane_ping"]),
                          "orvane_ping": ("ping", [])}),
            ("back up", {"orvane_download": ("download", ["orvane_account"]),
                         "orvane_account": ("account", [])}),
            ("updater on the companion", {"Updater": ("updater", ["orvane_log"]),
                                          "orvane_log": ("diagnostics", [])}),
            ("a lower folder on a window", {"orvane_stats": ("stats", ["orvane_shellui"]),
                                            "orvane_shellui": ("shell", [])}),
        ]
        for label, targets in cases:
            with self.subTest(label):
                self.assertNotEqual(self.problems(targets), [])


if __name__ == "__main__":
    unittest.main()
