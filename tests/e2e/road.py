#!/usr/bin/python3
"""The road of one diagnosis, walked in the real app's window as a farmer would: the app
executable as it is built, the stand-in backend, a fresh home, a natural photograph for the
camera and a replayed position log. Controls are found by accessible name and role, tapped with
the pointer, texts read from the accessibility tree; a screenshot is kept at every step.

    road.py --app build/dev/app/brotela --standin build/dev/standin/brotela-standin \\
            --photo /usr/share/backgrounds/mate/nature/RainDrops.jpg \\
            --nmea resources/malabo.nmea --out /tmp/road [--failure]
"""

import argparse
import contextlib
import os
import shutil
import time
import signal
import sys
import time
import traceback

import pyatspi

from session import Session
from window import Steps, StepFailed, colour_distance, filled_photo_colour, photo_colour, wait_for

BUTTON = pyatspi.ROLE_PUSH_BUTTON
# The floating bar's tabs.
TAB = pyatspi.ROLE_PAGE_TAB
HEADING = pyatspi.ROLE_HEADING
LABEL = pyatspi.ROLE_LABEL

# The province of the replayed fix (Malabo).
PROVINCE = "Bioko Norte"
# The stand-in's failure for the failure road: its message must reach the farmer as it is.
FAILURE_MESSAGE = "El servicio de diagnóstico no responde."
# What the scan screen says when the service cannot be reached and the photo waits.
KEPT_MESSAGE = "No se pudo llegar al servicio. Guardamos la foto y la enviaremos más tarde."
# How long to go on listening for a diagnosis request sent twice.
RESEND_WATCH_SECONDS = 5
# Photos kept while the stand-in is down, and how long their diagnoses may take once it is back.
KEPT_PHOTOS = 3
KEPT_ROUND_SECONDS = 30
# How far a picture on screen may stray from the photograph's own mean colour (0-255 per
# channel): scaling, rounding and the screens' thin overlays stay well inside it, another
# picture (the bundled cacao painting, a different photo) does not.
PHOTO_TOLERANCE = 28
# The stand-in holds the diagnosis back this long, so that the scanning overlay can be seen.
DIAGNOSE_DELAY_MS = 2500
# What the farmer's pictures folder (~/Pictures of the fresh home) holds for the gallery, newest
# first: photographs unlike the camera's leaf, so that the one picked is told apart.
GALLERY = ("/usr/share/backgrounds/mate/nature/YellowFlower.jpg",
           "/usr/share/backgrounds/mate/nature/Storm.jpg")


def first_fix(nmea_path):
    """Latitude and longitude of the log's first RMC sentence, in degrees."""
    with open(nmea_path) as log:
        for line in log:
            fields = line.strip().split(",")
            if fields[0].endswith("RMC") and fields[2] == "A":
                lat = int(fields[3][:2]) + float(fields[3][2:]) / 60
                lon = int(fields[5][:3]) + float(fields[5][3:]) / 60
                return (lat if fields[4] == "N" else -lat), (lon if fields[6] == "E" else -lon)
    raise ValueError(f"no valid fix in {nmea_path}")


