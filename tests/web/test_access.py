# Chromium only (the DevTools protocol's accessibility tree): what a screen
# reader is given. The canvas is a focusable "application" named "Veldrak"
# and described by the live region, which is polite and holds each screen's
# announcement as the game changes screens (the main menu with its buttons,
# the prologue, play, the score screen with the score); the page's own
# full-screen button keeps its name.
import re

from webtest import Web


def tree(w):
    return w.cdp("Accessibility.getFullAXTree")["nodes"]


def value(node, key):
    return (node.get(key) or {}).get("value")


def prop(node, name):
    for p in node.get("properties", []):
        if p["name"] == name:
            return p["value"].get("value")
    return None


def game_node(w):
    found = [n for n in tree(w) if value(n, "role") == "application" and value(n, "name") == "Veldrak"]
    return found[0] if len(found) == 1 else None


def said(w):
    """The live region's text in the tree, and how lively it is."""
    nodes = tree(w)
    by_id = {n["nodeId"]: n for n in nodes}
    for n in nodes:
        if prop(n, "live") and value(n, "role") != "application" and n.get("childIds") is not None:
            texts = []

            def walk(m):
                if value(m, "role") in ("StaticText", "text") and value(m, "name"):
                    texts.append(value(m, "name"))
                for c in m.get("childIds", []):
                    if c in by_id:
                        walk(by_id[c])
            walk(n)
            if texts and "Turn your device" not in " ".join(texts):
                return " ".join(texts), prop(n, "live")
    return None, None


def wait_said(w, pattern):
    w.wait("the accessibility tree to say %r (it says %r)" % (pattern, said(w)[0]),
           lambda: re.fullmatch(pattern, said(w)[0] or "") and said(w)[1] == "polite")
    node = game_node(w)
    if not node or not re.fullmatch(pattern, value(node, "description") or ""):
        w.fail("the canvas is not described by the announcement: %s" % node)


with Web("access") as w:
    w.ref("mainmenu", "mainmenu")
    w.open()
    w.wait_shows("mainmenu")
    node = w.wait("the canvas in the accessibility tree as an application named Veldrak", lambda: game_node(w))
    if not prop(node, "focusable"):
        w.fail("the canvas is not focusable: %s" % node)
    wait_said(w, r"Main menu\. Buttons: Start, Quit\.")
    buttons = [value(n, "name") for n in tree(w) if value(n, "role") == "button"]
    if "Full screen" not in buttons:
        w.fail("the full-screen button has lost its name: %s" % buttons)
    w.log("the canvas: application 'Veldrak', described by the polite live region; the buttons %s" % buttons)

    def start(x, y):
        w.click(x, y)
        wait_said(w, r"Prologue\. Button: Continue\.")

    w.into_play(start=start)
    wait_said(w, r"Playing\. Lightning falls at the pointer; Escape ends the game\.")
    w.key("Escape", 27)
    wait_said(w, r"Game over\. Score: 0\. Button: Continue\.")
    w.click(400, 208)
    wait_said(w, r"Main menu\. Buttons: Start, Quit\.")
    w.log("each screen said in the tree: main menu, prologue, play, the score screen with its score, the main menu")
