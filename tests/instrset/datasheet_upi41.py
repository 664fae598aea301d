"""The UPI-41A/UPI-42 opcode map (8041A, 8741A, 8042, 8742), typed in cell by
cell from the UPI-41A data sheet.

Typed on its own, not copied from the 8049 map, so that a slip in either is
caught when the two are compared with UPI41_CHANGES (datasheet_opcodes.py).
The same layout as the 8049 map: row = high nibble, column = low nibble,
operands in the data sheet's words "#data" and "addr"; None marks an opcode
that the UPI-41A leaves undefined.  The 8042/8742 have the same instruction
set (they differ in memory only: 2 K of program memory, 256 bytes of RAM).
"""

OPCODE_MAP = [
    # 0x
    ["NOP", None, "OUT DBB,A", "ADD A,#data",
     "JMP addr", "EN I", None, "DEC A",
     None, "IN A,P1", "IN A,P2", None,
     "MOVD A,P4", "MOVD A,P5", "MOVD A,P6", "MOVD A,P7"],
    # 1x
    ["INC @R0", "INC @R1", "JB0 addr", "ADDC A,#data",
     "CALL addr", "DIS I", "JTF addr", "INC A",
     "INC R0", "INC R1", "INC R2", "INC R3",
     "INC R4", "INC R5", "INC R6", "INC R7"],
    # 2x
    ["XCH A,@R0", "XCH A,@R1", "IN A,DBB", "MOV A,#data",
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
     "CALL addr", None, "JF1 addr", "RR A",
     "ADDC A,R0", "ADDC A,R1", "ADDC A,R2", "ADDC A,R3",
     "ADDC A,R4", "ADDC A,R5", "ADDC A,R6", "ADDC A,R7"],
    # 8x
    [None, None, None, "RET",
     "JMP addr", "CLR F0", "JOBF addr", None,
     None, "ORL P1,#data", "ORL P2,#data", None,
     "ORLD P4,A", "ORLD P5,A", "ORLD P6,A", "ORLD P7,A"],
    # 9x
    ["MOV STS,A", None, "JB4 addr", "RETR",
     "CALL addr", "CPL F0", "JNZ addr", "CLR C",
     None, "ANL P1,#data", "ANL P2,#data", None,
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
     "CALL addr", "SEL RB1", "JNIBF addr", "MOV PSW,A",
     "XRL A,R0", "XRL A,R1", "XRL A,R2", "XRL A,R3",
     "XRL A,R4", "XRL A,R5", "XRL A,R6", "XRL A,R7"],
    # Ex
    [None, None, None, "MOVP3 A,@A",
     "JMP addr", "EN DMA", "JNC addr", "RL A",
     "DJNZ R0,addr", "DJNZ R1,addr", "DJNZ R2,addr", "DJNZ R3,addr",
     "DJNZ R4,addr", "DJNZ R5,addr", "DJNZ R6,addr", "DJNZ R7,addr"],
    # Fx
    ["MOV A,@R0", "MOV A,@R1", "JB7 addr", None,
     "CALL addr", "EN FLAGS", "JC addr", "RLC A",
     "MOV A,R0", "MOV A,R1", "MOV A,R2", "MOV A,R3",
     "MOV A,R4", "MOV A,R5", "MOV A,R6", "MOV A,R7"],
]
