#!/usr/bin/env python3
"""Every link and repository path that the README and docs/ point to exists.

Usage: python3 scripts/check-links.py [tree]   (default: this checkout)

Reads README.md, every .md file under docs/ and every .md file of the tree
that those link or name in backticks (and, in turn, the files these link or
name), and checks in each:

- links and images, [text](target), ![alt](target) and "[name]: target": the
  target, relative to the file's folder (from the top of the tree when it
  starts with "/"), must exist inside the tree; "#anchor", alone or after a
  .md target, must be a heading of that file, in the form the web view of the
  repository gives it (lower case, punctuation dropped, blanks as "-", a
  repeated heading with "-1", "-2"...). Addresses with a scheme ("https:",
  "mailto:") are not followed.
- paths in backticks (code spans and fenced blocks), word by word: a word with
  a "/" whose first part is a top-level folder of the tree (not build*, not
  .git) names a file or folder from the top of the tree, or a header as the
  code includes it (from a top-level folder's include/: "platform/file.h"),
  which must exist. A "*" or a "<name>" in it stands for any name and must
  match at least one; a last part without an extension that exists under no
  such name stands for a source unit ("vexa/core/console_run") and must match
  one file "name.*". Fenced blocks hold commands and printouts: there a word
  counts only when its last part has an extension or it ends with "/"
  ("kaltor/OpenBLAS", a column of a printout, does not).

Prints every dead link with its file and line and exits with 1 when there is
one, so that a file moved or renamed without its links fails the tests.
"""
import glob
import os
import re
import sys
import urllib.parse

