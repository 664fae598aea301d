; UPI-41 instructions, from the set named on the command line
        EN      DMA
        MOV     STS,A
        NOP
