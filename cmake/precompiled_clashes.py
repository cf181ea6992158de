#!/usr/bin/env python3
"""Names the sources of a target that must not read its precompiled header.

Usage: precompiled_clashes.py <root> <jobs file>

Each line of the jobs file is one target's job, "<list file>|<header>|...".
The list file names one source per line, relative to <root> ("-" lines are
skipped); the headers are the target's precompiled header's, relative to
<root>. The precompiled header is read before every source, so a source that
declares a name (a file-local helper, a macro) which one of those headers, or
a header they include, declares while the source itself never reads that
header would meet it: a clash, or a silent overload. Such a source is
printed, "<job>|<source>" (jobs counted from 0), and compiles without the
precompiled header. All jobs run in one process, so a header read by many
targets is read once.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import unity_batches  # noqa: E402


def clashing_sources(root, list_file, headers):
    """The sources of the list that meet a name of the precompiled headers."""
    precompiled = set()
    for header in filter(None, headers):
        path = os.path.normpath(os.path.join(root, header))
        precompiled.add(path)
        precompiled |= unity_batches.project_headers(root, path)
    with open(list_file, encoding='utf-8') as f:
        sources = [line.strip() for line in f if line.strip() and line.strip() != '-']
    clashing = []
    for name in sources:
        source = unity_batches.Source(root, name)
        if source.own & unity_batches.names_of_headers(precompiled - source.headers):
            clashing.append(name)
    return clashing


def main():
    root, jobs_file = sys.argv[1], sys.argv[2]
    with open(jobs_file, encoding='utf-8') as f:
        jobs = [line.rstrip('\n').split('|') for line in f if line.strip()]
    for number, (list_file, *headers) in enumerate(jobs):
        for name in clashing_sources(root, list_file, headers):
            print('%d|%s' % (number, name))


if __name__ == '__main__':
    main()
