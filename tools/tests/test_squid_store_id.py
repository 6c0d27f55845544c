"""The Squid store-id helper, run as Squid runs it: one request a line on its input."""

import os
import subprocess
import sys
import unittest

HELPER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "squid_store_id")
KEY = "OK store-id=http://skyvane-release.squid.internal/"


def answers(bases, lines):
    out = subprocess.run([sys.executable, HELPER] + bases, input="".join(l + "\n" for l in lines),
                         capture_output=True, text=True, timeout=30, check=True).stdout
    return out.splitlines()


class StoreIdTest(unittest.TestCase):
    def test_same_file_on_every_mirror_is_one_key(self):
        bases = ["127.0.0.1:8081/", "http://127.0.0.1:8082/mirror/", "mirror.lan/sky/vane", "mirror.lan/sky/"]
        cases = [
            ("http://127.0.0.1:8081/skyvane11_r1/a%20b.txt.zip 127.0.0.1/127.0.0.1 - GET myip=127.0.0.1 myport=3128",
             KEY + "skyvane11_r1/a%20b.txt.zip"),
            ("http://127.0.0.1:8082/mirror/skyvane11_r1/a%20b.txt.zip", KEY + "skyvane11_r1/a%20b.txt.zip"),
            # The longer base wins: a mirror may live below another one's path.
            ("http://mirror.lan/sky/vane/skyvane11_r1/x", KEY + "skyvane11_r1/x"),
            ("http://mirror.lan/sky/skyvane11_r1/x", KEY + "skyvane11_r1/x"),
            # Not below a base, or the base alone: the URL keeps its own name.
            ("http://127.0.0.1:8082/other/skyvane11_r1/x", "ERR"),
            ("http://127.0.0.1:80811/skyvane11_r1/x", "ERR"),
            ("http://127.0.0.1:8081/", "ERR"),
            ("", "ERR"),
        ]
        self.assertEqual(answers(bases, [c[0] for c in cases]), [c[1] for c in cases])

    def test_without_bases_every_url_keeps_its_name(self):
        self.assertEqual(answers([], ["http://127.0.0.1:8081/skyvane11_r1/x"]), ["ERR"])


if __name__ == "__main__":
    unittest.main()
