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

    def write_deploy_ini(self, text, path=None):
        with open(path or os.path.join(self.install, "deploy.ini"), "w", encoding="utf-8") as f:
            f.write(text)

    def new_key(self, name="keys"):
        folder = os.path.join(self.folder, name)
        release.make_key_pair(folder)
        return release.load_signing_key(os.path.join(folder, "release-key.private"))

    def tree_files(self, *parts):
        """Every file below OUT/parts, relative name to bytes."""
        root = os.path.join(self.out, *parts)
        files = {}
        for folder, _, names in os.walk(root):
            for name in names:
                with open(os.path.join(folder, name), "rb") as f:
                    files[os.path.relpath(os.path.join(folder, name), root)] = f.read()
        return files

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
        # Sections and keys in any letter case, as the programs read them.
        self.write_deploy_ini("[deploy]\nserveraddresskey=abc\n", ini)
        self.assertEqual(release.server_address_key(release.read_deploy_settings(ini)), b"abc")
        self.write_deploy_ini("[Deploy]\nUpdateBaseUrl=http://x/\n", ini)
        self.assertEqual(release.server_address_key(release.read_deploy_settings(ini)), key)
        # Without --key the installation's own key scrambles the address.
        self.write_deploy_ini("[Deploy]\r\nServerAddressKey=Kk\r\n")
        release.make_release(self.install, self.out, "http://h/o/", version="1")
        self.assertEqual(self.read("SEWI.bin"), release.scramble(b"http://h/o/", b"Kk"))

    def test_signatures_bind_each_file_to_its_release_and_channel(self):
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
        signing_key = release.load_signing_key(os.path.join(keys, "release-key.private"))

        for channel, ini in (("stable", "[Deploy]\r\nUpdatePublicKey=%s\r\n"),
                             ("beta", "[Deploy]\r\nUpdatePublicKey=%s\r\nUpdateChannel=beta\r\n")):
            self.write_deploy_ini(ini % public)
            self.make(signing_key=signing_key)
            for kind, parts in (("server_version.ini", ("Version",)),
                                ("server_version.ini", ("Tavrin", "GW2", "Version")),
                                ("UpDate.ini", ("Tavrin", "GW2", "Update"))):
                with self.subTest(channel=channel, parts=parts):
                    data, signature = self.read(*parts, kind), self.read(*parts, kind + ".sig")
                    self.assertEqual(len(signature), 64)
                    # Spelled out as the programs build it.
                    message = (b"Orvane release signature v1\0" + kind.encode() + b"\0" +
                               channel.encode() + b"\0" + b"1.3.0.159\0" + data)
                    verify_key.verify(message, signature)
                    for other in (message.replace(b"1.3.0.159\0", b"1.3.0.158\0", 1),
                                  message.replace(b"\0" + channel.encode() + b"\0", b"\0x\0", 1),
                                  message.replace(kind.encode(), b"UpDate.ini" if kind != "UpDate.ini"
                                                  else b"server_version.ini", 1),
                                  message + b" ", data):
                        with self.assertRaises(nacl.exceptions.BadSignatureError):
                            verify_key.verify(other, signature)
        self.assertNotIn(b".sig", self.read("Tavrin", "GW2", "Update", "UpDate.ini"))
        # The updater's copy of the version file is the companion's, signature and all.
        for name in ("server_version.ini", "server_version.ini.sig"):
            self.assertEqual(self.read("Tavrin", "GW2", "Version", name), self.read("Version", name))

        # An unsigned release, for an installation without a key, leaves no signature behind.
        self.write_deploy_ini("[Deploy]\r\nUpdatePublicKey=\r\n")
        self.make(version="1.3.0.160")
        self.assertEqual(sorted(name for name in self.tree_files() if name.endswith(".sig")), [])

    def test_the_signing_key_must_be_the_one_the_installation_checks_with(self):
        ours, theirs = self.new_key("ours"), self.new_key("theirs")
        elsewhere = os.path.join(self.folder, "elsewhere.ini")
        key_line = "UpdatePublicKey=%s\r\n"
        cases = [
            # (INSTALL/deploy.ini or None, --deploy-ini text or None, signing key, published)
            (None, None, None, True),
            ("[Deploy]\r\nUpdateBaseUrl=http://x/\r\n", None, None, True),
            ("[Deploy]\r\nUpdatePublicKey=\r\n", None, None, True),
            ("[Deploy]\r\n" + key_line % release.public_key_text(ours), None, None, False),
            (None, None, ours, False),
            ("[Deploy]\r\nUpdateBaseUrl=http://x/\r\n", None, ours, False),
            ("[Deploy]\r\n" + key_line % release.public_key_text(ours), None, ours, True),
            ("[deploy]\r\nupdatepublickey = %s \r\n" % release.public_key_text(ours), None, ours, True),
            ("[Deploy]\r\n" + key_line % release.public_key_text(theirs), None, ours, False),
            ("[Other]\r\n" + key_line % release.public_key_text(ours), None, ours, False),
            ("[Deploy]\r\n" + key_line % release.public_key_text(ours) + "UpdateChannel=\r\n",
             None, ours, False),
            # --deploy-ini names the settings that ship, whatever INSTALL holds.
            ("[Deploy]\r\n" + key_line % release.public_key_text(theirs),
             "[Deploy]\r\n" + key_line % release.public_key_text(ours), ours, True),
            (None, "[Deploy]\r\n" + key_line % release.public_key_text(ours), None, False),
            ("not a settings file", None, None, False),
            ("[Deploy]\r\n" + (key_line % release.public_key_text(ours)) * 2, None, ours, False),
        ]
        for index, (installed, named, signing_key, published) in enumerate(cases):
            with self.subTest(case=index):
                shutil.rmtree(self.out, ignore_errors=True)
                ini = os.path.join(self.install, "deploy.ini")
                if os.path.exists(ini):
                    os.remove(ini)
                if installed is not None:
                    self.write_deploy_ini(installed)
                if named is not None:
                    self.write_deploy_ini(named, elsewhere)
                run = lambda: self.make(signing_key=signing_key,
                                        deploy_ini=elsewhere if named is not None else None)
                if not published:
                    with self.assertRaises(release.ReleaseError):
                        run()
                    self.assertFalse(os.path.exists(self.out) and self.tree_files())
                    continue
                run()
                signed = os.path.exists(os.path.join(self.out, "Version", "server_version.ini.sig"))
                self.assertEqual(signed, signing_key is not None)

    def test_each_build_publishes_its_own_tree_beside_the_others(self):
        self.make(tree="GW2")
        with open(os.path.join(self.install, "x64.dll"), "wb") as f:
            f.write(b"64-bit")
        self.make(tree="GW2-x64", version="1.3.0.160")
        self.assertNotIn(b"x64.dll", self.read("Tavrin", "GW2", "Update", "UpDate.ini"))
        self.assertIn(b"x64.dll\t", self.read("Tavrin", "GW2-x64", "Update", "UpDate.ini"))
        self.assertEqual(self.read("Tavrin", "GW2", "Version", "server_version.ini"), b"1.3.0.159\r\n")
        self.assertEqual(self.read("Tavrin", "GW2-x64", "Version", "server_version.ini"),
                         b"1.3.0.160\r\n")
        self.assertEqual(self.read("Version", "server_version.ini"), b"1.3.0.160\r\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.out, "Tavrin"))), ["GW2", "GW2-x64"])
        # Folders that a web server runs as another user must read.
        mode = os.stat(os.path.join(self.out, "Tavrin", "GW2")).st_mode & 0o777
        self.assertEqual(mode, 0o777 & ~release._umask())
        for tree in ("", ".", "..", ".GW2", "a/b", "a\\b", " GW2"):
            with self.subTest(tree=tree), self.assertRaises(release.ReleaseError):
                self.make(tree=tree)

    def test_a_release_that_fails_half_way_leaves_the_served_one_whole(self):
        self.make()
        before = self.tree_files()
        # The release fails after some of its files have been copied.
        with open(os.path.join(self.install, "z😀.txt"), "wb") as f:
            f.write(b"x")
        with open(os.path.join(self.install, "a.txt"), "wb") as f:
            f.write(b"changed")
        with self.assertRaisesRegex(release.ReleaseError, "code page"):
            self.make(version="1.3.0.160")
        self.assertEqual(self.tree_files(), before)

    def test_the_version_file_goes_in_place_after_the_whole_tree(self):
        self.make()
        seen = []
        real_switch_in = release.switch_in

        def switch_in(staging, target):
            seen.append(self.read("Version", "server_version.ini"))
            real_switch_in(staging, target)
            seen.append(self.read("Version", "server_version.ini"))
            # Once switched, the tree is complete: every file its manifest names is there.
            for line in self.read("Tavrin", "GW2", "Update", "UpDate.ini").split(b"\r\n")[:-1]:
                name = line.split(b"\t")[0].decode("gbk")
                self.assertTrue(os.path.isfile(os.path.join(target, "Update", *name.split("\\"))))

        self.addCleanup(setattr, release, "switch_in", real_switch_in)
        release.switch_in = switch_in
        self.make(version="1.3.0.160")
        self.assertEqual(seen, [b"1.3.0.159\r\n"] * 2)
        self.assertEqual(self.read("Version", "server_version.ini"), b"1.3.0.160\r\n")

        # A tree that cannot be switched in is never announced.
        def failing_switch_in(staging, target):
            raise OSError("switch failed")

        release.switch_in = failing_switch_in
        with self.assertRaises(OSError):
            self.make(version="1.3.0.161")
        self.assertEqual(self.read("Version", "server_version.ini"), b"1.3.0.160\r\n")
        self.assertEqual(sorted(os.listdir(os.path.join(self.out, "Tavrin"))), ["GW2"])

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
        command = [sys.executable, "-I", "-B", TOOL, "--install", self.install, "--out", self.out,
                   "--server-base", "http://h/o/", "--version", "1.2.3.4", "--tree", "GW2-x64",
                   "--signing-key", os.path.join(keys, "release-key.private")]
        refused = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("UpdatePublicKey", refused.stderr)
        self.write_deploy_ini("[Deploy]\r\nUpdatePublicKey=%s\r\n" % run.stdout.strip())
        signed = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(signed.returncode, 0, signed.stderr)
        self.assertIn(run.stdout.strip(), signed.stdout)
        self.assertEqual(len(self.read("Tavrin", "GW2-x64", "Update", "UpDate.ini.sig")), 64)
        unsigned = subprocess.run(command[:-2], capture_output=True, text=True)
        self.assertEqual(unsigned.returncode, 1)
        self.assertIn("unsigned", unsigned.stderr)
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
