"""Plays the user of a real office for the tests, over UNO.

uno_user.py PIPE DOCUMENT STEP...  runs the steps in order against the office that accepts
connections on the named pipe. Steps:
  connect           wait until the office answers on the pipe
  start             start the office of this home, headless, accepting on the pipe
  opened            wait until the document is open in the office
  opened-or-gone    the same, or, when the office ends first, skip the steps after it
  open              open the document in the office (a user's File > Open)
  type=TEXT         write TEXT into the document (first cell of a sheet)
  save              save it in its own format (the "keep format" answer)
  save-odf          save it under the same base name in the office's own format
  exported=PATH     wait until PATH holds the same bytes as the document (as saved last)
  close             close the document
  quit              end the office
  check=PATH,TEXT   PATH is a whole zip package whose content holds TEXT
Prints one line per step; ends with status 1 at the first step that fails.
"""
import os
import subprocess
import sys
import time
import zipfile

import uno
from com.sun.star.beans import PropertyValue

PIPE, DOCUMENT = sys.argv[1], os.path.abspath(sys.argv[2])
state = {"desktop": None, "doc": None, "path": DOCUMENT}


def fail(text):
    print("FAILED " + text, flush=True)
    sys.exit(1)


def until(what, seconds, probe):
    end = time.time() + seconds
    while time.time() < end:
        try:
            value = probe()
            if value:
                return value
        except Exception:  # the office is still starting or busy
            pass
        time.sleep(0.1)
    fail(what)


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


def connect_once():
    ctx = uno.getComponentContext()
    resolver = ctx.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", ctx)
    remote = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % PIPE)
    return remote.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", remote)


def desktop():
    if state["desktop"] is None:
        state["desktop"] = until("connect", 90, connect_once)
    return state["desktop"]


def office_alive():
    """An office application process of this home runs."""
    mark = b"HOME=" + os.environ["HOME"].encode() + b"\0"
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/comm" % pid, "rb") as f:
                if f.read() != b"soffice.bin\n":
                    continue
            with open("/proc/%s/environ" % pid, "rb") as f:
                if (b"\0" + f.read()).find(b"\0" + mark) >= 0:
                    return True
        except OSError:
            pass
    return False


def find_document():
    url = uno.systemPathToFileUrl(state["path"])
    components = desktop().Components.createEnumeration()
    while components.hasMoreElements():
        c = components.nextElement()
        if hasattr(c, "URL") and c.URL == url:
            return c
    return None


def document():
    if state["doc"] is None:
        state["doc"] = until("opened", 90, find_document)
    return state["doc"]


def same_bytes(a, b):
    with open(a, "rb") as x, open(b, "rb") as y:
        return x.read() == y.read()


for step in sys.argv[3:]:
    name, _, arg = step.partition("=")
    if name == "connect":
        desktop()
    elif name == "start":
        subprocess.Popen(["soffice", "--headless", "--norestore", "--accept=pipe,name=%s;urp;" % PIPE],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        desktop()
    elif name == "opened":
        document()
    elif name == "opened-or-gone":
        quiet_since = [None]

        def open_or_gone():
            # Gone: the document is there and no office of this home has run for a while.
            if os.path.exists(state["path"]) and not office_alive():
                quiet_since[0] = quiet_since[0] or time.time()
                if time.time() - quiet_since[0] > 3:
                    return "gone"
                return False
            quiet_since[0] = None
            state["desktop"] = state["desktop"] or connect_once()
            return find_document() or False

        found = until(step, 90, open_or_gone)
        if found == "gone":
            print("gone", flush=True)
            break
        state["doc"] = found
    elif name == "open":
        state["doc"] = desktop().loadComponentFromURL(uno.systemPathToFileUrl(state["path"]), "_default", 0, ())
    elif name == "type":
        doc = document()
        if doc.supportsService("com.sun.star.sheet.SpreadsheetDocument"):
            doc.Sheets.getByIndex(0).getCellByPosition(0, 0).setString(arg)
        else:
            doc.Text.setString(arg)
    elif name == "save":
        document().store()
    elif name == "save-odf":
        doc = document()
        sheet = doc.supportsService("com.sun.star.sheet.SpreadsheetDocument")
        state["path"] = os.path.splitext(state["path"])[0] + (".ods" if sheet else ".odt")
        doc.storeAsURL(uno.systemPathToFileUrl(state["path"]), (prop("FilterName", "calc8" if sheet else "writer8"),))
    elif name == "exported":
        until(step, 30, lambda: os.path.exists(arg) and same_bytes(arg, state["path"]))
    elif name == "close":
        document().close(True)
        state["doc"] = None
    elif name == "quit":
        try:
            desktop().terminate()
        except Exception:  # the bridge goes down with the office
            pass
    elif name == "check":
        path, _, text = arg.partition(",")
        with zipfile.ZipFile(path) as z:
            if z.testzip() is not None:
                fail(step + ": a damaged member")
            if not any(text.encode("utf-8") in z.read(n) for n in z.namelist()):
                fail(step + ": the text is not in it")
    else:
        fail("unknown step " + step)
    print("ok " + step, flush=True)
