#!/usr/bin/env python3
"""The functions of the web build that can reach a sleep: ASYNCIFY's only-list.

  sleepers.py list  MODULE.wat   prints them, one a line, as ASYNCIFY_ONLY takes them
  sleepers.py check MODULE.wat   fails, naming each, if one is left uninstrumented
                                 or an indirect way to a sleep is not in INDIRECT

MODULE.wat is wasm-dis's text of the program linked with --profiling-funcs.
Direct calls are followed as they are. Indirect calls are not: every indirect
call might reach anything of its type, and the library's drawing and the
loader's streams call through tables of the types the drivers have, so
following them instruments nearly the whole program. The few indirect calls
that do reach a sleep (the library calling its drivers) are listed in INDIRECT,
and the check fails when the program has a function that can sleep, reached
from a table, that the list does not cover, or when a listed caller has gone
(inlined, renamed).
"""
import re
import sys

# (caller, callee): the library's indirect calls into our drivers that can sleep.
INDIRECT = [
    ("rest_callback", "web_rest"),    # timer_driver->rest
    ("rest_callback", "web_yield"),   # system_driver->yield_timeslice, rest(0)
]

# emscripten's asynchronous imports (DEFAULT_ASYNCIFY_IMPORTS in emcc.py) and
# the platform's own sleep (js/library.js, named to the link by ASYNCIFY_IMPORTS).
SLEEP_IMPORTS = {
    "web_sleep",
    "emscripten_sleep", "emscripten_wget", "emscripten_wget_data", "emscripten_idb_load",
    "emscripten_idb_store", "emscripten_idb_delete", "emscripten_idb_exists",
    "emscripten_idb_load_blob", "emscripten_idb_store_blob", "SDL_Delay",
    "emscripten_scan_registers", "emscripten_lazy_load_code", "emscripten_fiber_swap",
}

FUNC = re.compile(r"^ \(func \$([^\s)]+)(.*)$")
IMPORT = re.compile(r'^ \(import "([^"]+)" "([^"]+)" \(func \$(\S+)(.*)\)\)$')
TYPE = re.compile(r"^ \(type \$(\S+) \(func(.*)\)\)$")
PARAM = re.compile(r"\(param(?: \$\S+)?((?: [a-z0-9]+)+)\)")
RESULT = re.compile(r"\(result((?: [a-z0-9]+)+)\)")
CALL = re.compile(r"\((?:return_)?call \$([^\s)]+)")
INDIRECT_CALL = re.compile(r"\((?:return_)?call_indirect(?: \$\S+)? \(type \$(\S+)\)")
NAME = re.compile(r"\$([^\s)]+)")
GLOBAL_GET = re.compile(r"\(global\.get \$([^\s)]+)\)")


def unescape(name):
    return re.sub(r"\\([0-9a-f]{2})", lambda m: chr(int(m.group(1), 16)), name)


def escape(name):
    return re.sub(r"[^A-Za-z0-9_.:<>~*!$%&+\-/=?@^`|]",
                  lambda m: "\\%02x" % ord(m.group(0)), name)


