; KEYPAD.ASM -- 4 x 4 keypad adding machine with a four-digit display
;
; A decimal adding machine.  Digits typed on the keypad shift in from the
; right of a four-digit entry shown on the display:
;   0 to 9  shift the digit in (after A, the first digit starts a new entry)
;   *       delete the last digit typed
;   A       add the entry to the running total (decimal, DA A) and show the
;           total
;   B       subtract the entry from the total and show the total
;   D       show the total
;   #       send the entry out on the bus (high byte, then low byte) and
;           clear it
;   C       clear the entry and the total
; Every key gives a short click on the beeper.  At power-up the display
; shows 8888 for half a second (lamp test).
;
; Hardware:
;   P1.0-P1.3  keypad rows, driven low one at a time
;   P1.4-P1.7  keypad columns, read back (a pressed key reads 0)
;                  column:  0   1   2   3
;                  row 0:   1   2   3   A
;                  row 1:   4   5   6   B
;                  row 2:   7   8   9   C
;                  row 3:   *   0   #   D
;   P2.0-P2.3  8243 port expander (with PROG); its ports P4 to P7 drive
;              the four display digits through hex-to-7-segment decoders,
;              P4 the rightmost digit
;   DB0-DB7    data bus, latched into two external latches by strobes on
;              P2.5 (high byte) and P2.4 (low byte)
;   P2.7       piezo beeper
;
; Timing, 6 MHz crystal: a machine cycle is 2.5 us, the timer counts every
; 80 us.  The keypad is scanned every 62 counts (5 ms); a key must read the
; same in four scans in a row (20 ms) before it counts, and counts once.
;
; Layout: the main loop, the key handling and the display lie in page 0
; (000-0FF), the bus output crosses into page 1, and the keypad scan, the
; key table and the beeper lie in page 1 (100-1FF).  JMP and CALL reach
; any page; every conditional jump and every label used as immediate data
; must stay inside its own page.
;
; Registers (bank 0):
;   R0, R1  pointers into the entry and the total
;   R2      the key position seen in the last scan (FF: none)
;   R3      scans left before that key counts (0: counted already)
;   R4      the lamp-test counter, and scratch of DEBNC
;   R5      the key value being handled
;   R6, R7  scratch
; Flag F1: the display shows the total, so the next digit starts afresh.

CONST   SCANT   C2              ; 256 - 62 timer counts: 5 ms
CONST   DEBCNT  03              ; further scans a key must stay the same
CONST   NOKEY   FF              ; key position: no key pressed
CONST   ENTHI   20              ; RAM: entry, digits 3 and 2
CONST   ENTLO   21              ; RAM: entry, digits 1 and 0
CONST   TOTHI   22              ; RAM: total, digits 3 and 2
CONST   TOTLO   23              ; RAM: total, digits 1 and 0

        JMP     MAIN            ; reset vector

;==================================================================== page 0
MAIN    DIS     I               ; the program polls; no interrupts
        DIS     TCNTI
        MOV     A,#SCANT        ; the timer paces everything
        MOV     T,A
        STRT    T
        MOV     R0,#ENTHI       ; lamp test: 8888 and a click for 0.5 s
        MOV     @R0,#88
        INC     R0
        MOV     @R0,#88
        CALL    SHOW
        CALL    BEEP            ; page 1
        MOV     R4,#64          ; 100 timer periods of 5 ms
LAMP    JTF     LNEXT
        JMP     LAMP
LNEXT   MOV     A,#SCANT
        MOV     T,A
        DJNZ    R4,#LAMP
        CALL    KCLRALL         ; entry and total 0000
        CALL    SHOW
        MOV     R2,#NOKEY       ; no key seen yet
        MOV     R3,#00

; Wait for the next timer overflow, scan, and handle a new key.
WAIT    JTF     TIMED           ; tests and clears the overflow flag
        JMP     WAIT
TIMED   MOV     A,#SCANT        ; next scan in 5 ms
        MOV     T,A
        CALL    SCAN            ; page 1: A = key position or FF
        CALL    DEBNC           ; A = a key position that now counts, or FF
        MOV     R5,A
        INC     A               ; FF: nothing new
        JZ      WAIT
        MOV     A,R5
        CALL    KEYVAL          ; page 1: position to key value
        MOV     R5,A
        CALL    BEEP            ; page 1
        MOV     A,R5
        CALL    KEYDO
        CALL    SHOW
        JMP     WAIT

