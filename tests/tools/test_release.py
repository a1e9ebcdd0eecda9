"""The release tool: the files it writes are what the companion and the updater read."""

import base64
import hashlib
import importlib.machinery
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOL = os.path.join(HERE, "..", "..", "tools", "release.py")
_loader = importlib.machinery.SourceFileLoader("release", TOOL)
release = importlib.util.module_from_spec(importlib.util.spec_from_loader("release", _loader))
_loader.exec_module(release)

BUILT_ORVANE = os.environ.get("ORVANE_BUILT_ORVANE", "")
VERSION = os.environ.get("ORVANE_VERSION", "")


class ReleaseTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="release-test-")
        self.install = os.path.join(self.folder, "install")
        self.out = os.path.join(self.folder, "out")
        self.files = {
            "Orvane.exe": b"program",
            "a.txt": b"a",
            "B.txt": b"b",
            "skin2.dll": b"s2",
            "skin\\x.dll": b"x",
            "skin\\界面.xml": "<窗口/>".encode("utf-8"),
            "UpDate.ini": b"left by the updater",
            "LocalDate.ini": b"left by the updater",
            "Update_Logo.txt": b"left by the updater",
            "delete.bat": b"@echo off",
            "big.dll.tmp": b"part",
            "log\\log_inter.log": b"log",
        }
        for name, data in self.files.items():
            path = os.path.join(self.install, *name.split("\\"))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def read(self, *parts):
        with open(os.path.join(self.out, *parts), "rb") as f:
            return f.read()

    def make(self, **options):
        options.setdefault("version", "1.3.0.159")
        return release.make_release(self.install, self.out, "http://127.0.0.1:8080/orvane/",
                                    b"Kk", **options)

    def test_manifest_lists_every_release_file_with_its_md5_in_the_updaters_order(self):
        self.make(excluded=["log\\*"])
        manifest = self.read("Tavrin", "GW2", "Update", "UpDate.ini")
        self.assertTrue(manifest.endswith(b"\r\n"))
        lines = manifest.split(b"\r\n")[:-1]
        names = [line.split(b"\t")[0].decode("gbk") for line in lines]
        # ascending UTF-16 code units: upper case before lower case, "2" before "\"
        self.assertEqual(names, ["B.txt", "Orvane.exe", "SEWI.bin", "a.txt", "skin2.dll",
                                 "skin\\x.dll", "skin\\界面.xml"])
        for line in lines:
            name, digest = line.decode("gbk").split("\t")
            self.assertRegex(digest, r"^[0-9a-f]{32}$")
            published = self.read("Tavrin", "GW2", "Update", *name.split("\\"))
            self.assertEqual(digest, hashlib.md5(published).hexdigest())
            if name != "SEWI.bin":
                self.assertEqual(published, self.files[name])
        self.assertEqual(self.read("Tavrin", "GW2", "Update", "SEWI.bin"), self.read("SEWI.bin"))

    def test_version_file_and_update_log(self):
        self.make()
        self.assertEqual(self.read("Version", "server_version.ini"), b"1.3.0.159\r\n")
        self.assertEqual(self.read("Tavrin", "GW2", "UpdateLog", "UpdateLog.ini"),
                         "版本 1.3.0.159\r\n".encode("gbk"))
        log = os.path.join(self.folder, "notes.txt")
        with open(log, "wb") as f:
            f.write("修复了问题\r\n".encode("gbk"))
        self.make(update_log=log)
        self.assertEqual(self.read("Tavrin", "GW2", "UpdateLog", "UpdateLog.ini"),
                         "修复了问题\r\n".encode("gbk"))

    def test_server_address_file_is_scrambled_with_the_key(self):
        self.make()
        address = b"http://127.0.0.1:8080/orvane/"
        expected = "".join("%d^" % (b ^ b"Kk"[i % 2]) for i, b in enumerate(address))
        self.assertEqual(self.read("SEWI.bin"), expected.encode("ascii"))
        self.assertEqual(release.scramble(b"AB", b"Kk"), b"10^41^")
        self.assertEqual(release.scramble(b"K", b"Kk"), b"0^")

    def test_a_second_release_replaces_the_update_tree_and_keeps_other_content(self):
        self.make()
        os.makedirs(os.path.join(self.out, "ServersIP"))
        with open(os.path.join(self.out, "ServersIP", "Ping.ini"), "wb") as f:
            f.write(b"kept")
        os.remove(os.path.join(self.install, "a.txt"))
        self.make()
        self.assertFalse(os.path.exists(os.path.join(self.out, "Tavrin", "GW2", "Update", "a.txt")))
        self.assertNotIn(b"a.txt\t", self.read("Tavrin", "GW2", "Update", "UpDate.ini"))
        self.assertEqual(self.read("ServersIP", "Ping.ini"), b"kept")

    def test_unusable_input_is_refused(self):
        for base in ("http://host", "host/orvane/", "ftp://host/", "http:///", "http://a b/"):
            with self.subTest(base=base), self.assertRaises(release.ReleaseError):
                release.make_release(self.install, self.out, base, b"Kk", version="1")
        with open(os.path.join(self.install, "😀.txt"), "wb") as f:
            f.write(b"x")
        with self.assertRaisesRegex(release.ReleaseError, "code page"):
            self.make()

    def test_the_version_comes_from_the_programs_version_resource(self):
        with self.assertRaisesRegex(release.ReleaseError, "not a Windows program"):
            self.make(version=None)

    def test_default_key_is_the_programs_built_in_one(self):
        key = release.default_key()
        self.assertEqual(len(key), 212)
        self.assertTrue(all(33 <= b < 127 for b in key))
        ini = os.path.join(self.folder, "deploy.ini")
        with open(ini, "w", encoding="utf-8") as f:
            f.write("[Deploy]\nServerAddressKey=abc\n")
        self.assertEqual(release.key_from_deploy_ini(ini), b"abc")
        with open(ini, "w", encoding="utf-8") as f:
            f.write("[Deploy]\nUpdateBaseUrl=http://x/\n")
        self.assertEqual(release.key_from_deploy_ini(ini), key)

    def test_signed_release_carries_signatures_over_the_exact_published_bytes(self):
        import nacl.exceptions
        import nacl.signing
        keys = os.path.join(self.folder, "keys")
        public = release.make_key_pair(keys)
        with open(os.path.join(keys, "release-key.public"), encoding="ascii") as f:
            self.assertEqual(f.read(), public + "\n")
        self.assertEqual(os.stat(os.path.join(keys, "release-key.private")).st_mode & 0o777, 0o600)
        verify_key = nacl.signing.VerifyKey(base64.b64decode(public, validate=True))
        with open(os.path.join(self.install, "old.sig"), "wb") as f:
            f.write(b"a signature is never a release file")

        self.make(signing_key=release.load_signing_key(os.path.join(keys, "release-key.private")))
        for parts in (("Version", "server_version.ini"), ("Tavrin", "GW2", "Update", "UpDate.ini")):
            with self.subTest(parts=parts):
                data, signature = self.read(*parts), self.read(*parts[:-1], parts[-1] + ".sig")
                self.assertEqual(len(signature), 64)
                verify_key.verify(data, signature)
                with self.assertRaises(nacl.exceptions.BadSignatureError):
                    verify_key.verify(data + b" ", signature)
        self.assertNotIn(b".sig", self.read("Tavrin", "GW2", "Update", "UpDate.ini"))

        # An unsigned release leaves no signature of the earlier one behind.
        self.make(version="1.3.0.160")
        self.assertFalse(os.path.exists(os.path.join(self.out, "Version", "server_version.ini.sig")))
        self.assertFalse(os.path.exists(os.path.join(self.out, "Tavrin", "GW2", "Update", "UpDate.ini.sig")))

    def test_key_pairs_are_never_overwritten_and_bad_key_files_are_refused(self):
        keys = os.path.join(self.folder, "keys")
        first = release.make_key_pair(keys)
        with self.assertRaisesRegex(release.ReleaseError, "already exists"):
            release.make_key_pair(keys)
        with open(os.path.join(keys, "release-key.public"), encoding="ascii") as f:
            self.assertEqual(f.read().strip(), first)
        self.assertNotEqual(release.make_key_pair(os.path.join(self.folder, "other")), first)
        for text in ("", "not base64!", base64.b64encode(b"x" * 31).decode(), first + "AAAA"):
            bad = os.path.join(self.folder, "bad.private")
            with open(bad, "w", encoding="ascii") as f:
                f.write(text)
            with self.subTest(text=text), self.assertRaisesRegex(release.ReleaseError, "private key"):
                release.load_signing_key(bad)

    def test_command_line_makes_a_key_pair_and_signs(self):
        keys = os.path.join(self.folder, "keys")
        run = subprocess.run([sys.executable, "-I", "-B", TOOL, "--make-key-pair", keys],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(keys, "release-key.public"), encoding="ascii") as f:
            self.assertEqual(run.stdout, f.read())
        again = subprocess.run([sys.executable, "-I", "-B", TOOL, "--make-key-pair", keys],
                               capture_output=True, text=True)
        self.assertEqual(again.returncode, 1)
        signed = subprocess.run([sys.executable, "-I", "-B", TOOL, "--install", self.install, "--out",
                                 self.out, "--server-base", "http://h/o/", "--version", "1.2.3.4",
                                 "--signing-key", os.path.join(keys, "release-key.private")],
                                capture_output=True, text=True)
        self.assertEqual(signed.returncode, 0, signed.stderr)
        self.assertIn(run.stdout.strip(), signed.stdout)
        self.assertEqual(len(self.read("Tavrin", "GW2", "Update", "UpDate.ini.sig")), 64)
        missing = subprocess.run([sys.executable, "-I", "-B", TOOL, "--out", self.out],
                                 capture_output=True, text=True)
        self.assertEqual(missing.returncode, 2)
        self.assertIn("--install", missing.stderr)



