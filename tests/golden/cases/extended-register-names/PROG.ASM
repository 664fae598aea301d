; Names for registers: NAME REG Rn and NAME EQU Rn stand for the register in a form
count   REG     R6
ptr     equ     r0
        mov     count, #5
        mov     a, @ptr
loop:   inc     ptr
        djnz    count, loop
        mov     a, count
        mov     a, #count               ; a register name is no value
bad     REG     R8
