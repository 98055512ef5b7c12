// The commit marker of an interrupted folder change (TOVEK.change) from outside bytes: the
// parser accepts only what the writer writes, so whatever it accepts is written back to
// exactly the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/FolderChange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<TChangeEntry> entries;
  if (ParseChangeMarker(text, entries) && ChangeMarkerText(entries) != text) std::abort();
  return 0;
}
