; Each new error of the extended language, at its line
Twice   equ     2
Twice   equ     3                       ; a name defined twice
Here:   nop
here:   nop                             ; names are the same in any case
        mov     a, #(1 + 2              ; an unbalanced parenthesis
        mov     a, #4 / (Twice - 2)     ; dividing by zero
        mov     a, #100h                ; no byte
        mov     a, #-81h
        mov     a, #                    ; an operand missing
        add     a, #5 +
        mov     a, #12G                 ; no number
        mov     a, #5 5                 ; no operator
        jmp     1000h                   ; past 0FFF
        RADIX   8
        mov     a, #Nowhere             ; never defined
        db      Nowhere + 1, Elsewhere
