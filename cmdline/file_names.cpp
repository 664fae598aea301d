#include "cmdline/file_names.h"

#include "base/assembler_state.h"

namespace {

// The characters of the source name before its first ".", then `extension` (".OBJ"),
// cut to 80 characters.
FileName baseNameWith(std::string_view extension) {
  std::string_view source = textView(state.sourceFileName);
  FileName name = makeText<MAX_FILE_NAME>(source.substr(0, source.find('.')));
  appendText(name, extension);
  return name;
}

bool holdsDot(const FileName& name) { return textView(name).find('.') != std::string_view::npos; }

void deriveWhenEmpty(FileName& name, std::string_view extension) {
  if (isEmpty(name)) name = baseNameWith(extension);
}

}  // namespace

void deriveFileNames() {
  if (!holdsDot(state.sourceFileName)) appendText(state.sourceFileName, ".ASM");
  deriveWhenEmpty(state.errorFileName, ".ERR");
  deriveWhenEmpty(state.labelFileName, ".LAB");
  deriveWhenEmpty(state.hexDumpFileName, ".HEX");
  state.listingFileName = baseNameWith(".TMP");
  if (isEmpty(state.workFileName)) {
    state.workFileName = baseNameWith(".WRK");
  } else if (!holdsDot(state.workFileName)) {
    appendText(state.workFileName, ".WRK");
  }
  // Quirk: the name after -b is accepted and then dropped; the image is always
  // PROGNAME.BIN.
  if (state.binarySwitch) state.binaryFileName = baseNameWith(".BIN");
  state.objectFileName = baseNameWith(".OBJ");
}
