"""The lines of an instruction set as tavir reads them: the one reader of set lines
for every Python tool (the data-sheet and d48 checks, the every-opcode program, the
benchmark).

    import set_lines
    for entry in set_lines.instructions(text): ...

It follows the program's own rules:
- lines end at CR, LF or CR LF, the file at its end or its first Ctrl-Z, and a line
  keeps its first 255 characters (platform/common/files.cpp);
- a field is a run of characters that are neither blanks (space, tab) nor ";", the
  scan ends at the first ";", only the first five fields count and each keeps its
  first 30 characters (instrset/field_splitter.cpp); a source line is upper-cased
  first, letters a to z only;
- a line without fields takes no entry, and an entry without a third field is a
  mnemonic and an opcode (instrset/instruction_set.cpp); a line whose opcode is a
  declared word (below) beside a pattern or a length takes no entry either;
- the words that a line may declare in its opcode field, and the statement kinds
  they make, come from the program's own table, instrset/declared_words.def: a line
  of two fields whose second is such a word declares its mnemonic, and a mnemonic
  that any line declares is never an instruction;
- a guard line has a pattern with a lower-case letter, which no upper-cased operand
  matches: it only refuses the mnemonic written without operand.
"""

import re
from collections import namedtuple
from pathlib import Path

MAX_LINE = 255
FIELD_COUNT = 5
FIELD_LENGTH = 30
CTRL_Z = "\x1a"

# The kind of the data statement, as the program's table names it (DB DATA).
DATA_STATEMENT = "DATA_STATEMENT"

DECLARED_WORDS_FILE = Path(__file__).resolve().parents[2] / "instrset" / "declared_words.def"

# One entry of the table: its physical line, the four texts the program reads, the
# fifth that it keeps unread, and how many fields the line gave.
Entry = namedtuple("Entry", "line mnemonic pattern opcode length extra count")


def declared_words():
    """{word: kind} from the program's table, in its order."""
    text = DECLARED_WORDS_FILE.read_text(encoding="ascii")
    found = re.findall(r'^DECLARED_WORD\("([^"]+)",\s*(\w+)\)', text, re.MULTILINE)
    if not found:
        raise RuntimeError(f"{DECLARED_WORDS_FILE} declares no word")
    return dict(found)


def text_lines(text, cut=True):
    """The lines the program reads from the text, each cut to 255 characters (with
    `cut`, else whole, for a check that reports a longer line)."""
    if isinstance(text, bytes):
        text = text.decode("latin-1")
    text = text.split(CTRL_Z, 1)[0]
    lines = re.split(r"\r\n?|\n", text)
    if lines and lines[-1] == "":
        lines.pop()  # the end of the last line, not a line
    return [line[:MAX_LINE] for line in lines] if cut else lines


def upper_case(text):
    """Letters a to z only, as the program upper-cases a source line."""
    return re.sub(r"[a-z]+", lambda m: m.group(0).upper(), text)


def split_fields(line, upper=False, cut=True):
    """The fields of one line; `upper` for a source line, `cut=False` to keep each
    field whole (for a check that reports a field longer than 30 characters)."""
    if upper:
        line = upper_case(line)
    code = line.split(";", 1)[0]
    fields = [f for f in re.split(r"[ \t]+", code) if f][:FIELD_COUNT]
    return [f[:FIELD_LENGTH] for f in fields] if cut else fields


def all_entries(text, cut=True):
    """Every entry that the loader makes, in file order, also past its 250 (with
    `cut=False` from lines and fields kept whole)."""
    entries = []
    words = declared_words()
    for number, line in enumerate(text_lines(text, cut), 1):
        fields = split_fields(line, cut=cut)
        if not fields:
            continue
        count = len(fields)
        fields += [""] * (FIELD_COUNT - count)
        mnemonic, pattern, opcode, length, extra = fields
        if opcode == "":  # two fields: the second one is the opcode
            pattern, opcode = "", pattern
        if opcode in words and count > 2:  # a declared word is no opcode
            continue
        entries.append(Entry(number, mnemonic, pattern, opcode, length, extra, count))
    return entries


def declared_kind(entry, words=None):
    """The kind that the entry declares, or None for an instruction line."""
    words = declared_words() if words is None else words
    if entry.count == 2 and entry.opcode in words:
        return words[entry.opcode]
    return None


def is_guard_pattern(pattern):
    return re.search(r"[a-z]", pattern) is not None


def is_guard(entry):
    return is_guard_pattern(entry.pattern)


def declarations(text):
    """[(entry, kind)] of the lines that declare a kind, in file order."""
    words = declared_words()
    found = [(e, declared_kind(e, words)) for e in all_entries(text)]
    return [(e, kind) for e, kind in found if kind is not None]


def instruction_lines(text, cut=True):
    """Every entry that declares no kind, guard lines included: what a check of the
    set's forms reads (a stray line of a declared mnemonic stays, to be reported)."""
    words = declared_words()
    return [e for e in all_entries(text, cut) if declared_kind(e, words) is None]


def instructions(text):
    """The instructions that a source can write: no guard line, and no line of a
    mnemonic that some line declares (its statements are of the declared kind)."""
    declared = {e.mnemonic for e, _ in declarations(text)}
    return [e for e in instruction_lines(text) if e.mnemonic not in declared and not is_guard(e)]
