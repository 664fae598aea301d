; CHASER.ASM -- running light on port 1, driven by the timer interrupt
;
; Eight LEDs on P1.0 to P1.7 (a 1 lights the LED) show a single lit LED
; that steps to its neighbour every 200 ms.  The direction follows input
; T0: open (high) runs upwards from P1.0 to P1.7, grounded runs downwards.
; The main program only sets things up; all the work is done by the timer
; interrupt.
;
; Timing, 6 MHz crystal: one machine cycle is 2.5 us, the timer counts
; every 32 cycles (80 us).  It is loaded with 06 and overflows after
; 250 counts, 20 ms; every tenth overflow moves the light.
;
; Layout of the vectors.  ORG only says where the object output begins,
; it does not move the code, so the reset vector (0), the external
; interrupt vector (3) and the timer interrupt vector (7) are reached by
; filling the locations in between.
;
; Registers: bank 0 belongs to the main program, bank 1 to the interrupt
; (RETR restores the bank select with the PSW):
;   bank 1 R5  the LED pattern
;   bank 1 R6  overflows left before the next step
;   bank 1 R7  the accumulator of the interrupted program

CONST   RELOAD  06              ; 256 - 250 counts of 80 us
CONST   STEPS   0A              ; 10 x 20 ms = 200 ms per step
CONST   FIRST   01              ; pattern at reset: P1.0 lit

        JMP     MAIN            ; 0: reset
        NOP                     ; 2
        RETR                    ; 3: external interrupt, not enabled
        NOP                     ; 4
        NOP                     ; 5
        NOP                     ; 6

; 7: timer interrupt
TICK    SEL     RB1             ; own registers; RETR switches back
        MOV     R7,A            ; keep the interrupted accumulator
        MOV     A,#RELOAD       ; next overflow in 20 ms
        MOV     T,A
        DJNZ    R6,#TDONE       ; not yet time for a step
        MOV     R6,#STEPS
        MOV     A,R5
        JT0     TUP             ; T0 high: run upwards
        RR      A               ; downwards: P1.7 follows P1.0
        JMP     TSHOW
TUP     RL      A               ; upwards: P1.0 follows P1.7
TSHOW   MOV     R5,A
        OUTL    P1,A
TDONE   MOV     A,R7
        RETR

MAIN    DIS     I               ; no external interrupts
        SEL     RB1             ; set up the interrupt's registers
        MOV     R5,#FIRST
        MOV     R6,#STEPS
        SEL     RB0
        MOV     A,#FIRST        ; show the first LED at once
        OUTL    P1,A
        MOV     A,#RELOAD
        MOV     T,A
        STRT    T               ; timer on, counting every 80 us
        EN      TCNTI           ; and interrupting on overflow
IDLE    JMP     IDLE            ; everything else happens in TICK
