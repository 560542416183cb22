#!/usr/bin/env python3
"""vist --json over pipes: every document against docs/vist-run.schema.json,
and the figures of the golden whole runs against their screens.

Usage: vist_json_test.py VIST_BINARY SOURCE_DIR
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

import jsonschema

BINARY = ""
SOURCE = pathlib.Path()

# The golden whole runs of the pipe tests: (keys, golden screen).
GOLDEN_RUNS = [
    ("0.3 0.2 0\n1 9\n", "contract9_system1.txt"),
    ("0.3,0.2,0.25\r\n2 10\r\n", "contract10_system2.txt"),
    ("0.3 0.2 0\n4 7777777\n3 7\n", "retry_system3.txt"),
]

# Where each figure's field starts on the screen (1-based column) past the
# pass's column base (6 for four players, 40 for three), and its width.
VALUE_FIELDS = {"p_check": (5, 7), "mo_n1": (20, 5)}
CONTRACT_FIELDS = {"k_whist": (-1, 7), "p_n2_prime": (9, 7), "mo_n": (20, 5)}
FIGURES = ["p_check", "mo_n1", "k_whist", "p_n2_prime", "mo_n"]


def run_vist(keys, cwd, *args, tables_variable=None):
    env = {k: v for k, v in os.environ.items() if k != "VIST_TABLES"}
    if tables_variable is not None:
        env["VIST_TABLES"] = tables_variable
    return subprocess.run([BINARY, *args], input=keys.encode(), cwd=cwd, env=env,
                          capture_output=True, timeout=60, check=False)


class JsonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SOURCE / "docs" / "vist-run.schema.json", encoding="utf-8") as f:
            cls.schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(cls.schema)
        cls.validator = jsonschema.Draft202012Validator(cls.schema)
        cls.tables = SOURCE / "tests" / "golden" / "tables"

    def document(self, keys, cwd, *args, tables_variable=None):
        """The JSON of a run, checked against the schema; the process must end with 0."""
        result = run_vist(keys, cwd, "--json", *args, tables_variable=tables_variable)
        self.assertEqual(result.returncode, 0, result.stderr)
        text = result.stdout.decode("utf-8")
        document = json.loads(text)
        errors = sorted(self.validator.iter_errors(document), key=str)
        self.assertEqual(errors, [], text)
        return document

    def test_golden_runs_show_what_their_screens_show(self):
        for keys, golden in GOLDEN_RUNS:
            with self.subTest(golden=golden):
                document = self.document(keys, self.tables)
                screen = (SOURCE / "tests" / "golden" / golden).read_text(encoding="utf-8")
                lines = [line.ljust(80) for line in screen.split("\n")[:25]]
                cell = lambda row, col, width: lines[row - 1][col - 1:col - 1 + width]
                self.assertEqual(document["end"], {"how": "normal"})
                contract_row = document["contract_row"]
                for pass_, base in zip(document["passes"], (6, 40)):
                    self.assertEqual([r["contract"] for r in pass_["rows"]], [7, 8, 9, 10])
                    for row in pass_["rows"]:
                        index = row["contract"] - 6
                        for variant, value_row, contract_line in (
                                ("responsible", index + 7, 22), ("half_responsible", index + 14, 23)):
                            figures = row[variant]
                            for name, (offset, width) in VALUE_FIELDS.items():
                                self.assertEqual(figures[name]["shown"],
                                                 cell(value_row, base + offset, width),
                                                 f"{golden} {pass_['players']} {row['contract']} {name}")
                            if index != contract_row:
                                continue
                            for name, (offset, width) in CONTRACT_FIELDS.items():
                                self.assertEqual(figures[name]["shown"],
                                                 cell(contract_line, base + offset, width),
                                                 f"{golden} {pass_['players']} {name}")
                        # The value and its text belong together: the text is the
                        # value rounded to the field's places.
                        for variant in ("responsible", "half_responsible"):
                            for name in FIGURES:
                                figure = row[variant][name]
                                places = len(figure["shown"].split(".")[1])
                                self.assertLessEqual(abs(float(figure["shown"]) - figure["value"]),
                                                     0.5 * 10 ** -places + 1e-7, f"{golden} {name}")

    def test_the_answers_and_the_system(self):
        document = self.document("0.3 0.2 0\n4 7777777\n3 7\n", self.tables)
        self.assertEqual(document["answers"],
                         {"p_n": 0.3, "p_n2": 0.2, "kkk": 0, "system": 3, "contract": 7})
        self.assertEqual(document["kkk_used"], 0.1885)
        self.assertEqual(document["system"], {
            "number": 3, "name": "Сочи с НДГ",
            "tables": {"four_players": "3SN4.DAT", "three_players": "3SN3.DAT"}})
        self.assertEqual(document["contract_row"], 1)

    def test_runs_that_end_early(self):
        with tempfile.TemporaryDirectory() as folder:
            short = pathlib.Path(folder) / "short"
            short.mkdir()
            for name in ("3S4.DAT", "3S3.DAT"):
                shutil.copy(self.tables / name, short / name)
            # 43 numbers: the fourth row of the four-player pass is never done.
            numbers = (short / "3S4.DAT").read_text().replace(",", " ").split()
            (short / "3S4.DAT").write_text(" ".join(numbers[:43]))
            missing = str(pathlib.Path(folder) / "no-such-folder")
            cases = [
                ("43 numbers", "0.3 0.2 0\n1 9\n", [str(short)],
                 {"how": "error", "error": {"number": 62, "meaning": "input past end of file",
                                            "place": 130, "file": "3S4.DAT",
                                            "path": str(short / "3S4.DAT")}}, 3),
                ("missing folder", "0.3 0.2 0\n1 9\n", ["--tables", missing],
                 {"how": "error", "error": {"number": 76, "meaning": "path not found", "place": 90,
                                            "file": "3S4.DAT", "path": missing + "/3S4.DAT"}}, 0),
                ("zero divisor", "0 0.5 0.5\n1 7\n", [],
                 {"how": "error", "error": {"number": 11, "meaning": "division by zero",
                                            "place": 120}}, 0),
                ("Ctrl+C", "0.3 0.2 0\n\x03", [], {"how": "break"}, 0),
                ("keys run out", "0.3 0.2 0\n", [], {"how": "input-ended"}, 0),
                ("nothing typed", "", [], {"how": "input-ended"}, 0),
            ]
            for what, keys, args, end, four_player_rows in cases:
                with self.subTest(what=what):
                    if args and not args[0].startswith("--"):
                        args = ["--tables", *args]
                    document = self.document(keys, self.tables, *args)
                    self.assertEqual(document["end"], end)
                    self.assertEqual(len(document["passes"][0]["rows"]), four_player_rows)
                    self.assertEqual(document["passes"][1]["rows"], [])

    def test_tables_in_another_letter_case_from_the_environment(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ("3R4.DAT", "3R3.DAT"):
                shutil.copy(self.tables / name, pathlib.Path(folder) / name.lower())
            found = self.document("0.3,0.2,0.25\r\n2 10\r\n", SOURCE, tables_variable=folder)
        exact = self.document("0.3,0.2,0.25\r\n2 10\r\n", self.tables)
        self.assertEqual(found, exact)


if __name__ == "__main__":
    BINARY = sys.argv[1]
    SOURCE = pathlib.Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
