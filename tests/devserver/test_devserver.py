"""The stand-in servers, driven over loopback from outside as a test program would."""

import http.client
import json
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
DEVSERVER = os.path.join(HERE, "..", "..", "devserver", "devserver.py")
TLS_SETUP = os.path.join(HERE, "..", "..", "devserver", "tls-setup.sh")
BODY = bytes(range(256)) * 400  # 102400 bytes, every offset recognisable


class StandIn:
    """One devserver process for a test: started with a served folder, stopped at the end."""

    def __init__(self, root, *extra):
        self.state_path = os.path.join(root, "..", "state.json")
        self.process = subprocess.Popen(
            [sys.executable, "-I", "-B", DEVSERVER, "--state", self.state_path, "--root", root,
             "--max-lifetime", "120", *extra])
        deadline = time.monotonic() + 10
        while not os.path.exists(self.state_path):
            if self.process.poll() is not None or time.monotonic() > deadline:
                raise RuntimeError("devserver did not start")
            time.sleep(0.01)
        with open(self.state_path, encoding="utf-8") as f:
            self.state = json.load(f)

    def port(self, service="files"):
        return self.state["services"][service]["port"]

    def control(self, method, path, document=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.state["control"]["port"], timeout=10)
        body = json.dumps(document) if document is not None else None
        connection.request(method, path, body=body)
        response = connection.getresponse()
        data = response.read()
        connection.close()
        return response.status, data

    def fault(self, path, service="files", **rule):
        status, data = self.control("POST", "/fault", dict(rule, service=service, path=path))
        if status != 200:
            raise AssertionError(data)

    def get(self, path, headers=None, service="files", timeout=10):
        connection = http.client.HTTPConnection("127.0.0.1", self.port(service), timeout=timeout)
        try:
            connection.request("GET", path, headers=headers or {})
            response = connection.getresponse()
            return response, response.read()
        finally:
            connection.close()

    def raw_get(self, path, headers="", timeout=10):
        """The bytes that arrive until the server closes the connection."""
        with socket.create_connection(("127.0.0.1", self.port()), timeout=timeout) as s:
            s.sendall(("GET %s HTTP/1.1\r\nHost: x\r\n%sConnection: close\r\n\r\n"
                       % (path, headers)).encode())
            data = b""
            while True:
                piece = s.recv(65536)
                if not piece:
                    return data
                data += piece

    def stop(self):
        if self.process.poll() is None:
            try:
                self.control("POST", "/stop")
            except OSError:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


class StandInTest(unittest.TestCase):
    services = ()

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="devserver-test-")
        self.root = os.path.join(self.folder, "root")
        os.makedirs(os.path.join(self.root, "sub folder"))
        with open(os.path.join(self.root, "file.bin"), "wb") as f:
            f.write(BODY)
        with open(os.path.join(self.root, "sub folder", "a.txt"), "wb") as f:
            f.write(b"hello")
        with open(os.path.join(self.folder, "secret.txt"), "wb") as f:
            f.write(b"outside the tree")
        self.server = StandIn(self.root, *self.start_arguments())

    def start_arguments(self):
        return []

    def tearDown(self):
        self.server.stop()
        shutil.rmtree(self.folder, ignore_errors=True)


