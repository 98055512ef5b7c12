// Windows makes only folders of these in a folder of its own (FIFOs, sockets and
// device files are not made there; Wine makes no symbolic links).
#include "core/NonFiles.h"

namespace coretest {

const std::vector<std::pair<std::string, std::u16string>> kNonFiles = {
    {"folder", u"ファイルではなくフォルダーです。"},
};

void MakeNonFile(const std::string& /*kind*/, const std::filesystem::path& p, int& fd) {
  fd = -1;
  std::filesystem::create_directory(p);
}

void CloseNonFile(int /*fd*/) {}

}  // namespace coretest
