// The main dialog that stands now, as the program's lower parts reach it
// through their slots: its command tokens, its status panes and whether it
// owns the message boxes. Each answers "none" while no main dialog stands
// (before the first one is built, and from the start of its closing).
#pragma once

class CommandTokenSource;
class StatusPaneSink;

CommandTokenSource& ActiveMainDialogTokens();
StatusPaneSink& ActiveMainDialogPanes();
bool ActiveMainDialogOwnsBoxes();
