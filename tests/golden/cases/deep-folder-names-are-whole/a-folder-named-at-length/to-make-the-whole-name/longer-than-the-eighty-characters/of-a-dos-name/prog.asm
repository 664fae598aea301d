; a program in a deep folder
        NOP
