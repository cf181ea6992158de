#!/usr/bin/env python3
"""Groups targets' sources into unity batches and writes their sources.

Usage: unity_batches.py <root> <jobs file>

Each line of the jobs file is one target's job, "<mode>|<output folder>|<batch
size>|<list file>". The list file names one source per line, relative to
<root>, in the target's order; a line "-" stands for a source compiled on its
own, and a line "<source>|<group>" for one compiled with options of its own
(the group names the set of options): it shares a batch only with sources of
its group, and the batch is compiled with those options. No two sources of a
batch declare the same name at namespace scope (file-local helpers of the same
name would clash or, worse, overload each other; the enumerators of an
enumeration that is not scoped count among a file's names), nor the same
macro, and no source declares a name that a project header read only by
another source of the batch declares (a file-local helper would meet a
function of that header it never saw on its own).

"ordered" batches runs of consecutive sources, a "-" ending the run, so
static initialisers still run in the listed order; "packed" puts each source
into the first batch with room and no clash.

Each batch of two or more sources is written to <output folder>/unity_<n>.cpp
(only when its text changes, so an unchanged batch is not rebuilt), including
its sources by their names relative to <root>: the text is the same in every
clone, as the compiler cache needs. Prints one line per batch, after the
number of its job (counted from 0):
"<job>|<batch source, or - for a source on its own>|<source>|<source>...".
All jobs run in one process, so a header read by many targets is read once.
"""
import os
import re
import sys

RAW_STRING = re.compile(r'R"([^(\s]*)\((.*?)\)\1"', re.S)
COMMENT_OR_LITERAL = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
TYPE_NAME = re.compile(r'\b(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)')
ALIAS_NAME = re.compile(r'^\s*using\s+(\w+)\s*=')
TYPEDEF_NAME = re.compile(r'\btypedef\b.*?(\w+)\s*(?:\[[^\]]*\]\s*)?$', re.S)
TEST_NAME = re.compile(r'^\s*(TEST|TEST_F|TEST_P|TYPED_TEST)\s*\(\s*(\w+)\s*,\s*(\w+)')
SUITE_NAME = re.compile(r'^\s*(?:INSTANTIATE_TEST_SUITE_P|INSTANTIATE_TYPED_TEST_SUITE_P)\s*\(\s*(\w+)\s*,\s*(\w+)')
CALLED_NAME = re.compile(r'(~?\w+)\s*\($')
VALUE_NAME = re.compile(r'(\w+)\s*(?:\[[^\]]*\]\s*)*$')
FORWARD_DECLARATION = re.compile(r'^(?:class|struct|union|enum(?:\s+class|\s+struct)?)\s+\w+(?:\s*:\s*[\w:]+)?$')
TEMPLATE_HEAD = re.compile(r'^\s*template\s*<')
DELIMITER = re.compile(r'[{};]')
# Searched at the end of a statement: a macro without its semicolon may come before.
NAMESPACE_HEAD = re.compile(r'(?:^|\s)(?:inline\s+)?namespace\b[\w:\s]*$|(?:^|\s)extern\s*$')
# An enumeration whose enumerators land in the scope around it.
UNSCOPED_ENUM_HEAD = re.compile(r'(?:^|\s)enum(?!\s+(?:class|struct)\b)(?:\s+\w+)?(?:\s*:[\w:\s]+)?\s*$')
ENUMERATOR = re.compile(r'^\s*(\w+)')
KEYWORDS = {'operator', 'return', 'static_assert', 'if', 'for', 'while', 'switch', 'sizeof', 'decltype',
            'alignas', 'noexcept', 'const', 'volatile', 'override', 'final'}


def strip(text):
    """The text without comments and literals, line breaks kept."""
    text = RAW_STRING.sub(lambda m: '""' + '\n' * m.group(0).count('\n'), text)
    return COMMENT_OR_LITERAL.sub(lambda m: ' ' + '\n' * m.group(0).count('\n'), text)


