; --STRICT is no option: a long option is spelt in small letters
LOOP    NOP
LOOP    JMP     LOOP
