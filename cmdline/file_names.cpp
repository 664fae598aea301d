#include "cmdline/file_names.h"

#include "base/assembler_state.h"
#include "base/diagnostics.h"
#include "base/run_control.h"
#include "base/source_places.h"

namespace {

constexpr std::string_view TOO_LONG = "File name too long: ";
constexpr std::string_view ENDS_IN_SEPARATOR = "File name ends in a folder separator: ";

bool isFolderSeparator(char c) { return c == '/' || c == '\\'; }

// Where the name's last component begins: past its last folder separator.
std::size_t lastComponentStart(std::string_view name) {
  std::size_t i = name.size();
  while (i > 0 && !isFolderSeparator(name[i - 1])) --i;
  return i;
}

// The extension is the last component's: a dot in a folder's name is no extension.
bool holdsExtension(const FileName& name) {
  std::string_view text = textView(name);
  return text.find('.', lastComponentStart(text)) != std::string_view::npos;
}

// The source name up to the first "." of its last component; the whole name when
// that holds none.
std::string_view baseName() {
  std::string_view source = textView(state.sourceFileName);
  return source.substr(0, source.find('.', lastComponentStart(source)));
}

// The name and its extension, stored in place: a whole name is never made and copied.
void storeJoined(FileName& field, std::string_view name, std::string_view extension) {
  if (name.size() + extension.size() > MAX_FILE_NAME) refuseFileName(TOO_LONG, name, extension);
  if (name.data() == field.bytes) {
    field.length = static_cast<uint16_t>(name.size());  // the name is the field's own start
  } else {
    setText(field, name);
  }
  appendText(field, extension);
}

void storeBaseNameWith(FileName& field, std::string_view extension) {
  storeJoined(field, baseName(), extension);
}

void appendExtensionWhenNone(FileName& name, std::string_view extension) {
  if (!holdsExtension(name)) storeJoined(name, textView(name), extension);
}

void deriveWhenEmpty(FileName& name, std::string_view extension) {
  if (isEmpty(name)) storeBaseNameWith(name, extension);
}

// A name that ends in a folder separator names a folder: its file would be the
// hidden one named by the extension alone.
void refuseFolderName(const FileName& name) {
  std::string_view text = textView(name);
  if (!text.empty() && isFolderSeparator(text.back())) refuseFileName(ENDS_IN_SEPARATOR, text);
}

}  // namespace

void storeFileName(FileName& field, std::string_view typed) {
  if (typed.size() > MAX_FILE_NAME) refuseFileName(TOO_LONG, typed);
  setText(field, typed);
}

void refuseFileName(std::string_view reason, std::string_view name, std::string_view extension) {
  screenText(reason);
  screenText(name);
  screenLine(extension);
  FixedText<2 * MAX_LINE> echoed = makeText<2 * MAX_LINE>(reason);
  appendText(echoed, name);
  appendText(echoed, extension);
  echoReport(ReportKind::ERROR, textView(echoed));
  endProcess(FAILURE_STATUS);
}

void deriveFileNames() {
  // Quirk: the name after -b is accepted and then dropped, so it is never refused.
  const FileName* typed[] = {&state.sourceFileName, &state.errorFileName, &state.workFileName,
                             &state.labelFileName, &state.hexDumpFileName};
  for (const FileName* name : typed) refuseFolderName(*name);
  appendExtensionWhenNone(state.sourceFileName, ".ASM");
  deriveWhenEmpty(state.errorFileName, ".ERR");
  deriveWhenEmpty(state.labelFileName, ".LAB");
  deriveWhenEmpty(state.hexDumpFileName, ".HEX");
  storeBaseNameWith(state.listingFileName, ".TMP");
  if (isEmpty(state.workFileName)) {
    storeBaseNameWith(state.workFileName, ".WRK");
  } else {
    appendExtensionWhenNone(state.workFileName, ".WRK");
  }
  // Quirk: the image is always PROGNAME.BIN.
  if (state.binarySwitch) storeBaseNameWith(state.binaryFileName, ".BIN");
  storeBaseNameWith(state.objectFileName, ".OBJ");
}
