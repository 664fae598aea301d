; every output of a clean run
CONST MAX 1F
CONST ZERO 0
START MOV A,#MAX ; load the limit
LOOP ADD A,#MAX-1
     JNZ LOOP
     CALL SUBR
     JMP START
SUBR MOV A,R0
     DJNZ R0,#SUBR
     MOV A,#ZERO
     RET