def skip_angles(text, start):
    """The index after the '>' closing the '<' at start."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == '<':
            depth += 1
        elif text[i] == '>':
            depth -= 1
            if depth == 0:
                return i + 1
    return len(text)


def declared_names(statement, ender):
    """Names a namespace-scope statement (text up to its '{' or ';') declares."""
    names = set()
    test = TEST_NAME.match(statement)
    if test:
        return {test.group(2) + '_' + test.group(3) + '_Test'}
    suite = SUITE_NAME.match(statement)
    if suite:
        return {suite.group(1) + '_' + suite.group(2)}
    while TEMPLATE_HEAD.match(statement):
        statement = statement[skip_angles(statement, statement.index('<')):]
    statement = statement.strip()
    if not statement or statement.startswith(('using namespace', 'friend', 'static_assert')):
        return names
    alias = ALIAS_NAME.match(statement)
    if alias:
        return {alias.group(1)}
    if ender == ';' and (FORWARD_DECLARATION.match(statement) or statement.startswith('extern')):
        return names
    type_name = TYPE_NAME.match(statement) or TYPE_NAME.search(statement.split('(')[0].split('=')[0])
    if type_name and '(' not in statement.split(type_name.group(0))[0]:
        names.add(type_name.group(1))
        if ender == '{' or ':' in statement.split(type_name.group(0), 1)[1]:
            return names
    if statement.startswith('typedef'):
        found = TYPEDEF_NAME.search(statement)
        return names | ({found.group(1)} if found else set())
    head = statement.split('=')[0]
    paren = head.find('(')
    if paren >= 0:
        found = CALLED_NAME.search(head[:paren + 1])
        before = head[:found.start()] if found else ''
        # An upper-case name called at namespace scope is a macro that
        # defines members of a class named in its arguments.
        if (found and not before.rstrip().endswith('::') and found.group(1) not in KEYWORDS
                and not (found.group(1).isupper() and not before.strip())):
            names.add(found.group(1))
    else:
        found = VALUE_NAME.search(head.rstrip())
        before = head[:found.start()] if found else ''
        if found and before.strip() and not before.rstrip().endswith('::') and found.group(1) not in KEYWORDS:
            names.add(found.group(1))
    return names


MACRO_DEFINITION = re.compile(r'^[ \t]*#[ \t]*define[ \t]+(\w+)((?:[^\n]*\\\n)*[^\n]*)', re.M)
MACRO_BRACES = {}


def enumerators(body):
    """The names an unscoped enumeration's body (the text between its braces) declares."""
    names, depth, start = set(), 0, 0
    for i, ch in enumerate(body + ','):
        if ch in '([':
            depth += 1
        elif ch in ')]':
            depth -= 1
        elif ch == ',' and depth <= 0:
            found = ENUMERATOR.match(body[start:i])
            if found:
                names.add(found.group(1))
            start, depth = i + 1, 0
    return names


def macro_braces(path):
    """The macros a file defines whose text opens more braces than it closes,
    or closes more than it opens: name -> the braces a use of it stands for."""
    if path not in MACRO_BRACES:
        with open(path, encoding='utf-8', errors='replace') as f:
            text = f.read()
        braces = {}
        for definition in MACRO_DEFINITION.finditer(text):
            body = strip(definition.group(2))
            balance = body.count('{') - body.count('}')
            if balance:
                braces[definition.group(1)] = '{' * balance if balance > 0 else '}' * -balance
        MACRO_BRACES[path] = braces
    return MACRO_BRACES[path]


