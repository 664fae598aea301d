"""The 8049/8749H opcode map, typed in cell by cell from the data sheet, and
the maps of the other family members that have a set of their own.

This table is kept apart from INSTR.SET on purpose: it is written the way
the data sheet prints its opcode map (row = high nibble, column = low
nibble, operands in the data sheet's own words "#data" and "addr"), so a
slip in one of the two is caught by comparing them.

None marks an opcode that the 8049/8749H leaves undefined.

`select(variant)` makes one map the one that `cell` and the functions after
it read: "nmos" (this map, the default), "cmos" or "upi41" (see VARIANTS).
"""

import datasheet_upi41

OPCODE_MAP = [
    # 0x
    ["NOP", None, "OUTL BUS,A", "ADD A,#data",
     "JMP addr", "EN I", None, "DEC A",
     "INS A,BUS", "IN A,P1", "IN A,P2", None,
     "MOVD A,P4", "MOVD A,P5", "MOVD A,P6", "MOVD A,P7"],
    # 1x
    ["INC @R0", "INC @R1", "JB0 addr", "ADDC A,#data",
     "CALL addr", "DIS I", "JTF addr", "INC A",
     "INC R0", "INC R1", "INC R2", "INC R3",
     "INC R4", "INC R5", "INC R6", "INC R7"],
    # 2x
    ["XCH A,@R0", "XCH A,@R1", None, "MOV A,#data",
     "JMP addr", "EN TCNTI", "JNT0 addr", "CLR A",
     "XCH A,R0", "XCH A,R1", "XCH A,R2", "XCH A,R3",
     "XCH A,R4", "XCH A,R5", "XCH A,R6", "XCH A,R7"],
    # 3x
    ["XCHD A,@R0", "XCHD A,@R1", "JB1 addr", None,
     "CALL addr", "DIS TCNTI", "JT0 addr", "CPL A",
     None, "OUTL P1,A", "OUTL P2,A", None,
     "MOVD P4,A", "MOVD P5,A", "MOVD P6,A", "MOVD P7,A"],
    # 4x
    ["ORL A,@R0", "ORL A,@R1", "MOV A,T", "ORL A,#data",
     "JMP addr", "STRT CNT", "JNT1 addr", "SWAP A",
     "ORL A,R0", "ORL A,R1", "ORL A,R2", "ORL A,R3",
     "ORL A,R4", "ORL A,R5", "ORL A,R6", "ORL A,R7"],
    # 5x
    ["ANL A,@R0", "ANL A,@R1", "JB2 addr", "ANL A,#data",
     "CALL addr", "STRT T", "JT1 addr", "DA A",
     "ANL A,R0", "ANL A,R1", "ANL A,R2", "ANL A,R3",
     "ANL A,R4", "ANL A,R5", "ANL A,R6", "ANL A,R7"],
    # 6x
    ["ADD A,@R0", "ADD A,@R1", "MOV T,A", None,
     "JMP addr", "STOP TCNT", None, "RRC A",
     "ADD A,R0", "ADD A,R1", "ADD A,R2", "ADD A,R3",
     "ADD A,R4", "ADD A,R5", "ADD A,R6", "ADD A,R7"],
    # 7x
    ["ADDC A,@R0", "ADDC A,@R1", "JB3 addr", None,
     "CALL addr", "ENT0 CLK", "JF1 addr", "RR A",
     "ADDC A,R0", "ADDC A,R1", "ADDC A,R2", "ADDC A,R3",
     "ADDC A,R4", "ADDC A,R5", "ADDC A,R6", "ADDC A,R7"],
    # 8x
    ["MOVX A,@R0", "MOVX A,@R1", None, "RET",
     "JMP addr", "CLR F0", "JNI addr", None,
     "ORL BUS,#data", "ORL P1,#data", "ORL P2,#data", None,
     "ORLD P4,A", "ORLD P5,A", "ORLD P6,A", "ORLD P7,A"],
    # 9x
    ["MOVX @R0,A", "MOVX @R1,A", "JB4 addr", "RETR",
     "CALL addr", "CPL F0", "JNZ addr", "CLR C",
     "ANL BUS,#data", "ANL P1,#data", "ANL P2,#data", None,
     "ANLD P4,A", "ANLD P5,A", "ANLD P6,A", "ANLD P7,A"],
    # Ax
    ["MOV @R0,A", "MOV @R1,A", None, "MOVP A,@A",
     "JMP addr", "CLR F1", None, "CPL C",
     "MOV R0,A", "MOV R1,A", "MOV R2,A", "MOV R3,A",
     "MOV R4,A", "MOV R5,A", "MOV R6,A", "MOV R7,A"],
    # Bx
    ["MOV @R0,#data", "MOV @R1,#data", "JB5 addr", "JMPP @A",
     "CALL addr", "CPL F1", "JF0 addr", None,
     "MOV R0,#data", "MOV R1,#data", "MOV R2,#data", "MOV R3,#data",
     "MOV R4,#data", "MOV R5,#data", "MOV R6,#data", "MOV R7,#data"],
    # Cx
    [None, None, None, None,
     "JMP addr", "SEL RB0", "JZ addr", "MOV A,PSW",
     "DEC R0", "DEC R1", "DEC R2", "DEC R3",
     "DEC R4", "DEC R5", "DEC R6", "DEC R7"],
    # Dx
    ["XRL A,@R0", "XRL A,@R1", "JB6 addr", "XRL A,#data",
     "CALL addr", "SEL RB1", None, "MOV PSW,A",
     "XRL A,R0", "XRL A,R1", "XRL A,R2", "XRL A,R3",
     "XRL A,R4", "XRL A,R5", "XRL A,R6", "XRL A,R7"],
    # Ex
    [None, None, None, "MOVP3 A,@A",
     "JMP addr", "SEL MB0", "JNC addr", "RL A",
     "DJNZ R0,addr", "DJNZ R1,addr", "DJNZ R2,addr", "DJNZ R3,addr",
     "DJNZ R4,addr", "DJNZ R5,addr", "DJNZ R6,addr", "DJNZ R7,addr"],
    # Fx
    ["MOV A,@R0", "MOV A,@R1", "JB7 addr", None,
     "CALL addr", "SEL MB1", "JC addr", "RLC A",
     "MOV A,R0", "MOV A,R1", "MOV A,R2", "MOV A,R3",
     "MOV A,R4", "MOV A,R5", "MOV A,R6", "MOV A,R7"],
]

