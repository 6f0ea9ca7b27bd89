#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the source tree's modules and the includes between them.

A module is a header with the .cpp files that implement it: X.cpp beside X.h,
and any .cpp in the same folder that defines members of a class declared in
X.h at the start of a line ("void CMainDialog::OnBitButton(int id) {"). A .cpp
with neither is a module of its own. Module A points at module B when a file
of A includes B's header; includes go by path from the root ("app/X.h").

Prints per folder its modules, then every circle: a group of modules that
reach each other through includes (or a header that includes itself), with
its files and the includes that close it.

  --dot FILE     writes the drawing as Graphviz DOT (a cluster per folder,
                 circles red)
  --check DIR..  exits 1 when a circle lies inside one of the folders, or
                 when any include points against the layers (ports/ including
                 app/, say); 0 otherwise
  --selftest     checks the tool on small made-up trees
"""

import argparse
import os
import re
import sys
import tempfile

# The folders of the program itself; tests, benchmarks, fuzzers and tools
# may include everything and are left out of the drawing.
LEFT_OUT = {"tests", "bench", "fuzz", "tools", "doc", "cmake"}

# Which layers a layer may include, as the build's include roots allow.
# A subfolder is its top folder's layer, except platform/testing, which only
# tests and tools see.
LOWER = {
    "platform": {"platform"},
    "res": {"platform", "res"},
    "ports": {"platform", "res", "ports"},
    "settings": {"platform", "res", "ports", "settings"},
    "pattern": {"platform", "res", "ports", "pattern"},
    "protocol": {"platform", "res", "protocol"},
    "app": {"platform", "res", "ports", "settings", "pattern", "protocol", "app"},
    "qt": {"platform", "res", "ports", "settings", "pattern", "protocol", "app", "qt"},
    "platform/testing": {"platform", "platform/testing"},
}

COMMENT_OR_STRING = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
CLASS = re.compile(r"\b(enum\s+)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+)\s*(?:final\s*)?(?::[^;{()]*)?\{")
MEMBER = re.compile(r"\b(\w+)::(?:~?\w+|operator\s*[^\s(]+)\s*\(")


def strip_comments(text):
    """Blanks comments and the insides of literals, keeping includes' paths."""

    def blank(m):
        s = m.group(0)
        if s.startswith(("//", "/*")):
            return re.sub(r"[^\n]", " ", s)
        return s[0] + " " * (len(s) - 2) + s[-1]

    return COMMENT_OR_STRING.sub(blank, text)


def layer_of(folder):
    if folder == "platform/testing" or folder.startswith("platform/testing/"):
        return "platform/testing"
    return folder.split("/")[0]


