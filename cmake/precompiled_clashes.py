#!/usr/bin/env python3
"""Names the sources of a target that must not read its precompiled header.

Usage: precompiled_clashes.py <root> <list file> <header>...

The list file names one source per line, relative to <root> ("-" lines are
skipped); the headers are the precompiled header's, relative to <root>. The
precompiled header is read before every source, so a source that declares a
name (a file-local helper, a macro) which one of those headers, or a header
they include, declares while the source itself never reads that header would
meet it: a clash, or a silent overload. Such a source is printed, one a line,
and compiles without the precompiled header.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_batches  # noqa: E402


def main():
    root, list_file, headers = sys.argv[1], sys.argv[2], sys.argv[3:]
    precompiled = set()
    for header in headers:
        path = os.path.normpath(os.path.join(root, header))
        precompiled.add(path)
        precompiled |= unity_batches.project_headers(root, path)
    with open(list_file, encoding='utf-8') as f:
        sources = [line.strip() for line in f if line.strip() and line.strip() != '-']
    for name in sources:
        source = unity_batches.Source(root, name)
        if source.own & unity_batches.names_of_headers(precompiled - source.headers):
            print(name)


if __name__ == '__main__':
    main()
