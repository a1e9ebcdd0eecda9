"""Daytime service (RFC 867) over TCP: each connection gets one line with the current UTC time in
the form NIST's servers use, or the reply the test chose, and is then closed.

The test's rule is the fault for the path "/": "body" replaces the line, "stall" waits that many
seconds before answering (longer than the client waits: a server that never answers), "times"
limits the rule. Every connection is recorded as a request "CONNECT /"."""

import datetime
import socket
import threading

NIST_EPOCH = datetime.date(1858, 11, 17)  # day 0 of the Modified Julian Date


def daytime_line(now):
    """The NIST form: MJD YY-MM-DD HH:MM:SS TT L H msADV UTC(NIST) OTM."""
    mjd = (now.date() - NIST_EPOCH).days
    return "%05d %s 00 0 0 50.0 UTC(NIST) * \r\n" % (mjd, now.strftime("%y-%m-%d %H:%M:%S"))


class DaytimeService:
    name = "daytime"

    def __init__(self, board, stop_event):
        self.board = board
        self.stop_event = stop_event
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._listener.settimeout(0.05)
        self._thread = threading.Thread(target=self._serve, name=self.name, daemon=True)

    def describe(self):
        return {"port": self._listener.getsockname()[1], "host": "127.0.0.1"}

    def start(self):
        self._thread.start()

    def stop(self):
        # The program sets the shared stop event before it stops the services.
        self._thread.join(5)
        self._listener.close()

    def _serve(self):
        while not self.stop_event.is_set():
            try:
                connection, _ = self._listener.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._answer, args=(connection,), daemon=True).start()

    def _answer(self, connection):
        with connection:
            self.board.record(self.name, "CONNECT", "/", [], b"")
            fault = self.board.take_fault(self.name, "/")
            if fault.stall and self.stop_event.wait(fault.stall):
                return
            if fault.body is not None:
                reply = fault.body
            else:
                reply = daytime_line(datetime.datetime.now(datetime.timezone.utc)).encode("ascii")
            try:
                connection.sendall(reply)
                connection.shutdown(socket.SHUT_WR)
            except OSError:
                pass
