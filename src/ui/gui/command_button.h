// What every command button built from the command definitions shares: its
// picture (magenta transparent) and where it stands to the text, and its
// six colours.
#pragma once
#include <QSize>
#include <functional>
#include <string>

class QAbstractButton;
class QPushButton;
struct CommandButtonEntry;

// The file of a picture name, empty when none is found; the application
// gives its own lookup.
using CommandImageFinder = std::function<std::u16string(const std::u16string& name)>;

// Loads the picture as the button's icon, magenta (0xFF00FF) transparent,
// no larger than the bound; false (the button keeps its text only) when the
// name is empty or does not load.
bool SetCommandButtonImage(QAbstractButton* button, const std::u16string& name, const CommandImageFinder& find,
                           QSize bound);
// Where a button's picture stands to its text (the command definitions'
// button alignment): 0 left of the text, 1 above it, 2 right of it, 3 both
// centred over each other; any other value leaves the button as it is.
void SetCommandButtonAlign(QPushButton* button, int align);
// Background and text colours: color1/color3 under the pointer and when
// focused, color2/color4 otherwise; a check button's text under the pointer
// is red instead.
void SetCommandButtonColors(QAbstractButton* button, const CommandButtonEntry& entry);