class Tree:
    def __init__(self, root):
        self.root = root
        self.files = []  # paths from the root, "app/X.cpp"
        for here, dirs, names in os.walk(root):
            rel = os.path.relpath(here, root).replace(os.sep, "/")
            rel = "" if rel == "." else rel
            if rel == "":
                dirs[:] = [d for d in dirs if d not in LEFT_OUT and not d.startswith(("build", "."))]
            dirs.sort()
            if rel:
                for n in sorted(names):
                    if n.endswith((".h", ".cpp")):
                        self.files.append(rel + "/" + n)
        self.includes = {}  # file -> [(line, included path)]
        self.text = {}
        for f in self.files:
            with open(os.path.join(root, f), encoding="utf-8", errors="replace") as fh:
                raw = fh.read()
            self.includes[f] = [(raw.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(raw)]
            self.text[f] = strip_comments(raw)
        self.module_of = {}  # file -> module name
        self.modules = {}  # module name -> [files], header first
        self._make_modules()
        self.edges = {}  # module -> {module: [(file, line, header)]}
        self.self_includes = set()
        self._make_edges()

    def _make_modules(self):
        headers = [f for f in self.files if f.endswith(".h")]
        owner = {}  # (folder, class) -> header
        for h in headers:
            self.modules[h[:-2]] = [h]
            self.module_of[h] = h[:-2]
            for m in CLASS.finditer(self.text[h]):
                if not m.group(1):
                    owner.setdefault((os.path.dirname(h), m.group(2)), h)
        for f in self.files:
            if not f.endswith(".cpp"):
                continue
            name = f[:-4]
            if name in self.modules:
                self.modules[name].append(f)
                self.module_of[f] = name
                continue
            folder = os.path.dirname(f)
            counts = {}
            for line in self.text[f].splitlines():
                if not line or line[0].isspace() or line.startswith("#"):
                    continue
                for m in MEMBER.finditer(line):
                    if "=" in line[: m.start()]:
                        break  # a call in an initialiser, not a definition
                    h = owner.get((folder, m.group(1)))
                    if h:
                        counts[h] = counts.get(h, 0) + 1
                        break
            if counts:
                h = max(sorted(counts), key=lambda k: counts[k])
                self.modules[h[:-2]].append(f)
                self.module_of[f] = h[:-2]
            else:
                self.modules[f] = [f]
                self.module_of[f] = f

    def _make_edges(self):
        for mod in self.modules:
            self.edges[mod] = {}
        for f in self.files:
            a = self.module_of[f]
            for line, inc in self.includes[f]:
                b = self.module_of.get(inc) if inc.endswith(".h") else None
                if b is None:
                    continue
                if a == b:
                    if inc == f:
                        self.self_includes.add(a)
                    continue  # a module's files include its own header
                self.edges[a].setdefault(b, []).append((f, line, inc))

    def circles(self):
        """Strongly connected groups of more than one module, and self-includes."""
        index, low, stack, on, found = {}, {}, [], set(), []
        counter = [0]

        def visit(v):
            # Iterative Tarjan: the tree is small, but recursion depth is not ours to pick.
            work = [(v, iter(sorted(self.edges[v])))]
            index[v] = low[v] = counter[0]
            counter[0] += 1
            stack.append(v)
            on.add(v)
            while work:
                node, it = work[-1]
                nxt = next(it, None)
                if nxt is None:
                    work.pop()
                    if work:
                        low[work[-1][0]] = min(low[work[-1][0]], low[node])
                    if low[node] == index[node]:
                        group = []
                        while True:
                            w = stack.pop()
                            on.discard(w)
                            group.append(w)
                            if w == node:
                                break
                        if len(group) > 1 or node in self.self_includes:
                            found.append(sorted(group))
                elif nxt not in index:
                    index[nxt] = low[nxt] = counter[0]
                    counter[0] += 1
                    stack.append(nxt)
                    on.add(nxt)
                    work.append((nxt, iter(sorted(self.edges[nxt]))))
                elif nxt in on:
                    low[node] = min(low[node], index[nxt])

        for v in sorted(self.modules):
            if v not in index:
                visit(v)
        return sorted(found)

    def upward(self):
        """Includes that point at a layer the including folder may not see."""
        bad = []
        for f in self.files:
            mine = layer_of(os.path.dirname(f))
            allowed = LOWER.get(mine)
            if allowed is None:
                continue
            for line, inc in self.includes[f]:
                if "/" not in inc:
                    continue
                theirs = layer_of(os.path.dirname(inc))
                if theirs in LOWER and theirs not in allowed:
                    bad.append((f, line, inc))
        return bad


def folder_of(module):
    return os.path.dirname(module)


def short(module):
    return os.path.basename(module)


def report(tree, circles, upward, out):
    folders = {}
    for mod in tree.modules:
        folders.setdefault(folder_of(mod), []).append(mod)
    for folder in sorted(folders):
        mods = sorted(folders[folder])
        out.write(f"{folder}/ ({len(mods)} Module)\n")
        for mod in mods:
            n = len(tree.modules[mod])
            out.write(f"  {short(mod)}" + (f" ({n} Dateien)" if n > 2 else "") + "\n")
    out.write("\n")
    if not circles:
        out.write("Keine Kreise.\n")
    for group in circles:
        nfiles = sum(len(tree.modules[m]) for m in group)
        out.write(f"Kreis aus {len(group)} Modulen, {nfiles} Dateien:\n")
        inside = set(group)
        for mod in group:
            out.write(f"  {mod}: {' '.join(os.path.basename(f) for f in tree.modules[mod])}\n")
        out.write("  geschlossen durch:\n")
        for mod in group:
            for b in sorted(tree.edges[mod]):
                if b in inside:
                    for f, line, inc in tree.edges[mod][b]:
                        out.write(f"    {f}:{line} -> {inc}\n")
            if mod in tree.self_includes:
                out.write(f"    {tree.modules[mod][0]} -> sich selbst\n")
    if not upward:
        out.write("Keine Pfeile gegen die Schichten.\n")
    for f, line, inc in upward:
        out.write(f"Pfeil gegen die Schichten: {f}:{line} bindet {inc} ein\n")


def dot(tree, circles, out):
    red = {m for g in circles for m in g}
    red_edges = set()
    for g in circles:
        for a in g:
            for b in tree.edges[a]:
                if b in g:
                    red_edges.add((a, b))
            if a in tree.self_includes:
                red_edges.add((a, a))
    out.write("digraph house {\n  rankdir=LR;\n  node [shape=box, fontsize=10];\n")
    folders = {}
    for mod in tree.modules:
        folders.setdefault(folder_of(mod), []).append(mod)
    for i, folder in enumerate(sorted(folders)):
        out.write(f'  subgraph cluster_{i} {{\n    label="{folder}/";\n')
        for mod in sorted(folders[folder]):
            n = len(tree.modules[mod])
            label = short(mod) + (f"\\n{n} Dateien" if n > 2 else "")
            colour = ', color=red, fontcolor=red' if mod in red else ""
            out.write(f'    "{mod}" [label="{label}"{colour}];\n')
        out.write("  }\n")
    for a in sorted(tree.edges):
        for b in sorted(tree.edges[a]):
            colour = " [color=red]" if (a, b) in red_edges else ""
            out.write(f'  "{a}" -> "{b}"{colour};\n')
    for a in sorted(tree.self_includes):
        out.write(f'  "{a}" -> "{a}" [color=red];\n')
    out.write("}\n")


def inside(group, dirs):
    return any(all(folder_of(m) == d or folder_of(m).startswith(d + "/") for m in group) for d in dirs)


def run(root, dot_file, check, out):
    tree = Tree(root)
    circles = tree.circles()
    upward = tree.upward()
    report(tree, circles, upward, out)
    if dot_file:
        with open(dot_file, "w", encoding="utf-8") as fh:
            dot(tree, circles, fh)
    if check is None:
        return 0
    dirs = [d.rstrip("/") for d in check]
    caught = [g for g in circles if inside(g, dirs)]
    for g in caught:
        out.write(f"Fehler: Kreis in {', '.join(dirs)}: {' '.join(g)}\n")
    for f, line, inc in upward:
        out.write(f"Fehler: {f}:{line} bindet {inc} ein, eine Schicht darüber\n")
    return 1 if caught or upward else 0


def selftest():
    def tree(root, files):
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as fh:
                fh.write(text)

    class Sink:
        def __init__(self):
            self.text = ""

        def write(self, s):
            self.text += s

    window = {
        "app/Main.h": "#pragma once\nclass Main : public Base {\n  void A();\n};\n",
        "app/Main.cpp": '#include "app/Main.h"\n#include "app/Viewer.h"\nvoid Main::A() {}\n',
        # Defines a member of Main without a header of its own: Main's module.
        "app/Panel.cpp": '#include "app/Main.h"\nstatic const int k = Other::Make();\nvoid Main::B(int) {}\n',
        "app/Viewer.h": "#pragma once\nclass Main;\nclass Viewer {\n};\n",
        "app/Viewer.cpp": '#include "app/Viewer.h"\n#include "app/Main.h"\n',
        "app/Tool.cpp": '#include "app/Viewer.h"\n// void Main::C() {}\n',
        "ports/Io.h": "#pragma once\nenum class Main { A };\n",
    }
    cases = [
        # (what, files, folders to check, exit code, lines the report must hold)
        ("circle", window, ["app"], 1, ["Kreis aus 2 Modulen, 5 Dateien:", "  app/Main: Main.h Main.cpp Panel.cpp",
                                        "    app/Viewer.cpp:2 -> app/Main.h", "  Tool.cpp"]),
        ("circle elsewhere", window, ["ports"], 0, ["Kreis aus 2 Modulen"]),
        ("clean", {k: v for k, v in window.items() if k != "app/Viewer.cpp"}, ["app"], 0, ["Keine Kreise."]),
        ("upward", {"app/Main.h": "class Main {};\n", "ports/Io.cpp": '#include "app/Main.h"\n'}, ["app"], 1,
         ["Fehler: ports/Io.cpp:1 bindet app/Main.h ein, eine Schicht darüber"]),
        ("sideways", {"ports/Io.h": "", "protocol/Log.cpp": '#include "ports/Io.h"\n'}, ["app"], 1,
         ["Pfeil gegen die Schichten: protocol/Log.cpp:1 bindet ports/Io.h ein"]),
        ("self include", {"pattern/Loop.h": '#include "pattern/Loop.h"\n'}, ["pattern"], 1,
         ["Kreis aus 1 Modulen, 1 Dateien:"]),
    ]
    failed = 0
    for what, files, check, code, lines in cases:
        with tempfile.TemporaryDirectory(prefix="house-") as root:
            tree(root, files)
            sink = Sink()
            dot_file = os.path.join(root, "house.dot")
            got = run(root, dot_file, check, sink)
            with open(dot_file, encoding="utf-8") as fh:
                drawn = fh.read()
        said = sink.text.splitlines()
        missing = [l for l in lines if not any(s.startswith(l) for s in said)]
        if what == "circle" and '"app/Viewer" -> "app/Main" [color=red];' not in drawn:
            missing.append("red arrow in the DOT file")
        if got != code or missing:
            failed += 1
            sys.stderr.write(f"house-drawing selftest '{what}': exit {got}, expected {code}; missing {missing}\n{sink.text}\n")
    if failed:
        return 1
    print(f"house-drawing: {len(cases)} Selbsttests bestanden.")
    return 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--root", default=os.path.dirname(here), help="the tree to draw (default: this repository)")
    p.add_argument("--dot", metavar="FILE")
    p.add_argument("--check", nargs="+", metavar="DIR")
    p.add_argument("--selftest", action="store_true")
    a = p.parse_args()
    if a.selftest:
        return selftest()
    return run(a.root, a.dot, a.check, sys.stdout)


if __name__ == "__main__":
    sys.exit(main())
