#!/usr/bin/env python3
"""Tests of cmake/unity_batches.py's grouping on small planted source trees."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import unity_batches  # noqa: E402

# A header read by the first source only, and the second source's text:
# (name, header, second source, whether the two may share a batch).
CASES = [
    ("an enumerator of a header against a file-local constant",
     "enum flags_t : int {\n    FLAG_SOLID = 0x1,\n    FLAG_WATER = 1 << 2,\n};\n",
     "namespace {\nconstexpr int FLAG_WATER = 4;\n}\n", False),
    ("an enumerator after a shifted initialiser and a call of two arguments",
     "enum { FIRST = 1 << 3, SECOND = PICK(1, 2), THIRD };\n",
     "constexpr int THIRD = 3;\n", False),
    ("an enumerator of an unnamed enumeration in a named namespace",
     "namespace flags {\ntypedef enum {\n    FLAG_BODY = 8\n} body_t;\n}\n",
     "namespace flags {\nconstexpr int FLAG_BODY = 8;\n}\n", False),
    ("an enumerator of a scoped enumeration",
     "enum class flag_t { FLAG_SOLID = 1 };\n",
     "constexpr int FLAG_SOLID = 1;\n", True),
    ("an enumerator of an enumeration inside a class",
     "class Holder {\n    enum { FLAG_SOLID = 1 };\n};\n",
     "constexpr int FLAG_SOLID = 1;\n", True),
    ("unrelated names",
     "enum flags_t { FLAG_SOLID = 1 };\n",
     "constexpr int OTHER_FLAG = 1;\n", True),
]


# Sources listed with the group of their own options ("<source>|<group>"),
# and the batches each mode forms of them.
GROUPED = ["lib/A.cpp", "lib/B.cpp|0", "lib/C.cpp|0", "lib/D.cpp|1", "lib/E.cpp", "lib/F.cpp|0"]
GROUPED_ORDERED = [["lib/A.cpp"], ["lib/B.cpp", "lib/C.cpp"], ["lib/D.cpp"], ["lib/E.cpp"], ["lib/F.cpp"]]
GROUPED_PACKED = [["lib/A.cpp", "lib/E.cpp"], ["lib/B.cpp", "lib/C.cpp", "lib/F.cpp"], ["lib/D.cpp"]]


def write_files(root, files):
    for name, text in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def batches_of(header, second):
    with tempfile.TemporaryDirectory() as root:
        write_files(root, {
            "lib/Flags.h": header,
            "lib/First.cpp": '#include "lib/Flags.h"\nint First() { return 1; }\n',
            "lib/Second.cpp": second + "int Second() { return 2; }\n",
        })
        sources = ["lib/First.cpp", "lib/Second.cpp"]
        return (unity_batches.ordered_batches(root, sources, 8),
                unity_batches.packed_batches(root, list(reversed(sources)), 8))


class UnityBatchesTest(unittest.TestCase):
    def test_enumerators_of_a_header_read_by_one_source(self):
        for name, header, second, together in CASES:
            with self.subTest(name):
                unity_batches.OWN_HEADER_NAMES.clear()
                unity_batches.INCLUDED.clear()
                for batches in batches_of(header, second):
                    self.assertEqual(len(batches), 1 if together else 2, batches)

    def test_sources_of_own_options_share_batches_of_their_group_only(self):
        with tempfile.TemporaryDirectory() as root:
            write_files(root, {line.partition("|")[0]: "int %s();\n" % line[4] for line in GROUPED})
            self.assertEqual(unity_batches.ordered_batches(root, GROUPED, 8), GROUPED_ORDERED)
            self.assertEqual(unity_batches.packed_batches(root, GROUPED, 8), GROUPED_PACKED)


if __name__ == "__main__":
    unittest.main()
