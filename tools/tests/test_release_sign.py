"""Release signatures: the builder signs the manifest (bound to its release
name) and the server list, and the signatures check out with OpenSSL's own
command as well as with Python's module, whichever signed them."""

import base64
import os
import subprocess
import tempfile
import unittest
import zipfile

import tree_helpers  # noqa: F401  (puts tools/ on the path)
import make_release
import release_sign
from manifest_format import ManifestError


def openssl_verify(public_key, data, line):
    """Checks a signature line with the openssl command alone."""
    with tempfile.TemporaryDirectory() as tmp:
        msg, sig = os.path.join(tmp, "m"), os.path.join(tmp, "s")
        with open(msg, "wb") as f:
            f.write(data)
        with open(sig, "wb") as f:
            f.write(base64.b64decode(line.strip(), validate=True))
        return subprocess.run(["openssl", "pkeyutl", "-verify", "-pubin", "-inkey", public_key, "-rawin",
                               "-in", msg, "-sigfile", sig], capture_output=True, check=False).returncode == 0


class ReleaseSignTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.dir = self.tmp.name
        self.key = os.path.join(self.dir, "key.pem")
        self.pub = os.path.join(self.dir, "key.pub.pem")
        subprocess.run(["openssl", "genpkey", "-algorithm", "ed25519", "-out", self.key], check=True)
        subprocess.run(["openssl", "pkey", "-in", self.key, "-pubout", "-out", self.pub], check=True)
        self.product = os.path.join(self.dir, "product")
        os.makedirs(os.path.join(self.product, "Resources"))
        for rel, text in (("Skyvane.app", b"app"), ("Resources/a.txt", b"alpha")):
            with open(os.path.join(self.product, rel), "wb") as f:
                f.write(text)
        self.saved_module = release_sign.ed25519

    def tearDown(self):
        release_sign.ed25519 = self.saved_module
        self.tmp.cleanup()

    def build(self, out, **kw):
        return make_release.build_release(self.product, out, "R2", mirrors=["127.0.0.1:9/"],
                                          sign_key=self.key, final_version=1142, **kw)

    def read(self, path):
        with open(path, "rb") as f:
            return f.read()

    def test_signed_files_check_out_with_either_signer(self):
        backends = [("openssl command", None)]
        if self.saved_module is not None:
            backends.append(("cryptography module", self.saved_module))
        for name, module in backends:
            with self.subTest(name):
                release_sign.ed25519 = module
                out = os.path.join(self.dir, "out_" + name.split()[0])
                self.build(out)
                manifest = self.read(os.path.join(out, "R2", "directory.txt"))
                line = self.read(os.path.join(out, "R2", "directory.txt.sig"))
                self.assertEqual(len(line), 89)
                self.assertTrue(line.endswith(b"==\n"))
                self.assertTrue(openssl_verify(self.pub, b"R2\n" + manifest, line))
                self.assertFalse(openssl_verify(self.pub, b"R1\n" + manifest, line), "bound to its name")
                self.assertFalse(openssl_verify(self.pub, b"R2\n" + manifest[:-1] + b"x", line))
                server_list = os.path.join(out, "_lookup_11_", "server_list_11.txt")
                self.assertIn(b"FINAL_VERSION 1142\n", self.read(server_list))
                self.assertTrue(openssl_verify(self.pub, self.read(server_list),
                                               self.read(server_list + ".sig")))
                self.assertEqual(release_sign.main(["--verify", self.pub, server_list]), 0)

    def test_disc_set_manifest_is_signed_on_the_first_disc(self):
        out, discs = os.path.join(self.dir, "out"), os.path.join(self.dir, "discs")
        self.build(out, discs=(2, discs))

        with zipfile.ZipFile(os.path.join(discs, "disc1", "R2", "directory.txt.zip")) as z:
            manifest = z.read("directory.txt")
        line = self.read(os.path.join(discs, "disc1", "R2", "directory.txt.sig"))
        self.assertTrue(openssl_verify(self.pub, b"R2\n" + manifest, line))

    def test_a_key_that_cannot_sign_writes_nothing(self):
        with open(self.key, "w") as f:
            f.write(self.read(self.pub).decode())  # a public key is no signing key
        out = os.path.join(self.dir, "out")
        with self.assertRaises((release_sign.SignError, ValueError, TypeError)):
            self.build(out)
        self.assertFalse(os.path.exists(os.path.join(out, "R2")))

    def test_a_product_file_may_not_take_the_signature_name(self):
        with open(os.path.join(self.product, "directory.txt.sig"), "wb") as f:
            f.write(b"x")
        with self.assertRaises(ManifestError):
            self.build(os.path.join(self.dir, "out"), rules=make_release.Rules(stored=["directory.txt.sig"]))


if __name__ == "__main__":
    unittest.main()