class FileTree(StandInTest):
    def test_whole_file_with_content_length(self):
        response, body = self.server.get("/file.bin")
        self.assertEqual(response.status, 200)
        self.assertEqual(response.getheader("Content-Length"), str(len(BODY)))
        self.assertEqual(body, BODY)

    def test_escaped_names_and_sub_folders(self):
        response, body = self.server.get("/sub%20folder/a.txt")
        self.assertEqual((response.status, body), (200, b"hello"))

    def test_byte_ranges(self):
        size = len(BODY)
        cases = [  # Range header, status, first byte, length
            ("bytes=0-", 206, 0, size),
            ("bytes=100-", 206, 100, size - 100),
            ("bytes=100-199", 206, 100, 100),
            ("bytes=100-999999", 206, 100, size - 100),
            ("bytes=-10", 206, size - 10, 10),
            ("bytes=%d-" % (size - 1), 206, size - 1, 1),
            ("bytes=%d-" % size, 416, 0, 0),
            ("bytes=0-1,5-6", 200, 0, size),  # several ranges: ignored, as HTTP allows
            ("bytes=-5-", 200, 0, size),      # bad syntax: ignored
        ]
        for header, status, first, length in cases:
            with self.subTest(header=header):
                response, body = self.server.get("/file.bin", {"Range": header})
                self.assertEqual(response.status, status)
                self.assertEqual(body, BODY[first:first + length])
                if status == 206:
                    self.assertEqual(response.getheader("Content-Range"),
                                     "bytes %d-%d/%d" % (first, first + length - 1, size))

    def test_range_header_without_blank_after_colon(self):
        data = self.server.raw_get("/file.bin", "Range:bytes=102000-\r\n")
        self.assertTrue(data.startswith(b"HTTP/1.1 206 "))
        self.assertTrue(data.endswith(BODY[102000:]))

    def test_empty_file_keeps_the_connection_open(self):
        # Clients reuse a kept-alive connection for the next file; one closed after an empty
        # body fails whichever request happens to race the close.
        with open(os.path.join(self.root, "empty.dat"), "wb"):
            pass
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port(), timeout=10)
        try:
            for path, expected in (("/empty.dat", b""), ("/sub%20folder/a.txt", b"hello")):
                connection.request("GET", path)
                response = connection.getresponse()
                self.assertEqual((response.status, response.read()), (200, expected))
                self.assertNotEqual(response.getheader("Connection"), "close")
                self.assertIsNotNone(connection.sock, "the server closed the connection")
        finally:
            connection.close()

    def test_missing_files_and_paths_outside_the_tree_are_404(self):
        for path in ("/nothing.bin", "/sub%20folder", "/../secret.txt", "/%2e%2e/secret.txt",
                     "/sub%20folder/../../secret.txt"):
            with self.subTest(path=path):
                data = self.server.raw_get(path)
                self.assertTrue(data.startswith(b"HTTP/1.1 404 "), data[:40])
                self.assertNotIn(b"outside the tree", data)

    def test_requests_are_recorded_with_their_headers(self):
        self.server.get("/file.bin?x=1", {"Range": "bytes=5-", "User-Agent": "TavrinDownload"})
        status, data = self.server.control("GET", "/requests?service=files")
        self.assertEqual(status, 200)
        (request,) = json.loads(data)
        self.assertEqual((request["method"], request["target"]), ("GET", "/file.bin?x=1"))
        self.assertIn(["Range", "bytes=5-"], request["headers"])
        status, text = self.server.control("GET", "/requests.txt")
        self.assertEqual(text.decode().splitlines()[:1], ["files GET /file.bin?x=1"])
        self.assertIn("User-Agent: TavrinDownload\n", text.decode())


class Faults(StandInTest):
    def test_chosen_status_and_answer(self):
        self.server.fault("/file.bin", status=503, body="busy")
        response, body = self.server.get("/file.bin")
        self.assertEqual((response.status, body), (503, b"busy"))
        self.server.fault("/made-up.txt", body="1.3.0.159\r\n")
        response, body = self.server.get("/made-up.txt")
        self.assertEqual((response.status, body), (200, b"1.3.0.159\r\n"))

    def test_missing_content_length_ends_with_the_connection(self):
        self.server.fault("/file.bin", content_length="missing")
        data = self.server.raw_get("/file.bin")
        head, _, body = data.partition(b"\r\n\r\n")
        self.assertNotIn(b"content-length", head.lower())
        self.assertEqual(body, BODY)

    def test_wrong_content_length(self):
        self.server.fault("/file.bin", content_length=len(BODY) + 1000)
        data = self.server.raw_get("/file.bin")
        head, _, body = data.partition(b"\r\n\r\n")
        self.assertIn(b"Content-Length: %d\r\n" % (len(BODY) + 1000), head)
        self.assertEqual(body, BODY)

    def test_chunked_body(self):
        self.server.fault("/file.bin", chunked=True)
        response, body = self.server.get("/file.bin")
        self.assertEqual(response.getheader("Transfer-Encoding"), "chunked")
        self.assertIsNone(response.getheader("Content-Length"))
        self.assertEqual(body, BODY)

    def test_drop_after_n_bytes(self):
        for rule in ({}, {"chunked": True}):
            with self.subTest(rule=rule):
                self.server.fault("/file.bin", drop_after=50000, **rule)
                data = self.server.raw_get("/file.bin")
                head, _, body = data.partition(b"\r\n\r\n")
                if rule:
                    self.assertLess(len(body), len(BODY))
                else:
                    self.assertIn(b"Content-Length: %d\r\n" % len(BODY), head)
                    self.assertEqual(body, BODY[:50000])

    def test_stall_before_the_answer_and_inside_the_body(self):
        self.server.fault("/file.bin", stall=30, times=1)
        with self.assertRaises(socket.timeout):
            self.server.get("/file.bin", timeout=0.5)
        self.server.fault("/file.bin", stall=30, stall_after=1000)
        with socket.create_connection(("127.0.0.1", self.server.port()), timeout=0.5) as s:
            s.sendall(b"GET /file.bin HTTP/1.1\r\nHost: x\r\n\r\n")
            data = b""
            with self.assertRaises(socket.timeout):
                while True:
                    data += s.recv(65536)
            self.assertEqual(data.partition(b"\r\n\r\n")[2], BODY[:1000])

    def test_ignore_range(self):
        self.server.fault("/file.bin", ignore_range=True)
        response, body = self.server.get("/file.bin", {"Range": "bytes=100-"})
        self.assertEqual((response.status, body), (200, BODY))

    def test_limited_rules_and_reset(self):
        self.server.fault("/file.bin", status=500, times=2)
        statuses = [self.server.get("/file.bin")[0].status for _ in range(3)]
        self.assertEqual(statuses, [500, 500, 200])
        self.server.fault("/file.bin", status=500)
        self.server.control("POST", "/reset")
        self.assertEqual(json.loads(self.server.control("GET", "/requests")[1]), [])
        self.assertEqual(self.server.get("/file.bin")[0].status, 200)

    def test_a_rule_for_a_whole_target_wins_over_its_path(self):
        self.server.fault("/file.bin", status=500)
        self.server.fault("/file.bin?v=2", status=404)
        self.assertEqual(self.server.get("/file.bin?v=2")[0].status, 404)
        self.assertEqual(self.server.get("/file.bin?v=3")[0].status, 500)

    def test_bad_rules_are_refused(self):
        for rule in ({"stauts": 500}, {"drop_after": "x"}, {"content_length": "none"}):
            with self.subTest(rule=rule):
                status, _ = self.server.control("POST", "/fault",
                                                dict(rule, service="files", path="/file.bin"))
                self.assertEqual(status, 400)


