// The files one command reads and writes, compared before anything is written:
// an output never lands on an input, and two outputs never share one file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pna {

enum class FileUse { Read, Written, ReadAndWritten };

struct PlannedFile {
    std::filesystem::path path;
    std::string what;  // how the user knows it: "データファイル", "結果のブック (--results-xlsx)"
    FileUse use = FileUse::Read;
};

class OutputPlan {
  public:
    void read(std::filesystem::path path, std::string what);
    void write(std::filesystem::path path, std::string what);
    // A file both read and written (the drawing's side file): it clashes with
    // every other file, never with itself.
    void read_and_write(std::filesystem::path path, std::string what);

    // The first pair of an output and another file (an input or another
    // output) that are the same file, existing or still to be written, as a
    // sentence naming both; nothing when the plan is sound. Two inputs may be
    // one file.
    std::optional<std::string> clash() const;

    const std::vector<PlannedFile>& files() const { return files_; }

  private:
    std::vector<PlannedFile> files_;
};

}  // namespace pna
