; The page rules belong to the instructions, said at their lines
        jz      Next                    ; in the page of its operand byte: fine
Next:   jz      Far                     ; another page
        djnz    r3, Far
        jnz     2F                      ; a number is the address it says: page 0
        mov     a, #Table               ; an immediate from a label in its page
        mov     a, #Far                 ; from a label in another page
        mov     a, #LOW(Far)            ; LOW has no page test
        movp3   a, @a
Table:  db      Far, 14                 ; data: the low byte, no page bits
        org     0FEh
        jnz     Far                     ; operand at 0FF, Far at 123: another page
        jnz     Next                    ; operand at 101, Next in page 0
        org     123
Far:    jmp     Next
