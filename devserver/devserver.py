#!/usr/bin/python3 -IB
"""Orvane's stand-in servers on 127.0.0.1, for tests and scripts/run. See README.md."""

import argparse
import json
import os
import signal
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from standin.board import Board  # noqa: E402
from standin.control import ControlService  # noqa: E402
from standin.daytime import DaytimeService  # noqa: E402
from standin.files import FileTreeService  # noqa: E402
from standin.gameservers import GameServersService  # noqa: E402
from standin.http import tls_server_context  # noqa: E402
from standin.pages import PagesService  # noqa: E402
from standin.portal import AvatarService, PortalSignInService  # noqa: E402
from standin.stats import StatsService  # noqa: E402


def _tls(args):
    if not (args.tls_cert and args.tls_key):
        raise SystemExit("devserver: TLS services need --tls-cert and --tls-key (devserver/tls-setup.sh)")
    return tls_server_context(args.tls_cert, args.tls_key)


def _root(args):
    if not args.root:
        raise SystemExit("devserver: the file services need --root")
    return args.root


# Every service: name -> factory(board, stop_event, args). A service object has start(), stop()
# and describe() (a JSON object with at least "port") and binds 127.0.0.1 on a free port.
SERVICES = {
    "files": lambda board, stop, args: FileTreeService(board, stop, _root(args), "files"),
    "files_tls": lambda board, stop, args: FileTreeService(board, stop, _root(args), "files_tls",
                                                           _tls(args)),
    "daytime": lambda board, stop, args: DaytimeService(board, stop),
    "stats": lambda board, stop, args: StatsService(board, stop),
    "game_servers": lambda board, stop, args: GameServersService(board, stop, args.root),
    "portal_tls": lambda board, stop, args: PortalSignInService(board, stop, _root(args),
                                                                "portal_tls", _tls(args)),
    "avatars": lambda board, stop, args: AvatarService(board, stop, _root(args)),
    "pages": lambda board, stop, args: PagesService(board, stop),
}


def parse_arguments(argv):
    parser = argparse.ArgumentParser(
        prog="devserver.py",
        description="Starts Orvane's stand-in servers on 127.0.0.1 with free ports and writes "
                    "the ports to a JSON state file; runs until stopped.")
    parser.add_argument("--state", required=True,
                        help="state file to write once every service listens (removed at the end)")
    parser.add_argument("--service", action="append", choices=sorted(SERVICES),
                        help="a service to run (repeatable; default: files)")
    parser.add_argument("--root", help="folder served by the file services")
    parser.add_argument("--tls-cert", help="PEM certificate (chain) of the TLS services")
    parser.add_argument("--tls-key", help="PEM private key of the TLS services")
    parser.add_argument("--lease", action="store_true",
                        help="end when the connection to the lease port closes (a test program "
                             "holds it open for its life, so a crash cannot leave a server behind)")
    parser.add_argument("--lease-wait", type=float, default=30,
                        help="with --lease: seconds to wait for the lease connection (default 30)")
    parser.add_argument("--watch-pid", type=int,
                        help="end when the process with this id has ended (for scripts: $$)")
    parser.add_argument("--max-lifetime", type=float, default=0,
                        help="end after this many seconds whatever happens (0: no limit)")
    return parser.parse_args(argv)


def hold_lease(listener, stop_event, wait_seconds):
    listener.settimeout(wait_seconds)
    try:
        connection, _ = listener.accept()
    except OSError:
        stop_event.set()
        return
    finally:
        listener.close()
    with connection:
        connection.settimeout(None)
        while True:
            try:
                if not connection.recv(4096):
                    break
            except OSError:
                break
    stop_event.set()


def process_alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        pass
    return True


def write_state(path, document):
    part = path + ".part"
    with open(part, "w", encoding="utf-8") as f:
        json.dump(document, f, indent=2)
    os.replace(part, path)


def main(argv=None):
    args = parse_arguments(argv)
    stop_event = threading.Event()
    board = Board()
    services = {name: SERVICES[name](board, stop_event, args) for name in args.service or ["files"]}
    state = {"pid": os.getpid(), "services": {n: s.describe() for n, s in services.items()}}
    control = ControlService(board, stop_event, lambda: state)
    state["control"] = control.describe()

    lease = None
    if args.lease:
        lease = socket.create_server(("127.0.0.1", 0))
        state["lease"] = {"port": lease.getsockname()[1]}
        threading.Thread(target=hold_lease, args=(lease, stop_event, args.lease_wait),
                         daemon=True).start()

    for handled in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(handled, lambda *_: stop_event.set())
    for service in list(services.values()) + [control]:
        service.start()
    write_state(args.state, state)

    deadline = time.monotonic() + args.max_lifetime if args.max_lifetime > 0 else None
    try:
        while not stop_event.wait(0.25):
            if deadline is not None and time.monotonic() > deadline:
                break
            if args.watch_pid is not None and not process_alive(args.watch_pid):
                break
    finally:
        stop_event.set()  # releases stalled answers
        for service in list(services.values()) + [control]:
            service.stop()
        try:
            os.remove(args.state)
        except OSError:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
