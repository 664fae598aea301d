; Local names: a name that begins with "." belongs to the last label without one
first:  mov     r2, #3
.loop:  djnz    r2, .loop               ; FIRST.LOOP
        jmp     .done                   ; forward, within the same label
.done:  ret
second: mov     r2, #5
.loop   djnz    r2, .loop               ; SECOND.LOOP: the same local name again
        jz      .done + 0               ; waits, and keeps its label when settled
        nop
.done:  ret
