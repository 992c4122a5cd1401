#pragma once
// Our stand-ins for the Windows services the suite was written against.
// Each service has its own header in this folder; this one gathers them.
#include "qvdeadkeys.h"
#include "qvdocuments.h"
#include "qvhooks.h"
#include "qvhttp.h"
#include "qvmediaplayer.h"
#include "qvmessages.h"
#include "qvnamedmutex.h"
#include "qvpaths.h"
#include "qvprocess.h"
#include "qvproxy.h"
#include "qvruntimedir.h"
#include "qvsessionend.h"
