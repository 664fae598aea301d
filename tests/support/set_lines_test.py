#!/usr/bin/env python3
"""The tools' set reader keeps the program's rules, where a tool's own reading would
drift from them: blanks are spaces and tabs only, ";" ends the fields wherever it
stands, five fields of 30 characters, lines end at CR, LF or CR LF, the file at its
first Ctrl-Z, and the declared words come from the program's table.

    python3 tests/support/set_lines_test.py
"""

import os
import sys
import unittest

sys.dont_write_bytecode = True  # leave no cache files in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import set_lines  # noqa: E402


class SetLines(unittest.TestCase):
    def test_fields_as_the_splitter_cuts_them(self):
        cases = [
            ("MOV\tA,R0  F8 1", False, ["MOV", "A,R0", "F8", "1"]),
            ("  P Q R S T;U", False, ["P", "Q", "R", "S", "T"]),
            ("P Q R S T U V", False, ["P", "Q", "R", "S", "T"]),
            ("NOP;00 1", False, ["NOP"]),
            ("; only a comment", False, []),
            ("A" * 40, False, ["A" * 30]),
            # Form feed, vertical tab and the other white space of str.split() are
            # ordinary characters to the program.
            ("A\x0cB\x0bC D", False, ["A\x0cB\x0bC", "D"]),
            # Source lines are upper-cased, letters a to z only.
            ("mov a,\xe9", True, ["MOV", "A,\xe9"]),
            ("mov a,r0", False, ["mov", "a,r0"]),
        ]
        for line, upper, fields in cases:
            with self.subTest(line=line):
                self.assertEqual(fields, set_lines.split_fields(line, upper=upper))

    def test_lines_as_the_program_reads_them(self):
        text = b"A 01\r\nB 02\rC 03\nD 04\r\n\r\nE 05\x1aF 06\r\n"
        self.assertEqual(["A 01", "B 02", "C 03", "D 04", "", "E 05"], set_lines.text_lines(text))
        self.assertEqual([255], [len(l) for l in set_lines.text_lines("X" * 300)])

    def test_entries_declarations_and_guards(self):
        text = ("NOP 00\r\nINC none 17 2\r\nINC A 17 1\r\nDB 3F\r\n"
                "DB DATA\r\nDEFB  DATA ; a second one\r\nDB X DATA\r\n")
        entries = set_lines.all_entries(text)
        self.assertEqual(("NOP", "", "00", ""), entries[0][1:5])
        self.assertEqual([("DB", set_lines.DATA_STATEMENT), ("DEFB", set_lines.DATA_STATEMENT)],
                         [(e.mnemonic, kind) for e, kind in set_lines.declarations(text)])
        # A line of three fields declares nothing, and with a declared word for its
        # opcode it is no entry at all; a declared mnemonic is no instruction.
        self.assertEqual(["NOP", "INC", "INC", "DB"],
                         [e.mnemonic for e in set_lines.instruction_lines(text)])
        self.assertEqual(6, len(entries))
        self.assertEqual([("NOP", ""), ("INC", "A")],
                         [(e.mnemonic, e.pattern) for e in set_lines.instructions(text)])

    def test_every_word_of_the_table_declares(self):
        for word, kind in set_lines.declared_words().items():
            with self.subTest(word=word):
                self.assertEqual([kind],
                                 [k for _, k in set_lines.declarations("M " + word + "\r\n")])


if __name__ == "__main__":
    unittest.main()
