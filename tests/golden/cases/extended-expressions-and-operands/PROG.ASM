; Expressions with C's operators and precedence, operands with blanks
Size    EQU     Tbl_End - Tbl           ; from labels further down
Twice   EQU     Size * 2                ; and from a constant before it
Mask    equ     ~(1 << 3) & 0FFh
        mov     a, #1 + 2 * 3           ; 7
        mov     a, #(1 + 2) * 3         ; 9
        mov     a, #10 - 4 - 2          ; grouped to the left: 0A
        mov     a, #1 | 2 ^ 3 & 6       ; & before ^ before |: 3
        mov     a, #-1                  ; FF
        mov     a, #Mask                ; F7
        mov     a, #Twice + 1
        mov     r0, #Size
Loop:   djnz    r0, Loop                ; no "#" needed
        djnz    r0, $                   ; $: this statement's first byte
        jz      $ + 4
        nop
        nop
        anl     P1, #LOW(~Mask)
        mov     a, #LOW(Far)            ; LOW takes the low byte, in any page
        mov     a, #HIGH(Far)
        call    Far + 1                 ; page bits from an expression
        jmp     Far
Tbl:    db      Size, Twice - 1, 'a', "ok", $ - Tbl, Tbl_End - $
Tbl_End:
        db      14, 04                  ; data: no page bits
        mov     a, #14
        db      Far - 0FFh              ; a label item in the other page
        org     123
Far:    ret
        ret
