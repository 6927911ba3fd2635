/*
 * Records each file a command will read or write, skipping empty paths, and searches the list for
 * an output that is the same file as another entry. same_file from io/file_checks.h decides
 * sameness, and the first match becomes a sentence naming both.
 */
#include "io/output_plan.h"

#include "io/file_checks.h"

namespace pna {

namespace {

std::string named(const PlannedFile& f) {
    return f.what + " " + f.path.string();
}

}  // namespace

void OutputPlan::read(std::filesystem::path path, std::string what) {
    if (!path.empty()) files_.push_back({std::move(path), std::move(what), FileUse::Read});
}

void OutputPlan::write(std::filesystem::path path, std::string what) {
    if (!path.empty()) files_.push_back({std::move(path), std::move(what), FileUse::Written});
}

void OutputPlan::read_and_write(std::filesystem::path path, std::string what) {
    if (!path.empty())
        files_.push_back({std::move(path), std::move(what), FileUse::ReadAndWritten});
}

std::optional<std::string> OutputPlan::clash() const {
    for (size_t j = 0; j < files_.size(); ++j) {
        if (files_[j].use == FileUse::Read) continue;
        for (size_t i = 0; i < files_.size(); ++i) {
            // The outer loop skips inputs, so j is always an output; two outputs are compared only
            // once, with i < j. Example: [input A, output A] gives j = 1, i = 0, naming the output
            // first and the input second.
            if (i == j || (files_[i].use != FileUse::Read && i > j)) continue;
            if (!same_file(files_[i].path, files_[j].path)) continue;
            return named(files_[j]) + " は " + named(files_[i]) +
                   " と同じファイルです。別の名前を指定してください";
        }
    }
    return std::nullopt;
}

}  // namespace pna
