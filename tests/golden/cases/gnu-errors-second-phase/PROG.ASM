; reports of the second phase name the statement they concern
        JMP     START
        INCLUDE FAR.INC
        JZ      START           ; in page 1, its target in page 0
