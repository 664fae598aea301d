// Under --extended, ORG moves the location: code goes where the statements place it,
// gaps stay unstored, no location is stored twice, and the routine's SEL MB is kept
// for the bank check of each JMP and CALL. Nothing here runs without --extended.
#pragma once

#include "base/assembler_state.h"
#include "base/text_helpers.h"

// Whether the next `cells` cells from locationCounter (all inside 000 to FFF) are
// free; claims them when they are. A statement over a stored byte is reported, once
// for a run of such statements, and refused.
// A statement of one or two cells past every stored byte takes a short way; the
// rule itself, for any statement anywhere, is claimPlacedCellsPlainly.
bool claimPlacedCells(int cells);
bool claimPlacedCellsPlainly(int cells);
// After a statement was refused for lying over stored bytes: the location moves past
// it all the same, so that the labels after it stay where they were written.
void skipRefusedCells(int cells);
// ORG: the location of the next byte, 000 to FFF, reported at the ORG's line when it
// lies outside them or on a stored byte.
void placeOrigin(const FieldText& written);
// After an instruction's cells were stored from `cell` on: what its opcode is to the
// second phase (JMP, CALL and the SEL MB before them), and the routine's selection.
// The mnemonic and the operand field as the statement reads them, upper-cased.
// Inline, and the words told by their first eight bytes: this runs for every
// statement.
inline void notePlacedInstruction(const FieldText& mnemonic, const FieldText& operand, int cell) {
  CodePlacement& placement = state.placement;
  bool jump = fieldIsWord(mnemonic, "JMP");
  if (jump || fieldIsWord(mnemonic, "CALL")) {
    placement.role[cell] =
        static_cast<uint8_t>((jump ? JUMP_CELL : CALL_CELL) | placement.selectedBank);
  } else if (fieldIsWord(mnemonic, "SEL") &&
             (fieldIsWord(operand, "MB0") || fieldIsWord(operand, "MB1"))) {
    placement.selectedBank = fieldIsWord(operand, "MB0") ? SELECTED_MB0 : SELECTED_MB1;
  }
  // A routine ends where control cannot run on.
  if (jump || fieldIsWord(mnemonic, "RET") || fieldIsWord(mnemonic, "RETR") ||
      fieldIsWord(mnemonic, "JMPP"))
    placement.selectedBank = 0;
}

// The smallest of 1, 2 or 4 KB that holds every stored byte.
int placedImageSize();
