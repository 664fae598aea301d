; SERIAL.ASM -- bit-banged serial output at 2400 baud
;
; Sends "HELLO" followed by carriage return and line feed on P1.0, then
; waits about 0.3 s and starts again.  The line format is 8 data bits, no
; parity, 1 stop bit, least significant bit first; the line idles high.
; A level shifter between P1.0 and the receiver is assumed.
;
; Timing, 6 MHz crystal: one machine cycle is 2.5 us; one bit at 2400 baud
; lasts 416.7 us, that is 166.7 cycles.  From one change of P1.0 to the
; next, PUTC spends 17 cycles around its delay call and BITDLY spends
; 2 x BITCNT cycles in its DJNZ loop: 17 + 2 x 4B (75) = 167 cycles,
; 417.5 us, 0.2 % slow.  Both paths through the bit loop take the same
; time: the two NOPs after "ORL P1,#01" match the JMP after "ANL P1,#FE".
;
; There is no data directive, so the text is sent one character at a time
; with "MOV A,#character" and "CALL PUTC".
;
; Registers (bank 0): R2 the character being shifted out, R3 the bit
; delay counter, R4 the bit counter, R5 and R6 the pause counters.

CONST   BITCNT  4B              ; DJNZ passes per bit, see above
CONST   TXLOW   FE              ; AND mask: P1.0 low
CONST   TXHIGH  01              ; OR mask: P1.0 high

        JMP     START           ; reset vector

START   DIS     I               ; no interrupts; nothing else uses the ports
        ORL     P1,#TXHIGH      ; idle line: high
        CALL    PAUSE           ; let the receiver see the idle line
MLOOP   MOV     A,#48           ; H
        CALL    PUTC
        MOV     A,#45           ; E
        CALL    PUTC
        MOV     A,#4C           ; L
        CALL    PUTC
        MOV     A,#4C           ; L
        CALL    PUTC
        MOV     A,#4F           ; O
        CALL    PUTC
        MOV     A,#0D           ; carriage return
        CALL    PUTC
        MOV     A,#0A           ; line feed
        CALL    PUTC
        CALL    PAUSE
        JMP     MLOOP

; PUTC sends the character in A.  Uses R2, R3, R4 and the carry.
PUTC    MOV     R2,A
        ANL     P1,#TXLOW       ; start bit
        CALL    BITDLY
        MOV     R4,#08          ; eight data bits
PBIT    MOV     A,R2            ; next bit into the carry
        RRC     A
        MOV     R2,A
        JC      PONE
        ANL     P1,#TXLOW       ; a 0 bit
        JMP     PNEXT
PONE    ORL     P1,#TXHIGH      ; a 1 bit
        NOP                     ; as long as the JMP above
        NOP
PNEXT   CALL    BITDLY
        DJNZ    R4,#PBIT
        ORL     P1,#TXHIGH      ; stop bit
        CALL    BITDLY
        RET

; BITDLY waits one bit time less the 17 cycles that PUTC spends per bit.
BITDLY  MOV     R3,#BITCNT
BDLOOP  DJNZ    R3,#BDLOOP
        RET

; PAUSE waits FA x (FA x 2 + 4) cycles, about 0.3 s.  Uses R5 and R6.
PAUSE   MOV     R6,#FA
POUTER  MOV     R5,#FA
PINNER  DJNZ    R5,#PINNER
        DJNZ    R6,#POUTER
        RET
