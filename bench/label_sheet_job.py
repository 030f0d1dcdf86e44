#!/usr/bin/env python3
"""Address labels, 3 x 10 on a Letter sheet (four texts and a Code 128 each), printed by
brindlemarch to a PDF-file printer and, beside it, by glabels-3-batch from the same data.

  label_sheet_job.py make DIR N   writes the installation (DIR/home), the job document,
                                  the glabels document and its CSV file for N labels
  label_sheet_job.py run DIR      runs both on what make wrote and prints the figures
  label_sheet_job.py DIR N        both steps

The installation: the default user on workstation W1, whose "L" medium is the printer LASER
(PRTYPE 1, a PDF file) on the paper AVERY5160 (millimetres, 216 x 279, 3 x 10 labels).
"""
import os
import shutil
import subprocess
import sys
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FIRST = ["Kristoffer", "Anna", "Örjan", "Maja", "Sven", "Åsa", "Nils", "Ebba", "Lars", "Signe"]
LAST = ["Lindqvist", "Berg", "Åkesson", "Holm", "Sjöberg", "Nyström", "Ek", "Dahl", "Falk", "Lund"]
STREETS = ["Storgatan", "Kyrkvägen", "Skolgatan", "Parkvägen", "Ringvägen", "Ågatan"]
CITIES = ["Uppsala", "Västerås", "Örebro", "Lund", "Umeå", "Göteborg", "Malmö"]

FIELDS = [("name", 40), ("street", 40), ("city", 40), ("country", 20), ("code", 20)]


def records(n):
    for i in range(n):
        yield {
            "name": f"{FIRST[i % 10]} {LAST[(i // 10) % 10]}",
            "street": f"{STREETS[i % 6]} {i % 97 + 1}",
            "city": f"{10000 + (i * 37) % 89999:05d}"[:3] + " " + f"{(i * 37) % 100:02d} " + CITIES[i % 7],
            "country": "Sweden",
            "code": f"SE{i + 1:08d}",
        }


