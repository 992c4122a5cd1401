#pragma once
// Our stand-ins for the Windows services the suite was written against.
// Each service has its own header in this folder.
