// A folder of the process's own under the system's temporary folder, for
// files a library writes or reads by name only; removed with everything in
// it when the object goes.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pna {

class ScratchFolder {
  public:
    // `prefix` begins the folder's name; `what` names it in the error
    // ("DXF の作業フォルダ").
    ScratchFolder(const std::string& prefix, const std::string& what) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error(what + "を作れません: " +
                                     std::error_code(errno, std::generic_category()).message());
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace pna
