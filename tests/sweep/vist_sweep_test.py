#!/usr/bin/env python3
"""vist sweep, the real binary: its points against single `vist --json`
runs typed the same lines, its formats read by Python's own csv, json and
XML readers (the JSON against docs/vist-sweep.schema.json), its bad options,
its files and its interruption.

Usage: vist_sweep_test.py VIST_BINARY SOURCE_DIR
"""
import csv
import io
import json
import os
import pathlib
import pty
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

import jsonschema

BINARY = ""
SOURCE = pathlib.Path()
TABLES = pathlib.Path()
SVG = "{http://www.w3.org/2000/svg}"
FIGURES = ["p_check", "mo_n1", "k_whist", "p_n2_prime", "mo_n"]


def environment():
    return {k: v for k, v in os.environ.items() if k != "VIST_TABLES"}


def sweep(*args, cwd=None, check_status=0):
    result = subprocess.run([BINARY, "sweep", *args], cwd=cwd or TABLES, env=environment(),
                            capture_output=True, timeout=120, check=False)
    if check_status is not None and result.returncode != check_status:
        raise AssertionError(f"vist sweep {' '.join(args)}: status {result.returncode}\n"
                             + result.stderr.decode(errors="replace"))
    return result


def as_texts(text):
    """A JSON document with its numbers kept as the texts written."""
    return json.loads(text, parse_float=str, parse_int=str)


_runs = {}


def vist_json(first, second):
    """The document of one dialogue typed those two lines, numbers as texts."""
    key = (first, second)
    if key not in _runs:
        result = subprocess.run([BINARY, "--json"], input=f"{first}\n{second}\n".encode(), cwd=TABLES,
                                env=environment(), capture_output=True, timeout=60, check=True)
        _runs[key] = as_texts(result.stdout)
    return _runs[key]


def options(args):
    """The sweep's options as a dictionary of option to value."""
    return {args[i]: args[i + 1] for i in range(0, len(args) - 1, 2)}


def csv_points(text, varied):
    """The csv's records grouped by point: the varied answers' texts and the
    sixteen lines of the point."""
    records = list(csv.DictReader(io.StringIO(text, newline="")))
    assert len(records) % 16 == 0, len(records)
    points = []
    for i in range(0, len(records), 16):
        lines = records[i:i + 16]
        texts = {name: lines[0][name] for name in varied}
        assert all({name: line[name] for name in varied} == texts for line in lines)
        points.append((texts, lines))
    return points


