// The Windows web browser control and its document interfaces.
#pragma once

#include "platform/ole.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtmdid.h>
#include <mshtmhst.h>
#include <mshtml.h>
#include <downloadmgr.h>

// The download manager service has the interface's own id.
#ifndef SID_SDownloadManager
#define SID_SDownloadManager IID_IDownloadManager
#endif
