; a program in a deep folder
        MOV     A,#12
