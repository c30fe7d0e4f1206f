// SerializableList: wraps a list so it is stored as one JSON object {"list": [...]}.
#pragma once

#include <vector>

template <class T>
struct SerializableList {
  std::vector<T> list;
};