def xml_text(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def table_xml(name, rows):
    out = [f'<?xml version="1.0" encoding="ISO-8859-1" ?>\n<tabledata name="{name}" recordcount="{len(rows)}">\n']
    for r in rows:
        out.append("<record>\n" + "".join(f"<{k}>{xml_text(v)}</{k}>\n" for k, v in r.items()) + "</record>\n")
    out.append("</tabledata>")
    return "".join(out)


def formitem(type_, y, x, cy, cx, flags2, field, label, flags1="-"):
    return (f"<formitem><type>{type_}</type><id>-</id><y>{y}</y><x>{x}</x><cy>{cy}</cy><cx>{cx}</cx>"
            f"<spec>C</spec><flags1>{flags1}</flags1><flags2>{flags2}</flags2><nameid>-</nameid>"
            f"<fieldname>{field}</fieldname><label>{label}</label></formitem>\n")


def job_document(n):
    labels = sum(len(f) + 1 for f, _ in FIELDS)
    desc = "".join(f"<record><NAME>{f}</NAME><IDNO>{i + 1}</IDNO><TYPE>C</TYPE><LEN>{w}</LEN>"
                   f"<LABEL>{f}</LABEL></record>" for i, (f, w) in enumerate(FIELDS))
    rows = "".join("<record>" + "".join(f"<{k}>{xml_text(v)}</{k}>" for k, v in r.items()) + "</record>\n"
                   for r in records(n))
    vtable = (f'<vtable name="data"><tabledesc name="d" fieldcount="{len(FIELDS)}" labelsize="{labels}">{desc}'
              f'</tabledesc><tabledata name="d" recordcount="{n}">\n{rows}</tabledata></vtable>\n')
    # Positions in millimetres; "1.50" is 1 and 50 hundredths.
    items = (formitem("t", "1.50", 3, 4, 60, "F1", "data.name", "[$data.name]") +
             formitem("t", "5.00", 3, 4, 60, "F1", "data.street", "[$data.street]") +
             formitem("t", "8.50", 3, 4, 60, "F1", "data.city", "[$data.city]") +
             formitem("t", "12.00", 3, 4, 60, "F1", "data.country", "[$data.country]") +
             formitem("d", "16.00", 3, 7, 45, "B1", "data.code", ""))
    vformat = ('<vformat name="labels" formtype="L">\n'
               "<files><filesitem><name>data</name></filesitem></files>\n"
               '<font rows="1"><fontitem><id>1</id><height>8</height><name>DejaVu Sans</name></fontitem></font>\n'
               '<bar rows="1"><baritem><id>1</id><type>F</type><mode>0</mode><arg1>100</arg1>'
               "<height>7</height></baritem></bar>\n"
               f'<form name="MAIN" rows="5" size="200">\n{items}</form>\n</vformat>')
    return ('<?xml version="1.0" encoding="ISO-8859-1"?>\n<liveprint>\n<printjob>\n' + vtable +
            '<formtemplate name="labels" count="1">\n' + vformat + "\n</formtemplate>\n</printjob>\n</liveprint>\n")


# The identity matrix of an object: without it glabels draws nothing.
AFFINE = 'a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"'


def glabels_document(csv_path):
    def text(y, field):
        return (f'<Object-text x="3mm" y="{y}mm" w="60mm" h="4mm" justify="Left" valign="Top" '
                f'auto_shrink="False" lock_aspect_ratio="False" {AFFINE}>'
                f'<Span color="0x000000ff" font_family="DejaVu Sans" font_size="8" font_weight="Regular" '
                f'font_italic="False" line_spacing="1"><Field name="{field}"/></Span></Object-text>\n')
    return ('<?xml version="1.0"?>\n<Glabels-document version="3.0" xmlns="http://glabels.org/xmlns/3.0/">\n'
            '<Template brand="Bench" part="5160" size="US-Letter" description="Address labels">'
            '<Meta category="label"/>'
            '<Label-rectangle id="0" width="66.7mm" height="25.4mm" round="0mm" x_waste="0mm" y_waste="0mm">'
            '<Markup-margin size="1mm"/>'
            '<Layout nx="3" ny="10" x0="4mm" y0="13mm" dx="71mm" dy="25mm"/>'
            "</Label-rectangle></Template>\n"
            '<Objects id="0" rotate="False">\n' +
            text(1.5, "name") + text(5, "street") + text(8.5, "city") + text(12, "country") +
            '<Object-barcode x="3mm" y="16mm" w="45mm" h="7mm" lock_aspect_ratio="False" backend="gnu-barcode" '
            'style="Code128" text="False" checksum="True" color="0x000000ff" field="code" ' + AFFINE + '/>\n'
            "</Objects>\n"
            f'<Merge type="Text/Comma/Line1Keys" src="{csv_path}"/>\n'
            "</Glabels-document>\n")


def seed_registration(home):
    """The file-type registration in place, so that the program runs the job and ends."""
    folder = os.path.join(home, ".config", "brindlemarch")
    os.makedirs(folder, exist_ok=True)
    q = '"' + os.path.realpath(program()) + '"'

    def line(key, name, value):
        return "\t".join(f.replace("\\", "\\\\") for f in ("HKEY_CLASSES_ROOT\\" + key, name, value)) + "\n"
    with open(os.path.join(folder, "registry"), "w") as f:
        f.write(line(".brindlemarch", "", "Brindlemarch.Document") +
                line(".brindlemarch", "Content Type", "application/Brindlemarch") +
                line("Brindlemarch.Document\\Shell\\Open\\Command", "", q + " '-a-file=\"%1\" -wid=\"%2\"'") +
                line("Brindlemarch.Document\\Shell\\Import\\Command", "",
                     q + " '-a-datafile=\"%1\" -user=\"%2\" -replyfile=\"%3\" -flags=\"%4\" -wid=\"%5\"'"))


def make(folder, n):
    home = os.path.join(folder, "home")
    data = os.path.join(home, "Documents", "Brindlemarch")
    if os.path.isdir(home):
        shutil.rmtree(home)
    os.makedirs(data)
    os.makedirs(os.path.join(home, "run"), mode=0o700)
    for t in ("users", "wkst", "printer", "paper", "replyq", "tovprop"):
        shutil.copy(os.path.join(SOURCE, "demo", t + ".t"), data)
    pdf = os.path.join(folder, "brindlemarch.pdf")
    tables = {
        "users": [{"ID": "", "WORKST": "W1"}],
        "wkst": [{"ID": "W1", "OT1": "L", "PR1": "LASER", "PP1": "AVERY5160"}],
        "printer": [{"NAME": "LASER", "TYPE": "0", "PRTYPE": "1", "PASSTHRU": "0", "FILTER": "0",
                     "DEVICE": "PdfFile", "DRIVER": "PDF", "PORT": pdf, "FONT": "STD", "FILEMODE": "0"}],
        "paper": [{"NAME": "AVERY5160", "TYPE": "L", "PRINTER": "LASER", "FONT": "STD", "MM": "1",
                   "FIXWIDTH": "1", "FIXHEIGHT": "1", "COLS": "216", "ROWS": "279", "TMARG": "13", "LMARG": "4",
                   "HORZNOS": "3", "HORZCOLS": "71", "VERTNOS": "10", "VERTROWS": "25"}],
        "replyq": [],
        "tovprop": [],
    }
    seed_registration(home)
    for name, rows in tables.items():
        with open(os.path.join(data, name + ".tab.xml"), "w", encoding="iso-8859-1") as f:
            f.write(table_xml(name, rows))
    with open(os.path.join(folder, "labels.brindlemarch"), "w", encoding="iso-8859-1") as f:
        f.write(job_document(n))
    csv_path = os.path.join(folder, "labels.csv")
    with open(csv_path, "w", encoding="utf-8") as f:
        f.write(",".join(k for k, _ in FIELDS) + "\n")
        for r in records(n):
            f.write(",".join(r[k] for k, _ in FIELDS) + "\n")
    with open(os.path.join(folder, "labels.glabels"), "w", encoding="utf-8") as f:
        f.write(glabels_document(csv_path))


def measure(argv, env, err_path):
    """Runs a program to its end: exit code, wall seconds, peak resident MB."""
    start = time.monotonic()
    with open(err_path, "wb") as err:
        proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.monotonic() - start
    return os.waitstatus_to_exitcode(status), seconds, usage.ru_maxrss / 1024.0


def program():
    build = os.environ.get("BM_BUILD_DIR", os.path.join(SOURCE, "build"))
    return os.path.join(build, "app", "program", "brindlemarch")


def run(folder):
    home = os.path.join(folder, "home")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_RUNTIME_DIR=os.path.join(home, "run"), QT_QPA_PLATFORM="offscreen", CUPS_SERVER="127.0.0.1:1")
    env.pop("DISPLAY", None)
    env.pop("WAYLAND_DISPLAY", None)
    pdf = os.path.join(folder, "brindlemarch.pdf")
    if os.path.exists(pdf):
        os.remove(pdf)
    job = os.path.join(folder, "labels.brindlemarch")
    err = os.path.join(folder, "brindlemarch.err")
    code, seconds, peak = measure([program(), f'-a-file="{job}" -wid="W1"'], env, err)
    if code != 0 or not os.path.exists(pdf):
        sys.exit(f"brindlemarch failed ({code}), see {err}")
    print(f"brindlemarch   {seconds:7.3f} s  peak {peak:6.1f} MB  PDF {os.path.getsize(pdf) / 1024:8.1f} KB")
    glabels = shutil.which("glabels-3-batch")
    if not glabels:
        print("glabels-3-batch is not installed: no comparison (apt-get install glabels)")
        return
    out = os.path.join(folder, "glabels.pdf")
    genv = dict(os.environ, HOME=home)
    err = os.path.join(folder, "glabels.err")
    code, gseconds, gpeak = measure([glabels, "-o", out, os.path.join(folder, "labels.glabels")], genv, err)
    if code != 0 or not os.path.exists(out):
        sys.exit(f"glabels-3-batch failed ({code}), see {err}")
    print(f"glabels-3-batch {gseconds:6.3f} s  peak {gpeak:6.1f} MB  PDF {os.path.getsize(out) / 1024:8.1f} KB")
    print(f"time ratio {seconds / gseconds:.3f}  size ratio {os.path.getsize(pdf) / os.path.getsize(out):.3f}")


def main():
    args = sys.argv[1:]
    if len(args) == 3 and args[0] == "make":
        make(os.path.abspath(args[1]), int(args[2]))
    elif len(args) == 2 and args[0] == "run":
        run(os.path.abspath(args[1]))
    elif len(args) == 2:
        os.makedirs(args[0], exist_ok=True)
        make(os.path.abspath(args[0]), int(args[1]))
        run(os.path.abspath(args[0]))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
