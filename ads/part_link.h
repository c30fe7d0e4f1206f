// The calls one part of the ad controller makes to another go through links the controller
// wires when it is made. An unwired link is a programmer's mistake: it asserts, and in a
// release build the call does nothing (a default answer).
#pragma once

#include <functional>
#include <utility>

#include "engine/core/assert.h"

template <class R, class... P, class... A>
R CallLink(const std::function<R(P...)>& link, A&&... args) {
  SW_ASSERT(static_cast<bool>(link), "an ad part called a link the controller has not wired");
  if (!link) return R();
  return link(std::forward<A>(args)...);
}
