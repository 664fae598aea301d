; --strict under --extended: a number that 0b makes binary, where hex reads otherwise
        org     100h
        jmp     0B10                    ; binary 2, not B10: reported
        mov     a, #0B1                 ; binary 1, not B1: reported
        mov     a, #0B12                ; no binary reading: hex B12, which is no byte
        jmp     0B10h                   ; hex by its suffix: fine
        mov     a, #%101                ; binary by its prefix: fine
