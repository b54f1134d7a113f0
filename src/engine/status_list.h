// The statuses an actor holds, in application order, with one change number:
// renewed by every write to the list except an append, and by every renewal of
// a held status's revision. While it reads as a reader last saw it, the head
// of the list as long as the reader saw it holds the very statuses, at the
// very revisions, it saw, so the reader need not walk them to know.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "model/records/effect_instance.h"
#include "platform/object_serial.h"

namespace wf {

using StatusRef = std::shared_ptr<EffectInstance>;

class StatusList {
 public:
  using const_iterator = std::vector<StatusRef>::const_iterator;

  // What a reader saw: the change number and the length.
  struct Mark {
    uint64_t changes = 0;
    size_t size = 0;
  };

  StatusList() : changes_(std::make_unique<ObjectSerial>()) {}
  // The moved-from list is an empty one with a number of its own.
  StatusList(StatusList&& other)
      : statuses_(std::move(other.statuses_)), changes_(std::move(other.changes_)) {
    other.statuses_.clear();
    other.changes_ = std::make_unique<ObjectSerial>();
  }
  StatusList& operator=(StatusList&& other) {
    if (this == &other) return *this;
    release_all();
    statuses_ = std::move(other.statuses_);
    changes_ = std::move(other.changes_);
    other.statuses_.clear();
    other.changes_ = std::make_unique<ObjectSerial>();
    return *this;
  }
  StatusList(const StatusList&) = delete;
  StatusList& operator=(const StatusList&) = delete;
  ~StatusList() { release_all(); }

  const std::vector<StatusRef>& refs() const { return statuses_; }
  operator const std::vector<StatusRef>&() const { return statuses_; }
  const_iterator begin() const { return statuses_.begin(); }
  const_iterator end() const { return statuses_.end(); }
  size_t size() const { return statuses_.size(); }
  bool empty() const { return statuses_.empty(); }
  const StatusRef& operator[](size_t at) const { return statuses_[at]; }
  const StatusRef& front() const { return statuses_.front(); }
  const StatusRef& back() const { return statuses_.back(); }
  void reserve(size_t count) { statuses_.reserve(count); }

  void push_back(StatusRef status) {
    status->revision.watch(changes_.get());
    statuses_.push_back(std::move(status));
  }
  StatusList& operator=(std::initializer_list<StatusRef> statuses) {
    clear();
    for (const StatusRef& status : statuses) push_back(status);
    return *this;
  }
  const_iterator insert(const_iterator at, StatusRef status) {
    status->revision.watch(changes_.get());
    changes_->renew();
    return statuses_.insert(at, std::move(status));
  }
  void pop_back() { erase(statuses_.end() - 1); }
  const_iterator erase(const_iterator at) {
    release(*at);
    changes_->renew();
    return statuses_.erase(at);
  }
  template <class Drop>
  size_t erase_if(Drop drop) {
    const size_t removed = std::erase_if(statuses_, [&](const StatusRef& status) {
      if (!drop(status)) return false;
      release(status);
      return true;
    });
    if (removed) changes_->renew();
    return removed;
  }
  void clear() {
    release_all();
    statuses_.clear();
    changes_->renew();
  }

  Mark mark() const { return {changes_->value(), statuses_.size()}; }
  // How many statuses at the head are, for certain, the ones seen at the mark
  // at the revisions seen then: all it saw, or none when anything but an
  // append came between.
  size_t unchanged_since(const Mark& seen) const {
    return seen.changes == changes_->value() && seen.size <= statuses_.size() ? seen.size : 0;
  }

 private:
  void release(const StatusRef& status) {
    if (status->revision.watcher() == changes_.get()) status->revision.watch(nullptr);
  }
  void release_all() {
    if (changes_)
      for (const StatusRef& status : statuses_) release(status);
  }

  std::vector<StatusRef> statuses_;
  std::unique_ptr<ObjectSerial> changes_;  // on the heap, so the statuses' watch survives a move
};

template <class Drop>
size_t erase_if(StatusList& list, Drop drop) {
  return list.erase_if(drop);
}
inline size_t erase(StatusList& list, const StatusRef& status) {
  return list.erase_if([&status](const StatusRef& held) { return held == status; });
}

}  // namespace wf
