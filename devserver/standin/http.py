"""HTTP(S) service base: binds 127.0.0.1 on a free port, records every request on the board,
applies the test's fault rule for the request's path and sends bodies with those faults."""

import os
import socket
import socketserver
import ssl
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from .board import NO_FAULT

CHUNK = 65536


class FileSlice:
    """A body that is a byte range of a file on disk; sent with sendfile where possible."""

    def __init__(self, path, offset, length):
        self.path, self.offset, self.length = path, offset, length

    def __len__(self):
        return self.length

    def pieces(self):
        with open(self.path, "rb") as f:
            f.seek(self.offset)
            left = self.length
            while left > 0:
                data = f.read(min(CHUNK, left))
                if not data:
                    return
                left -= len(data)
                yield data


def _pieces(body):
    if isinstance(body, FileSlice):
        yield from body.pieces()
    else:
        for start in range(0, len(body), CHUNK):
            yield body[start:start + CHUNK]


class _Server(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, service, tls_context):
        self.service = service
        self.tls_context = tls_context
        super().__init__(("127.0.0.1", 0), _Handler)

    def server_bind(self):
        # HTTPServer.server_bind looks up the host's name (a slow reverse lookup); nothing here
        # needs it.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def finish_request(self, request, client_address):
        # The TLS handshake runs on the connection's own thread, so a slow client never holds
        # up the accepting loop.
        if self.tls_context is not None:
            try:
                request.settimeout(30)
                request = self.tls_context.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        pass  # clients that go away mid-answer are part of the tests


class _Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The headers and the body go out as separate writes; with Nagle's algorithm a small body
    # then waits for the client's delayed acknowledgement (40 ms and more under Wine), which no
    # real server makes its clients pay.
    disable_nagle_algorithm = True
    server_version = "OrvaneStandIn"
    sys_version = ""

    def log_message(self, format, *args):
        pass

    def _dispatch(self):
        self.server.service.dispatch(self)

    do_GET = do_POST = do_HEAD = do_PUT = do_DELETE = _dispatch


class HttpService:
    """Base of the HTTP services. Subclasses set `name` and implement respond(req, fault)."""

    name = "http"
    record_requests = True

    def __init__(self, board, stop_event, tls_context=None):
        self.board = board
        self.stop_event = stop_event
        self.tls = tls_context is not None
        self._server = _Server(self, tls_context)
        self._thread = threading.Thread(target=self._server.serve_forever, args=(0.05,),
                                        name=self.name, daemon=True)

    @property
    def port(self):
        return self._server.server_address[1]

    def describe(self):
        # TLS services are addressed as localhost: certificate checks match names, not addresses.
        host = "localhost" if self.tls else "127.0.0.1"
        scheme = "https" if self.tls else "http"
        return {"port": self.port, "scheme": scheme, "host": host,
                "url": "%s://%s:%d" % (scheme, host, self.port)}

    def start(self):
        self._thread.start()

    def stop(self):
        self._server.shutdown()
        self._server.server_close()

    # -- per request --------------------------------------------------------------------------

    def dispatch(self, req):
        length = int(req.headers.get("Content-Length") or 0)
        body = req.rfile.read(length) if length > 0 else b""
        if self.record_requests:
            self.board.record(self.name, req.command, req.path, req.headers.items(), body)
        fault = self.board.take_fault(self.name, req.path) if self.record_requests else NO_FAULT
        try:
            if fault.stall and fault.stall_after is None:
                if self.stop_event.wait(fault.stall):
                    req.close_connection = True
                    return
            if fault.replaces_answer:
                status = fault.status if fault.status is not None else 200
                answer = fault.body if fault.body is not None else ("status %d\n" % status).encode()
                self.send(req, status, [("Content-Type", "text/plain")], answer, fault)
            else:
                self.respond(req, fault, body)
        except (ConnectionError, ssl.SSLError, socket.timeout, OSError):
            req.close_connection = True

    def respond(self, req, fault, body):
        self.send(req, 404, [("Content-Type", "text/plain")], b"not found\n", fault)

    def send(self, req, status, headers, body, fault=NO_FAULT):
        """Sends one answer. `body` is bytes or a FileSlice; the fault decides how it is framed
        and whether it arrives whole."""
        req.send_response(status)
        for name, value in list(headers) + fault.headers:
            req.send_header(name, value)
        if fault.chunked:
            req.send_header("Transfer-Encoding", "chunked")
        elif fault.content_length == "missing":
            req.close_connection = True  # the end of the body is the end of the connection
        elif fault.content_length is not None:
            req.send_header("Content-Length", str(fault.content_length))
            req.close_connection = True  # the framing is wrong; don't reuse the connection
        else:
            req.send_header("Content-Length", str(len(body)))
        if req.close_connection:
            req.send_header("Connection", "close")
        req.end_headers()
        if req.command == "HEAD":
            return
        if not fault.spoils_stream and isinstance(body, FileSlice) and not self.tls:
            # socket.sendfile refuses a count of 0, and the refusal would close a connection
            # the client means to reuse; an empty slice has nothing to send anyway.
            if body.length > 0:
                with open(body.path, "rb") as f:
                    req.connection.sendfile(f, body.offset, body.length)
            return
        self._write_spoiled(req, body, fault)

    def _write_spoiled(self, req, body, fault):
        sent = 0
        stall_at = fault.stall_after
        drop_at = fault.drop_after

        def events_due():
            # True when the connection has been dropped.
            nonlocal stall_at
            if stall_at is not None and sent >= stall_at:
                stall_at = None
                req.wfile.flush()
                if self.stop_event.wait(fault.stall):
                    self._drop(req)
                    return True
            if drop_at is not None and sent >= drop_at:
                self._drop(req)
                return True
            return False

        for piece in _pieces(body):
            while piece:
                if events_due():
                    return
                cuts = [c - sent for c in (stall_at, drop_at) if c is not None and c > sent]
                take = min(cuts + [len(piece)])
                self._write_piece(req, piece[:take], fault.chunked)
                sent += take
                piece = piece[take:]
        if events_due():
            return
        if fault.chunked:
            req.wfile.write(b"0\r\n\r\n")

    @staticmethod
    def _write_piece(req, piece, chunked):
        if not piece:
            return
        if chunked:
            req.wfile.write(b"%x\r\n" % len(piece) + piece + b"\r\n")
        else:
            req.wfile.write(piece)

    @staticmethod
    def _drop(req):
        req.close_connection = True
        req.wfile.flush()
        try:
            req.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def tls_server_context(cert_file, key_file):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert_file, key_file)
    return context
