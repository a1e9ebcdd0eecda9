"""The Daytime, statistics and game-server stand-ins, driven over loopback."""

import datetime
import json
import socket
import time
import unittest

from test_devserver import StandInTest


def read_all(port, timeout=5):
    with socket.create_connection(("127.0.0.1", port), timeout=timeout) as s:
        data = b""
        while True:
            piece = s.recv(4096)
            if not piece:
                return data
            data += piece


class Daytime(StandInTest):
    def start_arguments(self):
        return ["--service", "daytime"]

    def test_default_reply_is_the_current_utc_time_in_nist_form(self):
        before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        reply = read_all(self.server.port("daytime")).decode("ascii")
        after = datetime.datetime.now(datetime.timezone.utc)
        fields = reply.split(" ")
        stamp = datetime.datetime.strptime(fields[1] + " " + fields[2], "%y-%m-%d %H:%M:%S")
        stamp = stamp.replace(tzinfo=datetime.timezone.utc)
        self.assertTrue(before <= stamp <= after, reply)
        self.assertEqual(int(fields[0]), (stamp.date() - datetime.date(1858, 11, 17)).days)
        self.assertIn(" UTC(NIST) ", reply)
        self.assertTrue(reply.endswith("\r\n"))

    def test_the_test_chooses_the_reply_or_silence(self):
        self.server.fault("/", service="daytime", body="56721 14-03-05 17:20:05 x", times=1)
        self.assertEqual(read_all(self.server.port("daytime")), b"56721 14-03-05 17:20:05 x")
        self.server.fault("/", service="daytime", stall=30, times=1)
        with self.assertRaises(socket.timeout):
            read_all(self.server.port("daytime"), timeout=0.5)
        requests = json.loads(self.server.control("GET", "/requests?service=daytime")[1])
        self.assertEqual([r["target"] for r in requests], ["/", "/"])


class Stats(StandInTest):
    def start_arguments(self):
        return ["--service", "stats"]

    def post(self, path, body):
        import http.client
        connection = http.client.HTTPConnection("127.0.0.1", self.server.port("stats"), timeout=5)
        try:
            connection.request("POST", path, body=body,
                               headers={"Content-Type": "application/x-www-form-urlencoded"})
            response = connection.getresponse()
            return response.status, response.read()
        finally:
            connection.close()

    def test_accepts_reports_and_records_them(self):
        path = "/tools/game_box/pts/web/TV_usage.php"
        self.assertEqual(self.post(path, b"&SoftwareID=182&macAdd=A&chk=c"), (200, b"1"))
        self.server.fault(path, service="stats", body="1\n")
        self.assertEqual(self.post(path, b"&SoftwareID=182&FeaturesID=232"), (200, b"1\n"))
        self.assertEqual(self.post("/elsewhere", b"x")[0], 404)
        requests = json.loads(self.server.control("GET", "/requests?service=stats")[1])
        self.assertEqual([r["body"] for r in requests],
                         ["&SoftwareID=182&macAdd=A&chk=c", "&SoftwareID=182&FeaturesID=232", "x"])


class GameServers(StandInTest):
    def start_arguments(self):
        return ["--service", "files", "--service", "game_servers"]

    def servers(self):
        return {s["kind"]: s for s in self.server.state["services"]["game_servers"]["servers"]}

    def connect(self, kind, timeout):
        port = int(self.servers()[kind]["address"].rsplit(":", 1)[1])
        start = time.monotonic()
        try:
            socket.create_connection(("127.0.0.1", port), timeout=timeout).close()
            return "connected", time.monotonic() - start
        except socket.timeout:
            return "timeout", time.monotonic() - start
        except ConnectionRefusedError:
            return "refused", time.monotonic() - start

    def test_the_list_is_published_in_gbk_below_the_server_base(self):
        response, body = self.server.get("/ServersIP/Ping.ini")
        self.assertEqual(response.status, 200)
        lines = body.decode("gbk").split("\r\n")
        self.assertEqual(lines[-1], "")
        expected = ["%s\t%s" % (s["name"], s["address"])
                    for s in self.server.state["services"]["game_servers"]["servers"]]
        self.assertEqual(lines[:-1], expected)

    def test_open_silent_and_closed_servers(self):
        for _ in range(10):  # the open server keeps accepting
            self.assertEqual(self.connect("open", 2)[0], "connected")
        self.assertEqual(self.connect("silent", 0.5)[0], "timeout")
        self.assertEqual(self.connect("closed", 2)[0], "refused")


if __name__ == "__main__":
    unittest.main()
