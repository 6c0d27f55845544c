"""The include check: a planted wrong-way include, between layers and between a layer's folders
(a parent's sub-folders, or a layer's floors across its DIRS), or a folder left out of an order,
makes it fail and name the file; the same tree without it passes."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "check_layers.py")

LAYERS = """
sky_layer(sky_low DIRS core/low LINK Threads::Threads)
sky_layer(sky_gui DIRS core/GUI LINK sky_low)
sky_folder_order(core/GUI tree event control)
sky_layer(sky_base DIRS core/ui core/files LINK Threads::Threads)
sky_folder_order(sky_base core/ui/log core/files core/ui/shell)
"""


class check_layers_test(unittest.TestCase):
    def tree(self, files):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root, True)
        os.makedirs(os.path.join(root, "cmake"))
        with open(os.path.join(root, "cmake", "layers.cmake"), "w") as f:
            f.write(LAYERS)
        for path, text in files.items():
            full = os.path.join(root, "source_code", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        return root

    def run_check(self, root):
        r = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return r.returncode, r.stdout

    CLEAN = {
        "core/low/a.h": "#pragma once\n",
        "core/GUI/tree/w.h": '#include "core/low/a.h"\n',
        "core/GUI/event/d.cpp": '#include "core/GUI/tree/w.h"\n#include "core/GUI/event/d.h"\n',
        "core/GUI/control/c.cpp": '#include "core/GUI/event/d.h"\n#include "core/GUI/tree/w.h"\n',
        # A layer's floors cross its DIRS: files sits between two sub-folders of core/ui.
        "core/ui/log/log.h": "#pragma once\n",
        "core/files/zip/z.cpp": '#include "core/ui/log/log.h"\n#include "core/files/f.h"\n',
        "core/ui/shell/alert.cpp": '#include "core/files/zip/z.h"\n#include "core/ui/log/log.h"\n',
    }

    def test_clean_tree_passes(self):
        code, out = self.run_check(self.tree(self.CLEAN))
        self.assertEqual(code, 0, out)

    def test_planted_wrong_way_includes_fail_and_are_named(self):
        cases = [
            ("core/GUI/tree/w.cpp", '#include "core/GUI/control/c.h"\n', "core/GUI/tree/w.cpp (core/GUI/tree/) includes"),
            ("core/GUI/event/x.h", '  #  include "core/GUI/control/c.h"\n', "core/GUI/event/x.h"),
            ("core/low/b.cpp", '#include "core/GUI/tree/w.h"\n', "core/low/b.cpp (sky_low) includes"),
            ("core/GUI/popups/p.cpp", '#include "core/GUI/tree/w.h"\n', "core/GUI/popups/ has no place"),
            ("core/files/zip/y.h", '#include "core/ui/shell/alert.h"\n',
             "core/files/zip/y.h (core/files/) includes core/ui/shell/alert.h (core/ui/shell/, a later folder)"),
            ("core/ui/log/x.cpp", '#include "core/files/f.h"\n', "core/ui/log/x.cpp (core/ui/log/) includes"),
            ("core/ui/text/t.cpp", '#include "core/ui/log/log.h"\n', "core/ui/text/ has no place in the folder order of sky_base"),
            ("core/ui/log/l.cpp", '#include "core/ui/misc/m.h"\n', "core/ui/misc/, no place"),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path):
                files = dict(self.CLEAN)
                files[path] = text
                code, out = self.run_check(self.tree(files))
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)


if __name__ == "__main__":
    unittest.main()