; DEBNC takes the key position of this scan in A and gives it back once,
; when it has stayed the same for DEBCNT more scans; FF otherwise.  Uses R2, R3
; and R4.
DEBNC   MOV     R4,A
        XRL     A,R2
        JZ      DSAME
        MOV     A,R4            ; changed: count again from here
        MOV     R2,A
        MOV     R3,#DEBCNT
        JMP     DNONE
DSAME   MOV     A,R3            ; 0: counted already
        JZ      DNONE
        DJNZ    R3,#DNONE
        MOV     A,R2            ; stable now (FF when it is no key)
        RET
DNONE   MOV     A,#NOKEY
        RET

; KEYDO handles the key value in A: 00-09 digits, 0A A, 0B B, 0C C,
; 0D D, 0E *, 0F #.  Uses R0, R1, R5, R6 and R7.
KEYDO   MOV     R5,A
        ADD     A,#F6           ; carry when the value is 0A or more
        JC      KFUNC
        JF1     KFRESH
KSHIFT  MOV     A,R5            ; entry d3 d2 d1 d0 becomes d2 d1 d0 n
        MOV     R0,#ENTLO
        XCHD    A,@R0           ; A = 0 d0, low byte = d1 n
        SWAP    A               ; A = d0 0
        XCHD    A,@R0           ; A = d0 n, low byte = d1 0
        XCH     A,@R0           ; A = d1 0, low byte = d0 n
        SWAP    A               ; A = 0 d1
        DEC     R0
        XCHD    A,@R0           ; A = 0 d2, high byte = d3 d1
        SWAP    A               ; A = d2 0
        XCHD    A,@R0           ; A = d2 d1, high byte = d3 0
        MOV     @R0,A           ; high byte = d2 d1
        RET
KFRESH  CLR     F1              ; the total was shown: a new entry begins
        CALL    CLRENT
        JMP     KSHIFT

KFUNC   MOV     A,R5
        XRL     A,#0E
        JZ      KBACK           ; *
        MOV     A,R5
        XRL     A,#0F
        JZ      KENTER          ; #
        MOV     A,R5
        XRL     A,#0A
        JZ      KADD            ; A
        MOV     A,R5
        XRL     A,#0B
        JZ      KSUB            ; B
        MOV     A,R5
        XRL     A,#0C
        JZ      KCLRALL         ; C
        JMP     KTOTAL          ; D

; * : entry d3 d2 d1 d0 becomes 0 d3 d2 d1.
KBACK   MOV     R0,#ENTHI
        MOV     A,@R0
        SWAP    A               ; A = d2 d3
        MOV     R6,A
        ANL     A,#0F
        MOV     @R0,A           ; high byte = 0 d3
        INC     R0
        MOV     A,@R0
        SWAP    A               ; A = d0 d1
        ANL     A,#0F
        MOV     R7,A
        MOV     A,R6
        ANL     A,#F0
        ORL     A,R7
        MOV     @R0,A           ; low byte = d2 d1
        RET

; # : the entry goes out on the bus and a new one begins.
KENTER  CALL    SEND
        CLR     F1
        JMP     CLRENT

; A : total = total + entry, in decimal.  A sum above 9999 keeps its last
; four digits.
KADD    MOV     R0,#ENTLO
        MOV     R1,#TOTLO
        MOV     A,@R0
        ADD     A,@R1
        DA      A
        MOV     @R1,A
        DEC     R0
        DEC     R1
        MOV     A,@R0
        ADDC    A,@R1           ; with the carry of the low digits
        DA      A
        MOV     @R1,A
        JMP     KTOTAL

; B : total = total - entry, as total + (9999 - entry) + 1 in decimal; a
; result below 0 shows as its ten's complement (0000 - 0001 = 9999).
KSUB    MOV     R0,#ENTLO
        MOV     A,@R0
        CPL     A
        INC     A
        ADD     A,#99           ; 99 - digits 1 and 0: no borrow between digits
        MOV     R6,A
        DEC     R0
        MOV     A,@R0
        CPL     A
        INC     A
        ADD     A,#99           ; 99 - digits 3 and 2
        MOV     R7,A
        MOV     R1,#TOTLO
        CLR     C
        CPL     C               ; the + 1
        MOV     A,@R1
        ADDC    A,R6
        DA      A
        MOV     @R1,A
        DEC     R1
        MOV     A,@R1
        ADDC    A,R7
        DA      A
        MOV     @R1,A