NMOS_MAP = OPCODE_MAP

# What the other data sheets change in the 8049's map, typed from their
# instruction lists.  The CMOS parts add the idle (power-down) instruction.
# The UPI-41A drops the external memory and bus, the INT pin, the T0 clock
# output and the memory-bank select, and puts the data bus buffer there.
CMOS_CHANGES = {0x01: "IDL"}
UPI41_CHANGES = {
    0x02: "OUT DBB,A",   # was OUTL BUS,A
    0x08: None,          # was INS A,BUS
    0x22: "IN A,DBB",    # undefined on the 8049
    0x75: None,          # was ENT0 CLK
    0x80: None,          # was MOVX A,@R0
    0x81: None,          # was MOVX A,@R1
    0x86: "JOBF addr",   # was JNI addr
    0x88: None,          # was ORL BUS,#data
    0x90: "MOV STS,A",   # was MOVX @R0,A
    0x91: None,          # was MOVX @R1,A
    0x98: None,          # was ANL BUS,#data
    0xD6: "JNIBF addr",  # undefined on the 8049
    0xE5: "EN DMA",      # was SEL MB0
    0xF5: "EN FLAGS",    # was SEL MB1
}


def with_changes(opcode_map, changes):
    changed = [list(row) for row in opcode_map]
    for opcode, text in changes.items():
        changed[opcode >> 4][opcode & 0x0F] = text
    return changed


# For each set: the parts it is for (in messages), its map, the changes that
# map must show against the 8049's, its number of defined opcodes (the 8049's
# 230; one more on the CMOS parts; 12 gone and 7 new on the UPI-41A), and the
# d48 options that make d48 read that code.
VARIANTS = {
    "nmos": ("the 8049/8749H", NMOS_MAP, {}, 230, []),
    "cmos": ("the CMOS 80C48/80C49", with_changes(NMOS_MAP, CMOS_CHANGES), CMOS_CHANGES,
             231, []),
    "upi41": ("the UPI-41A/UPI-42", datasheet_upi41.OPCODE_MAP, UPI41_CHANGES, 225, ["-1"]),
}

VARIANT = "nmos"
PARTS, _, CHANGES, DEFINED_COUNT, D48_OPTIONS = VARIANTS[VARIANT]


def select(variant):
    """Makes the map of this variant the one that every function here reads."""
    global VARIANT, PARTS, OPCODE_MAP, CHANGES, DEFINED_COUNT, D48_OPTIONS
    VARIANT = variant
    PARTS, OPCODE_MAP, CHANGES, DEFINED_COUNT, D48_OPTIONS = VARIANTS[variant]


# JMP and CALL carry address bits 8 to 10 in the top three opcode bits.
PAGED_MNEMONICS = {"JMP": 0x04, "CALL": 0x14}


def cell(opcode):
    """The map's text for an opcode, or None when it is undefined."""
    return OPCODE_MAP[opcode >> 4][opcode & 0x0F]


def split_cell(text):
    """'ADD A,#data' -> ('ADD', 'A,#data'); 'NOP' -> ('NOP', '')."""
    mnemonic, _, operands = text.partition(" ")
    return mnemonic, operands


def instruction_length(opcode):
    """Bytes taken by a defined opcode: a second byte for #data and addr."""
    operands = split_cell(cell(opcode))[1]
    return 2 if ("#data" in operands or "addr" in operands) else 1


def defined_opcodes():
    return [op for op in range(256) if cell(op) is not None]


def undefined_opcodes():
    return [op for op in range(256) if cell(op) is None]


def file_form(opcode):
    """The (mnemonic, pattern, opcode text, length) that INSTR.SET must hold
    for this opcode.  The loader's conventions: "#data" becomes the "#" cut,
    a jump target becomes "$", DJNZ keeps its register and uses the "#" cut,
    the eight JMP (CALL) opcodes share the one entry with opcode 04 (14), and
    an instruction without operand has no length."""
    mnemonic, operands = split_cell(cell(opcode))
    if mnemonic in PAGED_MNEMONICS:
        return mnemonic, "$", "%02X" % PAGED_MNEMONICS[mnemonic], "2"
    if not operands:
        return mnemonic, "", "%02X" % opcode, ""
    if mnemonic == "DJNZ":
        pattern = operands.replace("addr", "#")
    elif operands == "addr":
        pattern = "$"
    else:
        pattern = operands.replace("#data", "#")
    return mnemonic, pattern, "%02X" % opcode, str(instruction_length(opcode))