class Lifetime(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="devserver-test-")
        self.state = os.path.join(self.folder, "state.json")

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def start(self, *extra):
        process = subprocess.Popen([sys.executable, "-I", "-B", DEVSERVER, "--state", self.state,
                                    "--root", self.folder, *extra])
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        deadline = time.monotonic() + 10
        while not os.path.exists(self.state):
            self.assertIsNone(process.poll())
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.01)
        with open(self.state, encoding="utf-8") as f:
            return process, json.load(f)

    def test_ends_when_the_lease_connection_closes(self):
        process, state = self.start("--lease")
        lease = socket.create_connection(("127.0.0.1", state["lease"]["port"]))
        time.sleep(0.3)
        self.assertIsNone(process.poll())
        lease.close()  # what the operating system does when a test program dies
        self.assertEqual(process.wait(10), 0)
        self.assertFalse(os.path.exists(self.state))

    def test_ends_when_no_lease_is_taken(self):
        process, _ = self.start("--lease", "--lease-wait", "0.2")
        self.assertEqual(process.wait(10), 0)

    def test_ends_when_the_watched_process_has_ended(self):
        watched = subprocess.Popen(["sleep", "60"])
        self.addCleanup(lambda: watched.poll() is None and (watched.kill(), watched.wait()))
        process, _ = self.start("--watch-pid", str(watched.pid))
        time.sleep(0.6)
        self.assertIsNone(process.poll())
        watched.kill()
        watched.wait()
        self.assertEqual(process.wait(10), 0)
        self.assertFalse(os.path.exists(self.state))

    def test_stop_request_and_signal(self):
        process, state = self.start()
        connection = http.client.HTTPConnection("127.0.0.1", state["control"]["port"], timeout=10)
        connection.request("POST", "/stop")
        self.assertEqual(connection.getresponse().status, 200)
        connection.close()
        self.assertEqual(process.wait(10), 0)
        process, _ = self.start()
        process.terminate()
        self.assertEqual(process.wait(10), 0)
        self.assertFalse(os.path.exists(self.state))

    def test_binds_loopback_only(self):
        process, state = self.start()
        for entry in list(state["services"].values()) + [state["control"]]:
            self.assertEqual(entry["host"], "127.0.0.1")
        process.terminate()
        process.wait(10)


class Tls(StandInTest):
    def start_arguments(self):
        self.tls = os.path.join(self.folder, "tls")
        subprocess.run(["bash", TLS_SETUP, self.tls], check=True)
        return ["--service", "files", "--service", "files_tls",
                "--tls-cert", os.path.join(self.tls, "localhost.pem"),
                "--tls-key", os.path.join(self.tls, "localhost.key")]

    def test_serves_the_tree_to_clients_that_trust_the_test_authority(self):
        entry = self.server.state["services"]["files_tls"]
        self.assertEqual(entry["url"], "https://localhost:%d" % entry["port"])
        context = ssl.create_default_context(cafile=os.path.join(self.tls, "ca.pem"))
        connection = http.client.HTTPSConnection("localhost", entry["port"], context=context,
                                                 timeout=10)
        connection.request("GET", "/file.bin", headers={"Range": "bytes=102300-"})
        response = connection.getresponse()
        self.assertEqual((response.status, response.read()), (206, BODY[102300:]))
        connection.close()

    def test_clients_without_the_authority_refuse_it(self):
        connection = http.client.HTTPSConnection("localhost", self.server.port("files_tls"),
                                                 context=ssl.create_default_context(), timeout=10)
        with self.assertRaises(ssl.SSLCertVerificationError):
            connection.request("GET", "/file.bin")
        connection.close()


if __name__ == "__main__":
    unittest.main()
