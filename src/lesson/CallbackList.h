#pragma once

#include <initializer_list>
#include <vector>

namespace ll {

// An ordered list of parameterless operations of one lesson controller. Running it calls every
// entry once, in the order added (an operation added twice runs twice). Controllers build their
// lists once at start-up; `Kind` only keeps the six list types apart, so each cue check accepts its
// own kind.
template <class Owner, class Kind>
class CallbackList {
public:
    using Entry = void (Owner::*)();

    void Add(Entry entry) { entries_.push_back(entry); }
    void Add(std::initializer_list<Entry> entries) { entries_.insert(entries_.end(), entries); }
    void Run(Owner& owner) const {
        for (Entry entry : entries_) (owner.*entry)();
    }

    const std::vector<Entry>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Entry> entries_;
};

// The six kinds of list.
struct AnimationFuncs {};
struct ExampleAnimationFuncs {};
struct TransitionFuncs {};
struct SongAudioSourceFuncs {};
struct NumberAudioSourceFuncs {};
struct ExampleAudioSourceFuncs {};

}  // namespace ll
