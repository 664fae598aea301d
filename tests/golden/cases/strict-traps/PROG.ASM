; every trap that --strict reports
        CONST   MAX     1F
        CONST   MAX     20              ; given twice: the first one counts
        MOV     A,#LATE                 ; used before its CONST
        CONST   LATE    05
LOOP    DEC     A
        JNZ     LOOP                    ; goes to the second LOOP
LOOP    NOP
LP      NOP                             ; no operand can reach LP
        CONST   K       07              ; nor K
SENSOR_CHANNEL_THRESHOLD_HIGH_A NOP     ; 31 characters, cut to 30
SENSOR_CHANNEL_THRESHOLD_HIGH_B NOP     ; the same 30: one name
        INC     A 5                     ; the 5 is not used
        JZ      3                       ; page 0: a number is fine here
        ORG     04                      ; the code does not move
        INCLUDE MISSING.INC
        INCLUDE NESTS.INC
        CONST   LIMIT                   ; no value