def file_names(path, braces=None):
    """The names a source declares at namespace scope, and its macros. A use
    of a macro named in braces counts as the braces it opens or closes (a
    list a macro ends was opened by the source itself)."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    names = set(re.findall(r'^\s*#\s*define\s+(\w+)', text, re.M))
    text = re.sub(r'^\s*#.*?(?<!\\)$', '', strip(text), flags=re.M | re.S)
    if braces:
        text = re.sub(r'\b(?:%s)\b' % '|'.join(map(re.escape, braces)), lambda m: braces[m.group(0)], text)
    scopes = []  # True for a namespace (or extern "C") block
    inner_scopes = 0  # the blocks of scopes that are not namespaces
    enumeration = None  # (scope depth, body start) of an unscoped enumeration at namespace scope
    statement = ''
    # Only braces and semicolons change the scope: the text between two of
    # them is taken whole.
    start = 0
    for delimiter in DELIMITER.finditer(text):
        at_namespace_scope = inner_scopes == 0
        if at_namespace_scope:
            statement += text[start:delimiter.start()]
        start = delimiter.end()
        ch = delimiter.group(0)
        if ch == '{':
            namespace = at_namespace_scope and bool(NAMESPACE_HEAD.search(statement))
            if at_namespace_scope and not namespace:
                names |= declared_names(statement, '{')
                if UNSCOPED_ENUM_HEAD.search(statement):
                    enumeration = (len(scopes), delimiter.end())
            scopes.append(namespace)
            inner_scopes += 0 if namespace else 1
            statement = ''
        elif ch == '}':
            if scopes and not scopes.pop():
                inner_scopes -= 1
            if enumeration and enumeration[0] == len(scopes):
                names |= enumerators(text[enumeration[1]:delimiter.start()])
                enumeration = None
            statement = ''
        else:
            if at_namespace_scope:
                names |= declared_names(statement, ';')
            statement = ''
    names.discard('main')
    return names


HEADER_NAMES = {}


def test_header_names(root, path, seen):
    """The names of the test headers a file includes, and of theirs."""
    names = set()
    with open(path, encoding='utf-8', errors='replace') as f:
        included = re.findall(r'^\s*#\s*include\s*"([^"]+)"', f.read(), re.M)
    for header in included:
        for candidate in (os.path.join(os.path.dirname(path), header), os.path.join(root, header)):
            candidate = os.path.normpath(candidate)
            if not os.path.isfile(candidate):
                continue
            if os.path.relpath(candidate, root).startswith('tests' + os.sep) and candidate not in seen:
                seen.add(candidate)
                if candidate not in HEADER_NAMES:
                    HEADER_NAMES[candidate] = file_names(candidate) | test_header_names(root, candidate, seen)
                names |= HEADER_NAMES[candidate]
            break
    return names


INCLUDED = {}


def included_headers(root, path):
    """The project headers a file names on its include lines."""
    if path not in INCLUDED:
        with open(path, encoding='utf-8', errors='replace') as f:
            included = re.findall(r'^\s*#\s*include\s*"([^"]+)"', f.read(), re.M)
        found = []
        for header in included:
            for candidate in (os.path.join(os.path.dirname(path), header), os.path.join(root, header)):
                candidate = os.path.normpath(candidate)
                if os.path.isfile(candidate):
                    found.append(candidate)
                    break
        INCLUDED[path] = found
    return INCLUDED[path]


def project_headers(root, path):
    """Every project header a file reads, directly or through another."""
    seen, pending = set(), [path]
    while pending:
        for header in included_headers(root, pending.pop()):
            if header not in seen:
                seen.add(header)
                pending.append(header)
    return frozenset(seen)


OWN_HEADER_NAMES = {}


def names_of_headers(headers):
    names = set()
    for header in headers:
        if header not in OWN_HEADER_NAMES:
            OWN_HEADER_NAMES[header] = file_names(header)
        names |= OWN_HEADER_NAMES[header]
    return names


class Source:
    """A source's own names, those of the test headers it reads and the
    project headers it reads. Two sources clash when one declares a name the
    other declares or reads from a test header, or a name declared by a
    project header only the other reads; headers both read are kept once by
    their guards."""

    def __init__(self, root, source):
        path = os.path.join(root, source)
        self.headers = project_headers(root, path)
        braces = {}
        for header in sorted(self.headers):
            braces.update(macro_braces(header))
        self.own = file_names(path, braces)
        self.read = test_header_names(root, path, set())

    def meets_unseen_names(self, other):
        """Whether a name of this source is declared by a header only the other reads."""
        return bool(self.own & names_of_headers(other.headers - self.headers))


class Batch:
    def __init__(self):
        self.sources, self.members, self.own, self.read = [], [], set(), set()
        self.group = ''

    def clashes(self, source):
        if source.own & (self.own | self.read) or source.read & self.own:
            return True
        return any(source.meets_unseen_names(member) or member.meets_unseen_names(source)
                   for member in self.members)

    def add(self, name, source):
        self.sources.append(name)
        self.members.append(source)
        self.own |= source.own
        self.read |= source.read


def ordered_batches(root, sources, size):
    """Runs of consecutive sources of one group."""
    result, current = [], Batch()
    for line in sources + ['-']:
        name, _, group = line.partition('|')
        source = None if name == '-' else Source(root, name)
        if current.sources and (source is None or group != current.group or len(current.sources) >= size
                                or current.clashes(source)):
            result.append(current.sources)
            current = Batch()
        if source is not None:
            current.group = group
            current.add(name, source)
    return result


def packed_batches(root, sources, size):
    """Each source in the first batch it fits, for targets whose sources may
    compile in any order."""
    result = []
    for line in sources:
        name, _, group = line.partition('|')
        if name == '-':
            continue
        source = Source(root, name)
        for batch in result:
            if batch.group == group and len(batch.sources) < size and not batch.clashes(source):
                break
        else:
            batch = Batch()
            batch.group = group
            result.append(batch)
        batch.add(name, source)
    return [batch.sources for batch in result]


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def run_job(number, root, mode, output, size, list_file):
    with open(list_file, encoding='utf-8') as f:
        sources = [line.strip() for line in f if line.strip()]
    os.makedirs(output, exist_ok=True)
    # The test headers' names are gathered in the order a job meets them:
    # each job starts afresh, as it would in a process of its own.
    HEADER_NAMES.clear()
    batches = ordered_batches if mode == 'ordered' else packed_batches
    count = 0
    for batch in batches(root, sources, size):
        unity = '-'
        if len(batch) > 1:
            unity = os.path.join(output, 'unity_%d.cpp' % count)
            count += 1
            write_if_changed(unity, ''.join('#include "%s"\n' % source for source in batch))
        print('|'.join([str(number), unity] + batch))


def main():
    root, jobs_file = sys.argv[1], sys.argv[2]
    with open(jobs_file, encoding='utf-8') as f:
        jobs = [line.strip().split('|') for line in f if line.strip()]
    for number, (mode, output, size, list_file) in enumerate(jobs):
        run_job(number, root, mode, output, int(size), list_file)


if __name__ == '__main__':
    main()