@unittest.skipUnless(BUILT_ORVANE, "needs the built Orvane.exe")
class BuiltProgramTest(unittest.TestCase):
    def test_reads_the_file_version_of_the_built_companion(self):
        self.assertEqual(release.file_version_text(BUILT_ORVANE), VERSION)

    def test_command_line(self):
        folder = tempfile.mkdtemp(prefix="release-test-")
        self.addCleanup(shutil.rmtree, folder, True)
        install = os.path.join(folder, "install")
        os.makedirs(install)
        shutil.copy(BUILT_ORVANE, install)
        run = subprocess.run([sys.executable, "-I", "-B", TOOL, "--install", install, "--out",
                              os.path.join(folder, "out"), "--server-base", "http://h/o/"],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        with open(os.path.join(folder, "out", "Version", "server_version.ini"), "rb") as f:
            self.assertEqual(f.read(), (VERSION + "\r\n").encode())
        run = subprocess.run([sys.executable, "-I", "-B", TOOL, "--help"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0)
        self.assertIn("--server-base", run.stdout)
        run = subprocess.run([sys.executable, "-I", "-B", TOOL, "--install", folder, "--out", folder,
                              "--server-base", "http://h"], capture_output=True, text=True)
        self.assertEqual(run.returncode, 1)
        self.assertIn("ending in", run.stderr)


if __name__ == "__main__":
    unittest.main()
