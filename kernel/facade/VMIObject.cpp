// VMIObject: equality.
#include "kernel/facade/VMIObject.h"

#include <cstring>

bool VMIObject::operator==(const VMIObject& other) const {
  return std::strcmp(GetTypeGUID(), other.GetTypeGUID()) == 0 && vValue == other.vValue;
}
