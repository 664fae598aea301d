; tables and texts
CONST   MAX     10
START   MOV     A,#TABLE        ; the table's low byte
        MOVP    A,@A
        JMP     START
TABLE   DB      3F,06,5B,4F     ; seven-segment digits
        db      max-1, MAX+2 ,-1,0 , F
        DB	START,TABLE,LATER
MSG     DB      "Hi; ""you"" ^!",0D,0A,0   ; a text
LATER   DB      ""
        DB      7F
        NOP
