// The Qt faces of the message-box helper and of popup notices. With
// VELUNOR_MESSAGE_LOG set, boxes are not shown: their texts are appended to
// that file and the default button answers (headless runs and scripts).
#pragma once
#include "app/app_message_box.h"

// The boxes: Qt's message boxes and the long-text dialog, or the log file.
MessageBoxPresenter QtMessageBoxPresenter();
// The popup notices: a small label over the bottom of the main dialog that
// closes itself after its seconds; none while the boxes go to the log.
PopupNoticePresenter QtPopupNoticePresenter();
