#!/usr/bin/python3
"""The follow-up of earlier diagnoses, in the real app's window: a history left by earlier starts
with one diagnosis a week old and one two weeks old; home lists both checks, "Hecho" puts the
day-7 one away, "Compartir" on the other writes its picture into the pictures folder, the
profile exports the history as a CSV table, and a second start finds the day-7 check still done
and opens the scan on the fruit for the day-14 one.

    followup.py --app build/dev/app/brotela --standin build/dev/standin/brotela-standin \\
                --photo /usr/share/backgrounds/mate/nature/RainDrops.jpg \\
                --nmea resources/malabo.nmea --out /tmp/followup
"""

import argparse
import base64
import contextlib
import csv
import glob
import json
import os
import sqlite3
import struct
import sys
import time
import traceback
import uuid

import pyatspi

from session import Session
from window import Steps, StepFailed, wait_for

BUTTON = pyatspi.ROLE_PUSH_BUTTON
TAB = pyatspi.ROLE_PAGE_TAB
HEADING = pyatspi.ROLE_HEADING

# Seconds from 1970 to the stored family's reference date, 2001-01-01 00:00:00 UTC.
REFERENCE_DATE = 978307200
WEEK_OLD = ("Roya", "Café", "leaf", 7)
FORTNIGHT_OLD = ("Mazorca negra", "Cacao", "fruit", 14)


def record(condition, crop, organ, days, photo):
    return {
        "id": str(uuid.uuid4()).upper(),
        "date": time.time() - days * 86400 - REFERENCE_DATE,
        "organ": organ,
        "province": "Litoral",
        "diagnosis": {"condition_detected": condition, "crop_detected": crop, "severity_level": "alta",
                      "confidence": 0.9,
                      "treatments": {"chemical_commercial": {"active_ingredient": "Oxicloruro de cobre",
                                                             "dosage_backpack_15L": "45 g"}}},
        "imageData": base64.b64encode(photo).decode("ascii"),
        "applied": False,
    }


def seed(session, photo_path):
    """The settings file as earlier starts left it: Spanish chosen, the location refused, the
    camera allowed, and the two diagnoses (the store's own layout, one value a key)."""
    folder = os.path.join(session.env["XDG_DATA_HOME"], "Brotela", "Brotela")
    os.makedirs(folder, exist_ok=True)
    with open(photo_path, "rb") as f:
        photo = f.read()
    history = [record(*WEEK_OLD, photo), record(*FORTNIGHT_OLD, photo)]
    db = sqlite3.connect(os.path.join(folder, "settings.sqlite"))
    db.execute("CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)")
    db.execute("CREATE TABLE IF NOT EXISTS parts (id INTEGER PRIMARY KEY, key TEXT NOT NULL, bytes BLOB NOT NULL)")
    rows = [("appLanguage", 1, "es"), ("permission.location", 1, "Denied"),
            ("permission.camera", 1, "AuthorizedWhenInUse"),
            ("history", 4, json.dumps(history).encode("utf-8"))]
    db.executemany("INSERT OR REPLACE INTO settings (key, type, value) VALUES (?, ?, ?)", rows)
    db.commit()
    db.close()


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise StepFailed(f"{path} is not a PNG")
    return struct.unpack(">II", header[16:24])


