йTй NOP ; ья
 JMP йTй
 MOV A,#я
ЂЃ‚ NOP
 JNZ ЂЃ‚
 MOV A,#ЂЃ‚+1
