#include "property/log_formats.h"

#include <libproperty.h>

#include <cstddef>

#include "property/build_id.h"
#include "property/services.h"

namespace vel {
namespace {

constexpr int kLogType = 3;
constexpr int kLogLevel = 6;
constexpr unsigned kLogDomain = 0xD0014B1;
constexpr char kLogTag[] = "ZVPRPERYIES";

// The log service identifies a message by the build ID and the offset of its
// format within this section, so the texts, their order and their offsets are
// fixed.  One array keeps them back to back; nothing else goes in _ostra_.
[[gnu::section("_ostra_"), gnu::used]] constexpr char kOstraFormats[] =
    "property key or value cannot be empty\0"
    "property value lenth cannot more than %d\0"
    "property key cannot be empty";

constexpr bool StartsText(size_t offset) {
  return offset == 0 || (offset < sizeof kOstraFormats && kOstraFormats[offset - 1] == '\0');
}

static_assert(sizeof kOstraFormats == 108);
static_assert(StartsText(kEmptyKeyOrValueText) && StartsText(kValueTooLongText) &&
              StartsText(kEmptyKeyText));
static_assert(kOstraFormats[kValueTooLongText + 38] == '%' &&
              kOstraFormats[kValueTooLongText + 39] == 'd');

}  // namespace

void LogRejected(unsigned offset) {
  OstraPrintDictNew(kLogType, kLogLevel, kLogDomain, kLogTag, FormatIdentifier(), offset,
                    kOstraFormats + offset);
}

void LogValueTooLong() {
  OstraPrintDictNew(kLogType, kLogLevel, kLogDomain, kLogTag, FormatIdentifier(),
                    kValueTooLongText, kOstraFormats + kValueTooLongText,
                    int{PROPERTY_VALUE_SIZE});
}

}  // namespace vel
