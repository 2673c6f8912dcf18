#pragma once
// Resource ids of Lumaret (read by the resource compiler too: plain defines only).

#define IDS_MAT_CAPTION 103
#define IDS_SS_CONNECT_QUESTION 104
#define IDS_APP_NAME 105
#define IDS_MAT_DLL_MISSING 106
#define IDI_LUMARET 107
#define IDI_LUMARET_SMALL 108
#define IDS_FUNCTION_NOT_SUPPORTED 129
