"""Game servers for the latency measurer, all on 127.0.0.1:

- "open": accepts connections (and closes them at once), so a TCP handshake completes;
- "silent": its accept queue is kept full, so the system leaves new handshakes unanswered, as a
  server behind a silent firewall;
- "closed": a port where nothing listens, so connections are refused.

With --root the service writes the server list that names them, "ServersIP/Ping.ini", into the
served folder, in the file code page of a Chinese Windows (GBK) with CR LF line ends, so that the
file service publishes it below the companion's server base. The state lists the servers."""

import os
import socket
import threading

SERVERS = [  # name, kind
    ("本机一区", "open"),
    ("无应答区", "silent"),
    ("关闭区", "closed"),
]


class GameServersService:
    name = "game_servers"

    def __init__(self, board, stop_event, root=None):
        self.stop_event = stop_event
        self.root = root
        self._sockets = []
        self._accepting = []
        make_port = {"open": self._open_port, "silent": self._silent_port,
                     "closed": self._closed_port}
        self.servers = [{"name": name, "kind": kind, "address": "127.0.0.1:%d" % make_port[kind]()}
                        for name, kind in SERVERS]
        self._thread = threading.Thread(target=self._accept_open, name=self.name, daemon=True)

    def _open_port(self):
        listener = socket.create_server(("127.0.0.1", 0))
        listener.settimeout(0.05)
        self._sockets.append(listener)
        self._accepting.append(listener)
        return listener.getsockname()[1]

    def _silent_port(self):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(0)
        self._sockets.append(listener)
        port = listener.getsockname()[1]
        for _ in range(4):  # fill the queue; later handshakes are dropped
            filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            filler.setblocking(False)
            try:
                filler.connect(("127.0.0.1", port))
            except BlockingIOError:
                pass
            self._sockets.append(filler)
        return port

    @staticmethod
    def _closed_port():
        probe = socket.create_server(("127.0.0.1", 0))
        port = probe.getsockname()[1]
        probe.close()
        return port

    def list_text(self):
        lines = "".join("%s\t%s\r\n" % (s["name"], s["address"]) for s in self.servers)
        return lines.encode("gbk")

    def describe(self):
        return {"port": 0, "host": "127.0.0.1", "servers": self.servers,
                "list_path": "/ServersIP/Ping.ini"}

    def start(self):
        if self.root:
            folder = os.path.join(self.root, "ServersIP")
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "Ping.ini"), "wb") as f:
                f.write(self.list_text())
        self._thread.start()

    def stop(self):
        # The program sets the shared stop event before it stops the services.
        self._thread.join(5)
        for s in self._sockets:
            s.close()

    def _accept_open(self):
        while not self.stop_event.is_set():
            for listener in self._accepting:
                try:
                    connection, _ = listener.accept()
                    connection.close()
                except (socket.timeout, OSError):
                    pass
