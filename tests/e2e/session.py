"""A world of its own for the app: a temporary home with fresh settings, a private X server,
session and accessibility buses, a sound server, and the stand-in backend on a free port."""

import contextlib
import ctypes
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import urllib.request

from window import StepFailed, Window, wait_for


# Looked up once here: between fork and exec a child should do as little as it can.
_prctl = ctypes.CDLL(None, use_errno=True).prctl
_PR_SET_PDEATHSIG = 1
_PR_SET_CHILD_SUBREAPER = 36


def _die_with_parent():
    """Run in each child before it starts: should this harness be killed outright (a test
    runner's time-out), the child is told to end instead of living on."""
    _prctl(_PR_SET_PDEATHSIG, int(signal.SIGTERM), 0, 0, 0)


def _read_line_from(fd, timeout, what):
    """One line written by a child on the pipe fd (display numbers, bus addresses)."""
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while b"\n" not in data:
        if time.monotonic() > deadline:
            raise StepFailed(f"{what} did not start")
        try:
            chunk = os.read(fd, 256)
            if not chunk:
                raise StepFailed(f"{what} exited before it was ready")
            data += chunk
        except BlockingIOError:
            time.sleep(0.05)
    os.close(fd)
    return data.split(b"\n", 1)[0].decode().strip()


