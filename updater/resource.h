#pragma once

// Resource and control identifiers of the update dialog.

#define IDD_UPDATER_DIALOG 102
#define IDR_MAINFRAME 128

#define IDC_BUTTON_UPDATE 1001
#define IDC_BUTTON_QUIT 1002
#define IDC_PROGRESS 1003
#define IDC_STATUS 1004
#define IDC_UPDATE_LOG 1017
#define IDC_FILE_COUNTER 1020
#define IDC_SPEED 1021
#define IDC_CURRENT_FILE 1022
#define IDC_FILE_LIST 1023
