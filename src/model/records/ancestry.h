// The uids of the sources a record descends from, oldest first. Every effect
// a hook answers with carries its fact's chain and the hook's own uid, and a
// fact carries its cause's: one list is shared by all of them, so stamping an
// origin copies no strings. A write gives the written one a list of its own
// (in place when nothing else holds it).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wf {

class Ancestry {
 public:
  using value_type = std::string;
  using const_iterator = std::vector<std::string>::const_iterator;
  using iterator = const_iterator;
  using size_type = std::size_t;

  Ancestry() = default;
  Ancestry(std::vector<std::string> uids)  // NOLINT: a list of uids is an ancestry
      : uids_(uids.empty() ? nullptr : std::make_shared<std::vector<std::string>>(std::move(uids))) {}
  Ancestry(std::initializer_list<std::string> uids) : Ancestry(std::vector<std::string>(uids)) {}

  const std::vector<std::string>& uids() const { return uids_ ? *uids_ : none(); }
  size_type size() const { return uids_ ? uids_->size() : 0; }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return uids().begin(); }
  const_iterator end() const { return uids().end(); }
  const std::string& operator[](size_type index) const { return uids()[index]; }
  const std::string& front() const { return uids().front(); }
  const std::string& back() const { return uids().back(); }

  // This chain and then uid, as a new list that copies made of it share.
  Ancestry extended(const std::string& uid) const {
    auto longer = std::make_shared<std::vector<std::string>>();
    longer->reserve(size() + 1);
    longer->assign(begin(), end());
    longer->push_back(uid);
    Ancestry made;
    made.uids_ = std::move(longer);
    return made;
  }
  void push_back(std::string uid) {
    if (uids_ && uids_.use_count() == 1)
      uids_->push_back(std::move(uid));
    else
      *this = extended(uid);
  }
  void clear() { uids_.reset(); }
  // Whether both share one list (then they are equal without a comparison).
  bool shares(const Ancestry& other) const { return uids_ == other.uids_; }

  friend bool operator==(const Ancestry& a, const Ancestry& b) { return a.shares(b) || a.uids() == b.uids(); }
  friend bool operator==(const Ancestry& a, const std::vector<std::string>& b) { return a.uids() == b; }

 private:
  static const std::vector<std::string>& none() {
    static const std::vector<std::string> empty;
    return empty;
  }

  // Never empty when held: an empty chain holds no list.
  std::shared_ptr<std::vector<std::string>> uids_;
};

}  // namespace wf
