#!/usr/bin/python3
"""Bridge between the Vantorel client and a running LibreOffice Calc, over UNO.

The client starts this program and speaks lines on its standard input and output:

  client -> bridge   SET <row> <column> <text>     write a cell of the first sheet
                     QUIT                          end
  bridge -> client   READY                         the document is linked
                     CELL <row> <column> <text>    a watched cell changed (and once at start)
                     TIMEOUT <why>                 Calc did not answer in time
                     ERROR <why>                   anything else went wrong

Rows and columns count from 1; texts are percent-encoded (UTF-8) so that a line stays a line.
The watched cells are rows --first-row..--last-row of column --watch-column.
With --get or --set (tests and scripts) it reads or writes one cell and ends.
"""
import argparse
import os
import select
import sys
import time
import urllib.parse

MAX_LINE = 4096


def say(*words):
    sys.stdout.write(" ".join(words) + "\n")
    sys.stdout.flush()


def encode(text):
    return urllib.parse.quote(text, safe="")


def connect(uno_url, timeout):
    import uno
    from com.sun.star.connection import NoConnectException

    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    deadline = time.monotonic() + timeout
    while True:
        try:
            return resolver.resolve("uno:" + uno_url + "StarOffice.ComponentContext")
        except NoConnectException as e:
            if time.monotonic() >= deadline:
                raise TimeoutError(str(e.Message) if hasattr(e, "Message") else str(e))
            time.sleep(0.5)


def find_document(ctx, document):
    import uno
    from com.sun.star.beans import PropertyValue

    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    wanted_url = uno.systemPathToFileUrl(os.path.abspath(document)) if document else ""
    components = desktop.getComponents().createEnumeration()
    while components.hasMoreElements():
        doc = components.nextElement()
        if not hasattr(doc, "Sheets"):
            continue
        if not document:
            return doc
        if doc.getURL() == wanted_url or doc.getTitle() == document or doc.getTitle() == os.path.basename(document):
            return doc
    if document and os.path.isfile(document):
        hidden = PropertyValue()
        hidden.Name = "Hidden"
        hidden.Value = True
        doc = desktop.loadComponentFromURL(wanted_url, "_blank", 0, (hidden,))
        if doc is not None and hasattr(doc, "Sheets"):
            return doc
    raise LookupError("no open spreadsheet document %s" % (document or "at all"))


def watched_texts(sheet, column, first, last):
    cells = sheet.getCellRangeByPosition(column - 1, first - 1, column - 1, last - 1)
    return [row[0] for row in cells.getDataArray()]


def cell_text(sheet, row, column):
    return sheet.getCellByPosition(column - 1, row - 1).getString()


def serve(sheet, args):
    column, first, last = args.watch_column, args.first_row, args.last_row
    values = watched_texts(sheet, column, first, last)
    say("READY")
    for offset, value in enumerate(values):
        if value != "":
            say("CELL", str(first + offset), str(column), encode(cell_text(sheet, first + offset, column)))
    pending = b""
    while True:
        ready, _, _ = select.select([sys.stdin.buffer], [], [], args.poll)
        if ready:
            chunk = os.read(sys.stdin.fileno(), 65536)
            if not chunk:
                return
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                if handle(sheet, line.decode("utf-8", "replace").strip()) is False:
                    return
            if len(pending) > MAX_LINE:
                pending = b""
                say("ERROR", encode("a line longer than %d bytes was dropped" % MAX_LINE))
        now = watched_texts(sheet, column, first, last)
        for offset, (old, new) in enumerate(zip(values, now)):
            if old != new:
                say("CELL", str(first + offset), str(column), encode(cell_text(sheet, first + offset, column)))
        values = now


def handle(sheet, line):
    if line == "QUIT":
        return False
    parts = line.split(" ")
    if len(parts) in (3, 4) and parts[0] == "SET" and parts[1].isdigit() and parts[2].isdigit():
        row, column = int(parts[1]), int(parts[2])
        text = urllib.parse.unquote(parts[3]) if len(parts) == 4 else ""
        if 1 <= row <= 1048576 and 1 <= column <= 1024:
            # A string, never a formula: the text is shown as it is and nothing in it is evaluated.
            sheet.getCellByPosition(column - 1, row - 1).setString(text)
            return True
    say("ERROR", encode("not understood: " + line[:80]))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--connect", default="socket,host=127.0.0.1,port=2002;urp;")
    parser.add_argument("--document", default="")
    parser.add_argument("--timeout", type=float, default=20.0)
    parser.add_argument("--poll", type=float, default=0.25)
    parser.add_argument("--watch-column", type=int, default=3)
    parser.add_argument("--first-row", type=int, default=4)
    parser.add_argument("--last-row", type=int, default=258)
    parser.add_argument("--get", nargs=2, type=int, metavar=("ROW", "COLUMN"))
    parser.add_argument("--set", nargs=3, metavar=("ROW", "COLUMN", "TEXT"))
    args = parser.parse_args()
    try:
        ctx = connect(args.connect, args.timeout)
    except TimeoutError as e:
        say("TIMEOUT", encode(str(e)))
        return 2
    except Exception as e:  # the UNO runtime missing, a bad connect string
        say("ERROR", encode("%s: %s" % (type(e).__name__, e)))
        return 1
    try:
        sheet = find_document(ctx, args.document).getSheets().getByIndex(0)
        if args.get:
            print(cell_text(sheet, args.get[0], args.get[1]))
            return 0
        if args.set:
            sheet.getCellByPosition(int(args.set[1]) - 1, int(args.set[0]) - 1).setString(args.set[2])
            return 0
        serve(sheet, args)
    except Exception as e:
        say("ERROR", encode("%s: %s" % (type(e).__name__, e)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
