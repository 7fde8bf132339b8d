"""The devicepath module on the cases of the C programs of tests/package/, bad input too.

Run with Debian's python3: python3 -m unittest discover -s python/tests, with the module
and libdevicepath.so.0 where Python and the dynamic loader find them.
"""

import doctest
import errno
import unittest

import devicepath
from devicepath import Error, Fault, LoadOption

TEXT = "PciRoot(0x0)/Pci(0x1F,0x2)/\\EFI\\BOOT\\BOOTX64.EFI"
HEX = ("02010C00D041030A0000000001010600021F0404300"
       "05C004500460049005C0042004F004F0054005C0042004F004F0054005800360034002E0045004600490000007FFF0400")
PATH = bytes.fromhex(HEX)
# A Boot#### variable's data without its attribute word: Attributes 1, FilePathListLength 70, "Linux".
ENTRY = bytes.fromhex("01000000" "4600") + "Linux\0".encode("utf-16-le") + PATH
GUID = "C6BB6C8E-1A5F-4E63-9F5A-8E1C2A1B7D10"


class Conversions(unittest.TestCase):
    def test_text_to_bytes_and_back(self):
        self.assertEqual(devicepath.from_text(TEXT), PATH)
        self.assertEqual(devicepath.to_text(PATH), TEXT)

    def test_flags(self):
        vendor = devicepath.from_text("UartFlowCtrl(XonXoff)")
        self.assertEqual(len(vendor), 28)
        self.assertEqual(devicepath.to_text(vendor, shortcuts=False),
                         "VenMsg(37499A9D-542F-4C89-A026-35DA142094E4,02000000)")
        self.assertEqual(devicepath.to_text(vendor), "UartFlowCtrl(XonXoff)")
        self.assertEqual(devicepath.from_text("Pci(0x100,0x0)", lenient=True).hex(), "010106000000" "7fff0400")
        self.assertEqual(devicepath.from_text("File(\\x)", efibootmgr=True).hex(), "04040a005c0078000000" "7fff0400")
        self.assertEqual(devicepath.to_text(devicepath.from_text("CDROM(0x0,0x0,0x0)"), display_only=True),
                         "CDROM(0x0)")

    def test_one_node(self):
        self.assertEqual(devicepath.node_from_text("Pci(0x1F,0x2)").hex(), "01010600021f")
        self.assertEqual(devicepath.node_to_text(bytes.fromhex("01010600021f")), "Pci(0x1F,0x2)")
        self.assertEqual(devicepath.node_to_text(bytes.fromhex("7fff0400")), "")

    def test_text_outside_ascii(self):
        path = devicepath.from_text("\\EFI\u00fc\U0001F600.efi")
        self.assertEqual(devicepath.to_text(path), "\\EFI\u00fc\U0001F600.efi")

    def test_empty_path(self):
        self.assertEqual(devicepath.from_text(""), bytes.fromhex("7fff0400"))
        self.assertEqual(devicepath.to_text(bytes.fromhex("7fff0400")), "")

    def test_library_version(self):
        self.assertRegex(devicepath.library_version(), r"^\d+\.\d+\.\d+$")


class TextErrors(unittest.TestCase):
    # text, fault, offset (bytes of UTF-8), message, keyword, parameter, its text, what its field takes
    CASES = [
        ("PciRoot(0x0)/Pic(0x1)", Fault.UNKNOWN_KEYWORD, 13,
         "unknown keyword 'Pic' (keywords are case-sensitive)", "", 0, "", ""),
        ("PciRoot(0x0)/HD(1,GPT,zz,0x800,0x1)", Fault.INVALID_PARAMETER, 13,
         'HD: parameter 3 "zz" is not a GUID', "HD", 3, "zz",
         "the signature: a GUID after GPT, a 32-bit number after MBR"),
        ("HD(1,GPT,%s,0x800)" % GUID, Fault.INVALID_PARAMETER, 0, "HD: parameter 5 is missing", "HD", 5, "",
         'a number of 64 bits at most (decimal, or hex after "0x")'),
        ("\u00fc/Pci(0x1,zz)", Fault.INVALID_PARAMETER, 3, 'Pci: parameter 2 "zz" is not a number', "Pci", 2, "zz",
         'a number of 8 bits at most (decimal, or hex after "0x")'),
        ("Pci(0x1", Fault.UNBALANCED_PARENTHESIS, 3, None, "", 0, "", ""),
        ("File(\\x)", Fault.EFIBOOTMGR_TEXT, 0, None, "", 0, "", ""),
        ("a\0b", Fault.NUL_IN_TEXT, 1, None, "", 0, "", ""),
        ("Pci(\udc80)", Fault.INVALID_UTF8, 4, None, "", 0, "", ""),
    ]

    def test_errors_carry_fault_offset_and_message(self):
        for text, fault, offset, message, keyword, parameter, parameter_text, expected in self.CASES:
            with self.subTest(text=text):
                with self.assertRaises(Error) as caught:
                    devicepath.from_text(text)
                e = caught.exception
                self.assertIs(e.fault, fault)
                self.assertEqual(e.offset, offset)
                if message is not None:
                    self.assertEqual(e.message, message)
                self.assertTrue(e.message)
                self.assertEqual(str(e), "offset %d: %s" % (offset, e.message))
                self.assertEqual((e.keyword, e.parameter, e.parameter_text, e.expected),
                                 (keyword, parameter, parameter_text, expected))
                self.assertIn(e.code, (-errno.EBADMSG, -errno.EINVAL, -errno.EILSEQ))

    def test_node_reading(self):
        with self.assertRaises(Error) as caught:
            devicepath.node_from_text("Pci(0x0,0x0)/Pci(0x0,0x0)")
        self.assertIs(caught.exception.fault, Fault.TEXT_AFTER_NODE)

    def test_wrong_types(self):
        with self.assertRaises(TypeError):
            devicepath.from_text(b"Pci(0x0,0x0)")
        with self.assertRaises(TypeError):
            devicepath.to_text("7fff0400")


