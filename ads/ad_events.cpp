/*
 * Keeps one list of handlers per AdEvent value and calls them in the order they were added. The
 * ids come from one counter shared by all the lists, so no two handlers get the same id, and
 * Remove finds an id only under the event it was added for.
 */
#include "ads/ad_events.h"

#include <utility>
#include <vector>

namespace AdEvents {
namespace {

struct EventList {
  std::vector<std::pair<int, std::function<void()>>> handlers;
};
EventList g_events[static_cast<int>(AdEvent::Count)];  // main thread only
int g_next_event_id = 1;

// Count itself is refused, since it is the size of g_events and not an index in it.
bool InRange(int i) { return i >= 0 && i < static_cast<int>(AdEvent::Count); }

}  // namespace

int Add(AdEvent event, std::function<void()> handler) {
  const int i = static_cast<int>(event);
  if (!InRange(i) || !handler) return 0;
  const int id = g_next_event_id++;
  g_events[i].handlers.emplace_back(id, std::move(handler));
  return id;
}

void Remove(AdEvent event, int id) {
  const int i = static_cast<int>(event);
  if (!InRange(i)) return;
  std::erase_if(g_events[i].handlers, [id](const auto& h) { return h.first == id; });
}

bool HasSubscribers(AdEvent event) {
  const int i = static_cast<int>(event);
  return InRange(i) && !g_events[i].handlers.empty();
}

void Raise(AdEvent event) {
  if (!HasSubscribers(event)) return;
  // A copy: a handler may add or remove subscriptions.
  const auto handlers = g_events[static_cast<int>(event)].handlers;
  // A handler that an earlier one removes during this Raise is still called; one added meanwhile
  // waits for the next Raise.
  for (const auto& h : handlers) h.second();
}

void Clear() {
  // The id counter is not reset, so an id kept from before cannot match a later handler.
  for (EventList& e : g_events) e.handlers.clear();
}

}  // namespace AdEvents