; D, and the end of A and B: the entry shows the total, and the next digit
; starts a new entry.
KTOTAL  MOV     R0,#ENTHI
        MOV     R1,#TOTHI
        MOV     A,@R1
        MOV     @R0,A
        INC     R0
        INC     R1
        MOV     A,@R1
        MOV     @R0,A
        CLR     F1
        CPL     F1
        RET

; C : clear the total, then the entry.
KCLRALL MOV     R1,#TOTHI
        MOV     @R1,#00
        INC     R1
        MOV     @R1,#00
        CLR     F1
CLRENT  MOV     R0,#ENTHI
        MOV     @R0,#00
        INC     R0
        MOV     @R0,#00
        RET

; SHOW writes the four digits of the entry to the expander ports.
SHOW    MOV     R0,#ENTLO
        MOV     A,@R0
        MOVD    P4,A            ; digit 0, the low nibble
        SWAP    A
        MOVD    P5,A            ; digit 1
        DEC     R0
        MOV     A,@R0
        MOVD    P6,A            ; digit 2
        SWAP    A
        MOVD    P7,A            ; digit 3
        RET

; SEND writes the entry to the bus latches: the high byte with a pulse on
; P2.5, then the low byte with a pulse on P2.4.  It lies across the page
; boundary, which it may: it makes no jump inside itself.
SEND    MOV     R0,#ENTHI
        MOV     A,@R0
        OUTL    BUS,A
        ORL     P2,#20
        ANL     P2,#DF
        INC     R0
        MOV     A,@R0
        OUTL    BUS,A
        ORL     P2,#10
        ANL     P2,#EF
        RET

;==================================================================== page 1
; SCAN drives the rows low one at a time and gives in A the position of
; the first pressed key found (4 x row + column, 00 to 0F), or FF.
; Uses R6 and R7.
SCAN    MOV     R6,#FE          ; row 0 low; columns high to read them
        MOV     R7,#00          ; position of the row's first key
SROW    MOV     A,R6
        OUTL    P1,A
        NOP                     ; let the lines settle
        IN      A,P1
        CPL     A               ; a pressed column now reads 1
        ANL     A,#F0
        JNZ     SKEY
        MOV     A,R7            ; next row
        ADD     A,#04
        MOV     R7,A
        MOV     A,R6
        RL      A               ; FE FD FB F7, then EF: done
        MOV     R6,A
        JB4     SROW
        MOV     A,#NOKEY
        RET
SKEY    SWAP    A               ; columns in bits 0 to 3
SCOL    JB0     SFOUND
        INC     R7
        RR      A
        JMP     SCOL
SFOUND  MOV     A,R7
        RET

; KEYVAL turns a key position (00 to 0F) into the key's value: MOVP reads
; the byte at KEYTAB plus the position.  MOVP reads the page it stands in,
; so KEYVAL and KEYTAB share page 1; "MOV A,#KEYTAB" gives the table's low
; byte.
KEYVAL  MOV     R6,A
        MOV     A,#KEYTAB
        ADD     A,R6
        MOVP    A,@A
        RET
KEYTAB  DB      01,02,03,0A     ; row 0:  1 2 3 A
        DB      04,05,06,0B     ; row 1:  4 5 6 B
        DB      07,08,09,0C     ; row 2:  7 8 9 C
        DB      0E,00,0F,0D     ; row 3:  * 0 # D

; BEEP clicks the beeper: 28 (40) periods of 2 x 204 cycles, about
; 1 kHz for 40 ms.  Uses R6 and R7.
BEEP    MOV     R6,#28
BLOOP   ORL     P2,#80
        MOV     R7,#64
BHIGH   DJNZ    R7,#BHIGH
        ANL     P2,#7F
        MOV     R7,#64
BLOW    DJNZ    R7,#BLOW
        DJNZ    R6,#BLOOP
        RET
