; The bank a JMP or CALL reaches, under --extended --strict
        JMP     FAR             ; bank 1 without SEL MB1: reported
        SEL     MB1
        CALL    FAR             ; selected: fine
        CALL    NEAR            ; bank 0 while MB1 is selected: reported
        SEL     MB0
NEAR    CALL    NEAR            ; fine
        SEL     MB1
        RET                     ; the routine ends
        JMP     FAR             ; a new routine: reported
        ORG     7FE
        MOV     A,#14           ; a byte 14 that is no CALL
        ORG     800
FAR     JMP     NEAR            ; bank 0 from bank 1: reported
        SEL     MB0
        JMP     NEAR            ; fine
        ORG     0FFE
        CALL    FAR             ; the last two locations of a bank