class SweepTest(unittest.TestCase):
    maxDiff = None

    def assert_point_is_the_run(self, typed, system, contract, lines):
        """Sixteen csv lines against the run of `vist --json` typed the same."""
        run = vist_json(f"{typed['p_n']} {typed['p_n2']} {typed['kkk']}", f"{system} {contract}")
        error = run["end"].get("error")
        expected_error = f"{error['number']} ({error['meaning']})" if error else ""
        at = 0
        for players, pass_ in zip((4, 3), run["passes"]):
            for whist in ("responsible", "half_responsible"):
                for contract_no in (7, 8, 9, 10):
                    line = lines[at]
                    at += 1
                    self.assertEqual((line["players"], line["whist"], line["contract"]),
                                     (str(players), whist, str(contract_no)))
                    self.assertEqual(line["error"], expected_error)
                    rows = [r for r in pass_["rows"] if r["contract"] == str(contract_no)]
                    if not rows:
                        self.assertEqual([line[f] for f in FIGURES], [""] * 5)
                        continue
                    # The same text: the shortest that reads back as the same single.
                    self.assertEqual([line[f] for f in FIGURES],
                                     [rows[0][whist][f]["value"] for f in FIGURES], (typed, whist, contract_no))

    def test_every_point_is_the_run_vist_json_gives(self):
        cases = [
            ["--system", "1", "--contract", "9", "--p-n", "0:0.6:0.05", "--p-n2", "0.2"],
            ["--system", "2", "--contract", "10", "--p-n", "0.3", "--p-n2", "0:0.5:0.125", "--kkk", "0.25"],
            ["--system", "3", "--contract", "7", "--p-n", "0.3", "--p-n2", "0.2", "--kkk", "-0.1:0.1:0.05"],
            ["--system", "1", "--contract", "8", "--p-n", "0.3", "--p-n2", "0.5", "--kkk", "0:1:0.25"],
            ["--system", "1", "--contract", "9", "--p-n", "0:1E38:2E37", "--p-n2", "0.2"],
            ["--system", "2", "--contract", "11", "--p-n", "0:0.5:0.25", "--p-n2", "0.1:0.3:0.1"],
        ]
        for args in cases:
            with self.subTest(args=" ".join(args)):
                given = options(args)
                varied = [n for n, o in (("p_n", "--p-n"), ("p_n2", "--p-n2"), ("kkk", "--kkk"))
                          if ":" in given.get(o, "")]
                text = sweep(*args).stdout.decode("utf-8")
                points = csv_points(text, varied)
                for texts, lines in points:
                    typed = {"p_n": given["--p-n"], "p_n2": given["--p-n2"], "kkk": given.get("--kkk", "0")}
                    typed.update(texts)
                    self.assert_point_is_the_run(typed, given["--system"], given["--contract"], lines)

                document = as_texts(sweep(*args, "--format", "json").stdout)
                self.assertEqual(len(document["points"]), len(points))
                for point in document["points"]:
                    run = vist_json("{p_n} {p_n2} {kkk}".format(**point["typed"]),
                                    f"{given['--system']} {given['--contract']}")
                    for member in ("answers", "kkk_used", "contract_row", "passes", "end"):
                        self.assertEqual(point[member], run[member], (point["typed"], member))

    def test_an_error_point_is_a_point_with_its_error(self):
        text = sweep("--system", "1", "--contract", "9", "--p-n", "0.3", "--p-n2", "0.5",
                     "--kkk", "0.4:0.6:0.1").stdout.decode()
        points = csv_points(text, ["kkk"])
        self.assertEqual([p[0]["kkk"] for p in points], ["0.4", "0.5", "0.6"])
        self.assertEqual({line["error"] for line in points[1][1]}, {"11 (division by zero)"})
        self.assertEqual({line["error"] for line in points[0][1] + points[2][1]}, {""})
        document = as_texts(sweep("--system", "1", "--contract", "9", "--p-n", "0.3", "--p-n2", "0.5",
                                  "--kkk", "0.4:0.6:0.1", "--format", "json").stdout)
        self.assertEqual(document["points"][1]["end"], vist_json("0.3 0.5 0.5", "1 9")["end"])
        self.assertEqual(document["points"][1]["end"]["error"]["number"], "11")

    def test_bad_input_is_refused_before_any_work(self):
        base = ["--system", "1", "--contract", "9", "--p-n", "0:1:0.1", "--p-n2", "0.2"]
        cases = [
            (base + ["--frobnicate"], "unrecognised option '--frobnicate'"),
            (["--system", "1", "--contract", "9", "--p-n", "0:1:0", "--p-n2", "0.2"], "step of 0"),
            (["--system", "1", "--contract", "9", "--p-n", "1:0:0.1", "--p-n2", "0.2"], "wrong sign"),
            (["--system", "1", "--contract", "9", "--p-n", "0:1:0.1", "--p-n2", "0:1:0.1", "--kkk", "0:1:0.1"],
             "at most two"),
            (["--system", "1", "--contract", "9", "--p-n", "0:1:0.00000001", "--p-n2", "0.2"],
             "more than 10000000 points"),
            (["--system", "1", "--contract", "9", "--p-n", "0.3O", "--p-n2", "0.2"], "is not a number"),
            (["--system", "5", "--contract", "9", "--p-n", "0.3", "--p-n2", "0.2"], "not one of the systems"),
            (["--contract", "9", "--p-n", "0.3", "--p-n2", "0.2"], "'--system' is needed"),
            (base + ["--format", "pdf"], "csv, json or svg"),
            (base + ["--jobs", "-1"], "from 1 to 1024"),
        ]
        for args, words in cases:
            with self.subTest(args=" ".join(args)):
                # No tables here: the options are refused before they are looked for.
                result = sweep(*args, cwd=tempfile.gettempdir(), check_status=2)
                self.assertEqual(result.stdout, b"")
                self.assertIn(words, result.stderr.decode())
                self.assertTrue(result.stderr.decode().startswith("vist sweep: "))

    def test_tables_that_cannot_be_read_end_the_sweep_with_status_one(self):
        with tempfile.TemporaryDirectory() as folder:
            (pathlib.Path(folder) / "3S4.DAT").write_bytes((TABLES / "3S4.DAT").read_bytes())
            result = sweep("--system", "1", "--contract", "9", "--p-n", "0:1:0.1", "--p-n2", "0.2",
                           "--tables", folder, "-o", "out.csv", cwd=folder, check_status=1)
            self.assertEqual(result.stdout, b"")
            self.assertEqual(result.stderr.decode(), "vist sweep: the table files cannot be read: error 53 "
                             f"(file not found: {folder}/3S3.DAT) at pgm-ctr: 100\n")
            self.assertEqual(sorted(os.listdir(folder)), ["3S4.DAT"])

    def test_the_same_bytes_on_any_number_of_jobs(self):
        for fmt, ranges in (("csv", ["--p-n", "0:0.6:0.0005"]), ("json", ["--p-n", "0:0.6:0.005"]),
                            ("svg", ["--p-n", "0:0.6:0.001"]), ("svg", ["--p-n", "0:0.6:0.01", "--kkk", "0:1:0.05"])):
            with self.subTest(format=fmt, ranges=ranges):
                args = ["--system", "1", "--contract", "9", "--p-n2", "0.5", *ranges, "--format", fmt]
                one = sweep(*args, "--jobs", "1").stdout
                self.assertGreater(len(one), 1000)
                self.assertEqual(sweep(*args, "--jobs", "8").stdout, one)
                self.assertEqual(sweep(*args).stdout, one)

    def test_csv_is_rfc_4180(self):
        raw = sweep("--system", "2", "--contract", "7", "--p-n", "0:0.3:0.1", "--p-n2", "0:0.2:0.1").stdout
        self.assertTrue(raw.endswith(b"\r\n"))
        self.assertNotIn(b"\n", raw.replace(b"\r\n", b""))
        rows = list(csv.reader(io.StringIO(raw.decode(), newline="")))
        self.assertEqual(rows[0], ["p_n", "p_n2", "players", "whist", "contract", *FIGURES, "error"])
        self.assertEqual(len(rows), 1 + 4 * 3 * 16)
        self.assertTrue(all(len(r) == len(rows[0]) for r in rows))
        self.assertEqual([r[0] for r in rows[1::16]], ["0"] * 3 + ["0.1"] * 3 + ["0.2"] * 3 + ["0.3"] * 3)
        self.assertEqual([r[1] for r in rows[1:48:16]], ["0", "0.1", "0.2"])

    def test_json_is_one_document_of_its_schema(self):
        docs = SOURCE / "docs"
        schema = json.loads((docs / "vist-sweep.schema.json").read_text(encoding="utf-8"))
        jsonschema.Draft202012Validator.check_schema(schema)
        run_schema = json.loads((docs / "vist-run.schema.json").read_text(encoding="utf-8"))
        try:  # jsonschema 4.18 and later
            from referencing import Registry, Resource
            registry = Registry().with_resource("vist-run.schema.json", Resource.from_contents(run_schema))
            validator = jsonschema.Draft202012Validator(schema, registry=registry)
        except ImportError:  # Debian 12's
            resolver = jsonschema.RefResolver("", schema, store={"vist-run.schema.json": run_schema})
            validator = jsonschema.Draft202012Validator(schema, resolver=resolver)
        for args in (["--p-n", "0:0.6:0.1", "--p-n2", "0.2"],
                     ["--p-n", "0.3", "--p-n2", "0.5", "--kkk", "0:1:0.25"],
                     ["--p-n", "&H0", "--p-n2", "0.2"],
                     ["--p-n", "0:0.2:0.1", "--p-n2", "0:0.2:0.1", "--tables", str(TABLES)]):
            with self.subTest(args=" ".join(args)):
                text = sweep("--system", "1", "--contract", "9", *args, "--format", "json").stdout.decode()
                document = json.loads(text)
                errors = sorted(validator.iter_errors(document), key=str)
                self.assertEqual(errors, [], text[:2000])
                self.assertEqual(document["sweep"]["points"], len(document["points"]))

    def test_svg_is_a_plot_of_lines_or_heat_maps(self):
        args = ["--system", "1", "--contract", "9", "--p-n2", "0.5", "--format", "svg"]
        root = ET.fromstring(sweep(*args, "--p-n", "0.3", "--kkk", "0:1:0.05").stdout)
        self.assertEqual(root.tag, SVG + "svg")
        panels = root.findall(f".//{SVG}g[@class='panel']")
        self.assertEqual(len(panels), 8)
        self.assertEqual({(p.get("data-figure"), p.get("data-players"), p.get("data-whist")) for p in panels},
                         {(f, n, w) for f in ("k_whist", "mo_n") for n in ("4", "3")
                          for w in ("responsible", "half_responsible")})
        for panel in panels:
            lines = panel.findall(f"{SVG}path")
            lines = [p for p in lines if "line" in p.get("class").split()]
            self.assertEqual(sorted(p.get("data-contract") for p in lines), ["10", "7", "8", "9"])
            self.assertEqual(len([p for p in lines if "entered" in p.get("class")]), 1)
            # KKK 0.5 and 1 end in an error: gaps, and a mark each.
            marks = panel.findall(f"{SVG}path[@class='error-mark']")
            self.assertEqual(len(marks), 2)
            self.assertIn("KKK = 0.5: error 11 (division by zero)", marks[0].find(f"{SVG}title").text)
            for line in lines:
                self.assertEqual(line.get("d").count("M"), 2, "two runs of points between the gaps")
        title = root.find(f"{SVG}title").text
        self.assertIn("against KKK", title)
        texts = " ".join(t.text or "" for t in root.iter(SVG + "text"))
        self.assertIn("p(n) = 0.3", texts)
        self.assertIn("the current folder", texts)

        heat = ET.fromstring(sweep(*args, "--p-n", "0:0.6:0.1", "--kkk", "0:1:0.1", "--tables", "./").stdout)
        panels = heat.findall(f".//{SVG}g[@class='panel']")
        self.assertEqual(len(panels), 16)
        for panel in panels:
            self.assertGreater(len(panel.findall(f"{SVG}rect[@class='cell']")), 0)
        self.assertIn("in ./", " ".join(t.text or "" for t in heat.iter(SVG + "text")))

    def test_output_file_whole_or_not_at_all(self):
        args = ["--system", "1", "--contract", "9", "--p-n", "0:0.6:0.01", "--p-n2", "0.2"]
        with tempfile.TemporaryDirectory() as folder:
            target = pathlib.Path(folder) / "sweep.csv"
            target.write_text("old")
            result = sweep(*args, "-o", str(target))
            self.assertEqual(result.stdout, b"")
            self.assertEqual(target.read_bytes(), sweep(*args).stdout)
            self.assertEqual(os.listdir(folder), ["sweep.csv"])
            mask = os.umask(0)
            os.umask(mask)
            self.assertEqual(target.stat().st_mode & 0o777, 0o666 & ~mask)
            # Not a regular file: written to, not replaced.
            self.assertEqual(sweep(*args, "-o", "/dev/null").returncode, 0)
            self.assertTrue(pathlib.Path("/dev/null").is_char_device())
            missing = sweep(*args, "-o", str(pathlib.Path(folder) / "no" / "such.csv"), check_status=1)
            self.assertIn("cannot create a file beside", missing.stderr.decode())

    def test_an_interrupted_sweep_leaves_no_file(self):
        with tempfile.TemporaryDirectory() as folder:
            target = pathlib.Path(folder) / "big.csv"
            process = subprocess.Popen([BINARY, "sweep", "--system", "1", "--contract", "9", "--p-n",
                                        "0:1:0.0000001", "--p-n2", "0.2", "--force", "-o", str(target)],
                                       cwd=TABLES, env=environment(), stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            # Until the file being written has something in it.
            deadline = time.monotonic() + 30
            while time.monotonic() < deadline:
                partial = [p for p in pathlib.Path(folder).iterdir() if p.name.startswith("big.csv.")]
                if partial and partial[0].stat().st_size > 0:
                    break
                time.sleep(0.01)
            process.send_signal(signal.SIGINT)
            _, err = process.communicate(timeout=30)
            self.assertEqual(process.returncode, 130, err)
            self.assertEqual(os.listdir(folder), [])

    def test_progress_on_a_terminal_only(self):
        # Long enough for the line whatever the build's speed: stopped once seen.
        args = [BINARY, "sweep", "--system", "1", "--contract", "9", "--p-n", "0:1:0.0000001",
                "--p-n2", "0.2", "--force", "--jobs", "1", "-o", "/dev/null"]
        master, slave = pty.openpty()
        process = subprocess.Popen(args, cwd=TABLES, env=environment(), stderr=slave)
        os.close(slave)
        output = b""
        deadline = time.monotonic() + 60
        while b"left" not in output and time.monotonic() < deadline:
            output += os.read(master, 4096)
        process.send_signal(signal.SIGINT)
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            output += chunk
        os.close(master)
        self.assertEqual(process.wait(timeout=60), 130)
        self.assertRegex(output.decode(), r"\d+% \[#*\.*\] [\d,]+ of 10,000,001 points .*/s +\d+:\d\d left")
        # Blanked at the end, the cursor back at the start of the line.
        self.assertRegex(output, rb"\r +\r$")
        # Not a terminal: no word at all.
        quiet = [BINARY, "sweep", "--system", "1", "--contract", "9", "--p-n", "0:1:0.00001", "--p-n2", "0.2",
                 "--jobs", "1", "-o", "/dev/null"]
        self.assertEqual(subprocess.run(quiet, cwd=TABLES, env=environment(), capture_output=True,
                                        timeout=120).stderr, b"")

    def test_help(self):
        result = sweep("--help")
        self.assertIn(b"usage: vist sweep", result.stdout)
        self.assertIn(b"FROM:TO:STEP", result.stdout)


if __name__ == "__main__":
    BINARY = os.path.abspath(sys.argv[1])
    SOURCE = pathlib.Path(sys.argv[2]).resolve()
    TABLES = SOURCE / "tests" / "golden" / "tables"
    unittest.main(argv=sys.argv[:1], verbosity=2)
