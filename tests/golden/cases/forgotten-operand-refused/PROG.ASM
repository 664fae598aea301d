; Every mnemonic of INSTR.SET that is never written without operand, with
; the operand forgotten: each is refused, none assembles to its first form.
 INC
 DEC
 CLR
 CPL
 DA
 SWAP
 RL
 RLC
 RR
 RRC
 IN
 OUTL
 INS
 MOVD
 ANLD
 ORLD
 XCH
 XCHD
 MOVX
 MOVP
 MOVP3
 JMPP
 EN
 DIS
 STRT
 STOP
 ENT0
 SEL
; the same after a label, and beside the forms that stay
LOOP SEL
 SEL RB1
 NOP
 EN I
 RET
