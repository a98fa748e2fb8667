// ClientConfig: the launcher's configuration, read once at start-up from the
// embedded document (resource type "xml", kConfigResource) and only read
// afterwards.
#pragma once

#include <cstddef>

#include "platform/win32.h"
#include "ui/DuiString.h"

struct ClientConfig {
  CDuiString loginURL;
  CDuiString playGamekeyWord;
  CDuiString clientName;
  RECT officialRect{};
  RECT forumRect{};
  RECT supportRect{};
  RECT rechargeRect{};
  RECT closeRect{};
  RECT miniRect{};
  RECT loginWebRect{};
  SIZE loginFrameSize{};
};

// The process-wide record: empty strings and zeros until LoadClientConfig.
ClientConfig& GetClientConfig();
// Puts the record back to its defaults; for tests.
void ResetClientConfig();

// Fills the record from the configuration resource of the program's module.
// A missing resource or a malformed document leaves the record as it is.
void LoadClientConfig();
// The same from the document's bytes (UTF-8, optional byte-order mark): every
// direct child of the root whose first attribute is named "value" is one entry.
void LoadClientConfigFromBytes(const BYTE* data, size_t size);
// Stores one entry; an unknown key is ignored, and so is a size or a place
// out of bounds: the field keeps what it had.
void ApplyConfigEntry(LPCWSTR key, LPCWSTR value);

// "left,top,right,bottom": each number is a signed decimal conversion
// (leading white space, optional sign, digits; no digits reads 0 without
// moving; out-of-range values clamp to 32 bits), followed by exactly one
// skipped character. Numbers past the end of the text are 0.
RECT ParseConfigRect(LPCWSTR text);
// "width,height" under the same rule.
SIZE ParseConfigSize(LPCWSTR text);

// The largest coordinate or size, in pixels, that the configuration may give:
// beyond every screen a player has (an 8K screen is 7680 x 4320), and a window
// of that size still fits in memory (256 MiB of pixels).
constexpr LONG kMaxConfigPixels = 8192;
// A window size is at least 1 and at most kMaxConfigPixels each way.
bool IsConfigSizeInBounds(SIZE size);
// A place in the login window lies inside 0..kMaxConfigPixels each way, with
// right >= left and bottom >= top; an empty place (all zeros) is in bounds.
bool IsConfigRectInBounds(const RECT& rect);
