// The statuses an actor holds, in application order, with one change number:
// renewed by every write to the list except an append, and by every renewal of
// a held status's revision. While it reads as a reader last saw it, the head
// of the list as long as the reader saw it holds the very statuses, at the
// very revisions, it saw, so the reader need not walk them to know. The list
// also remembers its last few writes and the first place each touched, so a
// write near the end (an expiry) still vouches for the head before it.
#pragma once

#include <algorithm>
#include <array>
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
      : statuses_(std::move(other.statuses_)),
        changes_(std::move(other.changes_)),
        writes_(other.writes_),
        next_write_(other.next_write_) {
    other.statuses_.clear();
    other.changes_ = std::make_unique<ObjectSerial>();
    other.writes_ = {};
  }
  StatusList& operator=(StatusList&& other) {
    if (this == &other) return *this;
    release_all();
    statuses_ = std::move(other.statuses_);
    changes_ = std::move(other.changes_);
    writes_ = other.writes_;
    next_write_ = other.next_write_;
    other.statuses_.clear();
    other.changes_ = std::make_unique<ObjectSerial>();
    other.writes_ = {};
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
    written_from(static_cast<size_t>(at - statuses_.begin()));
    return statuses_.insert(at, std::move(status));
  }
  void pop_back() { erase(statuses_.end() - 1); }
  const_iterator erase(const_iterator at) {
    release(*at);
    written_from(static_cast<size_t>(at - statuses_.begin()));
    return statuses_.erase(at);
  }
  template <class Drop>
  size_t erase_if(Drop drop) {
    // As std::erase_if, asking drop once per status, noting the first place dropped.
    size_t from = statuses_.size();
    auto kept = statuses_.begin();
    for (auto at = statuses_.begin(); at != statuses_.end(); ++at) {
      if (drop(*at)) {
        release(*at);
        from = std::min(from, static_cast<size_t>(at - statuses_.begin()));
        continue;
      }
      if (kept != at) *kept = std::move(*at);
      ++kept;
    }
    const size_t removed = static_cast<size_t>(statuses_.end() - kept);
    if (!removed) return 0;
    statuses_.erase(kept, statuses_.end());
    written_from(from);
    return removed;
  }
  void clear() {
    release_all();
    statuses_.clear();
    written_from(0);
  }

  Mark mark() const { return {changes_->value(), statuses_.size()}; }
  // How many statuses at the head are, for certain, the ones seen at the mark
  // at the revisions seen then: all it saw while only appends came between;
  // after writes the list remembers, those before the first place they
  // touched; none after a renewal of a held status or older writes.
  size_t unchanged_since(const Mark& seen) const {
    size_t head = seen.size;
    uint64_t now = changes_->value();
    for (size_t back = 0; now != seen.changes; ++back) {
      if (back == writes_.size()) return 0;
      const Write& write = writes_[(next_write_ + writes_.size() - 1 - back) % writes_.size()];
      if (write.after != now) return 0;  // a renewal of a held status came between
      head = std::min(head, write.from);
      now = write.before;
    }
    return std::min(head, statuses_.size());
  }

 private:
  // A write that renewed the change number, from what to what, and the first place it touched.
  struct Write {
    uint64_t before = 0, after = 0;
    size_t from = 0;
  };
  void written_from(size_t from) {
    Write& write = writes_[next_write_];
    write.before = changes_->value();
    changes_->renew();
    write.after = changes_->value();
    write.from = from;
    next_write_ = (next_write_ + 1) % writes_.size();
  }

  void release(const StatusRef& status) {
    if (status->revision.watcher() == changes_.get()) status->revision.watch(nullptr);
  }
  void release_all() {
    if (changes_)
      for (const StatusRef& status : statuses_) release(status);
  }

  std::vector<StatusRef> statuses_;
  std::unique_ptr<ObjectSerial> changes_;  // on the heap, so the statuses' watch survives a move
  std::array<Write, 4> writes_{};          // the last writes, the next one to fill at next_write_
  size_t next_write_ = 0;
};

template <class Drop>
size_t erase_if(StatusList& list, Drop drop) {
  return list.erase_if(drop);
}
inline size_t erase(StatusList& list, const StatusRef& status) {
  return list.erase_if([&status](const StatusRef& held) { return held == status; });
}

}  // namespace wf