FENCE = re.compile(r'^\s{0,3}(```|~~~)')
HEADING = re.compile(r'^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
CODE_SPAN = re.compile(r'(?<!`)(`+)(?!`)(.+?)(?<!`)\1(?!`)', re.S)
LINK = re.compile(r'(!?)\[((?:[^\[\]]|\[[^\]]*\])*)\]\(\s*(<[^>]*>|[^)\s]+)(?:\s+(?:"[^"]*"|\'[^\']*\'))?\s*\)')
REFERENCE = re.compile(r'^[ ]{0,3}\[[^\]\n]+\]:[ \t]*(\S+)', re.M)
SCHEME = re.compile(r'^[A-Za-z][A-Za-z0-9+.-]*:')


def split_fences(text):
    """The text with every fenced block blanked (lines kept, so offsets still
    give line numbers), and the fenced lines with their line numbers."""
    prose, fenced = [], []
    inside = False
    for number, line in enumerate(text.split('\n'), 1):
        if FENCE.match(line):
            inside = not inside
            prose.append('')
        elif inside:
            fenced.append((number, line))
            prose.append('')
        else:
            prose.append(line)
    return '\n'.join(prose), fenced


def slug(heading):
    heading = LINK.sub(lambda m: m.group(2), heading)
    heading = re.sub(r'[^\w\- ]', '', heading.strip().lower())
    return heading.replace(' ', '-')


def anchors(path, cache={}):
    if path not in cache:
        with open(path, encoding='utf-8') as f:
            prose, _ = split_fences(f.read())
        seen, found = {}, set()
        for line in prose.split('\n'):
            m = HEADING.match(line)
            if m:
                base = slug(m.group(2))
                n = seen.get(base, 0)
                seen[base] = n + 1
                found.add(base if n == 0 else f'{base}-{n}')
        cache[path] = found
    return cache[path]


class Check:
    def __init__(self, tree):
        self.tree = os.path.realpath(tree)
        self.tops = {e for e in os.listdir(self.tree)
                     if os.path.isdir(os.path.join(self.tree, e))
                     and not e.startswith('build') and e != '.git'}
        self.dead = []
        self.checked = 0

    def rel(self, path):
        return os.path.relpath(path, self.tree)

    def report(self, md, line, what):
        self.dead.append(f'{self.rel(md)}:{line}: {what}')

    def inside(self, path):
        real = os.path.realpath(path)
        return real == self.tree or real.startswith(self.tree + os.sep)

    def link(self, md, line, target, follow):
        """Checks one link target; returns the .md file it leads to, if any."""
        self.checked += 1
        if target.startswith('<') and target.endswith('>'):
            target = target[1:-1]
        if SCHEME.match(target):
            return None
        part, _, anchor = target.partition('#')
        part = urllib.parse.unquote(part)
        if not part:
            dest = md
        elif part.startswith('/'):
            dest = os.path.join(self.tree, part.lstrip('/'))
        else:
            dest = os.path.join(os.path.dirname(md), part)
        dest = os.path.normpath(dest)
        if not self.inside(dest):
            self.report(md, line, f'dead link: {target} (leads out of the tree)')
            return None
        if not os.path.exists(dest):
            self.report(md, line, f'dead link: {target} (no file {self.rel(dest)})')
            return None
        if anchor and dest.endswith('.md') and os.path.isfile(dest):
            if anchor.lower() not in anchors(dest):
                self.report(md, line, f'dead link: {target} (no heading "#{anchor}" in {self.rel(dest)})')
        if dest.endswith('.md') and os.path.isfile(dest) and dest != md:
            follow(dest)
        return dest

    def found(self, word):
        """The files and folders the word names (empty: none)."""
        roots = [self.tree] + [os.path.join(self.tree, top, 'include') for top in sorted(self.tops)]
        last = word.rstrip('/').rsplit('/', 1)[-1]
        for root in roots:
            full = os.path.join(root, word)
            if '*' in word or '?' in word:
                matches = glob.glob(full)
            elif os.path.exists(full):
                matches = [full]
            elif '.' not in last and not word.endswith('/'):
                matches = glob.glob(glob.escape(full) + '.*')
            else:
                matches = []
            if matches:
                return matches
        return []

    def path_word(self, md, line, word, fenced, follow):
        word = re.sub(r'<[^<>]*>', '*', word)
        word = word.strip('"\'(),;:[]{}')
        word = word.rstrip('.') if not word.endswith('..') else word
        first = word.split('/', 1)[0]
        if '/' not in word or first not in self.tops:
            return
        if fenced and not word.endswith('/') and '.' not in word.rsplit('/', 1)[-1]:
            return
        self.checked += 1
        matches = self.found(word)
        if not matches:
            what = 'matches no file' if '*' in word or '?' in word else 'no such file or folder'
            self.report(md, line, f'dead path: `{word}` ({what})')
        for path in matches:
            if path.endswith('.md') and os.path.isfile(path) and self.inside(path):
                follow(path)

    def words(self, md, line, text, follow, fenced=False):
        text = re.sub(r'<[^<>\n]*>', lambda m: m.group(0).replace(' ', '_'), text)
        for word in text.split():
            self.path_word(md, line, word, fenced, follow)

    def file(self, md, follow):
        with open(md, encoding='utf-8') as f:
            text = f.read()
        prose, fenced = split_fences(text)
        for number, line in fenced:
            self.words(md, number, line, follow, fenced=True)

        def line_of(offset):
            return prose.count('\n', 0, offset) + 1

        def code(m):
            if '\n\n' not in m.group(2):
                self.words(md, line_of(m.start()), m.group(2), follow)
                return m.group(1) + re.sub(r'[^\n]', 'x', m.group(2)) + m.group(1)
            return m.group(0)
        prose = CODE_SPAN.sub(code, prose)
        for m in LINK.finditer(prose):
            self.link(md, line_of(m.start()), m.group(3), follow)
        for m in REFERENCE.finditer(prose):
            self.link(md, line_of(m.start()), m.group(1), follow)

    def run(self):
        start = [os.path.join(self.tree, 'README.md')]
        start += sorted(glob.glob(os.path.join(self.tree, 'docs', '**', '*.md'), recursive=True))
        queue, seen = [], set()

        def follow(path):
            path = os.path.realpath(path)
            if path not in seen:
                seen.add(path)
                queue.append(path)
        for path in start:
            if os.path.isfile(path):
                follow(path)
            else:
                self.dead.append(f'{self.rel(path)}: missing')
        while queue:
            self.file(queue.pop(0), follow)
        for d in self.dead:
            print(d)
        if self.dead:
            print(f'check-links: {len(self.dead)} dead of {self.checked} links and paths in {len(seen)} files')
            return 1
        print(f'check-links: {self.checked} links and paths in {len(seen)} files, every one leads to a file')
        return 0


if __name__ == '__main__':
    tree = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    sys.exit(Check(tree).run())
