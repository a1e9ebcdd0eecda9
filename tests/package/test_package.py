"""tools/package: which combinations of release keys make a package, what each package carries,
what the release it publishes holds and signs, and the certificate list every package ships.

Runs against the programs of the x86_64 build and of the i686 build beside it
(ORVANE_X86_64_BUILD, ORVANE_I686_BUILD) and the build's test authority (ORVANE_TEST_AUTHORITY).
"""

import base64
import configparser
import glob
import hashlib
import os
import re
import struct
import subprocess
import tempfile
import unittest

import nacl.exceptions
import nacl.signing

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
PACKAGE = os.path.join(REPO, "tools", "package")
RELEASE = os.path.join(REPO, "tools", "release.py")
PINNED_BUNDLE = os.path.join(REPO, "cmake", "ca-bundle.crt")
X86_64_BUILD = os.environ.get("ORVANE_X86_64_BUILD", "")
I686_BUILD = os.environ.get("ORVANE_I686_BUILD", "")
TEST_AUTHORITY = os.environ.get("ORVANE_TEST_AUTHORITY", "")

SERVER_BASE = "http://127.0.0.1:9/orvane/"
TREES = {"i686": ("GW2", 0x14C), "x86_64": ("GW2-x64", 0x8664)}


def run(*command):
    return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def digest(path):
    return hashlib.sha256(read(path)).hexdigest()


def machine(path):
    data = read(path)
    if data[:2] != b"MZ":
        return None
    header = struct.unpack_from("<I", data, 0x3C)[0]
    return struct.unpack_from("<H", data, header + 4)[0]


def deploy_settings(path):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str.lower
    with open(path, encoding="utf-8-sig") as f:
        parser.read_file(f)
    return parser["Deploy"]


def signed_message(kind, channel, version, data):
    return b"Orvane release signature v1\0" + kind + b"\0" + channel + b"\0" + version + b"\0" + data


def certificates(pem_bytes):
    return re.findall(rb"-----BEGIN CERTIFICATE-----.*?-----END CERTIFICATE-----", pem_bytes, re.S)


def subjects(bundle):
    pkcs7 = subprocess.run(["openssl", "crl2pkcs7", "-nocrl", "-certfile", bundle],
                           stdout=subprocess.PIPE, check=True).stdout
    listing = subprocess.run(["openssl", "pkcs7", "-print_certs", "-noout"], input=pkcs7,
                             stdout=subprocess.PIPE, check=True).stdout.decode("utf-8", "replace")
    return [line for line in listing.splitlines() if line.startswith("subject=")]


def der_digests(pem_bytes):
    """SHA-256 of each certificate's DER bytes, whatever its PEM line layout."""
    digests = set()
    for block in certificates(pem_bytes):
        body = b"".join(block.splitlines()[1:-1])
        digests.add(hashlib.sha256(base64.b64decode(body)).hexdigest())
    return digests


class PackageTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory()
        cls.keys = {}
        for name in ("signing", "other"):
            folder = os.path.join(cls.work.name, "keys-" + name)
            result = run("/usr/bin/python3", "-I", "-B", RELEASE, "--make-key-pair", folder)
            assert result.returncode == 0, result.stderr
            cls.keys[name] = (os.path.join(folder, "release-key.private"), result.stdout.strip())

    @classmethod
    def tearDownClass(cls):
        cls.work.cleanup()

    def setUp(self):
        for build in (X86_64_BUILD, I686_BUILD):
            self.assertTrue(os.path.isfile(os.path.join(build, "bin", "Orvane.exe")),
                            "no programs in %r: build build/x86_64 and build/i686 first "
                            "(scripts/test does)" % build)

    def package(self, name, deploy_lines, *options, builds=(I686_BUILD, X86_64_BUILD)):
        """Runs tools/package into a fresh folder; (result, output folder)."""
        folder = os.path.join(self.work.name, name)
        os.makedirs(folder)
        settings = os.path.join(folder, "settings.ini")
        with open(settings, "w", encoding="utf-8") as f:
            f.write("[Release]\nServerBase=%s\n[Deploy]\nContentServer=http://127.0.0.1:9\n"
                    % SERVER_BASE)
            f.writelines(line + "\n" for line in deploy_lines)
        out = os.path.join(folder, "out")
        arguments = [PACKAGE, "--settings", settings, "--out", out, "--no-installer", "--no-deb"]
        for build in builds:
            arguments += ["--build", build]
        return run(*arguments, *options), out

    def installations(self, out):
        found = {}
        for folder in glob.glob(os.path.join(out, "Orvane-*")):
            if os.path.isdir(folder):
                found[folder.rsplit("-", 1)[1]] = folder
        return found

    def test_only_consistent_key_options_make_a_package_and_its_release_verifies_with_its_key(self):
        signing_file, signing_public = self.keys["signing"]
        other_public = self.keys["other"][1]
        named_keys = {"none": None, "same": signing_public, "other": other_public}
        for named in ("none", "same", "other"):
            for signed in (True, False):
                for unsigned in (True, False):
                    with self.subTest(settings_key=named, signing_key=signed, unsigned=unsigned):
                        lines = ["UpdateBaseUrl=http://127.0.0.1:9/Tavrin/GW2/", "UpdateChannel=beta"]
                        if named_keys[named]:
                            lines.append("UpdatePublicKey=" + named_keys[named])
                        options = (["--signing-key", signing_file] if signed else []) + \
                                  (["--unsigned"] if unsigned else [])
                        result, out = self.package("keys-%s-%d-%d" % (named, signed, unsigned),
                                                   lines, *options)
                        if signed and not unsigned and named in ("none", "same"):
                            self.assertEqual(result.returncode, 0, result.stderr)
                            self.check_release(out, signing_public)
                        elif unsigned and not signed and named == "none":
                            self.assertEqual(result.returncode, 0, result.stderr)
                            self.assertIn("WARNING", result.stderr)
                            self.check_release(out, None)
                        else:
                            self.assertNotEqual(result.returncode, 0)
                            self.assertIn("tools/package:", result.stderr)
                            self.assertEqual(os.listdir(out) if os.path.isdir(out) else [], [])

    def check_release(self, out, public_key):
        """Each build's package points at a tree of its own that publishes exactly it, holding
        its architecture's programs only; the release is signed with `public_key` (or not)."""
        installations = self.installations(out)
        self.assertEqual(sorted(installations), ["i686", "x86_64"])
        shared_version = read(os.path.join(out, "server", "Version", "server_version.ini"))
        version = shared_version.decode("ascii").split()[-1].encode("ascii")
        for arch, install in installations.items():
            tree_name, own_machine = TREES[arch]
            tree = os.path.join(out, "server", "Tavrin", tree_name)
            settings = deploy_settings(os.path.join(install, "deploy.ini"))
            self.assertEqual(settings.get("updatebaseurl"),
                             "http://127.0.0.1:9/Tavrin/%s/" % tree_name)
            self.assertEqual(settings.get("updatepublickey"), public_key)
            self.assertEqual(settings.get("contentserver"), "http://127.0.0.1:9")
            self.assertEqual(read(os.path.join(tree, "Version", "server_version.ini")), shared_version)

            manifest = read(os.path.join(tree, "Update", "UpDate.ini"))
            names = [line.split(b"\t")[0].decode("gbk") for line in manifest.splitlines() if line]
            self.assertIn("deploy.ini", names)
            self.assertIn("Orvane.exe", names)
            for name in names:
                released = os.path.join(tree, "Update", *name.split("\\"))
                self.assertEqual(digest(released), digest(os.path.join(install, *name.split("\\"))),
                                 "%s of %s" % (name, tree_name))
                if name.lower().endswith((".exe", ".dll")):
                    self.assertEqual(machine(released), own_machine, "%s of %s" % (name, tree_name))

            self.check_certificate_list(install)
            signatures = {
                os.path.join(out, "server", "Version", "server_version.ini"): b"server_version.ini",
                os.path.join(tree, "Version", "server_version.ini"): b"server_version.ini",
                os.path.join(tree, "Update", "UpDate.ini"): b"UpDate.ini",
            }
            if public_key is None:
                self.assertEqual(glob.glob(os.path.join(out, "server", "**", "*.sig"), recursive=True), [])
                continue
            verifier = nacl.signing.VerifyKey(base64.b64decode(public_key))
            channel = settings.get("updatechannel", "stable").encode("ascii")
            for path, kind in signatures.items():
                signature = read(path + ".sig")
                self.assertEqual(len(signature), 64)
                try:
                    verifier.verify(signed_message(kind, channel, version, read(path)), signature)
                except nacl.exceptions.BadSignatureError:
                    self.fail("the signature of %s does not verify with the package's key" % path)

    def check_certificate_list(self, install):
        bundle = os.path.join(install, "ca-bundle.crt")
        self.assertEqual(digest(bundle), digest(PINNED_BUNDLE), "the shipped list is not the pinned set")
        named = [s for s in subjects(bundle) if "orvane test authority" in s.lower()]
        self.assertEqual(named, [])
        shipped = der_digests(read(bundle))
        self.assertEqual(len(shipped), len(certificates(read(PINNED_BUNDLE))))
        # Nothing this machine trusts besides Debian's set: its test authority, local additions.
        for extra in [TEST_AUTHORITY] + glob.glob("/usr/local/share/ca-certificates/*.crt"):
            self.assertFalse(der_digests(read(extra)) & shipped, "%s ships" % extra)

    def test_each_package_names_its_own_update_tree(self):
        # (UpdateBaseUrl in the settings, that of the 64-bit package or None when refused)
        cases = [
            ("http://update.orvane.example/Tavrin/GW2/", "http://update.orvane.example/Tavrin/GW2-x64/"),
            (None, SERVER_BASE + "Tavrin/GW2-x64/"),
            ("http://update.orvane.example/Tavrin/", None),
            ("http://update.orvane.example/Tavrin/GW2-x64/", None),
        ]
        for number, (named, expected) in enumerate(cases):
            with self.subTest(update_base_url=named):
                lines = ["UpdateBaseUrl=" + named] if named else []
                result, out = self.package("tree-%d" % number, lines, "--unsigned",
                                           builds=(X86_64_BUILD,))
                if expected is None:
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn("GW2", result.stderr)
                    continue
                self.assertEqual(result.returncode, 0, result.stderr)
                install = self.installations(out)["x86_64"]
                self.assertEqual(deploy_settings(os.path.join(install, "deploy.ini"))["updatebaseurl"],
                                 expected)
                self.assertTrue(os.path.isfile(os.path.join(out, "server", "Tavrin", "GW2-x64",
                                                            "Update", "UpDate.ini")))
                self.assertFalse(os.path.exists(os.path.join(out, "server", "Tavrin", "GW2")))

    def test_one_build_per_architecture(self):
        result, out = self.package("twice", [], "--unsigned", builds=(X86_64_BUILD, X86_64_BUILD))
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("one build per architecture", result.stderr)
        self.assertEqual(os.listdir(out) if os.path.isdir(out) else [], [])


if __name__ == "__main__":
    unittest.main()
