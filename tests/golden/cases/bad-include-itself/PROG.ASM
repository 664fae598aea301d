 NOP
 INCLUDE prog.asm
 RET
