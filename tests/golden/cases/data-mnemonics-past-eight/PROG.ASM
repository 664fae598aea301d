; every data mnemonic of the set places bytes; none is an instruction
        D1      01
        D8      08
NINE    D9      09,"Nine"
        D10     10
        NOP
