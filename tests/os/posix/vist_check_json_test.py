#!/usr/bin/env python3
"""vist check --json over pipes: every document against
docs/vist-check.schema.json, the figures of good tables against the numbers
of their files, and the findings in a broken folder.

Usage: vist_check_json_test.py VIST_BINARY SOURCE_DIR
"""
import json
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

import jsonschema

BINARY = ""
SOURCE = pathlib.Path()

NAMES = ["3S4.DAT", "3S3.DAT", "3R4.DAT", "3R3.DAT", "3SN4.DAT", "3SN3.DAT"]


def single(text):
    """A decimal as the single it is stored as."""
    return struct.unpack("f", struct.pack("f", float(text)))[0]


class CheckJsonTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(SOURCE / "docs" / "vist-check.schema.json", encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        cls.validator = jsonschema.Draft202012Validator(schema)
        cls.tables = SOURCE / "tests" / "golden" / "tables"

    def document(self, folder):
        """The check of `folder` as JSON, against the schema; its status is the exit status."""
        env = {k: v for k, v in os.environ.items() if k != "VIST_TABLES"}
        result = subprocess.run([BINARY, "check", "--json", "--tables", str(folder)], env=env,
                                capture_output=True, timeout=60, check=False)
        self.assertEqual(result.stderr, b"")
        text = result.stdout.decode("utf-8")
        document = json.loads(text)
        errors = sorted(self.validator.iter_errors(document), key=str)
        self.assertEqual(errors, [], text)
        self.assertEqual(document["status"], result.returncode)
        self.assertEqual([f["name"] for f in document["files"]], NAMES)
        return document

    def test_good_tables_give_their_numbers(self):
        document = self.document(self.tables)
        self.assertEqual(document["status"], 0)
        self.assertEqual([s["ready"] for s in document["systems"]], [True, True, True])
        for file in document["files"]:
            with self.subTest(file=file["name"]):
                numbers = (self.tables / file["name"]).read_text().replace(",", " ").split()
                self.assertEqual(file["numbers"], len(numbers))
                self.assertEqual([x for row in file["figures"] for x in row],
                                 [single(n) for n in numbers[:44]])
                self.assertFalse(file["fault"])
                self.assertEqual(file["location"], str(self.tables / file["name"]))

    def test_a_broken_folder(self):
        with tempfile.TemporaryDirectory() as name:
            folder = pathlib.Path(name)
            for table in NAMES:
                shutil.copy(self.tables / table, folder / table)
            plain = (self.tables / "3S4.DAT").read_text(encoding="ascii")
            (folder / "3S4.DAT").write_bytes(b"\xef\xbb\xbf" + plain.encode())
            (folder / "3S3.DAT").write_bytes(
                (self.tables / "3S3.DAT").read_text().encode("utf-16"))
            (folder / "3R4.DAT").write_bytes(plain.replace("-4.5", "-4,5", 1).encode()[:-20])
            (folder / "3SN4.DAT").write_bytes(b"1 2\x00 3")
            (folder / "3SN3.DAT").unlink()
            document = self.document(folder)

        self.assertEqual(document["status"], 1)
        self.assertEqual([s["ready"] for s in document["systems"]], [True, False, False])
        files = {f["name"]: f for f in document["files"]}
        self.assertEqual(files["3S4.DAT"]["encoding"], "utf-8-bom")
        self.assertFalse(files["3S4.DAT"]["fault"])
        self.assertEqual(files["3S4.DAT"]["figures"][0][:3], [2, -4, -4.5])
        self.assertIn(files["3S3.DAT"]["encoding"], ["utf-16le", "utf-16be"])
        self.assertFalse(files["3S3.DAT"]["fault"])
        # A decimal comma makes two numbers of one, and the file runs short.
        r4 = files["3R4.DAT"]
        self.assertEqual(r4["figures"][0][:4], [2, -4, -4, 5])
        self.assertEqual(r4["short_row"], 4)
        self.assertTrue(r4["fault"])
        sn4 = files["3SN4.DAT"]
        self.assertEqual(sn4["control_bytes"], [{"byte": 0, "count": 1, "line": 1, "column": 4}])
        self.assertEqual(sn4["fields"], [{"kind": "text-after-number", "row": 1, "figure": 2,
                                          "line": 1, "column": 3, "text": "2\x00", "value": 2}])
        self.assertEqual(sn4["short_row"], 1)
        missing = files["3SN3.DAT"]
        self.assertEqual(missing["found"], "no")
        self.assertEqual(missing["error"], {"number": 53, "meaning": "file not found"})
        self.assertIsNone(missing["figures"])
        self.assertFalse(missing["fault"])

    def test_a_missing_folder(self):
        document = self.document(pathlib.Path(tempfile.gettempdir()) / "no-such-vist-folder")
        self.assertEqual(document["status"], 1)
        self.assertEqual({f["found"] for f in document["files"]}, {"no"})
        self.assertEqual({f["error"]["number"] for f in document["files"]}, {76})


if __name__ == "__main__":
    BINARY = sys.argv[1]
    SOURCE = pathlib.Path(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
