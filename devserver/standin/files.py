"""A folder tree served over HTTP or HTTPS: GET and HEAD, Content-Length, single byte ranges
(206, 416), 404 for anything that is not a file inside the tree."""

import os
import re
from urllib.parse import unquote, urlsplit

from .http import FileSlice, HttpService

_RANGE = re.compile(r"^\s*bytes\s*=\s*(\d*)\s*-\s*(\d*)\s*$", re.IGNORECASE)


def parse_range(header, size):
    """The byte range a Range header asks for, as (start, length); None for the whole file
    (no header, or one this server ignores as HTTP allows: several ranges, bad syntax);
    "unsatisfiable" when it starts at or beyond the end."""
    if header is None:
        return None
    match = _RANGE.match(header)
    if not match or (not match.group(1) and not match.group(2)):
        return None
    first, last = match.group(1), match.group(2)
    if not first:  # suffix range: the last n bytes
        count = min(int(last), size)
        return (size - count, count) if count > 0 else "unsatisfiable"
    start = int(first)
    if start >= size:
        return "unsatisfiable"
    end = min(int(last), size - 1) if last else size - 1
    if end < start:
        return None
    return (start, end - start + 1)


class FileTreeService(HttpService):
    def __init__(self, board, stop_event, root, name="files", tls_context=None):
        self.name = name
        self.root = os.path.realpath(root)
        super().__init__(board, stop_event, tls_context)

    def local_path(self, target):
        relative = unquote(urlsplit(target).path).lstrip("/")
        path = os.path.realpath(os.path.join(self.root, relative))
        if path != self.root and not path.startswith(self.root + os.sep):
            return None
        return path if os.path.isfile(path) else None

    def respond(self, req, fault, body):
        if req.command not in ("GET", "HEAD"):
            return self.send(req, 405, [("Allow", "GET, HEAD")], b"method not allowed\n", fault)
        path = self.local_path(req.path)
        if path is None:
            return self.send(req, 404, [("Content-Type", "text/plain")], b"not found\n", fault)
        size = os.path.getsize(path)
        wanted = None if fault.ignore_range else parse_range(req.headers.get("Range"), size)
        headers = [("Content-Type", "application/octet-stream"), ("Accept-Ranges", "bytes")]
        if wanted == "unsatisfiable":
            headers.append(("Content-Range", "bytes */%d" % size))
            return self.send(req, 416, headers, b"", fault)
        if wanted is None:
            return self.send(req, 200, headers, FileSlice(path, 0, size), fault)
        start, length = wanted
        headers.append(("Content-Range", "bytes %d-%d/%d" % (start, start + length - 1, size)))
        return self.send(req, 206, headers, FileSlice(path, start, length), fault)
