# The build's check that every function that can reach the rest's sleep is
# instrumented for ASYNCIFY (platform/web/tools/sleepers.py): on small
# programs, one fault each, and on the real program with one function's
# instrumentation taken out. No browser: it reads wasm-dis's text.
import contextlib
import io
import os
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "platform", "web", "tools", "sleepers.py")
sys.path.insert(0, os.path.dirname(TOOL))
import sleepers  # noqa: E402

STATE = "(global.get $global$0)"


def program(instrumented, funcs=None, table=("web_rest", "draw")):
    """main -> loop -> rest_callback -(indirect)-> web_rest -> sleep, and a
    drawing function of web_rest's type in the same table."""
    funcs = funcs if funcs is not None else {
        "main": ["(call $loop)"],
        "loop": ["(call $rest_callback)", "(call $draw_all)"],
        "draw_all": ["(call_indirect (type $i32_=>_none) (i32.const 0) (i32.const 1))"],
        "rest_callback": ["(call_indirect (type $i32_i32_=>_none) (i32.const 14) (i32.const 0) (i32.const 1))"],
        "web_rest": ["(call $emscripten_sleep (i32.const 4))"],
        "draw": ["(nop)"],
    }
    params = {"web_rest": " (param $0 i32) (param $1 i32)", "draw": " (param $0 i32) (param $1 i32)",
              "web_yield": ""}
    out = ["(module",
           " (type $none_=>_none (func))",
           " (type $i32_=>_none (func (param i32)))",
           " (type $i32_i32_=>_none (func (param i32 i32)))",
           ' (import "env" "emscripten_sleep" (func $emscripten_sleep (param i32)))',
           " (global $global$0 (mut i32) (i32.const 0))",
           " (table $0 3 3 funcref)",
           " (elem (i32.const 1) %s)" % " ".join("$" + t for t in table),
           ' (export "main" (func $main))']
    for name, body in funcs.items():
        out.append(" (func $%s%s" % (name, params.get(name, "")))
        if name in instrumented:
            out.append("  (if (i32.eq %s (i32.const 2)) (nop))" % STATE)
        out += ["  " + line for line in body]
        out.append(" )")
    out += [" (func $asyncify_get_state (result i32)", "  %s" % STATE, " )", ")"]
    return "\n".join(out) + "\n"


ALL = {"main", "loop", "rest_callback", "web_rest"}
EDGES = [("rest_callback", "web_rest")]
YIELDING = {
    "main": ["(call $loop)"],
    "loop": ["(call $rest_callback)"],
    "rest_callback": ["(call_indirect (type $i32_i32_=>_none) (i32.const 14) (i32.const 0) (i32.const 1))",
                      "(call_indirect (type $none_=>_none) (i32.const 3))"],
    "web_rest": ["(call $emscripten_sleep (i32.const 4))"],
    "web_yield": ["(call $emscripten_sleep (i32.const 0))"],
}
INLINED = {
    "main": ["(call $loop)"],
    "loop": ["(call_indirect (type $i32_i32_=>_none) (i32.const 14) (i32.const 0) (i32.const 1))"],
    "web_rest": ["(call $emscripten_sleep (i32.const 4))"],
}

# (what, program, the indirect calls listed, the check passes, words of its complaint)
CASES = [
    ("all instrumented", program(ALL), EDGES, True, "the 4 functions"),
    ("the game's loop left out", program(ALL - {"loop"}), EDGES, False, "loop"),
    ("main left out", program(ALL - {"main"}), EDGES, False, "main"),
    ("the driver's rest left out", program(ALL - {"web_rest"}), EDGES, False, "web_rest"),
    ("a second sleeping driver call not listed", program(ALL | {"web_yield"}, YIELDING, ("web_rest", "web_yield")),
     EDGES, False, "web_yield can sleep and is called through a table"),
    ("the listed caller inlined away", program({"main", "loop", "web_rest"}, INLINED, ("web_rest",)), EDGES, False,
     "rest_callback, listed as calling web_rest indirectly, is not in the program"),
    ("the listed caller makes no call of the type", program(ALL), [("loop", "web_rest")], False,
     "loop makes no indirect call of web_rest's type"),
]


def run_check(path, edges):
    """Whether the check passes, and what it said."""
    said = io.StringIO()
    try:
        with contextlib.redirect_stdout(said):
            sleepers.main(["sleepers.py", "check", path], indirect=edges)
    except SystemExit as e:
        return False, str(e.code)
    return True, said.getvalue()


failures = 0
scratch = tempfile.mkdtemp(prefix="veldrak-web-sleepers.")
for what, text, edges, passes, words in CASES:
    path = os.path.join(scratch, "module.wat")
    with open(path, "w") as f:
        f.write(text)
    ok, said = run_check(path, edges)
    if ok != passes or words not in said:
        failures += 1
        print("web[sleepers]: FAIL: %s: the check %s, saying %r (expected it to %s with %r)"
              % (what, "passed" if ok else "failed", said, "pass" if passes else "fail", words), file=sys.stderr)
    else:
        print("web[sleepers]: %s: %s" % (what, "passes" if ok else "fails, naming it"), file=sys.stderr)

# The real program, as the build left it: it passes, and with main's
# instrumentation taken out it fails and names main.
build = os.environ.get("VELDRAK_WEB_BUILD")
named = os.path.join(build, "game", "named.wat") if build else ""
if not os.path.exists(named):
    failures += 1
    print("web[sleepers]: FAIL: no %s: build the web release first" % (named or "VELDRAK_WEB_BUILD"), file=sys.stderr)
else:
    ok, said = run_check(named, sleepers.INDIRECT)
    if not ok:
        failures += 1
        print("web[sleepers]: FAIL: the built program: %s" % said, file=sys.stderr)
    module = sleepers.Module(named)
    (state,) = module.globals_read["asyncify_get_state"]
    with open(named) as f:
        text = f.read()
    start = text.index("\n (func $main ")
    end = text.index("\n (func ", start + 1)
    broken = text[:start] + text[start:end].replace("(global.get $%s)" % state, "(i32.const 0)") + text[end:]
    path = os.path.join(scratch, "named.wat")
    with open(path, "w") as f:
        f.write(broken)
    ok, said = run_check(path, sleepers.INDIRECT)
    if ok or not re.search(r"^  main$", said, re.M):
        failures += 1
        print("web[sleepers]: FAIL: the built program with main uninstrumented: the check %s: %r"
              % ("passed" if ok else "failed", said), file=sys.stderr)
    else:
        print("web[sleepers]: the built program passes, and fails naming main when main is not instrumented",
              file=sys.stderr)
shutil.rmtree(scratch, ignore_errors=True)
raise SystemExit(1 if failures else 0)
