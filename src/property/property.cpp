// property_set / property_get: argument checks and the fixed value size in
// front of the platform's system-parameter service.
#include <cstring>

#include "core/errno_guard.h"
#include "core/result.h"
#include "property/log_formats.h"
#include "property/services.h"

static_assert(PROPERTY_VALUE_SIZE == 92);

VEL_EXPORT int property_set(const char *key, const char *value) {
  const vel::ErrnoGuard guard;  // the services and the log may set it
  if (VEL_UNLIKELY(key == nullptr || value == nullptr || key[0] == '\0')) {
    vel::LogRejected(vel::kEmptyKeyOrValueText);
    return -1;
  }
  // Rejected before the service sees it: an over-long value is never stored.
  // The rule needs no more than PROPERTY_VALUE_SIZE characters of the value,
  // and the measure reads no more, terminated or not.
  if (VEL_UNLIKELY(strnlen(value, PROPERTY_VALUE_SIZE) >= PROPERTY_VALUE_SIZE)) {
    vel::LogValueTooLong();
    return -1;
  }
  return SetParameter(key, value) < 0 ? -1 : 0;
}

VEL_EXPORT int property_get(const char *key, char *value, const char *default_value) {
  const vel::ErrnoGuard guard;
  if (VEL_UNLIKELY(key == nullptr || value == nullptr || key[0] == '\0')) {
    vel::LogRejected(vel::kEmptyKeyText);
    return 0;
  }
  const int result = GetParameter(key, default_value, value, PROPERTY_VALUE_SIZE);
  return result > 0 ? result : 0;
}
