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
import sys
import traceback

import pyatspi

from session import Session
from window import StepFailed, wait_for

BUTTON = pyatspi.ROLE_PUSH_BUTTON


class Road:
    """One walk: each step leaves a screenshot; a failed step leaves one too, with what was shown."""

    def __init__(self, session):
        self.session = session
        self.window = None
        self.process = None
        self.passed = []

    @contextlib.contextmanager
    def step(self, name):
        try:
            yield
        except Exception:
            if self.window is not None:
                with contextlib.suppress(Exception):
                    self.window.shot(f"{name}-FAILED")
                with contextlib.suppress(Exception):
                    print("shown texts:", self.window.texts(), file=sys.stderr)
                    print("shown buttons:", [c.name for c in self.window.all_shown(
                        lambda a: a.getRole() == BUTTON)], file=sys.stderr)
            print(f"step failed: {name}", file=sys.stderr)
            raise
        if self.window is not None:
            self.window.shot(name)
        self.passed.append(name)
        print(f"ok {len(self.passed)} - {name}", flush=True)

    def start(self, label):
        self.forecasts_before_start = len(self.forecasts())
        with self.step(f"{label}-start"):
            self.process, self.window = self.session.start_app(label)
            self.window.find("Inicio", BUTTON, timeout=30)

    def quit(self, label):
        self.window.shot(f"{label}-before-quit")
        with self.step(f"{label}-quit"):
            window, self.window = self.window, None
            self.session.quit_app(self.process, window)

    def forecasts(self):
        return [r for r in self.session.standin_requests() if r[1] == "/v1/forecast"]

    # --- the roads ----------------------------------------------------------------------------

    def first_start(self):
        w = self.window
        with self.step("language-chooser"):
            w.tap(w.find("Español", BUTTON))
        with self.step("location-prompt"):
            prompt = w.find("¿Permitir que «Brotela» use tu ubicación?", pyatspi.ROLE_DIALOG)
            w.settled(prompt)
            w.tap_named("Permitir al usar la app", BUTTON)
            w.wait_gone("¿Permitir que «Brotela» use tu ubicación?", pyatspi.ROLE_DIALOG)
        with self.step("home-weather"):
            # The replayed fix reached the weather service through the stand-in.
            wait_for("the weather request for the replayed place",
                     lambda: any(status == 200 for _, _, status in self.forecasts()), timeout=30)

    def later_start(self):
        w = self.window
        with self.step("no-chooser"):
            # The location is asked for at once when no chooser is due; once the weather has
            # come, the chooser would long have been up.
            wait_for("the weather request of this start",
                     lambda: len(self.forecasts()) > self.forecasts_before_start,
                     timeout=30)
            if w.all_shown(lambda a: a.getRole() == BUTTON and a.name == "Español"):
                raise StepFailed("the language chooser opened again on a later start")
            if w.all_shown(lambda a: a.getRole() == pyatspi.ROLE_DIALOG):
                raise StepFailed("a permission prompt came up again on a later start")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True)
    parser.add_argument("--standin", required=True)
    parser.add_argument("--photo", required=True)
    parser.add_argument("--nmea", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--failure", action="store_true",
                        help="walk the road with the stand-in failing every diagnosis")
    parser.add_argument("--standin-arg", action="append", default=[],
                        help="one more option for the stand-in, e.g. --standin-arg=--delay=/api/diagnose=8000")
    args = parser.parse_args()

    for path in (args.app, args.standin, args.photo, args.nmea):
        if not os.path.isfile(path):
            print(f"missing: {path}", file=sys.stderr)
            return 1
    os.makedirs(args.out, exist_ok=True)
    for old in os.listdir(args.out):
        if old.endswith((".png", ".log")):
            os.remove(os.path.join(args.out, old))

    standin_args = list(args.standin_arg)
    if args.failure:
        standin_args += ["--answer", '/api/diagnose=500:{"success":false,"error":"El servicio de diagnóstico falló."}']
    try:
        with Session(args.app, args.standin, args.out, args.photo, args.nmea, standin_args) as session:
            road = Road(session)
            road.start("first")
            road.first_start()
            road.quit("first")
            road.start("second")
            road.later_start()
            road.quit("second")
    except Exception:
        traceback.print_exc()
        print(f"road failed; screenshots and logs in {args.out}", file=sys.stderr)
        return 1
    print(f"road walked: {len(road.passed)} steps; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
