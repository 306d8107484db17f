#!/usr/bin/env python3
"""The application file as the build and scripts/package read it: scripts/app-file run as they
run it, on real files in a temporary folder, with real PNG icons made by ImageMagick."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
APP_FILE = os.path.join(ROOT, "scripts", "app-file")
PUBKEY = ("dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNkU3RTZFNERBRjEyNTk4RQpSV1NPV1JLdlRX"
          "NStic3dJZ2JEenMwMmhUa0JoRVFXRVNUczhYb3NscnpZbXhKMkcxRmQ1VlN3eQo=")
MINIMAL = {"productName": "Ledger Lite", "identifier": "com.example.ledger", "version": "2.3.4"}


def with_(**changes):
    document = dict(MINIMAL)
    document.update(changes)
    return json.dumps(document)


class AppFileTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp(prefix="app-file-test-")
        for name, geometry in (("icon.png", "512x512"), ("wide.png", "512x256"),
                               ("tiny.png", "16x16")):
            subprocess.run(["convert", "-size", geometry, "xc:#3366cc", f"PNG32:{cls.folder}/{name}"],
                           check=True)
        with open(os.path.join(cls.folder, "fake.png"), "w") as file:
            file.write("not an image\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def run_on(self, text, *arguments):
        path = os.path.join(self.folder, "app.json")
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        return subprocess.run([sys.executable, APP_FILE, path, *arguments], capture_output=True,
                              text=True)

    def values(self, text, *arguments):
        result = self.run_on(text, "--shell", *arguments)
        self.assertEqual(result.returncode, 0, result.stderr)
        out = {}
        for line in result.stdout.splitlines():
            name, value = line.split("=", 1)
            out[name] = subprocess.run(["bash", "-c", f"printf %s {value}"], capture_output=True,
                                       text=True).stdout
        return out

    def test_refusals_name_the_key(self):
        cases = [
            ("{", "not JSON: Expecting property name enclosed in double quotes at line 1 column 2"),
            ("[]", "must be an object"),
            ('{"productName": "A", "productName": "B"}', "productName: appears twice"),
            (with_(colour="red"), "colour: is not a key of the application file"),
            (with_(window={"title": "x", "depth": 3}), "window.depth: is not a key of the application file"),
            (json.dumps({"productName": "A", "version": "1.0.0"}), "identifier: is missing"),
            (with_(identifier=""), 'identifier: "" is not a reverse-DNS name'),
            (with_(identifier="ledger"), 'identifier: "ledger" is not a reverse-DNS name'),
            (with_(identifier="com.example..x"), "is not a reverse-DNS name"),
            (with_(identifier="com.example/x"), "is not a reverse-DNS name"),
            (with_(productName="Ledger/Lite"), "productName: must not hold /"),
            (with_(productName="Ledger\\\\Lite"), "productName: must not hold \\"),
            (with_(productName="Ledger\u0007Lite"), "productName: must not hold control characters"),
            (with_(productName=""), "productName: must not be empty"),
            (with_(version="1.0"), 'version: "1.0" is not a version of the form MAJOR.MINOR.PATCH'),
            (with_(version="1.0.0-beta"), "version: \"1.0.0-beta\" has a pre-release or build part"),
            (with_(version="256.0.0"), "version: 256.0.0 is too large for Windows Installer"),
            (with_(window={"title": "x" * 10000}),
             "window.title: is 10000 characters long, at most 256 are allowed"),
            (with_(window={"width": 0}), "window.width: is 0, it must be between 200 and 16384 pixels"),
            (with_(window={"height": 100000}),
             "window.height: is 100000, it must be between 200 and 16384 pixels"),
            (with_(window={"width": 800.5}), "window.width: must be a whole number of pixels"),
            (with_(window={"width": True}), "window.width: must be a whole number of pixels"),
            (with_(icon="missing.png"), "missing.png does not exist or is not a file"),
            (with_(icon="fake.png"), "fake.png is not a PNG image"),
            (with_(icon="wide.png"), "wide.png is 512x256 pixels, the icon must be square"),
            (with_(icon="tiny.png"), "tiny.png is 16x16 pixels, the icon must be at least 256x256"),
            (with_(updater={"endpoints": ["http://feed.example/latest.json"], "pubkey": PUBKEY}),
             'updater.endpoints[0]: "http://feed.example/latest.json" is not an https URL'),
            (with_(updater={"endpoints": [], "pubkey": PUBKEY}),
             "updater.endpoints: must be a non-empty list of https URLs"),
            (with_(updater={"endpoints": ["https://feed.example/latest.json"]}),
             "updater.pubkey: must be a string"),
            (with_(updater={"endpoints": ["https://feed.example/latest.json"], "pubkey": "bm9wZQ=="}),
             "updater.pubkey: is not Base64 of a minisign public key file"),
            (with_(packageName="Ledger Lite"), 'packageName: "Ledger Lite" is not a package name'),
            (with_(homepage="ftp://example.com"), 'homepage: "ftp://example.com" is not an http(s) URL'),
            ('{"productName": NaN}', "not JSON: NaN is not a JSON value"),
        ]
        for text, message in cases:
            with self.subTest(text=text[:60]):
                result = self.run_on(text, "--shell")
                self.assertEqual(result.returncode, 1)
                self.assertEqual(result.stdout, "")
                self.assertIn(message, result.stderr)
                # One line, naming the file.
                self.assertEqual(result.stderr.count("\n"), 1, result.stderr)
                self.assertTrue(result.stderr.startswith(os.path.join(self.folder, "app.json") + ": "))

    def test_a_refusal_writes_no_output_file(self):
        header = os.path.join(self.folder, "out", "app_values.hpp")
        result = self.run_on(with_(version="x"), "--header", header)
        self.assertEqual(result.returncode, 1)
        self.assertFalse(os.path.exists(header))

    def test_defaults(self):
        values = self.values(json.dumps(MINIMAL))
        self.assertEqual(values["app_window_title"], "Ledger Lite")
        self.assertEqual((values["app_window_width"], values["app_window_height"]), ("1280", "820"))
        self.assertEqual(values["app_icon"], os.path.join(ROOT, "packaging", "app-icon.png"))
        self.assertEqual(values["app_package_name"], "ledger")
        self.assertEqual(values["app_updater_endpoints"], "")
        self.assertEqual(values["app_updater_pubkey"], "")
        self.assertEqual(values["app_database_file_name"], "ledger-lite-desktop.db")
        self.assertEqual(values["app_publisher"], "Ledger Lite")

    def test_the_icon_is_relative_to_the_files_folder_and_the_version_can_be_replaced(self):
        values = self.values(with_(icon="icon.png"), "--version", "2.4.0")
        self.assertEqual(values["app_icon"], os.path.join(self.folder, "icon.png"))
        self.assertEqual(values["app_version"], "2.4.0")
        self.assertEqual(self.run_on(json.dumps(MINIMAL), "--version", "2.4").returncode, 1)

    def test_the_upgrade_code_is_the_identifiers_alone(self):
        first = self.values(json.dumps(MINIMAL))["app_upgrade_code"]
        later = self.values(with_(version="9.9.9", productName="Ledger"))["app_upgrade_code"]
        other = self.values(with_(identifier="com.example.notes"))["app_upgrade_code"]
        self.assertEqual(first, later)
        self.assertNotEqual(first, other)
        self.assertRegex(first, r"^[0-9a-f]{8}-[0-9a-f]{4}-5[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
        # The code Parvane's installed copies carry.
        parvane = self.values(with_(identifier="com.brevimo.tessory"))["app_upgrade_code"]
        self.assertEqual(parvane, "6f0b7a52-3c1d-4e55-9a7e-2b8d1c4f9e30")

    def test_the_repositorys_file_holds_parvanes_values(self):
        result = subprocess.run([sys.executable, APP_FILE, os.path.join(ROOT, "app.json"), "--shell"],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("app_product_name=Parvane\n", result.stdout)
        self.assertIn("app_identifier=com.brevimo.tessory\n", result.stdout)
        self.assertIn("app_package_name=tessory-shell\n", result.stdout)
        self.assertIn("app_database_file_name=parvane-desktop.db\n", result.stdout)

    def test_text_reaches_cpp_and_cmake_unchanged(self):
        title = 'Ledger "Lite" \\ ünïcode ?? $x;y'
        header = os.path.join(self.folder, "gen", "app_values.hpp")
        cmake = os.path.join(self.folder, "gen", "values.cmake")
        result = self.run_on(with_(window={"title": title}), "--header", header, "--cmake", cmake)
        self.assertEqual(result.returncode, 0, result.stderr)
        program = os.path.join(self.folder, "gen", "title.cpp")
        with open(program, "w") as file:
            file.write('#include <cstdio>\n#include "app_values.hpp"\n'
                       "int main() { std::fwrite(parvane::appdef::kWindowTitle.data(), 1,"
                       " parvane::appdef::kWindowTitle.size(), stdout); }\n")
        binary = os.path.join(self.folder, "gen", "title")
        subprocess.run(["g++", "-std=c++20", "-Wall", "-Werror", "-Wpedantic", "-I",
                        os.path.dirname(header), program, "-o", binary], check=True)
        self.assertEqual(subprocess.run([binary], capture_output=True).stdout.decode("utf-8"), title)
        script = os.path.join(self.folder, "gen", "print.cmake")
        with open(script, "w") as file:
            file.write(f'include("{cmake}")\nmessage("${{PARVANE_APP_WINDOW_TITLE}}")\n')
        printed = subprocess.run(["cmake", "-P", script], capture_output=True, text=True).stderr
        self.assertEqual(printed, title + "\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
