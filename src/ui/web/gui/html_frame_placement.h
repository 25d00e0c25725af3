// The last place and size of an HTML view frame in the settings store.
#pragma once

class QWidget;

// Nothing while the frame is minimised; else, when it is not maximised, its
// window rectangle as "XPos", "YPos", "XSize" and "YSize", then "Zoom" as 1
// for a maximised frame and 0 otherwise, under the section.
void SaveHtmlFramePlacement(const QWidget& frame, const char16_t* section);