class BytesErrors(unittest.TestCase):
    CASES = [
        ("", Fault.NO_END_NODE, 0),
        ("01010600021f", Fault.NO_END_NODE, 6),
        ("01010600021f01010300", Fault.LENGTH_BELOW_FOUR, 6),
        ("0101080002 1f", Fault.LENGTH_PAST_END, 0),
        ("04040a00610000d800007fff0400", Fault.INVALID_UTF16, 1),
    ]

    def test_errors(self):
        for hexed, fault, offset in self.CASES:
            with self.subTest(bytes=hexed):
                with self.assertRaises(Error) as caught:
                    devicepath.to_text(bytes.fromhex(hexed))
                self.assertIs(caught.exception.fault, fault)
                self.assertEqual(caught.exception.offset, offset)

    def test_display_only_replaces_a_lone_surrogate(self):
        self.assertEqual(devicepath.to_text(bytes.fromhex("04040a00610000d800007fff0400"), display_only=True),
                         "a\ufffd")


class Walk(unittest.TestCase):
    def test_every_node_to_the_end(self):
        walked = [(n.offset, n.type, n.subtype, n.length, n.kind, n.text) for n in devicepath.nodes(PATH + b"\xee")]
        self.assertEqual(walked, [
            (0, 0x02, 0x01, 12, "ACPI", "PciRoot(0x0)"),
            (12, 0x01, 0x01, 6, "PCI", "Pci(0x1F,0x2)"),
            (18, 0x04, 0x04, 48, "file path", "\\EFI\\BOOT\\BOOTX64.EFI"),
            (66, 0x7F, 0xFF, 4, "end of entire path", ""),
        ])
        self.assertEqual(b"".join(n.data for n in devicepath.nodes(PATH)), PATH)

    def test_stops_at_a_malformed_node(self):
        walked = []
        with self.assertRaises(Error) as caught:
            for node in devicepath.nodes(bytes.fromhex("01010600021f01010300")):
                walked.append(node.text)
        self.assertEqual(walked, ["Pci(0x1F,0x2)"])
        self.assertIs(caught.exception.fault, Fault.LENGTH_BELOW_FOUR)
        self.assertEqual(caught.exception.offset, 6)
        self.assertEqual(caught.exception.code, -errno.EBADMSG)

    def test_no_end_node(self):
        with self.assertRaises(Error) as caught:
            list(devicepath.nodes(bytes.fromhex("01010600021f")))
        self.assertIs(caught.exception.fault, Fault.NO_END_NODE)


