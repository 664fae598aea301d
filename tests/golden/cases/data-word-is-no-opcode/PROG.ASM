        NOP
        DW      X
        DB      1,2