class Module:
    def __init__(self, path):
        self.types, self.sigs, self.calls, self.indirect = {}, {}, {}, {}
        self.table, self.imports, self.globals_read = set(), {}, {}
        current = None
        with open(path, encoding="utf-8", errors="replace") as f:
            for line in f:
                m = FUNC.match(line)
                if m:
                    current = m.group(1)
                    self.sigs[current] = signature(m.group(2))
                    self.calls[current], self.indirect[current] = set(), set()
                    self.globals_read[current] = set()
                    continue
                if line.startswith(" (") or line.startswith(")"):
                    current = None
                    m = IMPORT.match(line)
                    if m:
                        self.imports[m.group(3)] = m.group(2)
                        self.sigs[m.group(3)] = signature(m.group(4))
                    m = TYPE.match(line)
                    if m:
                        self.types[m.group(1)] = signature(m.group(2))
                    if line.startswith(" (elem "):
                        self.table.update(NAME.findall(line))
                    continue
                if current is not None:
                    self.calls[current].update(CALL.findall(line))
                    self.indirect[current].update(self.types.get(t) for t in INDIRECT_CALL.findall(line))
                    self.globals_read[current].update(GLOBAL_GET.findall(line))

    def sleeps(self):
        return {name for name, field in self.imports.items() if field in SLEEP_IMPORTS}

    def reaching(self, edges):
        """Every function that reaches a sleep by direct calls and the EDGES given."""
        callers = {}
        for f, gs in self.calls.items():
            for g in gs:
                callers.setdefault(g, set()).add(f)
        for f, g in edges:
            callers.setdefault(g, set()).add(f)
        todo = list(self.sleeps())
        found = set(todo)
        while todo:
            for f in callers.get(todo.pop(), ()):
                if f not in found:
                    found.add(f)
                    todo.append(f)
        return {f for f in found if f in self.calls}


def signature(text):
    params = tuple(t for m in PARAM.finditer(text) for t in m.group(1).split())
    results = tuple(t for m in RESULT.finditer(text) for t in m.group(1).split())
    return params, results


def faults(module, indirect):
    """What makes the list unsound for this module, one line each."""
    out = []
    edges = [(escape(f), escape(g)) for f, g in indirect]
    for f, g in edges:
        if f not in module.calls:
            out.append("%s, listed as calling %s indirectly, is not in the program (inlined?)"
                       % (unescape(f), unescape(g)))
        elif g not in module.calls:
            out.append("%s, listed as called by %s, is not in the program" % (unescape(g), unescape(f)))
        elif module.sigs[g] not in module.indirect[f]:
            out.append("%s makes no indirect call of %s's type" % (unescape(f), unescape(g)))
    reach = module.reaching(edges)
    covered = {g for _, g in edges}
    for f in sorted(reach & module.table - covered):
        out.append("%s can sleep and is called through a table, from callers not listed" % unescape(f))
    return out


def instrumented(module):
    """The functions that carry asyncify's state: they read the global
    asyncify_get_state returns."""
    state = module.globals_read.get("asyncify_get_state", set())
    if len(state) != 1:
        return None
    (g,) = state
    return {f for f, reads in module.globals_read.items() if g in reads and not f.startswith("asyncify_")}


def only_list(names):
    # ASYNCIFY's list syntax: '.' stands for a space, '?' for a comma, '#' for
    # '&'; '*' matches anything, here a name's own dots.
    return [unescape(n).replace(".", "*").replace(" ", ".").replace(",", "?").replace("&", "#")
            for n in sorted(names)]


def main(argv, indirect=INDIRECT):
    if len(argv) != 3 or argv[1] not in ("list", "check"):
        sys.exit(__doc__)
    module = Module(argv[2])
    if not module.sleeps():
        sys.exit("sleepers: %s calls no sleep" % argv[2])
    bad = faults(module, indirect)
    if bad:
        sys.exit("sleepers: the list of indirect calls to a sleep is wrong for %s:\n  %s"
                 % (argv[2], "\n  ".join(bad)))
    reach = module.reaching([(escape(f), escape(g)) for f, g in indirect])
    if argv[1] == "list":
        print("\n".join(only_list(reach)))
        return
    done = instrumented(module)
    if done is None:
        sys.exit("sleepers: %s is not instrumented (no asyncify_get_state)" % argv[2])
    missing = sorted(reach - done)
    if missing:
        sys.exit("sleepers: %d function(s) can reach the sleep but are not instrumented:\n  %s"
                 % (len(missing), "\n  ".join(unescape(f) for f in missing)))
    print("sleepers: the %d functions that can reach the sleep are instrumented, %d in all"
          % (len(reach), len(done)))


if __name__ == "__main__":
    main(sys.argv)