class Walk(Steps):
    def __init__(self, session):
        super().__init__()
        self.session = session
        self.process = None

    def start(self, label):
        with self.step(f"{label}-start"):
            self.process, self.window = self.session.start_app(label)
            self.window.find("Inicio", TAB, timeout=30)

    def quit(self, label):
        with self.step(f"{label}-quit"):
            window, self.window = self.window, None
            self.session.quit_app(self.process, window)

    def home(self):
        return self.session.env["HOME"]

    def first_start(self):
        w = self.window
        week = f"Día 7: revisar, {WEEK_OLD[0]}"
        with self.step("home-lists-both-checks"):
            w.reveal("Para revisar", HEADING)
            w.reveal(f"Día 7: revisar, {WEEK_OLD[0]}, {WEEK_OLD[1]}, hoy", BUTTON)
            w.reveal(f"Día 14: volver a escanear, {FORTNIGHT_OLD[0]}, {FORTNIGHT_OLD[1]}, hoy", BUTTON)
        with self.step("hecho-puts-the-day-7-check-away"):
            w.tap(w.reveal(f"Hecho: {week}", BUTTON))
            w.wait_gone(f"Hecho: {week}", BUTTON)
            w.find(f"Escanear de nuevo {FORTNIGHT_OLD[0]}", BUTTON)
        with self.step("the-day-14-row-opens-its-result"):
            w.tap(w.reveal(f"Día 14: volver a escanear, {FORTNIGHT_OLD[0]}", BUTTON, contains=True))
            w.find(FORTNIGHT_OLD[0], HEADING)
        with self.step("compartir-saves-the-picture"):
            w.tap(w.reveal("Compartir", BUTTON))
            w.wait_text("the share confirmation", lambda t: t == "Guardado en Imágenes y copiado", timeout=30)
            pictures = glob.glob(os.path.join(self.home(), "Pictures", f"Brotela {FORTNIGHT_OLD[0]} *.png"))
            if len(pictures) != 1:
                raise StepFailed(f"the pictures folder holds {pictures}")
            width, height = png_size(pictures[0])
            if width != 1080 or height < 1350:
                raise StepFailed(f"the shared picture is {width} x {height}")
        with self.step("profile-exports-the-history"):
            w.tap_named("Perfil", TAB)
            w.tap(w.reveal("Exportar historial", BUTTON))
            status = w.wait_text("the export's place", lambda t: t.startswith("Historial exportado en Documentos/"),
                                 timeout=30)
            folder = os.path.join(self.home(), "Documents", status.split("/", 1)[1])
            with open(os.path.join(folder, "historial.csv"), "rb") as f:
                raw = f.read()
            if not raw.startswith(b"\xef\xbb\xbf"):
                raise StepFailed("the table has no byte-order mark")
            with open(os.path.join(folder, "historial.csv"), newline="", encoding="utf-8-sig") as f:
                rows = list(csv.reader(f, strict=True))
            if rows[0][2] != "Órgano" or [r[4] for r in rows[1:]] != [WEEK_OLD[0], FORTNIGHT_OLD[0]]:
                raise StepFailed(f"the table reads {rows}")
            if sorted(os.listdir(folder)) != ["foto-001.jpg", "foto-002.jpg", "historial.csv"]:
                raise StepFailed(f"the export holds {os.listdir(folder)}")

    def second_start(self):
        w = self.window
        with self.step("the-done-check-stays-done"):
            w.tap_named("Inicio", TAB)
            w.reveal("Para revisar", HEADING)
            w.reveal(f"Escanear de nuevo {FORTNIGHT_OLD[0]}", BUTTON)
            if w.all_shown(lambda a: a.getRole() == BUTTON and a.name.startswith("Día 7: revisar"),
                           within_window=False):
                raise StepFailed("the day-7 check came back after the restart")
        with self.step("escanear-opens-the-scan-on-the-fruit"):
            w.tap(w.reveal(f"Escanear de nuevo {FORTNIGHT_OLD[0]}", BUTTON))
            w.find("Diagnosticar", HEADING)
            w.wait_text("the fruit's framing hint", lambda t: t == "Centra el fruto afectado")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--photo", required=True)
    parser.add_argument("--nmea", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    walk = None
    try:
        with Session(args.app, args.standin, args.out, args.photo, args.nmea) as session:
            seed(session, args.photo)
            walk = Walk(session)
            walk.start("first")
            walk.first_start()
            walk.quit("first")
            walk.start("second")
            walk.second_start()
            walk.quit("second")
    except Exception:
        traceback.print_exc()
        print(f"follow-up walk failed; screenshots and logs in {args.out}", file=sys.stderr)
        return 1
    print(f"follow-up walked: {len(walk.passed)} steps; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
