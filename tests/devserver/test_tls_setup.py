"""The stand-ins' test authority: what it may vouch for, and that making it changes nothing else."""

import glob
import hashlib
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TLS_SETUP = os.path.join(HERE, "..", "..", "devserver", "tls-setup.sh")


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def machine_trust():
    """What the machine trusts: the merged bundle and the locally added authorities."""
    state = {}
    for path in ["/etc/ssl/certs/ca-certificates.crt"] + glob.glob("/usr/local/share/ca-certificates/*"):
        with open(path, "rb") as f:
            state[path] = hashlib.sha256(f.read()).hexdigest()
    state["links"] = sorted(os.listdir("/etc/ssl/certs"))
    return state


class TestAuthority(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.folder = os.path.join(cls.work.name, "devserver-tls")
        cls.trust_before = machine_trust()
        result = run("bash", TLS_SETUP, cls.folder)
        assert result.returncode == 0, result.stdout

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def at(self, name):
        return os.path.join(self.folder, name)

    def leaf(self, name, alt_names):
        """A server certificate for `alt_names` issued by the test authority."""
        key, request, extensions, certificate = (self.at(name + suffix) for suffix in
                                                 (".key", ".csr", ".ext", ".pem"))
        with open(extensions, "w") as f:
            f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n"
                    "subjectAltName=%s\n" % alt_names)
        for command in (["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + name,
                         "-keyout", key, "-out", request],
                        ["openssl", "x509", "-req", "-in", request, "-CA", self.at("ca.pem"),
                         "-CAkey", self.at("ca.key"), "-CAcreateserial", "-days", "2",
                         "-extfile", extensions, "-out", certificate]):
            result = run(*command)
            self.assertEqual(result.returncode, 0, result.stdout)
        return certificate

    def test_vouches_for_loopback_names_only(self):
        # (subject alternative names, accepted by a verifier that honours name constraints)
        cases = [
            ("DNS:localhost", True),
            ("IP:127.0.0.1", True),
            ("DNS:localhost,IP:127.0.0.2", True),
            ("DNS:update.orvane.example", False),
            ("DNS:localhost,DNS:update.orvane.example", False),
            ("IP:10.0.0.1", False),
            ("DNS:localhost.orvane.example", False),
        ]
        for number, (alt_names, accepted) in enumerate(cases):
            with self.subTest(alt_names=alt_names):
                certificate = self.leaf("leaf%d" % number, alt_names)
                result = run("openssl", "verify", "-CAfile", self.at("ca.pem"), certificate)
                self.assertEqual(result.returncode == 0, accepted, result.stdout)
                if not accepted:
                    self.assertIn("permitted subtree violation", result.stdout)

    def test_the_stand_ins_certificate_verifies(self):
        result = run("openssl", "verify", "-CAfile", self.at("ca.pem"), self.at("localhost.pem"))
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_a_second_run_keeps_the_authority_and_one_without_constraints_is_replaced(self):
        with open(self.at("ca.pem"), "rb") as f:
            first = f.read()
        self.assertEqual(run("bash", TLS_SETUP, self.folder).returncode, 0)
        with open(self.at("ca.pem"), "rb") as f:
            self.assertEqual(f.read(), first)

        # An authority from before the constraints: valid, but it could vouch for any name.
        old = os.path.join(self.work.name, "old")
        os.makedirs(old)
        result = run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
                     "-subj", "/CN=old authority", "-addext", "basicConstraints=critical,CA:TRUE",
                     "-keyout", os.path.join(old, "ca.key"), "-out", os.path.join(old, "ca.pem"))
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertEqual(run("bash", TLS_SETUP, old).returncode, 0)
        subject = run("openssl", "x509", "-in", os.path.join(old, "ca.pem"), "-noout", "-subject")
        self.assertIn("Orvane test authority", subject.stdout)
        constraints = run("openssl", "x509", "-in", os.path.join(old, "ca.pem"), "-noout",
                          "-ext", "nameConstraints")
        self.assertIn("DNS:localhost", constraints.stdout)
        result = run("openssl", "verify", "-CAfile", os.path.join(old, "ca.pem"),
                     os.path.join(old, "localhost.pem"))
        self.assertEqual(result.returncode, 0, result.stdout)

    def test_the_machine_trust_store_is_left_alone(self):
        self.assertEqual(machine_trust(), self.trust_before)


if __name__ == "__main__":
    unittest.main()
