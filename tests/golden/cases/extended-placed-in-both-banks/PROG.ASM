; A program placed with ORG in both banks of a 4 KB image
        ORG     0
RESET   JMP     MAIN
        ORG     3
        RETR                    ; external interrupt
        ORG     7
        RETR                    ; timer
        ORG     10
MAIN    MOV     A,#TABLE
        SEL     MB1
        CALL    FAR             ; in bank 1
        SEL     MB0
LOOP    DJNZ    R2,#LOOP
        JMP     MAIN
TABLE   DB      3F,06,5B,4F
        ORG     7FF
        DB      AA              ; the last byte of bank 0
        ORG     800
FAR     MOV     A,#FF
        JNZ     BACK
        JMP     MAIN            ; to bank 0: no error without --strict
BACK    RET
        ORG     0FF0
        DB      "END"
