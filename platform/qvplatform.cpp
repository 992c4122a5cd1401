#include "qvplatform.h"