class SameTarget(unittest.TestCase):
    DISK = "HD(1,GPT,%s,0x800,0x100000)" % GUID
    FULL = "PciRoot(0x0)/Pci(0x1F,0x2)/" + DISK + "/\\EFI\\debian\\shimx64.efi"

    def test_matches(self):
        full = devicepath.from_text(self.FULL)
        loose = bytes.fromhex("02010C00D041030A00000000" "02030E000100000002000000EEEE" "7FFF0400")
        for a, b, want in [
                (full, full, devicepath.Match.EQUAL),
                (self.DISK + "/\\EFI\\debian\\shimx64.efi", full, devicepath.Match.SHORT_FORM),
                (self.DISK + "/\\efi\\DEBIAN\\ShimX64.EFI", full, devicepath.Match.SHORT_FORM),
                (self.DISK.replace("HD(1,", "HD(2,") + "/\\EFI\\debian\\shimx64.efi", full,
                 devicepath.Match.DIFFERENT),
                (self.FULL.replace("shimx64", "SHIMX64"), full, devicepath.Match.DIFFERENT),
                (loose, "PciRoot(0x0)/AcpiAdr(0x1,0x2)", devicepath.Match.CANONICAL)]:
            a = devicepath.from_text(a) if isinstance(a, str) else a
            b = devicepath.from_text(b) if isinstance(b, str) else b
            with self.subTest(a=a.hex(), b=b.hex()):
                self.assertIs(devicepath.same_target(a, b), want)
                self.assertIs(devicepath.same_target(b, a), want)

    def test_malformed_paths(self):
        good = devicepath.from_text("\\x")
        for a, b, fault, offset, start in [(bytes.fromhex("040402007fff0400"), good, Fault.LENGTH_BELOW_FOUR, 0,
                                            "the first path: "),
                                           (good, bytes.fromhex("01010600021f"), Fault.NO_END_NODE, 6,
                                            "the second path: "),
                                           (good, b"", Fault.NO_END_NODE, 0, "the second path: ")]:
            with self.subTest(a=a.hex(), b=b.hex()):
                with self.assertRaises(Error) as caught:
                    devicepath.same_target(a, b)
                self.assertEqual(caught.exception.code, -errno.EBADMSG)
                self.assertEqual(caught.exception.fault, fault)
                self.assertEqual(caught.exception.offset, offset)
                self.assertTrue(caught.exception.message.startswith(start), caught.exception.message)
        with self.assertRaises(TypeError):
            devicepath.same_target("\\x", good)


class LoadOptions(unittest.TestCase):
    def test_parse_as_the_c_program_does(self):
        option = LoadOption.parse(ENTRY)
        self.assertEqual(option.attributes, devicepath.LOAD_OPTION_ACTIVE)
        self.assertEqual(option.label, "Linux")
        self.assertEqual(option.paths, [PATH])
        self.assertEqual(option.optional_data, b"")
        self.assertEqual("%s: %s" % (option.label, devicepath.to_text(option.paths[0])), "Linux: " + TEXT)

    def test_build_and_parse_back(self):
        second = devicepath.from_text("HD(1,GPT,%s,0x800,0x100000)/\\EFI\\debian\\shimx64.efi" % GUID)
        option = LoadOption(devicepath.LOAD_OPTION_ACTIVE | devicepath.LOAD_OPTION_HIDDEN, "Debian \u00fc",
                            [PATH, second], b"\x01\x02")
        data = option.build()
        self.assertEqual(data[:4], (0x9).to_bytes(4, "little"))
        self.assertEqual(int.from_bytes(data[4:6], "little"), len(PATH) + len(second))
        self.assertEqual(LoadOption.parse(data), option)
        self.assertEqual(LoadOption(1, "Linux", [PATH]).build(), ENTRY)

    def test_bad_entries(self):
        cases = [
            (b"", Fault.OPTION_TRUNCATED, 0),
            (ENTRY[:5], Fault.OPTION_TRUNCATED, 5),
            (ENTRY[:10], Fault.DESCRIPTION_UNTERMINATED, 6),
            (ENTRY[:-1], Fault.PATH_LIST_PAST_END, 4),
            (ENTRY[:4] + b"\0\0" + ENTRY[6:18], Fault.PATH_LIST_EMPTY, 18),
        ]
        for data, fault, offset in cases:
            with self.subTest(data=data.hex()):
                with self.assertRaises(Error) as caught:
                    LoadOption.parse(data)
                self.assertIs(caught.exception.fault, fault)
                self.assertEqual(caught.exception.offset, offset)

    def test_bad_builds(self):
        with self.assertRaises(Error) as caught:
            LoadOption(1, "x", []).build()
        self.assertIs(caught.exception.fault, Fault.PATH_LIST_EMPTY)
        with self.assertRaises(Error) as caught:
            LoadOption(1, "x", [bytes.fromhex("01010600021f")]).build()
        self.assertIs(caught.exception.fault, Fault.NO_END_NODE)
        with self.assertRaises(Error) as caught:
            LoadOption(1, "x", [PATH] * 1000).build()
        self.assertIs(caught.exception.fault, Fault.TOO_LARGE)
        self.assertEqual(caught.exception.code, -errno.E2BIG)
        # A NUL would end the label early: refused, not cut.
        with self.assertRaises(Error) as caught:
            LoadOption(1, "ab\0c", [PATH]).build()
        self.assertIs(caught.exception.fault, Fault.NUL_IN_TEXT)
        self.assertEqual(caught.exception.offset, 2)
        with self.assertRaises(TypeError):
            LoadOption(1, "x", ["PciRoot(0x0)"]).build()
        with self.assertRaises(TypeError):
            LoadOption(-1, "x", [PATH]).build()


class Docstrings(unittest.TestCase):
    def test_examples_in_the_docstrings_hold(self):
        failed, tried = doctest.testmod(devicepath)
        self.assertGreater(tried, 0)
        self.assertEqual(failed, 0)


if __name__ == "__main__":
    unittest.main()