class Road(Steps):
    """One walk: each step leaves a screenshot; a failed step leaves one too, with what was shown."""

    def __init__(self, session, photo, nmea):
        super().__init__()
        self.session = session
        self.photo = photo
        self.photo_colour = photo_colour(photo)
        self.nmea = nmea
        self.process = None
        self.forecasts_before_start = 0
        # What the first start learnt and later starts find again.
        self.condition = None
        self.crop = None
        self.question = "Cuando debo volver a revisar la planta?"
        self.answer = None

    # --- helpers ------------------------------------------------------------------------------

    def forecasts(self):
        return [r for r in self.session.standin_requests() if r[1] == "/v1/forecast"]

    def requests_to(self, path):
        return [r for r in self.session.standin_requests() if r[1] == path]

    def shown_photo(self, box_of, what, timeout=10.0, colour=None):
        """Fails unless the box that box_of() gives (x, y, width, height; read again at each
        look) comes to show the photograph (the camera's, unless colour gives another's mean
        colour), its colour and a real texture, within timeout seconds: a tab or page may still
        be sliding and fading in, and photos decode off the GUI thread."""
        expected = colour or self.photo_colour
        seen = {}

        def probe():
            x, y, width, height = box_of()
            inset = min(width, height) // 8
            mean, spread = self.window.picture().region_stats(x + inset, y + inset, width - 2 * inset,
                                                              height - 2 * inset)
            seen.update(mean=mean, spread=spread, distance=colour_distance(mean, expected))
            return seen["distance"] <= PHOTO_TOLERANCE and spread >= 6

        try:
            wait_for(what, probe, timeout, interval=0.15)
        except StepFailed:
            raise StepFailed(f"{what} does not show the photograph: mean colour "
                             f"{tuple(round(c) for c in seen['mean'])} against "
                             f"{tuple(round(c) for c in expected)} (distance {seen['distance']:.0f}), "
                             f"texture {seen['spread']:.1f}") from None

    def label_containing(self, fragment, timeout=20):
        return self.window.wait_text(f'a text with "{fragment}"', lambda t: fragment in t, timeout)

    # --- starting and quitting ----------------------------------------------------------------

    def start(self, label):
        self.forecasts_before_start = len(self.forecasts())
        with self.step(f"{label}-start"):
            self.process, self.window = self.session.start_app(label)
            # Home, or on a first start the language chooser that covers it.
            wait_for("home or the language chooser", lambda: self.window.all_shown(
                lambda a: a.name in ("Inicio", "Elige tu idioma")), timeout=30)

    def quit(self, label):
        self.window.shot(f"{label}-before-quit")
        with self.step(f"{label}-quit"):
            window, self.window = self.window, None
            self.session.quit_app(self.process, window)

    # --- the first start ----------------------------------------------------------------------

    def choose_language_and_allow_location(self):
        w = self.window
        with self.step("language-chooser"):
            w.tap(w.find("Español", BUTTON))
        with self.step("location-prompt"):
            prompt = w.find("¿Permitir que «Brotela» use tu ubicación?", pyatspi.ROLE_DIALOG)
            w.settled(prompt)
            w.tap_named("Permitir al usar la app", BUTTON)
            w.wait_gone("¿Permitir que «Brotela» use tu ubicación?", pyatspi.ROLE_DIALOG)

    def expected_weather(self):
        """What the weather must read: the stand-in's temperature at the replayed fix, rounded."""
        lat, lon = first_fix(self.nmea)
        forecast = self.session.ask_standin(
            f"/v1/forecast?latitude={lat:.4f}&longitude={lon:.4f}"
            "&current=temperature_2m,weather_code&timezone=Africa%2FMalabo")
        return f"Tiempo {round(forecast['current']['temperature_2m'])}°"

    def home_shows_place_and_weather(self):
        with self.step("home-place-weather"):
            self.window.find(self.expected_weather(), BUTTON, timeout=30)
            # The replayed fix lies in Malabo, on Bioko Norte.
            self.label_containing(f"Malabo · {PROVINCE}")

    def diagnose_a_leaf(self, gallery_first=False):
        """From home's Diagnosticar card to the scan screen, past the camera prompt, (a look
        at the gallery,) and a photo taken of what the camera sees."""
        w = self.window
        with self.step("home-diagnosticar"):
            w.tap_named("Diagnosticar", BUTTON)
        with self.step("camera-prompt"):
            w.settled(w.find("«Brotela» quiere acceder a la cámara", pyatspi.ROLE_DIALOG))
            w.tap_named("Permitir", BUTTON)
            w.wait_gone("«Brotela» quiere acceder a la cámara", pyatspi.ROLE_DIALOG)
        with self.step("scan-screen"):
            w.find("Diagnosticar", HEADING)
            self.label_containing("Centra una hoja con síntomas")
            preview = w.find("Vista de la cámara", pyatspi.ROLE_IMAGE)
            # The live view shows the photograph, under the viewfinder frame.
            shutter = w.find("Tomar foto", BUTTON)
            self.preview_seen = None
            try:
                wait_for("the camera picture", lambda: self._camera_shows_photo(preview), timeout=20)
            except StepFailed as failure:
                raise StepFailed(f"{failure}; live view (mean, expected): {self.preview_seen}") from None
        if gallery_first:
            self.pick_from_gallery()
        with self.step("shutter-review"):
            w.tap(shutter)
            w.find("Revisar foto", HEADING)
            self.label_containing("Comprueba que los síntomas se vean claros")
            review = w.settled(w.find("Foto para revisar", pyatspi.ROLE_IMAGE))
            self.shown_photo(review.extents, "the review photo")

    def fill_pictures_folder(self):
        """The photos a farmer already has: in the home's pictures folder, dated a day apart."""
        pictures = os.path.join(self.session.env["HOME"], "Pictures")
        os.makedirs(pictures, exist_ok=True)
        now = time.time()
        for age, photo in enumerate(GALLERY):
            copy = os.path.join(pictures, os.path.basename(photo))
            shutil.copyfile(photo, copy)
            os.utime(copy, (now - 86400 * (age + 1), now - 86400 * (age + 1)))

    def pick_from_gallery(self):
        """The gallery button opens the app's own picker on the pictures folder; a tap on the
        newest photo puts it up for review; "Repetir" goes back to the camera."""
        w = self.window
        with self.step("gallery-picker"):
            w.tap_named("Galería", BUTTON)
            w.find("Cancelar", BUTTON)
            w.find("Otra carpeta", BUTTON)
            photos = wait_for("the pictures folder's photos", lambda: [
                c for c in w.all_shown(lambda a: a.getRole() == BUTTON and a.name.startswith("Foto del "))
                if c.accessible.description], timeout=20)
            names = [c.accessible.description for c in photos]
            if names != [os.path.basename(p) for p in GALLERY]:
                raise StepFailed(f"the picker shows {names}, not the pictures folder's photos newest first")
            newest = w.settled(photos[0])
            x, y, width, height = newest.extents()
            if abs(width - height) > 1 or not 120 <= width <= 135:
                raise StepFailed(f"a thumbnail is {width} x {height}, not a square of a third of the width")
            self.shown_photo(newest.extents, "the newest photo's thumbnail",
                             colour=photo_colour(GALLERY[0], aspect=(1, 1)))
        with self.step("gallery-review"):
            w.tap(newest)
            w.find("Revisar foto", HEADING)
            review = w.settled(w.find("Foto para revisar", pyatspi.ROLE_IMAGE))
            self.shown_photo(review.extents, "the picked photo under review", colour=photo_colour(GALLERY[0]))
        with self.step("gallery-repetir"):
            w.tap_named("Repetir", BUTTON)
            w.wait_gone("Revisar foto", HEADING)
            w.find("Tomar foto", BUTTON)

    def _camera_shows_photo(self, preview):
        # The middle of the viewfinder, clear of its corner marks and the guide, against the same
        # part of the photograph filling the live view.
        x, y, width, height = preview.extents()
        region = (width // 2 - 60, height // 2 - 90, 120, 120)
        expected = filled_photo_colour(self.photo, (width, height), region)
        mean, spread = self.window.picture().region_stats(x + region[0], y + region[1], 120, 120)
        self.preview_seen = (mean, expected)
        return colour_distance(mean, expected) <= PHOTO_TOLERANCE and spread >= 6

    def analyse(self):
        w = self.window
        with self.step("analizar-overlay"):
            w.tap_named("Analizar", BUTTON)
            w.find("Analizando", pyatspi.ROLE_ANIMATION, timeout=10)
            # The overlay stands in front of the whole scan screen, its way home included.
            if w.all_shown(lambda a: a.name == "Volver al inicio"):
                raise StepFailed("the way home shows over the scanning overlay")
            # Nor can a screen reader reach the scan screen's controls under it.
            if w.all_shown(lambda a: a.name in ("Tomar foto", "Galería")):
                raise StepFailed("the scan screen's controls are reachable under the scanning overlay")
        with self.step("result"):
            w.wait_gone("Analizando", pyatspi.ROLE_ANIMATION, timeout=DIAGNOSE_DELAY_MS / 1000 + 30)
            if [r for r in self.requests_to("/api/diagnose") if r[2] != 200]:
                raise StepFailed("the stand-in refused the diagnosis request")
            headings = wait_for("the result's condition", lambda: [
                c.name for c in w.all_shown(lambda a: a.getRole() == HEADING)
                if c.name not in ("Diagnosticar", "Revisar foto", "Resultado", "")], timeout=20)
            self.condition = headings[0]
            self.crop = self._result_crop()
            # The header is the photograph, the condition written over its lower part.
            heading = w.settled(w.find(self.condition, HEADING))

            def above_heading():
                x, y, width, _ = heading.extents()
                return x, y - 150, width, 120
            self.shown_photo(above_heading, "the result's header")

    def _result_crop(self):
        # Under the condition: "crop · province · Severidad …".
        line = self.window.wait_text("the result's crop line", lambda t: f" · {PROVINCE} · " in t)
        return line.split(" · ")[0]

    def close_result(self):
        w = self.window
        with self.step("close-result"):
            # The farmer's swipe down from the sheet's top strip.
            w.find("Preguntar a la asistente", BUTTON)
            w.swipe_down(w.width // 2, 70, w.height - 150)
            w.wait_gone("Preguntar a la asistente", BUTTON)
            w.find("Tomar foto", BUTTON)
            w.tap_named("Volver al inicio", BUTTON)
            w.find("Inicio", TAB)
            w.wait_gone("Tomar foto", BUTTON)

    def mark_applied(self):
        w = self.window
        with self.step("marcar-aplicado"):
            w.tap(w.reveal("Marcar tratamiento aplicado", BUTTON))
            w.find("Tratamiento aplicado ✓", BUTTON, timeout=10)

    def open_assistant(self):
        """The assistant sheet, from the result screen's button."""
        w = self.window
        w.tap(w.reveal("Preguntar a la asistente", BUTTON))
        w.settled(w.find("Cerrar", BUTTON))

    def ask_the_assistant(self):
        w = self.window
        with self.step("preguntar-asistente"):
            self.open_assistant()
            # The result under the sheet is out of a screen reader's reach.
            if w.all_shown(lambda a: a.name in ("Preguntar a la asistente", "Tratamiento aplicado ✓",
                                                 "Marcar tratamiento aplicado")):
                raise StepFailed("the result's buttons are reachable under the assistant sheet")
        with self.step("question-answer"):
            asked = len(self.requests_to("/api/assistant"))
            # With nothing typed, "Enviar" says it cannot be used, as it is drawn.
            if w.find("Enviar", BUTTON).accessible.getState().contains(pyatspi.STATE_ENABLED):
                raise StepFailed("\"Enviar\" reports enabled with an empty question")
            w.tap(w.find("Pregunta", pyatspi.ROLE_TEXT))
            w.type_text(self.question)
            wait_for("\"Enviar\" to become usable", lambda: w.find("Enviar", BUTTON).accessible.getState()
                     .contains(pyatspi.STATE_ENABLED), timeout=10)
            w.tap_named("Enviar", BUTTON)
            wait_for("the assistant's answer", lambda: len(self.requests_to("/api/assistant")) > asked
                     and self.requests_to("/api/assistant")[-1][2] == 200, timeout=30)
            self.label_containing(self.question)
            # The stand-in's own answer to the same question, place and diagnosis.
            expected = self.expected_answer()
            self.answer = self.window.wait_text("the stand-in's answer in the chat",
                                                lambda t: t == expected, timeout=30)
        with self.step("close-assistant"):
            w.tap_named("Cerrar", BUTTON)
            w.wait_gone("Pregunta", pyatspi.ROLE_TEXT)

    def expected_answer(self):
        body = {"question": self.question, "province": PROVINCE, "client_id": "ios-e2e",
                "language": "es", "history": []}
        if self.condition:
            body["diagnosis"] = {"crop": self.crop or "", "condition": self.condition,
                                 "severity": "", "organ": "", "description": ""}
        return self.session.ask_standin("/api/assistant", body)["answer"]

    def history_lists_it(self):
        w = self.window
        with self.step("history-lists-it"):
            self.open_history()
            row = w.find(self.condition, BUTTON, contains=True)
            self.shown_photo(lambda: self._thumbnail_of(row), "the history row's thumbnail")
        with self.step("search-by-crop"):
            w.tap(w.find("Buscar cultivo o enfermedad", pyatspi.ROLE_TEXT))
            w.type_text("zzzz")
            w.wait_gone(row.name, BUTTON)
            w.key("ctrl+a", "BackSpace")
            w.type_text(self.crop)
            w.find(self.condition, BUTTON, contains=True)

    def open_history(self):
        """The history tab, once home has slid away: home's recent card names the same
        diagnosis and would otherwise be found on its way out."""
        w = self.window
        w.tap_named("Mi finca", TAB)
        w.find("Buscar cultivo o enfermedad", pyatspi.ROLE_TEXT)
        w.wait_gone("Identificar", BUTTON)
        # A screen reader hears which tab is in view.
        if not w.find("Mi finca", TAB).accessible.getState().contains(pyatspi.STATE_SELECTED):
            raise StepFailed("the \"Mi finca\" tab does not read as selected")
        if w.find("Inicio", TAB).accessible.getState().contains(pyatspi.STATE_SELECTED):
            raise StepFailed("the \"Inicio\" tab still reads as selected")

    @staticmethod
    def _thumbnail_of(row):
        # The 72-point thumbnail at the card's leading edge, 14 points in.
        x, y, _, height = row.extents()
        return x + 14, y + (height - 72) // 2, 72, 72

    # --- later starts -------------------------------------------------------------------------

    def no_chooser(self):
        w = self.window
        with self.step("no-chooser"):
            # The location is asked for at once when no chooser is due; once the weather has
            # come, the chooser would long have been up.
            wait_for("the weather request of this start",
                     lambda: len(self.forecasts()) > self.forecasts_before_start, timeout=30)
            if w.all_shown(lambda a: a.getRole() == BUTTON and a.name == "Español"):
                raise StepFailed("the language chooser opened again on a later start")
            if w.all_shown(lambda a: a.getRole() == pyatspi.ROLE_DIALOG):
                raise StepFailed("a permission prompt came up again on a later start")

    def history_kept(self):
        w = self.window
        with self.step("history-kept"):
            self.open_history()
            row = w.find(self.condition, BUTTON, contains=True)
            self.shown_photo(lambda: self._thumbnail_of(row), "the kept row's thumbnail")
        with self.step("applied-kept"):
            w.tap(row)
            w.reveal("Tratamiento aplicado ✓", BUTTON)

    def chat_kept(self):
        w = self.window
        with self.step("chat-kept"):
            self.open_assistant()
            self.label_containing(self.question)
            self.label_containing(self.answer[:40])
            w.tap_named("Cerrar", BUTTON)

    def switch_to_french(self):
        w = self.window
        with self.step("profile-francais"):
            w.tap_named("Perfil", TAB)
            w.tap(w.reveal("Idioma", BUTTON))
            w.tap(w.find("Français", pyatspi.ROLE_MENU_ITEM, contains=True))
            wait_for("the language row to show Français", lambda: any(
                "Français" in (c.accessible.description or "")
                for c in w.all_shown(lambda a: a.getRole() == BUTTON and a.name == "Idioma")), timeout=10)

    def result_in_french(self):
        w = self.window
        with self.step("result-in-french"):
            expected = self.session.ask_standin("/api/translate", {"text": self.condition, "lang": "fr"})
            french = expected.get("text")
            if not french or french == self.condition:
                raise StepFailed(f"the stand-in has no French for {self.condition!r}: {expected}")
            w.tap_named("Mi finca", TAB)
            w.tap(w.find(self.condition, BUTTON, contains=True))
            w.find(french, HEADING, timeout=30)

    # --- the failure road ---------------------------------------------------------------------

    def failure_shown(self):
        w = self.window
        with self.step("analizar-fails"):
            w.tap_named("Analizar", BUTTON)
            message = w.find(FAILURE_MESSAGE, pyatspi.ROLE_ALERT, timeout=DIAGNOSE_DELAY_MS / 1000 + 30)
            # The band just above the text lies on the message's box.
            x, y, width, _ = message.extents()
            mean, _ = w.picture().region_stats(x, y - 10, width, 6)
            if not (mean[0] > mean[1] + 40 and mean[0] > mean[2] + 40):
                raise StepFailed(f"the message is not on red: mean colour {tuple(round(c) for c in mean)}")
            # Back at the camera, not on a result.
            w.find("Tomar foto", BUTTON)
            if not self.requests_to("/api/diagnose") or self.requests_to("/api/diagnose")[-1][2] != 500:
                raise StepFailed("the stand-in did not answer the diagnosis with its failure")

    def nothing_stored(self):
        w = self.window
        with self.step("nothing-stored"):
            w.tap_named("Volver al inicio", BUTTON)
            w.tap_named("Mi finca", TAB)
            self.label_containing("Escanea tu primera planta y su diagnóstico vivirá aquí.")


    # --- the offline road ---------------------------------------------------------------------

    def keep_photos_while_the_service_is_down(self):
        w = self.window
        with self.step("standin-stopped"):
            self.session.stop_standin()
        for n in range(1, KEPT_PHOTOS + 1):
            with self.step(f"photo-{n}-kept"):
                if n > 1:
                    w.tap(w.find("Tomar foto", BUTTON))
                    w.settled(w.find("Foto para revisar", pyatspi.ROLE_IMAGE))
                w.tap_named("Analizar", BUTTON)
                w.wait_gone("Revisar foto", HEADING)
                w.find(KEPT_MESSAGE, pyatspi.ROLE_ALERT, timeout=30)
                w.find("Tomar foto", BUTTON)
        with self.step("home-counts-the-kept"):
            w.tap_named("Volver al inicio", BUTTON)
            self.label_containing(f"{KEPT_PHOTOS} fotos por enviar")

    def kept_photos_go_when_the_service_is_back(self):
        w = self.window
        with self.step("kept-after-restart"):
            self.label_containing(f"{KEPT_PHOTOS} fotos por enviar")
        with self.step("standin-back"):
            self.session.restart_standin()
            # Each photo once, into the history, within the allowed time.
            self.label_containing(f"{KEPT_PHOTOS} diagnósticos listos", timeout=KEPT_ROUND_SECONDS)
            time.sleep(RESEND_WATCH_SECONDS)
            sent = self.requests_to("/api/diagnose")
            if len(sent) != KEPT_PHOTOS or any(r[2] != 200 for r in sent):
                raise StepFailed(f"the stand-in got {len(sent)} diagnosis requests, not {KEPT_PHOTOS}: {sent}")
        with self.step("mi-finca-holds-each-once"):
            w.tap_named("Mi finca", TAB)
            seen = {}

            def entries():
                # Home's recent card names a diagnosis too: counted once home has slid away.
                seen["rows"] = [c.name for c in w.all_shown(
                    lambda a: a.getRole() == BUTTON and f" · {PROVINCE}, " in a.name)]
                seen["waiting"] = len(w.all_shown(lambda a: a.name == "Enviar ahora"))
                return len(seen["rows"]) == KEPT_PHOTOS and seen["waiting"] == 0
            try:
                wait_for("the three entries", entries, timeout=20)
            except StepFailed:
                raise StepFailed(f"Mi finca shows {seen}") from None


def walk(road, failure, offline=False):
    road.fill_pictures_folder()
    road.start("first")
    road.choose_language_and_allow_location()
    road.home_shows_place_and_weather()
    road.diagnose_a_leaf(gallery_first=not failure and not offline)
    if offline:
        road.keep_photos_while_the_service_is_down()
        road.quit("first")
        road.start("second")
        road.kept_photos_go_when_the_service_is_back()
        road.quit("second")
        return
    if failure:
        road.failure_shown()
        road.nothing_stored()
        road.quit("first")
        return
    road.analyse()
    road.mark_applied()
    road.ask_the_assistant()
    road.close_result()
    road.history_lists_it()
    road.quit("first")

    road.start("second")
    road.no_chooser()
    road.history_kept()
    road.chat_kept()
    road.quit("second")

    road.start("third")
    road.switch_to_french()
    road.result_in_french()
    road.quit("third")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--photo", required=True)
    parser.add_argument("--nmea", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--failure", action="store_true",
                        help="walk the road with the stand-in failing every diagnosis")
    parser.add_argument("--offline", action="store_true",
                        help="keep photos with the stand-in stopped, restart the app and the stand-in, "
                             "and see each photo diagnosed once")
    parser.add_argument("--standin-arg", action="append", default=[],
                        help="one more option for the stand-in, e.g. --standin-arg=--html=/api/translate")
    args = parser.parse_args()

    for path in (args.app, args.standin, args.photo, args.nmea):
        if not os.path.isfile(path):
            print(f"missing: {path}", file=sys.stderr)
            return 1
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith((".png", ".log")):
            os.remove(os.path.join(args.out, old))

    # A polite stop (a runner's time-out, Ctrl-C) still takes the whole world down.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    standin_args = ["--delay", f"/api/diagnose={DIAGNOSE_DELAY_MS}", *args.standin_arg]
    if args.failure:
        standin_args += ["--answer", f'/api/diagnose=500:{{"success":false,"error":"{FAILURE_MESSAGE}"}}']
    try:
        with Session(args.app, args.standin, args.out, args.photo, args.nmea, standin_args) as session:
            road = Road(session, args.photo, args.nmea)
            walk(road, args.failure, args.offline)
    except Exception:
        traceback.print_exc()
        print(f"road failed; screenshots and logs in {args.out}", file=sys.stderr)
        return 1
    print(f"road walked: {len(road.passed)} steps; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
