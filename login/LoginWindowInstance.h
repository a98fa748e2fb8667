// The one login window object of the process.
#pragma once

class CMicroClientLogin;

// Creates the login window object on the first call and answers it on every
// call; null only when it could not be allocated. The object deletes itself
// with its window; nothing calls this after that.
CMicroClientLogin* LoginWindowInstance();

// Empties the slot so that a test can start the program again in the same
// process.
void ForgetLoginWindowInstance();
