; ORG under --extended: nothing is stored twice, nothing past 0FFF
        NOP
        ORG     0               ; onto a stored byte: reported here
        MOV     A,#1            ; over it too, but said once
        ORG     10
        DB      1,2,3,4
        ORG     E
        MOV     A,#5            ; 00E and 00F are free
        MOV     A,#6            ; runs into 010: reported here
LATE    NOP                     ; 012: still over it, said once
        NOP
        NOP                     ; 014 is free again
        JMP     LATE
        ORG     1000            ; past 0FFF
        ORG     0FF0
        ORG     $+E             ; 0FFE
        MOV     A,#7            ; 0FFE and 0FFF
        NOP                     ; past 0FFF
        ORG     X1
