#!/usr/bin/env python3
"""Tests of scripts/check-layers.py on small planted source trees."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers.py")

# A tree that keeps the order: downward includes, upward ones through
# service interfaces only, a system header.
CLEAN_TREE = {
    "baselib/core/Base.h": ['"baselib/text/Str.h"'],
    "baselib/text/Str.h": [],
    "sys/Sys.h": ['"baselib/core/Base.h"'],
    "sys/threads/Threads.cpp": ['"sys/Sys.h"', '"framework/Common.h"', "<vector>"],
    "framework/Common.h": ['"baselib/core/Base.h"'],
    "framework/filesystem/FileSystemLocal.h": ['"sys/threads/Threads.h"', '"renderer/RenderSystem.h"'],
    "renderer/RenderSystem.h": ['"baselib/core/Base.h"', '"framework/Common.h"'],
    "renderer/RenderSystemLocal.h": ['"framework/filesystem/FileSystemLocal.h"', '"sound/SoundSystem.h"'],
    "sound/SoundSystem.h": ['"framework/Common.h"'],
    "ui/UserInterfaceLocal.h": ['"renderer/RenderSystemLocal.h"', '"sound/SoundSystem.h"'],
    "engine/session/SessionLocal.cpp": ['"ui/UserInterfaceLocal.h"', '"mapcompiler/Dmap.h"'],
}

# Each planted file breaks the order once: (name, file, includes, the offending header).
PLANTED = [
    ("platform takes a framework implementation", "sys/Planted.cpp",
     ['"sys/Sys.h"', '"framework/filesystem/FileSystemLocal.h"'], "framework/filesystem/FileSystemLocal.h"),
    ("base library takes the platform", "baselib/Planted.cpp", ['"sys/Sys.h"', '"sys/threads/Threads.h"'],
     "sys/threads/Threads.h"),
    ("framework takes the session", "framework/Planted.cpp", ['"engine/session/SessionLocal.h"'],
     "engine/session/SessionLocal.h"),
    ("peer takes a peer's implementation", "sound/Planted.cpp", ['"ui/UserInterfaceLocal.h"'],
     "ui/UserInterfaceLocal.h"),
    ("decl manager takes the renderer's material class", "framework/decl/Planted.cpp",
     ['"framework/Common.h"', '"renderer/material/Material.h"'], "renderer/material/Material.h"),
    ("renderer takes the map compiler", "renderer/Planted.h", ['"mapcompiler/Dmap.h"'], "mapcompiler/Dmap.h"),
    ("service interface takes an implementation", "renderer/RenderSystem.h",
     ['"baselib/core/Base.h"', '"renderer/RenderSystemLocal.h"'], "renderer/RenderSystemLocal.h"),
    ("spaced directive", "sys/Spaced.cpp", ['"framework/filesystem/FileSystemLocal.h"'],
     "framework/filesystem/FileSystemLocal.h"),
]


def write_tree(root, tree):
    for name, includes in tree.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as source:
            for header in includes:
                directive = "  #  include" if name.endswith("Spaced.cpp") else "#include"
                source.write(f"{directive} {header}\n")
            source.write("int placeholder();\n")


def run_checker(root):
    return subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True, check=False)


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes(self):
        with tempfile.TemporaryDirectory() as root:
            write_tree(root, CLEAN_TREE)
            result = run_checker(root)
            self.assertEqual(result.returncode, 0, result.stdout)
            self.assertNotIn(": includes ", result.stdout)

    def test_each_planted_include_fails_naming_file_line_and_header(self):
        for name, planted, includes, offending in PLANTED:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                write_tree(root, {**CLEAN_TREE, planted: includes})
                result = run_checker(root)
                self.assertEqual(result.returncode, 1, result.stdout)
                line = includes.index(f'"{offending}"') + 1
                self.assertIn(f"{planted}:{line}: includes {offending}", result.stdout)
                self.assertIn("1 include(s) against the library order", result.stdout)


if __name__ == "__main__":
    unittest.main()
