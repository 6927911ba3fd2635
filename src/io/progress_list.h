// The progress list ("実行状況"): at most 80 lines, oldest first, scrolled so
// that the newest 24 lines are in view. Both front ends show this model.
#pragma once

#include <deque>
#include <string>

namespace pna {

class ProgressList {
  public:
    static constexpr int kCapacity = 80;
    static constexpr int kVisible = 24;

    void add(const std::string& text) {
        if (static_cast<int>(lines_.size()) == kCapacity) lines_.pop_front();
        lines_.push_back(text);
        int count = static_cast<int>(lines_.size());
        if (count > kVisible - 1) first_visible_ = count - kVisible;
    }
    int count() const { return static_cast<int>(lines_.size()); }
    const std::string& line(int i) const { return lines_.at(static_cast<size_t>(i)); }
    // Index (from 0) of the first line in view.
    int first_visible() const { return first_visible_; }

  private:
    std::deque<std::string> lines_;
    int first_visible_ = 0;
};

}  // namespace pna
