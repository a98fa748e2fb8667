"""The rows of tests/browser_event_order.txt: the navigation events a browser
engine raises for the host, in order, one row per situation. Every engine
behind the host plays them: the scripted engine of the headless tests,
WebKitGTK (test_webkit_engine.py) and the stand-in browser of the Windows
tests."""
import os

ROWS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser_event_order.txt")


def read_rows():
    """[(situation, action, [events])] in the file's order, placeholders
    ({page}, {other}, {frame}, {keyword}) left in."""
    rows = []
    with open(ROWS, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            situation, action, events = (part.strip() for part in line.split("|"))
            rows.append((situation, action, [e.strip() for e in events.split(";")]))
    return rows


def fill(text, addresses):
    """text with every {name} of addresses replaced by its address."""
    for name, url in addresses.items():
        text = text.replace("{%s}" % name, url)
    return text


def event_rows(addresses):
    """The rows with the placeholders replaced: {situation: (action, [events])}."""
    return {situation: (fill(action, addresses), [fill(e, addresses) for e in events])
            for situation, action, events in read_rows()}
