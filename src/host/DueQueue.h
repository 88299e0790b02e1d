#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ll {

class Component;

// The moments at which a component's state changes on its own (a transition leaving its state or
// ending, a clip reaching its end), kept by the advance at which they fall. A component that
// reschedules bumps its stamp, so the entries it queued before are skipped when they come due.
class DueQueue {
public:
    struct Entry {
        std::int64_t advance = 0;  // the World's advance count at which it falls
        Component* component = nullptr;
        std::uint32_t stamp = 0;
    };

    void push(std::int64_t advance, Component* component, std::uint32_t stamp) {
        entries_.push_back({advance, component, stamp});
        std::push_heap(entries_.begin(), entries_.end(), later);
    }
    // The advance of the first entry (superseded or not); the queue must not be empty.
    std::int64_t earliest() const { return entries_.front().advance; }
    bool dueBy(std::int64_t advance) const { return !entries_.empty() && entries_.front().advance <= advance; }
    Entry pop() {
        std::pop_heap(entries_.begin(), entries_.end(), later);
        Entry e = entries_.back();
        entries_.pop_back();
        return e;
    }
    void clear() { entries_.clear(); }
    void reserve(std::size_t n) { entries_.reserve(n); }
    std::size_t size() const { return entries_.size(); }
    // Drops the entries that `stale` says were superseded, keeping the room they took.
    template <class Stale>
    void drop(Stale stale) {
        entries_.erase(std::remove_if(entries_.begin(), entries_.end(), stale), entries_.end());
        std::make_heap(entries_.begin(), entries_.end(), later);
    }

private:
    static bool later(const Entry& a, const Entry& b) { return a.advance > b.advance; }
    std::vector<Entry> entries_;
};

}  // namespace ll
