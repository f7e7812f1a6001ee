// Logging of rejected property calls through the platform's log service.
#pragma once

namespace vel {

// Offsets of the three format texts within the _ostra_ section.
inline constexpr unsigned kEmptyKeyOrValueText = 0;  // no argument
inline constexpr unsigned kValueTooLongText = 38;    // the value size, %d
inline constexpr unsigned kEmptyKeyText = 79;        // no argument

// One log call for a text without argument.
[[gnu::cold]] void LogRejected(unsigned offset);

// One log call for the value-length text with PROPERTY_VALUE_SIZE.
[[gnu::cold]] void LogValueTooLong();

}  // namespace vel
