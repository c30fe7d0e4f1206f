// A game event the rooms raise for each other: listeners join with a token and leave with it
// (an object listens on start and leaves on destroy). Listeners hear an event in the order
// they joined; one may leave, or make another leave, while the event is being raised, and one
// that joins then first hears the next raise.
#pragma once

#include <functional>
#include <utility>
#include <vector>

template <class... Args>
class GameEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Adds `listener`; the token (never 0) is what Leave takes.
  int Listen(Listener listener) {
    entries_.push_back(Entry{next_, std::move(listener)});
    return next_++;
  }
  // Removes the listener with `token`; an unknown token or 0 changes nothing.
  void Leave(int token) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->token == token) {
        entries_.erase(it);
        return;
      }
  }
  void Raise(Args... args) const {
    std::vector<int> tokens;
    tokens.reserve(entries_.size());
    for (const Entry& e : entries_) tokens.push_back(e.token);
    for (int token : tokens)
      for (const Entry& e : entries_)
        if (e.token == token) {
          const Listener call = e.fn;  // the entry may go while it runs
          if (call) call(args...);
          break;
        }
  }
  size_t listeners() const { return entries_.size(); }

 private:
  struct Entry {
    int token;
    Listener fn;
  };
  std::vector<Entry> entries_;
  int next_ = 1;
};