class Session:
    """Everything one road needs, made afresh and removed again at the end."""

    def __init__(self, app, standin, out_dir, camera_image, nmea_log, standin_args=()):
        self.app, self.standin = app, standin
        self.out_dir = out_dir
        self.camera_image, self.nmea_log = camera_image, nmea_log
        self.standin_args = list(standin_args)
        self.root = tempfile.mkdtemp(prefix="brotela-e2e-")
        self.children = []  # background servers, stopped in reverse order
        self.env = {}
        self.standin_log = os.path.join(self.root, "standin.log")

    # --- the world ----------------------------------------------------------------------------

    def __enter__(self):
        # Services the buses start on demand outlive their bus; as a subreaper this process
        # inherits them and reaps them instead of leaving them to an init that may not.
        _prctl(_PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        try:
            self._make_home()
            self._start_x()
            self._start_buses()
            self._start_sound()
            self._start_standin()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        self._stop_speech_dispatcher()
        # Each child leads a process group of its own, which also holds what it started (the
        # buses' on-demand services): the whole group goes.
        for process in reversed(self.children):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(process.pid, sig)
                try:
                    process.wait(5)
                    break
                except subprocess.TimeoutExpired:
                    continue
        self.children.clear()
        with contextlib.suppress(ChildProcessError):
            while os.waitpid(-1, os.WNOHANG)[0] != 0:
                pass
        for log in ("standin.log", "xvfb.log", "dbus.log", "pulse.log"):
            with contextlib.suppress(OSError):
                shutil.copy(os.path.join(self.root, log), self.out_dir)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _make_home(self):
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        for folder in (home, runtime):
            os.makedirs(folder, mode=0o700)
        keep = {k: v for k, v in os.environ.items() if k in ("PATH", "LANG", "LC_ALL", "TMPDIR",
                                                                   "ASAN_OPTIONS", "UBSAN_OPTIONS")}
        self.env = dict(keep,
                        HOME=home,
                        XDG_RUNTIME_DIR=runtime,
                        XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                        XDG_CONFIG_HOME=os.path.join(home, ".config"),
                        XDG_CACHE_HOME=os.path.join(home, ".cache"),
                        LIBGL_ALWAYS_SOFTWARE="1",
                        QT_QPA_PLATFORM="xcb",
                        QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.env.setdefault("LANG", "C.UTF-8")

    def _spawn(self, args, log_name, pass_fds=(), env=None):
        log = open(os.path.join(self.root, log_name), "ab")
        process = subprocess.Popen(args, env=env or self.env, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, pass_fds=pass_fds, start_new_session=True,
                                   preexec_fn=_die_with_parent)
        log.close()
        self.children.append(process)
        return process

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24",
                     "+extension", "GLX", "-nolisten", "tcp", "-auth", "/dev/null"],
                    "xvfb.log", pass_fds=(write_fd,))
        os.close(write_fd)
        self.env["DISPLAY"] = ":" + _read_line_from(read_fd, 20, "Xvfb")

    def _start_buses(self):
        read_fd, write_fd = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", f"--print-address={write_fd}"],
                    "dbus.log", pass_fds=(write_fd,))
        os.close(write_fd)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = _read_line_from(read_fd, 20, "the session bus")
        # The accessibility bus is started on demand by the session bus (org.a11y.Bus); asking
        # for its address once here starts it before the app looks for it.
        wait_for("the accessibility bus", lambda: subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], env=self.env, capture_output=True, timeout=10).returncode == 0,
            timeout=20, interval=0.2)
        # This process talks to the same buses and X server as the app.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                     "XDG_RUNTIME_DIR")})

    def _start_sound(self):
        """A sound server of our own with a null sink: result and answers may be read aloud."""
        if not shutil.which("pulseaudio"):
            return
        pulse = os.path.join(self.root, "pulse")
        os.makedirs(pulse, mode=0o700)
        self.env["PULSE_RUNTIME_PATH"] = pulse
        self.env["PULSE_SERVER"] = f"unix:{pulse}/native"
        self._spawn(["pulseaudio", "--daemonize=no", "--system=no", "--exit-idle-time=-1",
                     "-n", "--use-pid-file=no",
                     f"--load=module-native-protocol-unix auth-anonymous=1 socket={pulse}/native",
                     "--load=module-null-sink sink_name=e2e_null",
                     "--load=module-always-sink"], "pulse.log")
        wait_for("the sound server", lambda: subprocess.run(
            ["pactl", "info"], env=self.env, capture_output=True, timeout=10).returncode == 0,
            timeout=20, interval=0.2)

    def _stop_speech_dispatcher(self):
        # Started by the app on demand, in this session's runtime folder, and left running by it.
        pid_file = os.path.join(self.root, "run", "speech-dispatcher", "pid", "speech-dispatcher.pid")
        try:
            with open(pid_file) as handle:
                os.kill(int(handle.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass

    def _start_standin(self):
        process = self._spawn([self.standin, "--port", "0", *self.standin_args], "standin.log")
        line = wait_for("the stand-in to listen", lambda: self._standin_origin(process), timeout=20)
        self.origin = line
        self.standin_process = process
        self.env["BROTELA_BACKEND_URL"] = self.origin
        self.env["BROTELA_WEATHER_URL"] = self.origin
        self.env["BROTELA_CAMERA_IMAGE"] = self.camera_image
        self.env["BROTELA_NMEA_LOG"] = self.nmea_log

    def _standin_origin(self, process, after_restart=False):
        if process.poll() is not None:
            raise StepFailed(f"the stand-in exited with {process.returncode}")
        with open(self.standin_log, errors="replace") as log:
            text = log.read()
        if after_restart:
            text = text.rsplit("--- restarted ---", 1)[-1]
        match = re.search(r"listening on (http://127\.0\.0\.1:\d+)", text)
        return match.group(1) if match else None

    def stop_standin(self):
        """The backend goes away: every connection to its port is refused from now on."""
        process = self.standin_process
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
        process.wait(10)
        self.children.remove(process)
        self.standin_process = None

    def restart_standin(self):
        """The backend is back, at the same origin; its requests join the same log."""
        port = self.origin.rsplit(":", 1)[1]
        with open(self.standin_log, "a") as log:
            log.write("--- restarted ---\n")
        process = self._spawn([self.standin, "--port", port, *self.standin_args], "standin.log")
        wait_for("the stand-in to listen again", lambda: self._standin_origin(process, after_restart=True), timeout=20)
        self.standin_process = process

    # --- the stand-in, as seen from outside -------------------------------------------------

    def standin_requests(self):
        """Every request the stand-in answered so far, as (method, path, status)."""
        with open(self.standin_log, errors="replace") as log:
            return [(m.group(1), m.group(2), int(m.group(3)))
                    for m in re.finditer(r"^(GET|POST|PUT|DELETE) (\S+) (\d{3})$", log.read(), re.M)]

    def ask_standin(self, path, body=None):
        """The stand-in's own answer to a request of ours (JSON in, JSON out)."""
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.origin + path, data=data,
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=20) as answer:
            return json.load(answer)

    # --- the app ------------------------------------------------------------------------------

    def start_app(self, label):
        """Starts the app executable as it is and waits for its window in the accessibility tree."""
        log = open(os.path.join(self.out_dir, f"app-{label}.log"), "ab")
        process = subprocess.Popen([self.app], env=self.env, stdout=log, stderr=subprocess.STDOUT,
                                   stdin=subprocess.DEVNULL, start_new_session=True,
                                   preexec_fn=_die_with_parent)
        log.close()
        self.children.append(process)
        window = Window(self.env["DISPLAY"], process.pid, self.out_dir)

        def ready():
            if process.poll() is not None:
                raise StepFailed(f"the app exited with {process.returncode} at start")
            app = window.application()
            return app is not None and app.childCount > 0

        wait_for("the app's window in the accessibility tree", ready, timeout=60, interval=0.25)
        window.window_id = int(wait_for("the app's X window", lambda: self._window_id(process.pid),
                                        timeout=20))
        return process, window

    def _window_id(self, pid):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "Brotela"],
                               env=self.env, capture_output=True, text=True, timeout=10)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def quit_app(self, process, window, timeout=20):
        """Closes the window as a window manager would and waits for the app to end by itself."""
        window.close(window.window_id)
        try:
            code = process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise StepFailed("the app did not quit when its window was closed")
        finally:
            window.screen.close()
        if code != 0:
            raise StepFailed(f"the app ended with {code} when its window was closed")
        self.children.remove(process)
