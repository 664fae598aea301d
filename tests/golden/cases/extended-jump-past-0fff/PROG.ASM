; a JMP or CALL past 0FFF is refused as too large; its target is noted nowhere
        ORG     0FFF
        NOP
        JMP     0
        CALL    0
