START NOP
  JNZ NOWHERE ; never defined
  MOV A,#5/2
  JMP START
