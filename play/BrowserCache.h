// Clearing the browser's cache from the settings popup.
#pragma once

// Deletes every entry of the browser's URL cache except the cookies. An
// entry that does not fit the buffer is fetched again into a larger one;
// any other error ends the walk. Everything obtained is released.
void ClearBrowserCache();
