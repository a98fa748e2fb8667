// The address that a keyword navigation of the login page hands to the play
// window.
#pragma once

#include "ui/DuiString.h"

// Text in front of an "http://" further on (a redirect wrapper) is dropped.
// Only an http: or https: address opens in the play window: for any other
// scheme (data:, file:, javascript:, about:, ...) the answer is empty and
// nothing is handed off, so that a page cannot show content of its own
// making, or the player's files, in the game's window.
CDuiString GameAddress(const CDuiString& url);
